// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/printcalibration.h"

#include "app/cheque/calibrationsheet.h"
#include "app/cheque/jobtitle.h"
#include "app/cheque/pdfinstead.h"
#include "app/data/filewritetext.h"
#include "report/printer/page_offset.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>

#include <QString>

#include <memory>
#include <optional>

namespace pemvora::app {

namespace {
constexpr const char* kCaption = "提示";
// Shown by the constructor when the list of printers comes out empty; a later save or test print
// replaces it.
constexpr const char* kNoPrinter = "没有安装打印机:测试打印把校准页打印到 PDF 文件。";
// {0}: the family, {1}: the printer, {2}, {3}: the offsets.
constexpr const char* kSaved = "已保存打印机“{1}”的{0}支票偏移:水平 {2} 毫米,垂直 {3} 毫米。";
// The indexed placeholders let each message order its words freely; kSaved, for instance, uses {1}
// before {0}.
constexpr const char* kPrinted = "{0}支票校准页已送往打印机“{1}”(水平偏移 {2} 毫米,垂直偏移 {3} 毫米)。";
// {0}: the family, {1}: the file.
constexpr const char* kPrintedIntoPdf = "{0}支票校准页已打印到 {1}。";

// Why the sheet did not print: a PDF file the disk had no room for in the
// operator's words, anything else as the printer said it.
std::string failureReason(const std::exception& e)
{
    // Only a PrinterError carries a file and a code; when writeFailureText has no words for them,
    // the printer's own text is used.
    if (const auto* printer = dynamic_cast<const report::PrinterError*>(&e))
        if (std::optional<std::string> full = data::writeFailureText(printer->file(), printer->code())) return *full;
    return e.what();
}
} // namespace

PrintCalibration::PrintCalibration(ui::UiServices& ui, report::PrintingContext& printing, PrintOffsets& offsets)
    : ui_(ui), printing_(printing), offsets_(offsets)
{
    // The printers by their own names: those are what the offsets are stored
    // under and what a cheque's print looks them up by.
    const report::TfrPrinter& printer = printing_.printer();
    // The virtual printer is left out, and the printer currently selected for printing is moved to
    // the front so that it is chosen first.
    for (int i = 0; i < int(printer.PlatformNames.size()); ++i) {
        if (i == printer.VirtualPrinterIndex) continue;
        std::string name = printer.PlatformNames[std::size_t(i)].toStdString();
        if (i == printer.PrinterIndex)
            printers_.insert(printers_.begin(), std::move(name));
        else
            printers_.push_back(std::move(name));
    }
    // This runs even without printers: an empty name skips the settings lookup in choose, so the
    // boxes still get texts.
    choose(printers_.empty() ? std::string() : printers_.front(), FormFamily::Transfer);
    if (printers_.empty()) status_ = kNoPrinter;
}

void PrintCalibration::choose(const std::string& printer, FormFamily family)
{
    printer_ = printer;
    family_ = family;
    // No stored offset is looked up for an empty printer name; the boxes show a default PageOffset
    // instead.
    const report::PageOffset stored = printer_.empty() ? report::PageOffset{} : offsets_.offset(printer_, family_);
    horizontal = formatOffset(stored.x);
    vertical = formatOffset(stored.y);
}

std::optional<report::PageOffset> PrintCalibration::typedOffset()
{
    std::string why;
    // The horizontal text is checked first; when it is refused, the vertical text is not parsed,
    // so the operator sees one message and its reason is not overwritten.
    const std::optional<int> x = parseOffsetMillimetres(horizontal, &why);
    if (!x) {
        ui_.message("水平偏移：" + why, kCaption, ui::Icon::Warning);
        return std::nullopt;
    }
    const std::optional<int> y = parseOffsetMillimetres(vertical, &why);
    if (!y) {
        ui_.message("垂直偏移：" + why, kCaption, ui::Icon::Warning);
        return std::nullopt;
    }
    return report::PageOffset{*x, *y};
}

// On any refusal the earlier status line stays as it was; only a successful store changes it.
bool PrintCalibration::save()
{
    if (printer_.empty()) {
        ui_.message("没有可校准的打印机", kCaption, ui::Icon::Warning);
        return false;
    }
    const std::optional<report::PageOffset> offset = typedOffset();
    if (!offset) return false;
    // The typed values have already passed the parser's ±20.0 mm check, so a false result here
    // means the settings could not be written.
    if (!offsets_.setOffset(printer_, family_, *offset)) {
        ui_.message("偏移量无法保存到设置中", kCaption, ui::Icon::Error);
        return false;
    }
    // The values are formatted again from tenths, so "+2" typed shows as "2.0" in the status line.
    status_ = fmt::format(kSaved, formFamilyName(family_), printer_, formatOffset(offset->x), formatOffset(offset->y));
    return true;
}

bool PrintCalibration::testPrint()
{
    // Without a printer the typed boxes are never parsed: the sheet goes into a PDF unmoved.
    if (printer_.empty()) return testPrintIntoPdf();
    const std::optional<report::PageOffset> offset = typedOffset();
    if (!offset) return false;
    report::TfrPrinter& printer = printing_.printer();
    // The name is looked up again, because the printer chosen in this window may have gone since
    // the list was made.
    const int index = printer.IndexOfPlatformName(QString::fromStdString(printer_));
    if (index < 0 || index == printer.VirtualPrinterIndex) {
        ui_.message("打印机 " + printer_ + " 已不存在", kCaption, ui::Icon::Warning);
        return false;
    }
    const int previous = printer.PrinterIndex;
    // Declared before the try block, the guard reselects the printer that was chosen for cheques
    // on every exit: after success, after a failure caught below, and during unwinding. Its
    // destructor swallows errors, because a destructor that throws during unwinding ends the
    // program.
    struct Restore {
        report::TfrPrinter& printer;
        int index;
        ~Restore()
        {
            try {
                printer.SelectPrinter(index);
            } catch (...) {   // the printer went away: the next print finds out
            }
        }
    } restore{printer, previous};
    try {
        printer.SelectPrinter(index);
        // This scope closes at the end of the try block, before the guard reselects the previous
        // printer. While it is open, the typed offset applies to every page, whether or not it has
        // been stored.
        const report::ScopedPageOffsetSource offsets(chequeOffsetSource(family_, *offset));
        printCalibrationSheet(printing_, family_);
    } catch (const std::exception& e) {
        return printFailed(e);
    }
    status_ = fmt::format(kPrinted, formFamilyName(family_), printer_, formatOffset(offset->x), formatOffset(offset->y));
    return true;
}

bool PrintCalibration::printFailed(const std::exception& e)
{
    // The status line no longer says the last sheet went out.
    status_ = "校准页打印失败：" + failureReason(e);
    // The status line is set before the box, so both show the same text.
    ui_.message(status_, kCaption, ui::Icon::Error);
    return false;
}

bool PrintCalibration::testPrintIntoPdf()
{
    // One title serves as the question's subject and, with ".pdf", as the proposed file name, e.g.
    // "转帐支票校准页.pdf".
    const std::string sheet = calibrationJobTitle(formFamilyName(family_));
    const std::optional<std::string> file = offerPdfInstead(ui_, sheet, sheet + ".pdf");
    if (!file) return false;
    try {
        std::unique_ptr<report::PrinterBackend> pdf = report::makePdfPrinterBackend(QString::fromStdString(*file));
        if (!pdf) throw report::PrinterError("no PDF file printer is installed");
        // A separate context prints into the file, so the printer selected in printing_ is never
        // touched. A missing PDF backend is raised as a PrinterError so that it reaches
        // printFailed like any other failure.
        report::PrintingContext intoPdf(std::move(pdf));
        printCalibrationSheet(intoPdf, family_);
    } catch (const std::exception& e) {
        return printFailed(e);
    }
    status_ = fmt::format(kPrintedIntoPdf, formFamilyName(family_), *file);
    return true;
}

std::string PrintCalibration::advice() { return calibrationAdvice(); }

} // namespace pemvora::app
