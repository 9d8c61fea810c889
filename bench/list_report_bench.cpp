// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// A list report of CSV rows (10,000 and 100,000) prepared into prepared
// pages, and those pages written as a PDF file: a page header with the page
// number and the page count (so two passes), a group header and footer by
// region with the region's total, a master band of five text objects (one
// amount in a display format) and a summary, 50 rows an A4 page. Reports rows
// per second, milliseconds per page and the process's peak memory; the CSV
// file is read once, outside the timing (its reading is shown as csv_ms).
// PEMVORA_LIST_ROWS=n makes a list of n rows instead of both (for a profiler);
// PEMVORA_LIST_PDF=file keeps the last PDF written there (to compare builds).

#include "bench/page_timing.h"
#include "report/data/csv_dataset.h"
#include "report/data/datasource.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/prepare.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/memo.h"
#include "report/model/objects.h"
#include "report/model/report.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"
#include "report/script/displayformat.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

using namespace pemvora;
using namespace pemvora::report;
using namespace pemvora::bench;

// The rows of a run: the benchmark's argument, or PEMVORA_LIST_ROWS.
int rowCount(const benchmark::State& state)
{
    const char* n = std::getenv("PEMVORA_LIST_ROWS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : static_cast<int>(state.range(0));
}

std::string csvPath(int rows)
{
    const std::string p = fmt::format("/tmp/pemvora-list-bench-{}-{}.csv", ::getpid(), rows);
    std::ofstream out(p, std::ios::binary);
    out << "no,date,payee,region,amount\n";
    for (int n = 1; n <= rows; ++n)
        out << n << ",2008-03-" << (n % 28 + 1) << ",\"北京某某科技有限公司 " << n % 977 << "\",R" << n / 1000 << ","
            << (n * 37 % 100000) << "." << n % 100 << "\n";
    return p;
}

TfrMemoView& addText(TfrPage& page, const char* name, int left, int top, int width, std::string memo)
{
    auto& m = page.Add<TfrMemoView>();
    m.Name = name;
    m.PlaceAt(left, top, width, 17);
    m.Memo = {std::move(memo)};
    m.Flags = flag::WordWrap;
    m.DisplayFormat = 0;
    return m;
}

TfrBandView& addBand(TfrPage& page, int kind, const char* name, int top, int height)
{
    auto& b = page.Add<TfrBandView>();
    b.SetBandKind(kind);
    b.Name = name;
    b.Flags = 0;
    b.PlaceAt(0, top, 700, height);
    return b;
}

void buildList(TfrReport& report)
{
    report.TwoPass = true;
    TfrPage& page = report.Pages[report.Pages.Add()];
    page.Margins = {36, 36, 36, 36};
    addBand(page, bandkind::PageHeader, "PageHeader1", 0, 24).Flags = flag::OnFirstPage;
    addText(page, "Title", 0, 0, 400, "Payments");
    addText(page, "PageNo", 500, 0, 200, "Page [PAGE#] of [TOTALPAGES]");
    addBand(page, bandkind::GroupHeader, "GroupHeader1", 40, 20).SetProperty("Condition", "[Data.region]");
    addText(page, "Region", 0, 40, 300, "Region [Data.region]");
    addBand(page, bandkind::MasterData, "MasterData1", 80, 18).SetProperty("DataSource", "Data");
    addText(page, "No", 0, 80, 60, "[Data.no]");
    addText(page, "Date", 60, 80, 90, "[Data.date]");
    addText(page, "Payee", 150, 80, 300, "[Data.payee]");
    addText(page, "RegionCol", 450, 80, 60, "[Data.region]");
    TfrMemoView& amount = addText(page, "Amount", 510, 80, 150, "[Data.amount]");
    amount.DisplayFormat = DisplayFormat{category::Number, kCustomKind, 0, 0}.pack();
    amount.DisplayFormatText = "#,##0.00";
    addBand(page, bandkind::GroupFooter, "GroupFooter1", 120, 20);
    addText(page, "RegionTotal", 450, 120, 210, "Total [SUM([Data.amount])]");
    addBand(page, bandkind::ReportSummary, "ReportSummary1", 160, 20);
    addText(page, "GrandTotal", 300, 160, 360, "[COUNT(MasterData1)] rows, [SUM([Data.amount])]");
}

// The list's data, the report over it and the prepared pages of one run.
struct ListRun {
    explicit ListRun(int rows) : rows(rows)
    {
        resetEngine();
        resetPrinting(std::make_unique<VirtualPrinterBackend>());
        const std::string csv = csvPath(rows);
        const auto csvStart = std::chrono::steady_clock::now();
        data = LoadCsvFile(csv, "Data.csv");
        csvMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - csvStart).count();
        std::remove(csv.c_str());
        source.SetDataSet(data.get());
        window.add(&source);
        engine().CurrentReport = &report;
        report.Owner = &window;
        buildList(report);
    }
    ~ListRun()
    {
        PreparedPages(report).Clear();
        resetEngine();
    }
    // The page count, or nothing when the run failed (the state is told).
    std::optional<int> prepare(benchmark::State& state)
    {
        const PrepareResult result = PrepareReportPages(report);
        if (result.Failed) {
            state.SkipWithError(result.ErrorText.c_str());
            return std::nullopt;
        }
        return result.Pages;
    }

    int rows;
    double csvMs = 0;
    std::unique_ptr<MemoryDataSet> data;
    TfrDBDataSet source{"Data"};
    ComponentContainer window{"Form1"};
    TfrReport report;
};

// Rows per second, beside the counters per page.
void setCounters(benchmark::State& state, const Stopwatch& clock, int rows, int pages)
{
    const auto runs = static_cast<double>(state.iterations());
    if (clock.wall > 0) state.counters["rows/s"] = rows * runs / clock.wall;
    setPageCounters(state, clock, pages);
}

void BM_PrepareList(benchmark::State& state)
{
    ListRun run(rowCount(state));
    int pages = 0;
    Stopwatch clock;
    for (auto _ : state) {
        clock.start();
        const std::optional<int> n = run.prepare(state);
        clock.stop();
        if (!n) break;
        pages = *n;
    }
    std::size_t bytes = 0;
    TfrEMFPages& prepared = PreparedPages(run.report);
    for (int i = 0; i < prepared.Count(); ++i) bytes += prepared.Page(i).Stream.data().size();
    setCounters(state, clock, run.rows, pages);
    state.counters["page_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["csv_ms"] = run.csvMs;
}
BENCHMARK(BM_PrepareList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The prepared pages of the list written as a PDF file (preparing is outside the timing).
void BM_PdfOfList(benchmark::State& state)
{
    ListRun run(rowCount(state));
    const std::optional<int> pages = run.prepare(state);
    if (!pages) return;
    const std::string file = fmt::format("/tmp/pemvora-list-bench-{}.pdf", ::getpid());
    Stopwatch clock;
    for (auto _ : state) {
        clock.start();
        TfrPdfExportFilter pdf;
        const bool written = ExportPreparedPages(run.report, pdf, file);
        clock.stop();
        if (!written) {
            state.SkipWithError("the export was stopped");
            break;
        }
    }
    std::error_code ignored;
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(file, ignored)) / (1 << 20);
    keepOrRemove(file, "PEMVORA_LIST_PDF");
    setCounters(state, clock, run.rows, *pages);
}
BENCHMARK(BM_PdfOfList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return pemvora::bench::runPageBenchmarks(argc, argv); }
