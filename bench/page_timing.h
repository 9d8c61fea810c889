// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks of printed pages (bench_list_report, bench_register_pdf)
// share: the timing of the part measured, the counters per page, the PDF
// file kept or removed, and a main that runs them with the report fonts on
// Qt's offscreen platform.

#include "report/canvas/fontmap.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace pemvora::bench {

// Wall and processor time of the timed part, summed over the iterations.
struct Stopwatch {
    static double cpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    void start()
    {
        wallStart = std::chrono::steady_clock::now();
        cpuStart = cpuSeconds();
    }
    void stop()
    {
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += cpuSeconds() - cpuStart;
    }
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0;
    double wall = 0;
    double cpu = 0;
};

inline long peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Milliseconds per page on the wall clock and in processor time (all
// threads: the machine may be busy with other work), the pages and the
// process's peak memory.
inline void setPageCounters(benchmark::State& state, const Stopwatch& clock, int pages)
{
    const auto runs = static_cast<double>(state.iterations());
    if (pages > 0) {
        state.counters["ms/page"] = clock.wall * 1000 / (pages * runs);
        state.counters["cpu_ms/page"] = clock.cpu * 1000 / (pages * runs);
    }
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = static_cast<double>(peakMiB());
}

// The PDF file written: moved to the file the environment variable `keepAt`
// names (to compare builds), else removed.
inline void keepOrRemove(const std::string& file, const char* keepAt)
{
    const char* keep = std::getenv(keepAt);
    if (!keep || !*keep || std::rename(file.c_str(), keep) != 0) std::remove(file.c_str());
}

// The benchmarks' main: the report fonts, a QGuiApplication (offscreen unless
// QT_QPA_PLATFORM says otherwise), then the benchmarks the command line names.
inline int runPageBenchmarks(int argc, char** argv)
{
    report::loadFontConfiguration();
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pemvora::bench
