// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque register over 100,000 cheques: opening it (the query and the rows
// read), a change of filter, and a sort. Each is to stay under 100 ms. Opening
// and filter changes are measured with an empty print journal and with one of
// 100,000 prints, whose counts the register reads at every reading.

#include "app/data/connection.h"
#include "app/register/chequeregister.h"
#include "bench/cheque_database.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <vector>

using namespace pemvora;
using namespace pemvora::app;

namespace {

using bench::kCheques;
using bench::kPrints;

data::Connection& database(int prints = 0) { return bench::chequeDatabase(prints); }

// Opening the register: every cheque read, joined to its references, totalled.
void BM_RegisterOpen(benchmark::State& state)
{
    data::Connection& db = database(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ChequeRegister reg(db);
        reg.setFilter({});
        benchmark::DoNotOptimize(reg.totals());
        // size(), not rows(): the window shows rows from the register; only an export copies them.
        if (reg.size() != kCheques) state.SkipWithError("not every cheque was read");
    }
}
// 0 without prints, 100000 with the full journal.
BENCHMARK(BM_RegisterOpen)->Arg(0)->Arg(kPrints)->Unit(benchmark::kMillisecond);

// A change of filter on an open register, sorted by amount.
void BM_RegisterFilterChange(benchmark::State& state)
{
    data::Connection& db = database(static_cast<int>(state.range(1)));
    ChequeRegister reg(db);
    reg.setFilter({});
    reg.sortBy(RegisterColumn::Amount, false);
    const std::vector<RegisterFilter> filters = {
        {.payee = "北京第77商贸有限公司"},
        {.from = parseRegisterDate("2012-01-01"), .to = parseRegisterDate("2012-12-31")},
        {.bank = "第3开户银行北京分行", .minAmount = Fen(10'000'00)},
        {.search = "第12"},
        {},
    };
    std::size_t i = 0;
    for (auto _ : state) {
        reg.setFilter(filters[state.range(0) < 0 ? i++ % filters.size() : static_cast<std::size_t>(state.range(0))]);
        benchmark::DoNotOptimize(reg.totals());
    }
}
// 0 a payee, 1 a year, 2 a bank and an amount, 3 a text search, 4 none (every
// cheque); then 0 without prints, 100000 with the full journal.
BENCHMARK(BM_RegisterFilterChange)->ArgsProduct({{0, 1, 2, 3, 4}, {0, kPrints}})->Unit(benchmark::kMillisecond);

// A click on a column title with every cheque shown.
void BM_RegisterSort(benchmark::State& state)
{
    data::Connection& db = database();
    ChequeRegister reg(db);
    reg.setFilter({});
    const auto column = static_cast<RegisterColumn>(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        reg.sortBy(column, descending);
        descending = !descending;
        benchmark::DoNotOptimize(reg.rows().front());
    }
}
BENCHMARK(BM_RegisterSort)
    ->Arg(static_cast<int>(RegisterColumn::Amount))
    ->Arg(static_cast<int>(RegisterColumn::Date))
    ->Arg(static_cast<int>(RegisterColumn::Payee))
    ->Arg(static_cast<int>(RegisterColumn::Number))
    ->Unit(benchmark::kMillisecond);

// The state filter over 100,000 cheques with the full journal, 2,000 voided
// numbers and 20,000 cheques paid by lines of the bank's statements; today is
// in the middle of the eight years, so that printed cheques are on both sides
// of their presentment period.
void BM_RegisterStateFilter(benchmark::State& state)
{
    data::Connection& db = database(kPrints);
    static const bool recorded = [&] {
        data::Transaction t(db);
        for (int i = 0; i < 2'000; ++i)
            db.execute("INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) "
                       "VALUES (?, '写错', '2017-01-01 10:00:00', '出纳')",
                       {fmt::format("{:08}", 1 + i * 45)});
        for (int i = 0; i < 20'000; ++i)
            db.execute("INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, "
                       "operator_name, cheque_number) VALUES (?, 1, ?, '2017-02-01 00:00:00', 100, "
                       "'2017-02-02 10:00:00', '出纳', ?)",
                       {i + 1, fmt::format("k{}", i), fmt::format("{:08}", 2 + i * 4)});
        t.commit();
        return true;
    }();
    benchmark::DoNotOptimize(recorded);
    ChequeRegister reg(db, [] { return encodeDate(2014, 6, 1); });
    reg.setFilter({});
    reg.sortBy(RegisterColumn::Amount, false);
    const auto filter = static_cast<StateFilter>(state.range(0));
    for (auto _ : state) {
        reg.setFilter({.state = filter});
        benchmark::DoNotOptimize(reg.totals());
    }
    state.counters["rows"] = static_cast<double>(reg.size());
}
// Unprinted, Printed, Expired, Paid, Voided, Outstanding.
BENCHMARK(BM_RegisterStateFilter)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace
