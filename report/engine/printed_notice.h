// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who hears that a report's pages went out. A program that must keep account
// of what it printed (the cheque program's print journal) installs a listener
// for as long as a report may be printed, from the preview or at once; the
// listener hears a report only when every page selected went to the printer
// and the job ended whole: a cancelled or failed print is never heard.
//
// The listener runs in the print's caller (a preview's button, say): it must
// not throw.

#include <functional>
#include <string>

namespace pemvora::report {

class TfrReport;

using PrintedListener = std::function<void(TfrReport& report)>;

// Installs the listener (an empty one: nobody listens); returns the one it replaces.
PrintedListener setPrintedListener(PrintedListener listener);
// Tells the installed listener, if any, that the report's pages went out.
void notifyPrinted(TfrReport& report);

// Installs a listener for one scope and puts the previous one back after.
class ScopedPrintedListener {
public:
    explicit ScopedPrintedListener(PrintedListener listener) : previous_(setPrintedListener(std::move(listener))) {}
    ~ScopedPrintedListener() { setPrintedListener(std::move(previous_)); }
    ScopedPrintedListener(const ScopedPrintedListener&) = delete;
    ScopedPrintedListener& operator=(const ScopedPrintedListener&) = delete;

private:
    PrintedListener previous_;
};

// Who hears that a report's pages were exported into a file whole (the
// preview's Save as PDF, say): a cheque saved as a PDF file is an output like
// a print. `fileName` and `extension` are engine text (GBK), the extension
// that of the filter (".pdf").
using ExportedListener = std::function<void(TfrReport& report, const std::string& fileName, const std::string& extension)>;

ExportedListener setExportedListener(ExportedListener listener);
void notifyExported(TfrReport& report, const std::string& fileName, const std::string& extension);

class ScopedExportedListener {
public:
    explicit ScopedExportedListener(ExportedListener listener) : previous_(setExportedListener(std::move(listener))) {}
    ~ScopedExportedListener() { setExportedListener(std::move(previous_)); }
    ScopedExportedListener(const ScopedExportedListener&) = delete;
    ScopedExportedListener& operator=(const ScopedExportedListener&) = delete;

private:
    ExportedListener previous_;
};

// Asked before a report's pages go out, to a printer or into an exported
// file: false keeps them in (nothing printed, nothing written), the gate
// having told the operator why. The cheque program checks there that the
// cheque a preview shows is still the one stored. Like the listeners, it
// runs in the caller and must not throw.
using OutputGate = std::function<bool(TfrReport& report)>;

OutputGate setOutputGate(OutputGate gate);
// True when no gate is installed or the installed one lets the pages out.
bool outputAllowed(TfrReport& report);

class ScopedOutputGate {
public:
    explicit ScopedOutputGate(OutputGate gate) : previous_(setOutputGate(std::move(gate))) {}
    ~ScopedOutputGate() { setOutputGate(std::move(previous_)); }
    ScopedOutputGate(const ScopedOutputGate&) = delete;
    ScopedOutputGate& operator=(const ScopedOutputGate&) = delete;

private:
    OutputGate previous_;
};

} // namespace pemvora::report
