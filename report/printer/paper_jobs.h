// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PaperJobs: the print jobs of a run of pages on the selected printer, each
// page on its own paper. Before every page it is told the page's paper and
// puts it on the printer:
//   * the first page: the wrapper takes the paper, then a job begins;
//   * a page on the paper of the page before: nothing, the page joins the job;
//   * a page on another paper, on a printer: the job ends and a new one begins
//     on the new paper (a job runs on one paper);
//   * a page on another paper, into a file (a backend that does not make its
//     copies itself): the file keeps its one job, since a new one would start
//     the file again, and the device takes the next page's paper directly (the
//     wrapper keeps its paper while a job runs).
// The report engine's print run and the cheques' batch print both go through it.

#include "report/printer/printer.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace pemvora::report {

// How the jobs of a run begin, and what a printer that takes none is told.
struct JobTicket {
    QString title;
    int copies = 1;
    bool collate = false;
    std::string refusedMessage;   // the PrinterError raised when the printer takes no job
};

class PaperJobs {
public:
    PaperJobs(TfrPrinter& printer, PrinterBackend& backend, JobTicket ticket);
    // A job still open is aborted: its pages never reached the printer whole.
    ~PaperJobs();
    PaperJobs(const PaperJobs&) = delete;
    PaperJobs& operator=(const PaperJobs&) = delete;

    // Heard right after a job has ended whole (at a change of paper on a
    // printer and at EndJob), never after an abort.
    void SetJobEnded(std::function<void()> jobEnded) { jobEnded_ = std::move(jobEnded); }

    // Puts the paper of the page about to begin on the printer, beginning or
    // changing the job as above. Throws PrinterError (the device refuses the
    // paper, or the printer takes no job).
    void BeforePage(const PagePaper& paper);
    // Ends the open job, if any.
    void EndJob();
    // Aborts the open job, if any.
    void AbortJob();
    bool JobOpen() const { return jobOpen_; }

private:
    void ApplyPaperForJob(const PagePaper& paper);
    void ApplyPaperWithinJob(const PagePaper& paper);
    bool SamePaper(const PagePaper& paper) const;
    void BeginJob();

    TfrPrinter& printer_;
    PrinterBackend& backend_;
    const JobTicket ticket_;
    std::function<void()> jobEnded_;
    bool jobOpen_ = false;
    int jobsBegun_ = 0;
    std::optional<PagePaper> lastPaper_;
};

} // namespace pemvora::report
