// The cheque register over 100,000 cheques: opening it (the query and the rows
// read), a change of filter, and a sort. Each is to stay under 100 ms.

#include "app/data/connection.h"
#include "app/data/databasefile.h"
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

// A database of 100,000 cheques spread over eight years, made once.
data::Connection& database()
{
    struct Made {
        std::filesystem::path folder;
        data::Connection db;
        Made()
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
        }
        ~Made()
        {
            db.close();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    static Made made;
    return made.db;
}

// Opening the register: every cheque read, joined to its references, totalled.
void BM_RegisterOpen(benchmark::State& state)
{
    data::Connection& db = database();
    for (auto _ : state) {
        ChequeRegister reg(db);
        reg.setFilter({});
        benchmark::DoNotOptimize(reg.totals());
        // size(), not rows(): the window shows rows from the register; only an export copies them.
        if (reg.size() != kCheques) state.SkipWithError("not every cheque was read");
    }
}
BENCHMARK(BM_RegisterOpen)->Unit(benchmark::kMillisecond);

// A change of filter on an open register, sorted by amount.
void BM_RegisterFilterChange(benchmark::State& state)
{
    data::Connection& db = database();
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
// 0 a payee, 1 a year, 2 a bank and an amount, 3 a text search, 4 none (every cheque).
BENCHMARK(BM_RegisterFilterChange)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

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

} // namespace
