// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The register benchmarks' database of 100,000 cheques (cheque_database.h).

#include "bench/cheque_database.h"

#include "app/data/databasefile.h"
#include "app/data/printjournal.h"
#include "app/data/tdata.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace pemvora::bench {

// A database of 100,000 cheques spread over eight years, with `prints` prints
// in its journal, made once for each.
data::Connection& chequeDatabase(int prints)
{
    // Owns the temporary folder and the open connection, so the two live and die together; each
    // static instance below is built on first use.
    struct Made {
        std::filesystem::path folder;
        data::Connection db;
        explicit Made(int prints)
        {
            // mkdtemp creates the folder and writes its unique name over the XXXXXX in place.
            // Without that folder nothing can run, hence the abort.
            std::string pattern = (std::filesystem::temp_directory_path() / "pemvora-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            folder = pattern;
            const std::string path = (folder / "banck.mdb").string();
            data::writeChequeDatabase(path, {});
            db.open(path, data::kDatabasePassword);
            // All the table rows go in under one transaction, committed before the journal is
            // appended.
            data::Transaction t(db);
            // Bank i gets an account number of "110" plus i padded to sixteen digits (i=3 gives
            // 1100000000000000003), and its code bank_dh is i, so the codes 1..kBanks match the
            // yh_h values drawn below.
            for (int i = 1; i <= kBanks; ++i)
                db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES (?, ?, '其他', ?)",
                           {fmt::format("第{}开户银行北京分行", i), fmt::format("110{:016}", i), i});
            for (int i = 1; i <= kPayees; ++i)
                db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)", {fmt::format("北京第{}商贸有限公司", i), i});
            for (int i = 1; i <= kPurposes; ++i)
                db.execute("INSERT INTO YT (ytmc, ytdh) VALUES (?, ?)", {fmt::format("用途{}", i), i});
            // The fixed seed gives the same rows on every run.
            std::mt19937 random(29);
            // The statement is prepared once; each row only binds, steps and resets it.
            data::Statement insert =
                db.prepare("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, ?, ?, ?, ?)");
            for (int i = 0; i < kCheques; ++i) {
                // day runs from 0 to 2919, so years are 2010–2017, and the day of the month never
                // exceeds 28, so every date is valid. For example, day=400 gives 2011-02-09:
                // 400/365 is 1, 35/31 is 1, and 400%28 is 8.
                const int day = static_cast<int>(random() % (8 * 365));
                const std::string date = fmt::format("{:04}-{:02}-{:02} 10:00:00", 2010 + day / 365,
                                                     1 + (day % 365) / 31 % 12, 1 + day % 28);
                // Amounts run from 0.00 to 999999.99. A braced list evaluates left to right, so
                // the random draws happen in a fixed order; the codes fall within 1..kBanks,
                // 1..kPurposes and 1..kPayees, matching the ids inserted above.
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
                // The first nine tenths of the prints take cheque numbers 1, 2, 3 and so on, each
                // once. The rest reprint a random one of those: with 100,000 prints, numbers
                // 00000001–00090000, then 1+random()%90000.
                e.chequeNumber = fmt::format("{:08}", i < prints * 9 / 10 ? i + 1 : 1 + random() % (prints * 9 / 10));
                e.printedAt = fmt::format("2017-{:02}-{:02} 10:{:02}:00", 1 + i % 12, 1 + i % 28, i % 60);
                e.operatorName = "出纳";
                e.origin = i % 3 == 0 ? "批量打印" : "打印";
                e.printer = "PDF";
                e.templateFile = "/home/cashier/pemvora/carry.frf";
                // The doubled braces are literal braces in fmt, so values is a JSON object.
                e.values = fmt::format(R"({{"金额":"{}.00","收款人":"北京第{}商贸有限公司","用途":"用途{}"}})",
                                       i % 100'000, 1 + i % kPayees, 1 + i % kPurposes);
                journal.push_back(std::move(e));
            }
            data::appendPrints(db, journal);
        }
        ~Made()
        {
            // The connection is closed before its folder is removed. The error_code overload of
            // remove_all reports failure without throwing while statics are being destroyed at
            // exit.
            db.close();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    // Zero selects the database without prints; any other value gets the kPrints journal.
    if (prints == 0) {
        static Made withoutPrints(0);
        return withoutPrints.db;
    }
    static Made withPrints(kPrints);
    return withPrints.db;
}

} // namespace pemvora::bench
