// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Printing prepared pages: the page list, copies and collation, a print job
// per run of pages on the same paper (one job for a file), and the printer's
// failures.

#include "report/engine/prepared_pages.h"
#include "report/engine/printed_notice.h"
#include "report/engine/run_control.h"
#include "report/engine/run_messages.h"

#include "platform/text/gbk.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/printer/paper_jobs.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace pemvora::report {

namespace {

// Copies beyond this are taken as this many (a mistyped count must not send
// an endless job to a printer).
constexpr int kMaxCopies = 9999;

// What a print run ended in.
class PrintFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page numbers of the list that PrintPagesMode lets through.
std::vector<int> SelectedPages(std::string_view pageList, int pageCount, int printPagesMode)
{
    std::vector<int> selected = ParsePageList(pageList, pageCount);
    std::erase_if(selected, [&](int n) {
        return (printPagesMode == printpages::Odd && n % 2 == 0) || (printPagesMode == printpages::Even && n % 2 == 1);
    });
    return selected;
}

// The sheets of a run in output order: page indexes (0-based).
std::vector<int> OutputOrder(const std::vector<int>& pageNumbers, int copies, bool collate, bool engineRepeatsPages)
{
    std::vector<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (const int p : pageNumbers) order.push_back(p - 1);
    } else {
        const int repeat = engineRepeatsPages ? copies : 1;
        for (const int p : pageNumbers)
            for (int c = 0; c < repeat; ++c) order.push_back(p - 1);
    }
    return order;
}

std::string SelectedPrinterName(const TfrPrinter& printer)
{
    if (printer.PrinterIndex < 0 || printer.PrinterIndex >= int(printer.PrinterNames.size())) return {};
    return printer.PrinterNames[std::size_t(printer.PrinterIndex)];
}

// Attaches the wrapper to the platform printer again (the list may have
// changed), keeping the printer that was selected when it is still there
// (found by its own name: two printers may share one engine text).
void ReattachPrinter(TfrPrinter& printer, PrinterBackend& backend)
{
    const QString selected = printer.SelectedPlatformName();
    printer.AttachPrinter(&backend);
    const int index = printer.IndexOfPlatformName(selected);
    if (index >= 0) printer.SelectPrinter(index);
}

class PrintRun {
public:
    PrintRun(TfrReport& report, TfrEMFPages& pages, ProgressWindow* window)
        : report_(report), pages_(pages), window_(window), printer_(printing().printer()),
          backend_(printing().backend())
    {
    }

    // Prints `order`; a failure of the printer raises PrintFailure with the
    // printer named, after the job was aborted.
    void Run(const std::vector<int>& order, int deviceCopies, bool collate)
    {
        const QString title = text::toQString(report_.Title.empty() ? RunText(runtext::Untitled) : report_.Title);
        PaperJobs jobs(printer_, backend_, {title, deviceCopies, collate, "the printer does not take print jobs"});
        printerName_ = SelectedPrinterName(printer_);
        try {
            for (const int index : order) {
                PrintOnePage(jobs, index);
                if (report_.Terminated) {
                    jobs.AbortJob();
                    return;
                }
            }
            jobs.EndJob();
        } catch (const PrinterError& error) {
            jobs.AbortJob();
            throw PrintFailure(fmt::format("Printing on \"{}\" failed: {}", printerName_, error.what()));
        }
    }

private:
    void PrintOnePage(PaperJobs& jobs, int index)
    {
        PrintPreparedPage(pages_, index, jobs, backend_, printer_);
        if (window_) {
            window_->SetLabel1(RunText(runtext::PrintingPage) + "  " + std::to_string(index + 1));
            window_->ProcessEvents();
        } else if (report_.OnProgress) {
            report_.OnProgress(index + 1);
        }
    }

    TfrReport& report_;
    TfrEMFPages& pages_;
    ProgressWindow* window_;
    TfrPrinter& printer_;
    PrinterBackend& backend_;
    std::string printerName_;
};

} // namespace

