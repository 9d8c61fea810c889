// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small cheque file for the register tests, with the same cheques kept as a
// plain list so that a test can work out by hand what the register must show.

#include "tests/app/datafixture.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pemvora::app::testing {

struct PlainCheque {
    std::string number;
    std::string date;                  // as stored
    int type;                          // lb
    int bank, payee, purpose;          // ids; 0 = none stored (NULL)
    std::optional<std::int64_t> fen;   // stored as a real of fen / 100; none = NULL
};

inline const std::map<int, std::pair<std::string, std::string>> kBanks = {
    {1, {"工商银行北京海淀支行", "0200004909020112345"}},
    {2, {"建设银行北京朝阳支行", "11001028600056012345"}},
};
// Payees that other programs may have stored: quotes, commas, line breaks, an
// emoji, texts a spreadsheet would run as a formula.
inline const std::map<int, std::string> kPayees = {
    {1, "北京华联商厦有限公司"},
    {2, "He said \"hi\", twice"},
    {3, "第一行\n第二行"},
    {4, "😀 笑脸公司"},
    {5, "=1+1"},
    {6, "-2+3"},
};
inline const std::map<int, std::string> kPurposes = {{1, "货款"}, {2, "工资"}, {3, "房租"}};

inline const std::vector<PlainCheque> kCheques = {
    {"10000001", "2008-03-01 00:00:00", 2, 1, 1, 1, 204567},
    {"10000002", "2008-03-10 23:59:59", 1, 1, 2, 2, 800000},
    {"10000003", "2008-03-10 00:00:00", 2, 2, 3, 3, 12003456},
    {"10000004", "2008-03-11 09:00:00", 2, 2, 4, 1, 35680},
    {"X-ab0005", "2008-04-30 12:00:00", 2, 1, 5, 2, 1},
    {"10000006", "2008-05-01 08:00:00", 1, 2, 6, 3, 999999999},
    {"10000007", "2008-05-01 08:00:00", 2, 1, 1, 1, 800000},
    {"10000008", "2008-12-31 18:00:00", 2, 0, 0, 0, 5000},    // no references stored
    {"10000009", "2009-01-01 00:00:00", 2, 9, 9, 9, 123},     // references not listed
    {"10000010", "2009-02-01 10:00:00", 1, 1, 1, 2, std::nullopt},   // no amount
};

inline std::string sqlId(int id) { return id ? std::to_string(id) : "NULL"; }

inline std::string makeRegisterDatabase(const data::testing::TempDir& dir)
{
    const std::string path = data::testing::makeDatabase(dir);
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    for (const auto& [id, bank] : kBanks)
        db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES (?, ?, '工商银行', ?)",
                   {bank.first, bank.second, id});
    for (const auto& [id, name] : kPayees) db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)", {name, id});
    for (const auto& [id, name] : kPurposes) db.execute("INSERT INTO YT (ytmc, ytdh) VALUES (?, ?)", {name, id});
    for (const PlainCheque& c : kCheques) {
        const Value amount = c.fen ? Value(static_cast<double>(*c.fen) / 100.0) : Value::null();
        const Value bank = c.bank ? Value(c.bank) : Value::null();
        const Value payee = c.payee ? Value(c.payee) : Value::null();
        const Value purpose = c.purpose ? Value(c.purpose) : Value::null();
        db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {amount, c.date, c.number, c.type, bank, purpose, payee});
    }
    return path;
}

} // namespace pemvora::app::testing
