// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A payment list of 10,000 rows imported into an encrypted file that holds
// 20,000 cheques already, numbered from the account's 100 cheque books of
// 100 forms: the list read (CSV and XLSX); its review (payees, purposes,
// stored and voided numbers, the books' blank numbers); the whole import as
// pemvora-cli import-payments does it (read, reviewed and stored in one
// transaction, a history row a cheque); and as the window does it (the
// review shown, made again when 确定 stores it).

#include "app/data/chequebook.h"
#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/tdata.h"
#include "app/payments/paymentlist.h"
#include "bench/page_timing.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace pemvora;
using namespace pemvora::app;

namespace {

constexpr int kStored = 20'000;
constexpr int kRows = 10'000;
constexpr int kPayees = 500;
constexpr std::chrono::year_month_day kDay{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(14)};

struct Office {
    std::filesystem::path folder;
    std::string database;
    std::string csv, xlsx;
};

std::string payeeName(int i) { return fmt::format("北京第{}商贸有限公司", i); }

const Office& office()
{
    static const Office made = [] {
        Office o;
        std::string pattern = (std::filesystem::temp_directory_path() / "pemvora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        o.folder = pattern;
        static std::filesystem::path folder;
        folder = o.folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        o.database = (o.folder / "office.mdb").string();
        data::writeChequeDatabase(o.database, {});
        data::Connection db;
        db.open(o.database, data::kDatabasePassword);
        {
            data::Transaction t(db);
            db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行北京分行', "
                       "'0200001234567890123', '工商银行', 1)");
            int id = 0;
            for (const char* p : {"货款", "办公用品", "差旅费", "工资", "房租", "水电费"})
                db.execute("INSERT INTO YT (ytmc, ytdh) VALUES (?, ?)", {Value(p), Value(++id)});
            for (int i = 1; i <= kPayees; ++i)
                db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)", {Value(payeeName(i)), Value(i)});
            for (int i = 0; i < kStored; ++i)
                db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, '2025-06-01 00:00:00', "
                           "?, 2, 1, 1, ?)",
                           {Value(100.0 + i), Value(fmt::format("{:08}", 30'000'000 + i)), Value(1 + i % kPayees)});
            t.commit();
        }
        for (int b = 0; b < 100; ++b) {
            data::ChequeBook book{0, 1, data::kTransferCheque, fmt::format("{:08}", 50'000'001 + b * 100), 100,
                                  "", "", "2026-12-01 09:00:00", "出纳"};
            data::registerBook(db, book);
        }
        db.close();

        o.csv = (o.folder / "list.csv").string();
        o.xlsx = (o.folder / "list.xlsx").string();
        std::ofstream csv(o.csv);
        csv << "收款单位,金额,用途,附加信息\n";
        lxw_workbook* book = workbook_new(o.xlsx.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "付款清单");
        int column = 0;
        for (const char* h : {"收款单位", "金额", "用途", "附加信息"})
            worksheet_write_string(sheet, 0, lxw_col_t(column++), h, nullptr);
        std::mt19937 random(20261214);
        for (int i = 0; i < kRows; ++i) {
            // Every payee and amount once: no row is a duplicate of another.
            // Halves of a yuan, which a double holds exactly: libxlsxwriter
            // writes 16 digits ("750.6900000000001"), which is refused as
            // three decimals, as Excel's own artefacts of a formula are.
            const std::string payee = payeeName(1 + i % kPayees);
            const std::int64_t fen = 10'000 + std::int64_t(i) * 1'000 + random() % 2 * 50;
            const std::string amount = Fen(fen).moneyText();
            csv << fmt::format("{},\"{}\",货款,第{}行\n", payee, amount, i + 1);
            const lxw_row_t row = lxw_row_t(i + 1);
            worksheet_write_string(sheet, row, 0, payee.c_str(), nullptr);
            worksheet_write_number(sheet, row, 1, double(fen) / 100.0, nullptr);
            worksheet_write_string(sheet, row, 2, "货款", nullptr);
            worksheet_write_string(sheet, row, 3, fmt::format("第{}行", i + 1).c_str(), nullptr);
        }
        workbook_close(book);
        return o;
    }();
    return made;
}

// A copy of the office's database, opened as the program opens it.
struct Fresh {
    std::string path;
    std::unique_ptr<data::TData> data;
    Fresh()
    {
        static int n = 0;
        path = (office().folder / fmt::format("copy{}.mdb", ++n)).string();
        std::filesystem::copy_file(office().database, path);
        data = std::make_unique<data::TData>(path);
    }
    ~Fresh()
    {
        data.reset();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

std::string userName() { return "出纳"; }

void BM_ReadList(benchmark::State& state, const std::string& (*path)())
{
    for (auto _ : state) benchmark::DoNotOptimize(readPaymentFile(path()).rows.size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_ReadList, csv, [] () -> const std::string& { return office().csv; })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadList, xlsx, [] () -> const std::string& { return office().xlsx; })->Unit(benchmark::kMillisecond);

void BM_Review(benchmark::State& state)
{
    Fresh fresh;
    PaymentImporter importer(*fresh.data, userName);
    const BankAccount account = findBankAccount(fresh.data->ADO1, "0200001234567890123");
    const PaymentList list = readPaymentFile(office().xlsx);
    for (auto _ : state) {
        const PaymentReview review = importer.review(account, data::kTransferCheque, kDay, list);
        for (const PaymentRow& row : review.list.rows)
            if (row.verdict() != Verdict::Ready) {
                state.SkipWithError(("not ready: " + row.reasons()).c_str());
                break;
            }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Review)->Unit(benchmark::kMillisecond);

// As pemvora-cli import-payments does it.
void BM_Import(benchmark::State& state, const std::string& (*path)())
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        PaymentImporter importer(*fresh->data, userName);
        PaymentReview review;
        const StoredPayments stored =
            importer.importAtOnce(findBankAccount(fresh->data->ADO1, "0200001234567890123"), data::kTransferCheque,
                                  kDay, readPaymentFile(path()), {}, false, review);
        state.PauseTiming();
        if (stored.numbers.size() != kRows) state.SkipWithError("not every row stored");
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_Import, csv, [] () -> const std::string& { return office().csv; })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, xlsx, [] () -> const std::string& { return office().xlsx; })->Unit(benchmark::kMillisecond);

// As the window does it: the review shown, then made again when 确定 stores it.
void BM_ReviewThenStore(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<Fresh>();
        state.ResumeTiming();
        PaymentImporter importer(*fresh->data, userName);
        const PaymentReview review = importer.review(findBankAccount(fresh->data->ADO1, "0200001234567890123"),
                                                     data::kTransferCheque, kDay, readPaymentFile(office().xlsx));
        const std::size_t stored = importer.store(review).numbers.size();
        state.PauseTiming();
        if (stored != kRows) state.SkipWithError("not every row stored");
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReviewThenStore)->Unit(benchmark::kMillisecond);

} // namespace

// The review measures each payee on the cheque form: text measures need Qt's GUI side.
int main(int argc, char** argv) { return pemvora::bench::runPageBenchmarks(argc, argv); }