bool PrintPreparedReport(TfrReport& report, const std::string& pageList, int copies, bool collate, int printPagesMode)
{
    EngineContext& e = engine();
    e.CurrentReport = e.RootReport = &report;
    e.Running = 1;
    report.Terminated = false;
    TfrEMFPages& pages = PreparedPages(report);

    std::vector<int> selected;
    try {
        selected = SelectedPages(pageList, pages.Count(), printPagesMode);
    } catch (const PageListError& error) {
        ShowRunMessage(error.what(), RunText(runtext::Print), ui::Icon::Error);
        return false;
    }
    if (selected.empty()) {
        ShowRunMessage(RunText(pages.Count() == 0
                                   ? QT_TRANSLATE_NOOP("RunText", "There are no prepared pages to print")
                                   : QT_TRANSLATE_NOOP("RunText", "The pages chosen are not in the report: nothing was printed")),
                       RunText(runtext::Print), ui::Icon::Information);
        return false;
    }
    copies = std::clamp(copies, 1, kMaxCopies);
    if (!outputAllowed(report)) return false;

    TfrPrinter& printer = printing().printer();
    PrinterBackend& backend = printing().backend();
    std::unique_ptr<ProgressWindow> window = ProgressWindowFor(report, {});
    std::string failure;
    const auto doPrint = [&] {
        try {
            ReattachPrinter(printer, backend);
            if (report.OnPrintReport) report.OnPrintReport();
            // Collated copies are always the engine's; uncollated ones the
            // device's where it can make them.
            const bool engineRepeats = !backend.makesCopies();
            const int deviceCopies = collate || engineRepeats ? 1 : copies;
            PrintRun run(report, pages, window.get());
            run.Run(OutputOrder(selected, copies, collate, engineRepeats), deviceCopies, collate);
        } catch (const PrintFailure& error) {
            failure = error.what();
        } catch (const PrinterError& error) {
            failure = fmt::format("Printing on \"{}\" failed: {}", SelectedPrinterName(printer), error.what());
        } catch (const PreparedReportError& error) {
            backend.abortJob();
            failure = error.what();
        }
    };

    if (window) {
        window->SetCaption(RunCaption(report, RunText(runtext::PreparingReport)));
        window->SetLabel1(RunText(runtext::PrintingPage));
        window->SetLabel2({});
        window->ShowModalWithTask(report, doPrint);
    } else {
        // A hover handler has nothing to say while the pages go to the printer.
        auto mouseOver = std::move(report.OnMouseOverObject);
        report.OnMouseOverObject = nullptr;
        doPrint();
        report.OnMouseOverObject = std::move(mouseOver);
    }
    if (!failure.empty()) {
        ShowRunMessage(failure, RunText(runtext::Error), ui::Icon::Error);
        return false;
    }
    if (report.Terminated) return false;
    notifyPrinted(report);
    return true;
}

namespace {

// The hook installed of each kind, named by a tag (two kinds may one day
// take the same signature).
struct Printed;
struct Exported;
struct Gate;
template <class Kind, class Hook> Hook& installed()
{
    static Hook hook;
    return hook;
}

} // namespace

PrintedListener setPrintedListener(PrintedListener listener)
{
    return std::exchange(installed<Printed, PrintedListener>(), std::move(listener));
}

void notifyPrinted(TfrReport& report)
{
    if (const PrintedListener& listener = installed<Printed, PrintedListener>()) listener(report);
}

ExportedListener setExportedListener(ExportedListener listener)
{
    return std::exchange(installed<Exported, ExportedListener>(), std::move(listener));
}

void notifyExported(TfrReport& report, const std::string& fileName, const std::string& extension)
{
    if (const ExportedListener& listener = installed<Exported, ExportedListener>()) listener(report, fileName, extension);
}

OutputGate setOutputGate(OutputGate gate) { return std::exchange(installed<Gate, OutputGate>(), std::move(gate)); }

bool outputAllowed(TfrReport& report)
{
    const OutputGate& gate = installed<Gate, OutputGate>();
    return !gate || gate(report);
}

std::vector<int> PrintSequence(std::string_view pageList, int pageCount, int copies, bool collate, int printPagesMode)
{
    return OutputOrder(SelectedPages(pageList, pageCount, printPagesMode), std::clamp(copies, 1, kMaxCopies), collate,
                       true);
}

bool PrintFromPreview(TfrReport& report, int currentPage, PrintDialog& dialog)
{
    TfrPrinter& printer = printing().printer();
    const int oldIndex = printer.PrinterIndex;
    PrintChoice choice;
    choice.Copies = report.DefaultCopies;
    choice.Collate = report.DefaultCollate;
    if (report.ShowPrintDialog) {
        const std::optional<PrintChoice> chosen = dialog.Run(report, currentPage);
        if (!chosen) return false;
        choice = *chosen;
    }
    if (report.RebuildPrinter && printer.PrinterIndex != oldIndex && report.CanRebuild) {
        const bool switched = report.SwitchPrinter(
            oldIndex, printer.PrinterIndex, [](const std::string& text, const std::string& caption) {
                ShowRunMessage(text, caption, ui::Icon::Error);
            });
        if (!switched) return false;
        PrepareReport(report);
    }
    return PrintPreparedReport(report, choice.Pages, choice.Copies, choice.Collate, choice.PrintPagesMode);
}

} // namespace pemvora::report
