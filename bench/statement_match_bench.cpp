// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The matcher at a year's size: 10,000 statement lines against an account's
// 100,000 cheques, and the outstanding list after it.
#include "app/statement/chequematch.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace pemvora::app;
using namespace std::chrono;

// Shared input for both benchmarks. It is built once and only read after that.
struct Year {
    std::vector<ChequeRecord> cheques;
    std::vector<StatementLine> lines;
};

// Cheques over a year from 2,000 payees; lines that match by number (40 %),
// by amount and payee only (30 %), not at all (20 %), and credits (10 %).
const Year& year()
{
    // A function-local static is initialised on the first call only, so building the data is never
    // timed. The fixed seed gives every run the same cheques and lines.
    static const Year data = [] {
        Year y;
        std::mt19937 random(20240301);
        std::vector<std::string> payees;
        for (int i = 0; i < 2000; ++i) payees.push_back("北京第" + std::to_string(i) + "商贸有限公司");
        const sys_days first = sys_days(2024y / January / 1);
        for (int i = 0; i < 100'000; ++i) {
            ChequeRecord c;
            c.number = std::to_string(10'000'000 + i);
            c.amount = Fen(std::int64_t(random() % 10'000'000) + 1);
            c.payee = payees[random() % payees.size()];
            // Issue dates are spread evenly over 365 days: cheque i gets day i * 365 / 100,000, so
            // cheque 50,000 falls on day 182.
            c.issued = year_month_day(first + days(i * 365 / 100'000));
            // Every tenth cheque is paid, three days after it was issued. The rest stay printed.
            c.state = i % 10 == 0 ? ChequeState::Paid : ChequeState::Printed;
            if (c.state == ChequeState::Paid) c.paidOn = year_month_day(sys_days(c.issued) + days(3));
            y.cheques.push_back(std::move(c));
        }
        for (int i = 0; i < 10'000; ++i) {
            // Each line picks a random cheque, so one cheque can appear on several lines.
            const ChequeRecord& c = y.cheques[random() % y.cheques.size()];
            StatementLine line;
            line.row = std::size_t(i) + 5;
            // A line's date comes 0 to 11 days after its cheque's issue date.
            line.date = year_month_day(sys_days(c.issued) + days(random() % 12));
            // i % 10 sets the mix. Values 0–3 carry the cheque number, 4–6 only the amount and
            // payee, 7–8 a foreign reference with a random debit, and 9 a credit with no debit.
            const int kind = i % 10;
            if (kind < 4) {
                line.reference = c.number;
                line.debit = c.amount;
                line.counterparty = c.payee;
            } else if (kind < 7) {
                line.debit = c.amount;
                line.counterparty = c.payee;
            } else if (kind < 9) {
                // References from 90,000,000 upwards lie outside the cheque numbers 10,000,000 to
                // 10,099,999, so these lines can never match by number.
                line.reference = std::to_string(90'000'000 + i);
                line.debit = Fen(std::int64_t(random() % 10'000'000) + 1);
                line.counterparty = "上海某某公司";
            } else {
                line.credit = Fen(100000);
            }
            y.lines.push_back(std::move(line));
        }
        return y;
    }();
    return data;
}

void BM_MatchStatement(benchmark::State& state)
{
    const Year& y = year();
    // DoNotOptimize keeps the result in use, so the whole match is run and timed on every
    // iteration.
    for (auto _ : state) benchmark::DoNotOptimize(matchStatement(y.lines, y.cheques, {2025y / January / 31}));
    // Throughput is counted in statement lines, 10,000 per iteration.
    state.SetItemsProcessed(state.iterations() * std::int64_t(y.lines.size()));
}
BENCHMARK(BM_MatchStatement)->Unit(benchmark::kMillisecond);

void BM_OutstandingCheques(benchmark::State& state)
{
    const Year& y = year();
    // The match runs once, before the loop, so only the outstanding-list query is timed.
    const MatchResult result = matchStatement(y.lines, y.cheques, {2025y / January / 31});
    for (auto _ : state) benchmark::DoNotOptimize(outstandingCheques(y.cheques, result, 2024y / December / 31));
}
BENCHMARK(BM_OutstandingCheques)->Unit(benchmark::kMillisecond);

} // namespace
