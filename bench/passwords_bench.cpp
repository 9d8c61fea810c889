// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What an operator's password costs: hashing a new one (the first-start setup,
// 修改口令, the upgrade for each operator) and checking one at the login. The
// check must stay well under a second of one core, and as slow as that allows
// for someone who tries words against a copied file.
#include "app/data/operatorpasswords.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HashPassword(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(pemvora::data::hashPassword("k8'Q x口令"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CheckPassword(benchmark::State& state)
{
    const pemvora::Value stored(pemvora::data::hashPassword("k8'Q x口令"));
    for (auto _ : state) benchmark::DoNotOptimize(pemvora::data::passwordMatches(stored, "k8'Q x口令"));
}
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
