// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs that once took quadratic time: a CSV header of many columns (the
// check for a column named twice) and a script that fills a large array (one
// sorted variable list, a new name at a time).

#include "report/data/csv_dataset.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/script/scriptrun.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace pemvora;
using namespace pemvora::report;

void BM_CsvWideHeader(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    std::string header, row;
    for (int i = 0; i < columns; ++i) {
        header += (i ? ",c" : "c") + std::to_string(i);
        row += i ? ",1" : "1";
    }
    const std::string csv = header + "\n" + row + "\n";
    for (auto _ : state) benchmark::DoNotOptimize(ReadCsv(csv, "Wide"));
    state.SetComplexityN(columns);
}
BENCHMARK(BM_CsvWideHeader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ScriptFillsAnArray(benchmark::State& state)
{
    const std::string cells = std::to_string(state.range(0));
    const StringList script = {"begin i := 0;", "while i < " + cells + " do begin SETARRAY(a, i, i); i := i + 1 end end"};
    for (auto _ : state) {
        state.PauseTiming();
        resetEngine();
        TfrReport report;
        engine().CurrentReport = &report;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CompileAndRun(report, script));
        state.PauseTiming();
        engine().CurrentReport = nullptr;
        resetEngine();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptFillsAnArray)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

} // namespace
