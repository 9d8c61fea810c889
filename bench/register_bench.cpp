// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque register over 100,000 cheques: opening it (the query and the rows
// read), a change of filter, and a sort. Each is to stay under 100 ms. Opening
// and filter changes are measured with an empty print journal and with one of
// 100,000 prints, whose counts the register reads at every reading.

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/printjournal.h"
#include "app/data/tdata.h"
#include "app/register/chequeregister.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace pemvora;
using namespace pemvora::app;

namespace {

constexpr int kCheques = 100'000;
constexpr int kPayees = 2'000;
constexpr int kPurposes = 30;
constexpr int kBanks = 8;
// The prints of the full journal: nine cheques in ten printed once, then a
// tenth of them again (voided forms), with the values a cheque's print records.
constexpr int kPrints = 100'000;

// A database of 100,000 cheques spread over eight years, with `prints` prints
// in its journal, made once for each.
data::Connection& database(int prints = 0)
{
    struct Made {
        std::filesystem::path folder;
        data::Connection db;
        explicit Made(int prints)
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "pemvora-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            folder = pattern;
            const std::string path = (folder / "banck.mdb").string();
            data::writeChequeDatabase(path, {});
            db.open(path, data::kDatabasePassword);
            data::Transaction t(db);
            for (int i = 1; i <= kBanks; ++i)
                db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES (?, ?, '其他', ?)",
                           {fmt::format("第{}开户银行北京分行", i), fmt::format("110{:016}", i), i});
            for (int i = 1; i <= kPayees; ++i)
                db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)", {fmt::format("北京第{}商贸有限公司", i), i});
            for (int i = 1; i <= kPurposes; ++i)
                db.execute("INSERT INTO YT (ytmc, ytdh) VALUES (?, ?)", {fmt::format("用途{}", i), i});
            std::mt19937 random(29);
            data::Statement insert =
                db.prepare("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, ?, ?, ?, ?)");
            for (int i = 0; i < kCheques; ++i) {
                const int day = static_cast<int>(random() % (8 * 365));
                const std::string date = fmt::format("{:04}-{:02}-{:02} 10:00:00", 2010 + day / 365,
                                                     1 + (day % 365) / 31 % 12, 1 + day % 28);
                insert.bind({static_cast<double>(random() % 100'000'000) / 100.0, date, fmt::format("{:08}", i + 1),
                             static_cast<int>(1 + random() % 2), static_cast<int>(1 + random() % kBanks),
                             static_cast<int>(1 + random() % kPurposes), static_cast<int>(1 + random() % kPayees)});
                insert.step();
                insert.reset();
            }
            t.commit();
            std::vector<data::PrintEntry> journal;
            journal.reserve(static_cast<std::size_t>(prints));
            for (int i = 0; i < prints; ++i) {
                data::PrintEntry e;
                e.chequeNumber = fmt::format("{:08}", i < prints * 9 / 10 ? i + 1 : 1 + random() % (prints * 9 / 10));
                e.printedAt = fmt::format("2017-{:02}-{:02} 10:{:02}:00", 1 + i % 12, 1 + i % 28, i % 60);
                e.operatorName = "出纳";
                e.origin = i % 3 == 0 ? "批量打印" : "打印";
                e.printer = "PDF";
                e.templateFile = "/home/cashier/pemvora/carry.frf";
                e.values = fmt::format(R"({{"金额":"{}.00","收款人":"北京第{}商贸有限公司","用途":"用途{}"}})",
                                       i % 100'000, 1 + i % kPayees, 1 + i % kPurposes);
                journal.push_back(std::move(e));
            }
            data::appendPrints(db, journal);
        }
        ~Made()
        {
            db.close();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    if (prints == 0) {
        static Made withoutPrints(0);
        return withoutPrints.db;
    }
    static Made withPrints(kPrints);
    return withPrints.db;
}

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
