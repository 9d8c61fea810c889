// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting prepared pages through an export filter into a file that is
// replaced only by a whole export.

#include "report/engine/prepared_pages.h"
#include "report/engine/printed_notice.h"
#include "report/engine/run_control.h"
#include "report/engine/run_messages.h"

#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/model/view.h"

#include <memory>

#include <fmt/format.h>

namespace pemvora::report {

void ExportPage(TfrReport& report, int index)
{
    // Each object of prepared page `index` writes itself through report.ActiveExportFilter, which
    // ExportPreparedPages sets before it calls this.
    const LoadedPageObjects page(PreparedPages(report), index);
    for (const auto& view : page.objects()) view->ExportContent();
}

bool ExportPreparedPages(TfrReport& report, TfrExportFilter& filter, const std::string& fileName,
                         const std::vector<int>& pageOrder)
{
    EngineContext& e = engine();
    e.Running = 1;
    report.ActiveExportFilter = &filter;
    filter.FileName = fileName;
    // On every way out (refusal, exception or success) the guard clears the filter from the report
    // and the filter's Stream, so neither keeps pointing at the output device once it is gone.
    struct EndOfExport {
        TfrReport& report;
        TfrExportFilter& filter;
        ~EndOfExport()
        {
            report.ActiveExportFilter = nullptr;
            filter.Stream = nullptr;
        }
    } endOfExport{report, filter};

    bool go = true;
    if (filter.OnBeforeExport) filter.OnBeforeExport(filter.FileName, go);
    // The handler setting go to false, or any ConfirmExport result other than kModalOk, returns
    // false before a file is opened.
    if (!go || filter.ConfirmExport() != kModalOk) return false;
    if (!outputAllowed(report)) return false;

    std::unique_ptr<file::SafeFileDevice> output;
    try {
        // Failing to open the output is raised as ExportError carrying the system's errno.
        output = std::make_unique<file::SafeFileDevice>(text::toQString(filter.FileName));
    } catch (const file::FileWriteError& e) {
        throw ExportError(e.what(), e.code());
    }
    filter.Stream = output.get();
    e.CurrentReport = e.RootReport = &report;
    TfrEMFPages& pages = PreparedPages(report);
    // An empty pageOrder exports each page once in order: 3 pages give 0,1,2.
    std::vector<int> order = pageOrder;
    if (order.empty())
        for (int i = 0; i < pages.Count(); ++i) order.push_back(i);
    // Indexes are checked before StartExport, so a bad order reaches the filter not at all.
    for (const int i : order)
        if (i < 0 || i >= pages.Count()) throw ExportError("The pages to export are not in the report");
    // TotalPages counts entries of the order, not pages: 3 pages collated twice give 6.
    e.TotalPages = int(order.size());
    report.Terminated = false;

    std::unique_ptr<ProgressWindow> window = report.ShowProgress && e.Presenters.Progress ? e.Presenters.Progress()
                                                                                          : nullptr;
    const std::string prefix = RunText(runtext::ProcessingPage);
    // The loop may run inside the progress window's event loop, so its error is kept here and
    // rethrown only after the window has returned.
    std::exception_ptr failure;
    const auto exportLoop = [&] {
        try {
            filter.StartExport();
            for (std::size_t n = 0; n < order.size(); ++n) {
                const int i = order[n];
                TfrPreparedPage& page = pages.Page(i);
                filter.StartExportPage({i, page.Paper, page.UseMargins, page.Margins});
                ExportPage(report, i);
                if (window) {
                    // Shows the sheet's position in the order, e.g. the fourth of 6 reads
                    // "Processing page:  4 from 6".
                    window->SetLabel1(fmt::format("{}  {} {} {}", prefix, n + 1, RunText(runtext::From), e.TotalPages));
                    window->ProcessEvents();
                }
                filter.FinishExportPage();
                // Cancel leaves the file as it was: a half export is no export.
                if (report.Terminated) return;
            }
            filter.FinishExport();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (window) {
        window->SetCaption(RunCaption(report, RunText(runtext::PreparingReport)));
        window->SetLabel1(prefix + "  1");
        window->SetLabel2({});
        // The result is not read: a Cancel shows up as report.Terminated below.
        window->ShowModalWithTask(report, exportLoop);
    } else {
        exportLoop();
    }
    if (failure) {
        // The device drops the temporary file. A write it refused is said
        // with the system's reason, whatever the filter made of it.
        if (const file::FileWriteError* refused = output->failure()) throw ExportError(refused->what(), refused->code());
        std::rethrow_exception(failure);
    }
    // A cancelled export returns before commit, so no existing file is replaced.
    if (report.Terminated) return false;
    try {
        // Only commit replaces fileName with the written temporary file.
        output->commit();
    } catch (const file::FileWriteError& e) {
        throw ExportError(e.what(), e.code());
    }
    // The after-export handler and the listener hear only of a committed export.
    if (filter.OnAfterExport) filter.OnAfterExport(filter.FileName);
    notifyExported(report, filter.FileName, filter.Extension());
    return true;
}

} // namespace pemvora::report
