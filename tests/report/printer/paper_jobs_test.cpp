// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The print jobs of a run of pages, each on its own paper: a printer gets a new
// job where the paper changes, a file keeps its one job and takes the next
// page's paper; a job that ended whole is heard of, an aborted one is not.

#include "report/printer/paper_jobs.h"
#include "report/printer/printing_context.h"
#include "report/printer/recording_printer.h"

#include <gtest/gtest.h>

#include <utility>

namespace pemvora::report {
namespace {

constexpr PagePaper kA4Page{kA4, 2100, 2970, 0, kDefaultBin, {}};
constexpr PagePaper kA5Page{11, 1480, 2100, 0, kDefaultBin, {}};
constexpr PagePaper kA5Landscape{11, 2100, 1480, 1, kDefaultBin, {}};
// A page that names its paper by the size code alone.
constexpr PagePaper kA5ByCode{11, 0, 0, 0, kDefaultBin, {}};

using Sheet = std::pair<int, int>;   // the sheet a page went on, 0.1 mm wide x high

struct JobsCase {
    const char* name;
    bool makesCopies;
    std::vector<std::vector<Sheet>> jobs;   // per job, the sheet of each page
    std::vector<int> endedBeforePage;       // jobs heard to have ended before each page
};

const JobsCase kJobs[] = {
    {"APrinterRunsEachJobOnOnePaper", true,
     {{{2100, 2970}}, {{1480, 2100}, {1480, 2100}}, {{2100, 1480}}, {{1480, 2100}}, {{2100, 2970}}},
     {0, 1, 1, 2, 3, 4}},
    {"AFileKeepsItsOneJob", false,
     {{{2100, 2970}, {1480, 2100}, {1480, 2100}, {2100, 1480}, {1480, 2100}, {2100, 2970}}},
     {0, 0, 0, 0, 0, 0}},
};

TEST(PaperJobs, EveryPageGoesOnItsOwnPaper)
{
    const PagePaper run[] = {kA4Page, kA5Page, kA5Page, kA5Landscape, kA5ByCode, kA4Page};
    for (const JobsCase& c : kJobs) {
        SCOPED_TRACE(c.name);
        // 254 dpi: a printer pixel is 0.1 mm.
        auto recording = std::make_unique<RecordingPrinterBackend>(
            std::vector<FakePrinter>{{.name = "Office", .dpi = 254, .makesCopies = c.makesCopies}});
        const RecordingPrinterBackend& device = *recording;
        PrintingContext ctx(std::move(recording));
        PaperJobs jobs(ctx.printer(), ctx.backend(), {"Cheques", 1, true, "no jobs here"});
        int ended = 0;
        jobs.SetJobEnded([&] { ++ended; });
        std::vector<int> endedBeforePage;
        for (const PagePaper& paper : run) {
            jobs.BeforePage(paper);
            endedBeforePage.push_back(ended);
            ctx.backend().beginPage();
        }
        jobs.EndJob();
        EXPECT_EQ(endedBeforePage, c.endedBeforePage);
        EXPECT_EQ(ended, int(c.jobs.size()));
        std::vector<std::vector<Sheet>> sheets;
        for (const auto& job : device.jobs()) {
            EXPECT_TRUE(job.ended);
            // A later job of the run is numbered: a printer writing files would name two alike.
            EXPECT_EQ(job.title, sheets.empty() ? QString("Cheques") : QString("Cheques (%1)").arg(sheets.size() + 1));
            sheets.emplace_back();
            for (const auto& page : job.pages) sheets.back().emplace_back(page.caps.physicalWidth, page.caps.physicalHeight);
        }
        EXPECT_EQ(sheets, c.jobs);
    }
}

TEST(PaperJobs, AnAbortedOrRefusedJobIsNotHeardOfAsEnded)
{
    auto recording = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{{.name = "Office"}});
    const RecordingPrinterBackend& device = *recording;
    PrintingContext ctx(std::move(recording));
    int ended = 0;
    {
        PaperJobs jobs(ctx.printer(), ctx.backend(), {"Cheques", 1, true, "no jobs here"});
        jobs.SetJobEnded([&] { ++ended; });
        jobs.BeforePage(kA4Page);
        jobs.AbortJob();
        EXPECT_FALSE(jobs.JobOpen());
        // Left open: aborted when the jobs go out of scope.
        jobs.BeforePage(kA4Page);
        EXPECT_TRUE(jobs.JobOpen());
    }
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(device.jobs().size(), 2u);
    for (const auto& job : device.jobs()) EXPECT_TRUE(job.aborted && !job.ended);

    // The virtual printer takes no job: the run's own message says so.
    PrintingContext none(std::make_unique<VirtualPrinterBackend>());
    PaperJobs refused(none.printer(), none.backend(), {"Cheques", 1, true, "no jobs here"});
    try {
        refused.BeforePage(kA4Page);
        ADD_FAILURE() << "a job began on the virtual printer";
    } catch (const PrinterError& error) {
        EXPECT_STREQ(error.what(), "no jobs here");
    }
    EXPECT_FALSE(refused.JobOpen());
}

} // namespace
} // namespace pemvora::report
