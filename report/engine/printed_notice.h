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
#include <utility>

namespace pemvora::report {

class TfrReport;

// Installs a hook for one scope (`install` puts one in place and returns the
// one it replaces) and puts the previous one back after.
template <class Hook, Hook (*install)(Hook)>
class ScopedHook {
public:
    explicit ScopedHook(Hook hook) : previous_(install(std::move(hook))) {}
    ~ScopedHook() { install(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook previous_;
};

using PrintedListener = std::function<void(TfrReport& report)>;

// Installs the listener (an empty one: nobody listens); returns the one it replaces.
PrintedListener setPrintedListener(PrintedListener listener);
// Tells the installed listener, if any, that the report's pages went out.
void notifyPrinted(TfrReport& report);

using ScopedPrintedListener = ScopedHook<PrintedListener, setPrintedListener>;

// Who hears that a report's pages were exported into a file whole (the
// preview's Save as PDF, say): a cheque saved as a PDF file is an output like
// a print. `fileName` and `extension` are engine text (GBK), the extension
// that of the filter (".pdf").
using ExportedListener = std::function<void(TfrReport& report, const std::string& fileName, const std::string& extension)>;

ExportedListener setExportedListener(ExportedListener listener);
void notifyExported(TfrReport& report, const std::string& fileName, const std::string& extension);

using ScopedExportedListener = ScopedHook<ExportedListener, setExportedListener>;

// Asked before a report's pages go out, to a printer or into an exported
// file: false keeps them in (nothing printed, nothing written), the gate
// having told the operator why. The cheque program checks there that the
// cheque a preview shows is still the one stored. Like the listeners, it
// runs in the caller and must not throw.
using OutputGate = std::function<bool(TfrReport& report)>;

OutputGate setOutputGate(OutputGate gate);
// True when no gate is installed or the installed one lets the pages out.
bool outputAllowed(TfrReport& report);

using ScopedOutputGate = ScopedHook<OutputGate, setOutputGate>;

} // namespace pemvora::report
