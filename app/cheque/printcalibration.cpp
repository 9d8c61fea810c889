#include "app/cheque/printcalibration.h"

#include "app/cheque/calibrationsheet.h"
#include "platform/text/gbk.h"
#include "report/printer/page_offset.h"
#include "report/printer/printing_context.h"

namespace pemvora::app {

namespace {
constexpr const char* kCaption = "提示";
}

PrintCalibration::PrintCalibration(ui::UiServices& ui, report::PrintingContext& printing, PrintOffsets& offsets)
    : ui_(ui), printing_(printing), offsets_(offsets)
{
    const report::TfrPrinter& printer = printing_.printer();
    for (int i = 0; i < int(printer.PrinterNames.size()); ++i) {
        if (i == printer.VirtualPrinterIndex) continue;
        std::string name = text::gbkToUtf8(printer.PrinterNames[std::size_t(i)]);
        if (i == printer.PrinterIndex)
            printers_.insert(printers_.begin(), std::move(name));
        else
            printers_.push_back(std::move(name));
    }
    choose(printers_.empty() ? std::string() : printers_.front(), FormFamily::Transfer);
}

void PrintCalibration::choose(const std::string& printer, FormFamily family)
{
    printer_ = printer;
    family_ = family;
    const report::PageOffset stored = printer_.empty() ? report::PageOffset{} : offsets_.offset(printer_, family_);
    horizontal = formatOffset(stored.x);
    vertical = formatOffset(stored.y);
}

std::optional<report::PageOffset> PrintCalibration::typedOffset()
{
    std::string why;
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

bool PrintCalibration::save()
{
    if (printer_.empty()) {
        ui_.message("没有可校准的打印机", kCaption, ui::Icon::Warning);
        return false;
    }
    const std::optional<report::PageOffset> offset = typedOffset();
    if (!offset) return false;
    if (!offsets_.setOffset(printer_, family_, *offset)) {
        ui_.message("偏移量无法保存到设置中", kCaption, ui::Icon::Error);
        return false;
    }
    return true;
}

bool PrintCalibration::testPrint()
{
    if (printer_.empty()) {
        ui_.message("没有可校准的打印机", kCaption, ui::Icon::Warning);
        return false;
    }
    const std::optional<report::PageOffset> offset = typedOffset();
    if (!offset) return false;
    report::TfrPrinter& printer = printing_.printer();
    int index = -1;
    for (int i = 0; i < int(printer.PrinterNames.size()); ++i)
        if (i != printer.VirtualPrinterIndex && text::gbkToUtf8(printer.PrinterNames[std::size_t(i)]) == printer_)
            index = i;
    if (index < 0) {
        ui_.message("打印机 " + printer_ + " 已不存在", kCaption, ui::Icon::Warning);
        return false;
    }
    const int previous = printer.PrinterIndex;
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
        const report::ScopedPageOffsetSource offsets(chequeOffsetSource(family_, *offset));
        printCalibrationSheet(printing_, family_);
    } catch (const std::exception& e) {
        ui_.message("校准页打印失败：" + std::string(e.what()), kCaption, ui::Icon::Error);
        return false;
    }
    return true;
}

std::string PrintCalibration::advice() { return calibrationAdvice(); }

} // namespace pemvora::app
