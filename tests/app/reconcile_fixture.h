// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The account of the statement fixtures (tests/app/fixtures/statements, March
// 2024) with cheques that meet each of the statement's lines:
//
//   row 5   10203301 8,000.00   matched by number and amount
//   row 6   10203302 1,234.50   offered by amount and payee (no number on the line)
//   row 7   a fee of 15.00      no cheque
//   rows 8, 9 10203303 2,500.00 on two lines: paid twice
//   row 10  a credit
//   rows 11, 12                 amounts that cannot be read (10203304, 10203305 stay outstanding)
//
// and beyond them 10203306 (issued after the statement), 10203299 (of
// February, expired), 10203307 (never printed), 10203308 (printed, voided),
// 10203309 and 10203310 (equal amount and payee). Every cheque but 10203307
// is printed.

#include "tests/app/datafixture.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace pemvora::data::testing {

inline constexpr const char* kStatementAccount = "0200001234567890123";
inline constexpr int kStatementBank = 7;

inline std::string statementFixture(const std::string& name)
{
    return std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/" + name;
}

inline std::vector<std::string> statementAccountSql()
{
    std::vector<std::string> sql = {
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('建设银行北京朝阳支行', '11001028600056012345', "
        "'建设银行', 2)",
        "INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行北京分行', '0200001234567890123', "
        "'工商银行', 7)",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京瑞丰科技有限公司', 1, 'bjrf'), ('上海(浦东)物流有限公司', 2, "
        "'shwl'), ('广州天河电子有限公司', 3, 'gzth'), ('天津港务集团有限公司', 4, 'tjgw'), ('成都蜀锦商贸有限公司', 5, "
        "'cdsj'), ('杭州西湖茶叶有限公司', 6, 'hzxh')",
    };
    struct Cheque {
        const char* number;
        const char* amount;
        const char* issued;
        int payee;
        int bank;
    };
    const Cheque cheques[] = {
        {"10203301", "8000", "2024-03-01", 1, 7},    {"10203302", "1234.5", "2024-03-02", 2, 7},
        {"10203303", "2500", "2024-03-05", 3, 7},    {"10203304", "1000", "2024-03-06", 4, 7},
        {"10203305", "4700.01", "2024-03-07", 6, 7}, {"10203306", "600", "2024-03-20", 5, 7},
        {"10203299", "990", "2024-02-20", 1, 7},     {"10203307", "300", "2024-03-09", 5, 7},
        {"10203308", "700", "2024-03-10", 5, 7},     {"10203309", "500", "2024-03-08", 5, 7},
        {"10203310", "500", "2024-03-08", 5, 7},     {"20451120", "8000", "2024-03-01", 1, 2},
    };
    int print = 0;
    for (const Cheque& c : cheques) {
        sql.push_back(fmt::format("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES ({}, '{} "
                                  "00:00:00', '{}', 2, {}, NULL, {})",
                                  c.amount, c.issued, c.number, c.bank, c.payee));
        if (std::string(c.number) == "10203307") continue;
        sql.push_back(fmt::format("INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, "
                                  "origin, template_file, offset_x, offset_y, printed_values) VALUES ({}, '{}', '{} "
                                  "10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{{}}')",
                                  ++print, c.number, c.issued));
    }
    sql.push_back("INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) VALUES "
                  "('10203308', NULL, '金额写错', '2024-03-10 11:00:00', 'admin')");
    return sql;
}

// Runs the statements on the database (TestDatabase::run takes a list).
inline void addStatementAccount(const TestDatabase& database)
{
    Connection db;
    db.open(database.address(), kDatabasePassword);
    for (const std::string& s : statementAccountSql()) db.execute(s);
}

} // namespace pemvora::data::testing
