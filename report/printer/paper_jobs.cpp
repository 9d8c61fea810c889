// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/printer/paper_jobs.h"

namespace pemvora::report {

PaperJobs::PaperJobs(TfrPrinter& printer, PrinterBackend& backend, JobTicket ticket)
    : printer_(printer), backend_(backend), ticket_(std::move(ticket))
{
}

PaperJobs::~PaperJobs()
{
    AbortJob();
}

void PaperJobs::BeforePage(const PagePaper& paper)
{
    if (!jobOpen_) {
        ApplyPaperForJob(paper);
        BeginJob();
    } else if (!SamePaper(paper)) {
        if (backend_.makesCopies()) {
            EndJob();
            ApplyPaperForJob(paper);
            BeginJob();
        } else {
            ApplyPaperWithinJob(paper);
        }
    }
}

void PaperJobs::EndJob()
{
    if (!jobOpen_) return;
    backend_.endJob();
    jobOpen_ = false;
    if (jobEnded_) jobEnded_();
}

void PaperJobs::AbortJob()
{
    if (jobOpen_) backend_.abortJob();
    jobOpen_ = false;
}

// The paper through the wrapper before a job begins; a printer that does not
// know the paper size gets the page's width and height as a custom size.
void PaperJobs::ApplyPaperForJob(const PagePaper& p)
{
    try {
        printer_.SetPaper(p.size, p.width, p.height, p.orientation, p.bin, true);
    } catch (const PrinterError&) {
        printer_.SetPaper(kCustomPaper, p.width, p.height, p.orientation, kDefaultBin, true);
    }
    lastPaper_ = p;
}

// The device is given the page's size, in the page's orientation, for the
// pages from now on. A page with its width and height goes as a custom size
// of those; the device's size is the portrait one.
void PaperJobs::ApplyPaperWithinJob(const PagePaper& p)
{
    DeviceSettings s;
    const bool landscape = p.orientation == 1;
    s.fields = DeviceSettings::kPaperSize | DeviceSettings::kOrientation;
    s.orientation = landscape ? 2 : 1;
    s.paperSize = p.size;
    if (p.width > 0 && p.height > 0) {
        s.fields |= DeviceSettings::kPaperLength | DeviceSettings::kPaperWidth;
        s.paperSize = kCustomPaper;
        s.paperWidth = landscape ? p.height : p.width;
        s.paperLength = landscape ? p.width : p.height;
    }
    backend_.setSettings(s);
    lastPaper_ = p;
}

bool PaperJobs::SamePaper(const PagePaper& p) const
{
    return lastPaper_ && lastPaper_->size == p.size && lastPaper_->width == p.width &&
           lastPaper_->height == p.height && lastPaper_->orientation == p.orientation && lastPaper_->bin == p.bin;
}

void PaperJobs::BeginJob()
{
    // A run's later jobs are numbered: a printer that writes each job into a
    // file names it after the title, and one name would replace the other.
    ++jobsBegun_;
    const QString title = jobsBegun_ == 1 ? ticket_.title : QString("%1 (%2)").arg(ticket_.title).arg(jobsBegun_);
    if (!backend_.beginJob(title, ticket_.copies, ticket_.collate))
        throw PrinterError(ticket_.refusedMessage);
    jobOpen_ = true;
}

} // namespace pemvora::report
