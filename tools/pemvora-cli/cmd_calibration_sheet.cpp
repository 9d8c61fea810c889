// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli calibration-sheet [--family 转帐|现金|进账单] [--pdf OUT | --printer NAME] [--offset X,Y]:
// prints the calibration sheet of a form family on a printer, moved by the
// offset stored for that printer and family (or the one --offset gives), as
// the window "打印校准" prints it; into a PDF file without any offset unless
// --offset asks for one.

#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/gui_session.h"
#include "tools/pemvora-cli/offset_option.h"
#include "tools/pemvora-cli/printer_option.h"

#include "app/cheque/calibrationsheet.h"
#include "app/cheque/printoffsets.h"
#include "report/printer/page_offset.h"
#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <string>

namespace pemvora::cli {
namespace {

using namespace pemvora::report;

struct CalibrationSheetOptions {
    std::string family = "转帐";
    std::string pdf;
    bool toPdf = false;   // --pdf given, even with an empty name: never the printer then
    std::string printer;
    std::string offset;
};

void printSheet(const CalibrationSheetOptions& o)
{
    const app::FormFamily family = *app::formFamilyByName(o.family);   // checked when parsed
    const std::optional<PageOffset> offset = givenOffset(o.offset);
    ensureGuiSession();
    struct Cleanup {
        ~Cleanup() { resetPrinting(nullptr); }
    } cleanup;
    if (o.toPdf) {
        resetPrinting(std::make_unique<PdfPrinterBackend>(QString::fromStdString(o.pdf)));
    } else {
        resetPrinting(nullptr);
        TfrPrinter& printer = printing().printer();
        if (!o.printer.empty()) selectNamedPrinter(o.printer, /*virtualToo=*/false);
        if (printer.isVirtual()) throw CommandFailure("There is no printer to print on (pemvora-cli printers lists them)");
    }
    const ScopedPageOffsetSource offsets(app::chequeOffsetSource(family, offset));
    try {
        app::printCalibrationSheet(printing(), family);
    } catch (const PrinterError& e) {
        throw CommandFailure(fmt::format("Printing the calibration sheet failed: {}", e.what()));
    }
    if (o.toPdf)
        std::cout << fmt::format("printed the {} calibration sheet to {}\n", o.family, o.pdf);
    else
        std::cout << fmt::format("printed the {} calibration sheet on {}\n", o.family,
                                 printing().printer().SelectedPlatformName().toStdString());
}

Registration calibrationSheetCommand{[](CLI::App& root) {
    auto* cmd = root.add_subcommand("calibration-sheet",
                                    "Print the calibration sheet: the cheque form's boxes, rulers and crosses, "
                                    "moved by the printer's offsets");
    auto o = std::make_shared<CalibrationSheetOptions>();
    cmd->add_option("--family", o->family, "the form family")
        ->check(CLI::IsMember({"转帐", "现金", "进账单"}))
        ->capture_default_str();
    auto* pdf = cmd->add_option("--pdf", o->pdf, "write the sheet to this PDF file");
    auto* printer = cmd->add_option("--printer", o->printer, "print on this printer (default: the current one)");
    pdf->excludes(printer);
    addOffsetOption(*cmd, o->offset, "the sheet");
    cmd->callback([o, pdf] {
        o->toPdf = pdf->count() > 0;
        printSheet(*o);
    });
}};

} // namespace
} // namespace pemvora::cli
