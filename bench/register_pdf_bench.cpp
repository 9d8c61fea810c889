// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The printed register of 100,000 cheques (`pemvora-cli register --pdf`):
// the rows run through the built-in register template into prepared pages,
// and those pages written as a PDF file, each timed on its own. Reports
// milliseconds per page on the wall clock and in processor time, the file's
// size per page and the process's peak memory. Beside bench_list_report's
// list, whose page is a few plain texts, the register's page is a table of
// framed cells.
// PEMVORA_REGISTER_YEAR=y prints the cheques of one year only (an eighth, for
// a profiler); PEMVORA_REGISTER_PDF=file keeps the PDF written there (to
// compare builds).

#include "app/register/chequeregister.h"
#include "app/register/registerreport.h"
#include "bench/cheque_database.h"
#include "bench/page_timing.h"
#include "report/model/engine_context.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace pemvora;
using namespace pemvora::bench;

// The register as the window shows it with no filter (or one year's), and
// its printout with the built-in template.
struct RegisterRun {
    RegisterRun() : reg(bench::chequeDatabase())
    {
        report::resetEngine();
        report::resetPrinting(std::make_unique<report::VirtualPrinterBackend>());
        app::RegisterFilter filter;
        if (const char* year = std::getenv("PEMVORA_REGISTER_YEAR"); year && std::atoi(year) > 0) {
            filter.from = app::parseRegisterDate(fmt::format("{:04}-01-01", std::atoi(year)));
            filter.to = app::parseRegisterDate(fmt::format("{:04}-12-31", std::atoi(year)));
        }
        reg.setFilter(filter);
        printout = std::make_unique<app::RegisterReport>(
            reg.rows(), reg.totals(), app::RegisterHeading{"北京瑞丰科技有限公司", app::registerFilterText(filter)});
        printout->loadTemplate({});   // no file: the built-in template
    }
    ~RegisterRun()
    {
        printout.reset();
        report::resetEngine();
        report::resetPrinting(nullptr);
    }
    app::ChequeRegister reg;
    std::unique_ptr<app::RegisterReport> printout;
};

void BM_PrepareRegister(benchmark::State& state)
{
    RegisterRun run;
    Stopwatch clock;
    for (auto _ : state) {
        clock.start();
        const bool prepared = run.printout->prepare();
        clock.stop();
        if (!prepared) {
            state.SkipWithError("the register was stopped");
            return;
        }
    }
    setPageCounters(state, clock, run.printout->pageCount());
}
BENCHMARK(BM_PrepareRegister)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The prepared pages written as a PDF file (preparing is outside the timing).
void BM_PdfOfRegister(benchmark::State& state)
{
    RegisterRun run;
    if (!run.printout->prepare()) {
        state.SkipWithError("the register was stopped");
        return;
    }
    const std::string file = fmt::format("/tmp/pemvora-register-bench-{}.pdf", ::getpid());
    Stopwatch clock;
    for (auto _ : state) {
        clock.start();
        run.printout->writePdf(file);
        clock.stop();
    }
    const int pages = run.printout->pageCount();
    std::error_code ignored;
    const auto bytes = static_cast<double>(std::filesystem::file_size(file, ignored));
    state.counters["file_MiB"] = bytes / (1 << 20);
    if (pages > 0) state.counters["file_KiB/page"] = bytes / 1024 / pages;
    keepOrRemove(file, "PEMVORA_REGISTER_PDF");
    setPageCounters(state, clock, pages);
}
BENCHMARK(BM_PdfOfRegister)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return pemvora::bench::runPageBenchmarks(argc, argv); }
