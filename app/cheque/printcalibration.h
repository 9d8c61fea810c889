// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logic of the window "打印校准": the operator chooses a printer and a
// form family, sees the offsets stored for them, types new ones, prints the
// calibration sheet with what is typed and stores it. Offsets typed out of
// range or not as a number are refused with a message and change nothing.
// What was done last is said in a status line. Without a printer there is
// nothing to calibrate, and the test print offers the sheet as a PDF file.

#include "app/cheque/printoffsets.h"
#include "platform/ui/uiservices.h"

#include <exception>
#include <string>
#include <vector>

namespace pemvora::report {
class PrintingContext;
}

namespace pemvora::app {

class PrintCalibration {
public:
    PrintCalibration(ui::UiServices& ui, report::PrintingContext& printing, PrintOffsets& offsets);

    // The installed printers (the virtual printer is no printer to calibrate);
    // the one selected for printing first.
    const std::vector<std::string>& printers() const { return printers_; }
    const std::string& printer() const { return printer_; }
    FormFamily family() const { return family_; }

    // Chooses the printer and family and shows their stored offsets in the two texts.
    void choose(const std::string& printer, FormFamily family);
    // The offset boxes, in millimetres ("1.5", "-0.8").
    std::string horizontal;
    std::string vertical;

    // Stores the typed offsets for the printer and family; false (with a
    // message) when a text is refused or the settings cannot be written.
    bool save();
    // Prints the calibration sheet on the printer with the typed offsets
    // (stored or not); false (with a message) when a text is refused or the
    // printer fails. The printer selected for printing cheques stays selected.
    // Without a printer: says so and offers to print the sheet, unmoved, into
    // a PDF file; false when declined.
    bool testPrint();

    // What the window's status line says: what was done last (offsets saved,
    // the sheet printed, and where), or that there is no printer.
    const std::string& status() const { return status_; }

    // The window's explanation of how to read the sheet.
    static std::string advice();

private:
    std::optional<report::PageOffset> typedOffset();
    bool testPrintIntoPdf();
    // Says why the sheet did not print, in a box and on the status line.
    bool printFailed(const std::exception& e);

    ui::UiServices& ui_;
    report::PrintingContext& printing_;
    PrintOffsets& offsets_;
    std::vector<std::string> printers_;
    std::string printer_;
    FormFamily family_ = FormFamily::Transfer;
    std::string status_;
};

} // namespace pemvora::app
