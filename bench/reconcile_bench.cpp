// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A year's statement of 10,000 lines reconciled against an account's 100,000
// printed cheques in the encrypted file: the statement read (CSV and XLSX);
// the findings made (the cheques, their states and the lines imported before
// read, then matched); the whole import as pemvora-cli reconcile does it
// (read, findings made and stored in one transaction: the 10,000 lines, the
// exact matches with a history row each); the same as the window does it
// (the findings shown first, made again when 确定 stores them with the offers
// taken); and the same statement imported once more, which stores nothing.

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/printjournal.h"
#include "app/data/tdata.h"
#include "app/reconcile/reconciliation.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace pemvora;
using namespace pemvora::app;

namespace {

constexpr int kCheques = 100'000;
constexpr int kLines = 10'000;
constexpr int kPayees = 2'000;

struct Year {
    std::filesystem::path folder;
    std::string database;   // 100,000 printed cheques, nothing imported
    std::string csv, xlsx;  // the statement of 10,000 lines
};

std::string payeeName(std::size_t i) { return fmt::format("北京第{}商贸有限公司", i); }

// Cheques over 2024 from 2,000 payees; lines that match by number (40 %), by
// amount and payee only (30 %), not at all (20 %), and credits (10 %), as in
// bench_statement_match.
const Year& year()
{
    static const Year made = [] {
        Year y;
        std::string pattern = (std::filesystem::temp_directory_path() / "pemvora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        y.folder = pattern;
        // The folder goes when the program ends.
        static std::filesystem::path made;
        made = y.folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        y.database = (y.folder / "year.mdb").string();
        data::writeChequeDatabase(y.database, {});
        data::Connection db;
        db.open(y.database, data::kDatabasePassword);
        struct Cheque {
            std::string number, payee;
            std::int64_t fen;
            std::chrono::sys_days issued;
        };
        std::vector<Cheque> cheques;
        std::mt19937 random(20240301);
        {
            data::Transaction t(db);
            db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行北京分行', "
                       "'0200001234567890123', '工商银行', 1)");
            for (int i = 1; i <= kPayees; ++i)
                db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)", {payeeName(std::size_t(i)), i});
            data::Statement insert =
                db.prepare("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, 2, 1, NULL, ?)");
            const std::chrono::sys_days first{std::chrono::year{2024} / 1 / 1};
            for (int i = 0; i < kCheques; ++i) {
                Cheque c{std::to_string(10'000'000 + i), {}, std::int64_t(random() % 10'000'000) + 1,
                         first + std::chrono::days(i * 365 / kCheques)};
                const int payee = int(random() % kPayees) + 1;
                c.payee = payeeName(std::size_t(payee));
                insert.reset();
                insert.bind({Value(double(c.fen) / 100.0),
                             Value(fmt::format("{} 00:00:00", isoDate(std::chrono::year_month_day(c.issued)))),
                             Value(c.number), Value(payee)});
                insert.step();
                cheques.push_back(std::move(c));
            }
            t.commit();
        }
        std::vector<data::PrintEntry> prints;
        for (const Cheque& c : cheques) {
            data::PrintEntry& e = prints.emplace_back();
            e.chequeNumber = c.number;
            e.printedAt = "2024-01-01 10:00:00";
            e.operatorName = "出纳";
            e.origin = "批量打印";
            e.templateFile = "carry.frf";
            e.values = "{}";
        }
        data::appendPrints(db, prints);
        db.close();

        y.csv = (y.folder / "statement.csv").string();
        y.xlsx = (y.folder / "statement.xlsx").string();
        std::ofstream csv(y.csv);
        csv << "交易日期,凭证号,摘要,借方发生额,贷方发生额,对方户名\n";
        lxw_workbook* book = workbook_new(y.xlsx.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "对账单");
        int column = 0;
        for (const char* h : {"交易日期", "凭证号", "摘要", "借方发生额", "贷方发生额", "对方户名"})
            worksheet_write_string(sheet, 0, lxw_col_t(column++), h, nullptr);
        for (int i = 0; i < kLines; ++i) {
            const Cheque& c = cheques[random() % cheques.size()];
            const std::string day = isoDate(std::chrono::year_month_day(c.issued + std::chrono::days(random() % 12)));
            std::string reference, payee = c.payee, debit = fmt::format("{}.{:02}", c.fen / 100, c.fen % 100), credit;
            const int kind = i % 10;
            if (kind < 4) {
                reference = c.number;
            } else if (kind < 7) {
            } else if (kind < 9) {
                reference = std::to_string(90'000'000 + i);
                debit = fmt::format("{}.00", random() % 100'000 + 1);
                payee = "上海某某公司";
            } else {
                debit.clear();
                credit = "1000.00";
            }
            csv << fmt::format("{},{},支票,{},{},{}\n", day, reference, debit, credit, payee);
            const lxw_row_t row = lxw_row_t(i + 1);
            worksheet_write_string(sheet, row, 0, day.c_str(), nullptr);
            if (!reference.empty()) worksheet_write_number(sheet, row, 1, std::stod(reference), nullptr);
            worksheet_write_string(sheet, row, 2, "支票", nullptr);
            // Amounts as texts, as many banks export them: libxlsxwriter writes a
            // number to 16 digits (80491.51 as 80491.50999999999), which is
            // refused as more than two decimals.
            if (!debit.empty()) worksheet_write_string(sheet, row, 3, debit.c_str(), nullptr);
            if (!credit.empty()) worksheet_write_string(sheet, row, 4, credit.c_str(), nullptr);
            worksheet_write_string(sheet, row, 5, payee.c_str(), nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR) std::abort();
        return y;
    }();
    return made;
}

// A copy of the year's database with nothing imported, opened.
struct Fresh {
    Fresh()
    {
        std::filesystem::copy_file(year().database, path, std::filesystem::copy_options::overwrite_existing);
        db.open(path, data::kDatabasePassword);
    }
    std::string path = (year().folder / "work.mdb").string();
    data::Connection db;
};

BankAccount account(data::Connection& db) { return findBankAccount(db, "0200001234567890123"); }

std::string userName() { return "出纳"; }

void BM_ReadStatement(benchmark::State& state, const std::string& (*path)())
{
    for (auto _ : state) benchmark::DoNotOptimize(readStatementFile(path()));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_CAPTURE(BM_ReadStatement, csv, [] () -> const std::string& { return year().csv; })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadStatement, xlsx, [] () -> const std::string& { return year().xlsx; })->Unit(benchmark::kMillisecond);

void BM_Examine(benchmark::State& state)
{
    Fresh fresh;
    Reconciler reconciler(fresh.db, userName);
    const StatementFile file = readStatementFile(year().xlsx);
    const BankAccount a = account(fresh.db);
    for (auto _ : state) benchmark::DoNotOptimize(reconciler.examine(a, file));
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Examine)->Unit(benchmark::kMillisecond);

// As pemvora-cli reconcile: read, examine, apply the exact matches; the
// database opened before (opening an encrypted file derives its key).
void BM_Import(benchmark::State& state, const std::string& (*path)())
{
    std::size_t stored = 0, paid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        Reconciler reconciler(fresh->db, userName);
        Reconciliation r;
        const AppliedReconciliation applied =
            reconciler.importAtOnce(account(fresh->db), readStatementFile(path()), {}, false, r);
        stored = applied.linesStored;
        paid = applied.paid.size();
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["lines stored"] = double(stored);
    state.counters["cheques paid"] = double(paid);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_CAPTURE(BM_Import, csv, [] () -> const std::string& { return year().csv; })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, xlsx, [] () -> const std::string& { return year().xlsx; })->Unit(benchmark::kMillisecond);

// As the window does it: the findings shown first, made again when 确定 stores them.
void BM_ExamineThenApply(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        Reconciler reconciler(fresh->db, userName);
        const Reconciliation r = reconciler.examine(account(fresh->db), readStatementFile(year().xlsx));
        reconciler.apply(r, r.offers());
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ExamineThenApply)->Unit(benchmark::kMillisecond);

// The same statement imported once more: every line found stored, nothing written.
void BM_ImportAgain(benchmark::State& state)
{
    Fresh fresh;
    Reconciler reconciler(fresh.db, userName);
    const BankAccount a = account(fresh.db);
    Reconciliation r;
    reconciler.importAtOnce(a, readStatementFile(year().xlsx), {}, false, r);
    for (auto _ : state)
        if (reconciler.importAtOnce(a, readStatementFile(year().xlsx), {}, false, r).linesStored != 0)
            state.SkipWithError("stored lines again");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportAgain)->Unit(benchmark::kMillisecond);

} // namespace
