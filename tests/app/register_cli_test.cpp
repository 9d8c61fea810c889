// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli register as a user runs it: the files it writes read back by
// Python's csv module and by openpyxl hold the rows the register shows.

#include "app/data/printjournal.h"
#include "app/register/chequeregister.h"
#include "tests/app/clirun.h"
#include "tests/app/register_fixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace pemvora::app {
namespace {

using namespace testing;
using data::testing::cli;
using data::testing::TempDir;
using nlohmann::json;

json readBack(const TempDir& dir, const std::string& args)
{
    const std::string script = std::string(PEMVORA_SOURCE) + "/tests/app/register_readback.py";
    const std::string command = "/usr/bin/python3 '" + script + "' " + args + " > '" + dir.file("readback.json") + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("read-back failed: " + command);
    return json::parse(data::testing::readFile(dir.file("readback.json")));
}

// The register's rows for the filter, as an export writes them.
struct Shown {
    Shown(const std::string& path, const RegisterFilter& filter)
    {
        db.open(path, data::kDatabasePassword);
        reg.setFilter(filter);
    }
    data::Connection db;
    ChequeRegister reg{db};
};

const std::vector<std::string> kHeader = {"支票号码", "出票日期", "类型", "付款行",
                                         "帐号",     "收款单位", "用途", "金额", "打印次数", "状态"};

// Prints of two cheques in the journal, one of them printed twice.
void addPrints(const std::string& path)
{
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    std::vector<data::PrintEntry> prints;
    for (const char* number : {"10000002", "X-ab0005", "10000002"}) {
        data::PrintEntry& e = prints.emplace_back();
        e.chequeNumber = number;
        e.printedAt = "2008-05-02 09:00:00";
        e.operatorName = "出纳";
        e.origin = "打印";
        e.pdfFile = "/tmp/a.pdf";
        e.templateFile = "carry.frf";
        e.values = "{}";
    }
    data::appendPrints(db, prints);
}

// The rows hold a cheque printed twice, so that a count exported as 0 or 1 shows.
bool somePrintedTwice(const std::vector<RegisterRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const RegisterRow& r) { return r.timesPrinted == 2; });
}

std::vector<std::string> texts(const json& row)
{
    std::vector<std::string> out;
    for (const json& cell : row) out.push_back(cell[1].get<std::string>());
    return out;
}

TEST(RegisterCli, XlsxReadBackHasTheRowsWithNumbersAndDatesAndATotalsFormula)
{
    TempDir dir;
    const std::string db = makeRegisterDatabase(dir);
    addPrints(db);
    const auto run = cli(dir, "register --to 2008-12-31 --xlsx out.xlsx");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Shown shown(db, {.to = parseRegisterDate("2008-12-31")});
    const std::vector<RegisterRow> rows = shown.reg.rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_TRUE(somePrintedTwice(rows));

    const json back = readBack(dir, "xlsx '" + dir.file("out.xlsx") + "'");
    const json& sheet = back["rows"];
    ASSERT_EQ(sheet.size(), rows.size() + 2);
    EXPECT_EQ(texts(sheet[0]), kHeader);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].number);
        const json& r = sheet[i + 1];
        EXPECT_EQ(r[0], json({"text", rows[i].number}));
        EXPECT_EQ(r[1], json({"date", rows[i].date.text() + " yyyy-mm-dd"}));
        EXPECT_EQ(r[2], json({"text", std::string(rows[i].type)}));
        EXPECT_EQ(r[4], rows[i].account.empty() ? json({"empty", ""}) : json({"text", std::string(rows[i].account)}));
        // Payees that look like formulas, with quotes, line breaks, an emoji: texts as stored.
        EXPECT_EQ(r[5], rows[i].payee.empty() ? json({"empty", ""}) : json({"text", std::string(rows[i].payee)}));
        EXPECT_EQ(r[7], json({"number", fmt::format("{:.2f} #,##0.00", rows[i].amount->count() / 100.0)}));
        EXPECT_EQ(r[8], json({"number", fmt::format("{}.00 General", rows[i].timesPrinted)}));
    }
    const json& totals = sheet.back();
    EXPECT_EQ(totals[0], json({"text", "合计"}));
    EXPECT_EQ(totals[1], json({"text", "8 张"}));
    EXPECT_EQ(totals[7], json({"formula", "=SUMIF(J2:J9,\"<>作废\",H2:H9) #,##0.00"}));
    // The payee column is as wide as its widest name (a wide character counts two).
    EXPECT_GE(back["widths"][5].get<double>(), 20.0);
    EXPECT_LE(back["widths"][2].get<double>(), 8.0);
}

// A day before March 1900 (the old program's zero date, 1899-12-30) is
// before any day a spreadsheet counts right: its text, where it was the serial
// number -1, which one program shows as #### and another as 1899-12-29.
TEST(RegisterCli, XlsxWritesADayBeforeMarch1900AsItsText)
{
    TempDir dir;
    data::testing::runSql(makeRegisterDatabase(dir),
                          {"UPDATE ZPJE SET date = '1899-12-30 00:00:00' WHERE zphm = '10000001'",
                           "UPDATE ZPJE SET date = '1900-03-01 00:00:00' WHERE zphm = '10000002'"});
    const auto run = cli(dir, "register --search 1000000 --xlsx out.xlsx");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json back = readBack(dir, "xlsx '" + dir.file("out.xlsx") + "'");
    std::map<std::string, json> dates;
    for (const json& r : back["rows"])
        if (r[0][0] == "text") dates[r[0][1].get<std::string>()] = r[1];
    EXPECT_EQ(dates.at("10000001"), json({"text", "1899-12-30"}));
    EXPECT_EQ(dates.at("10000002"), json({"date", "1900-03-01 yyyy-mm-dd"}));
}

TEST(RegisterCli, CsvReadBackHasTheRowsInUtf8OrGbk)
{
    TempDir dir;
    const std::string db = makeRegisterDatabase(dir);
    addPrints(db);
    struct Case {
        const char* args;
        const char* encoding;
        RegisterFilter filter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"register --csv out.csv", "utf-8", {}},
             {"register --csv out.csv --from 2008-03-10 --to 2008-03-10", "utf-8",
              {.from = parseRegisterDate("2008-03-10"), .to = parseRegisterDate("2008-03-10")}},
             {"register --csv out.csv --encoding gbk --payee 北京华联商厦有限公司", "gbk",
              {.payee = "北京华联商厦有限公司"}},
             {"register --csv out.csv --bank 建设银行北京朝阳支行 --purpose 房租", "utf-8",
              {.bank = "建设银行北京朝阳支行", .purpose = "房租"}},
             {"register --csv out.csv --payee 无此单位", "utf-8", {.payee = "无此单位"}},
         }) {
        SCOPED_TRACE(c.args);
        const auto run = cli(dir, c.args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Shown shown(db, c.filter);
        const std::vector<RegisterRow> rows = shown.reg.rows();
        if (!c.filter.payee && !c.filter.bank && !c.filter.from) { EXPECT_TRUE(somePrintedTwice(rows)); }
        const bool gbk = std::string(c.encoding) == "gbk";
        const json back = readBack(dir, "csv '" + dir.file("out.csv") + "' " + (gbk ? "gbk" : "utf-8"));
        EXPECT_EQ(back["bom"].get<bool>(), !gbk);
        const json& records = back["rows"];
        ASSERT_EQ(records.size(), rows.size() + 1);
        std::vector<std::string> header = texts(records[0]);
        if (!gbk) header[0] = header[0].substr(3);   // the byte-order mark
        EXPECT_EQ(header, kHeader);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const RegisterRow& r = rows[i];
            const std::string payee = r.payee.starts_with("=") || r.payee.starts_with("-") ? fmt::format("'{}", r.payee) : std::string(r.payee);
            const std::string amount = r.amount ? fmt::format("{:.2f}", r.amount->count() / 100.0) : "";
            EXPECT_EQ(texts(records[i + 1]), (std::vector<std::string>{r.number, r.date.text(), std::string(r.type), std::string(r.bank),
                                                                        std::string(r.account), payee,
                                                                        std::string(r.purpose), amount,
                                                                        std::to_string(r.timesPrinted),
                                                                        r.stateText()}));
        }
    }
}

// The payment password is shown masked and stays out of the files unless
// --with-password asks for it; then it is the last column, in full.
TEST(RegisterCli, PaymentPasswordsAreMaskedAndLeftOutOfExportsUnlessAsked)
{
    TempDir dir;
    const std::string db = makeRegisterDatabase(dir);
    {
        data::Connection c;
        c.open(db, data::kDatabasePassword);
        c.execute("UPDATE ZPJE SET zfmm = '1234567890123456' WHERE zphm = '10000002'");
        c.execute("UPDATE ZPJE SET zfmm = '' WHERE zphm = 'X-ab0005'");
    }
    const Shown shown(db, {});
    const std::vector<RegisterRow> rows = shown.reg.rows();
    for (const RegisterRow& r : rows)
        EXPECT_EQ(ChequeRegister::cellText(r, RegisterColumn::Password),
                  r.number == "10000002" ? "****************" : "")
            << r.number;
    EXPECT_EQ(registerColumnTitle(RegisterColumn::Password), std::string("支付密码"));

    for (const char* kind : {"csv", "xlsx"}) {
        SCOPED_TRACE(kind);
        const std::string file = std::string("out.") + kind;
        const auto reader = [&] {
            return readBack(dir, fmt::format("{} '{}'{}", kind, dir.file(file), std::string(kind) == "csv" ? " utf-8" : ""));
        };
        ASSERT_EQ(cli(dir, fmt::format("register --{} {}", kind, file)).exitCode, 0);
        EXPECT_EQ(data::testing::readFile(dir.file(file)).find("1234567890123456"), std::string::npos);
        std::vector<std::string> header = texts(reader()["rows"][0]);
        if (std::string(kind) == "csv") header[0] = header[0].substr(3);
        EXPECT_EQ(header, kHeader);

        const auto with = cli(dir, fmt::format("register --{} {} --with-password", kind, file));
        ASSERT_EQ(with.exitCode, 0) << with.err;
        const json back = reader();
        header = texts(back["rows"][0]);
        ASSERT_EQ(header.size(), kHeader.size() + 1);
        EXPECT_EQ(header.back(), "支付密码");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const json& cell = back["rows"][i + 1][kHeader.size()];
            EXPECT_EQ(cell[1].get<std::string>(), rows[i].number == "10000002" ? "1234567890123456" : "")
                << rows[i].number;
        }
    }
    EXPECT_EQ(cli(dir, "register --pdf out.pdf --with-password").exitCode, 2);
}

// A file of the first layout (before the print journal) is upgraded as the
// programs do, then exported; so is the journal listed.
TEST(RegisterCli, AFileOfAnOlderLayoutIsUpgradedFirst)
{
    TempDir dir;
    std::filesystem::copy_file(std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/banck-layout0.mdb",
                               dir.file("banck.mdb"));
    const auto run = cli(dir, "register --csv out.csv");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("共 8 张"));
    const auto journal = cli(dir, "journal");
    EXPECT_EQ(journal.exitCode, 0) << journal.err;
}

TEST(RegisterCli, RefusesBadUsageAndFailsWithoutLeavingAFile)
{
    TempDir dir;
    makeRegisterDatabase(dir);
    struct Case {
        const char* args;
        int exitCode;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"register", 2, "--csv"},
             {"register --csv a.csv --xlsx a.xlsx", 2, "Excludes"},
             {"register --csv out.csv --month-totals", 2, "--pdf"},
             {"register --pdf no/such/folder/out.pdf", 1, "out.pdf"},
             {"register --csv out.csv --from 2008-02-30", 2, "2008-02-30"},
             {"register --csv out.csv --encoding latin1", 2, "latin1"},
             // An emoji in a payee cannot be GBK: the user is told which character.
             {"register --csv out.csv --encoding gbk", 1, "U+1F600"},
             {"register --csv out.csv --db missing.mdb", 1, "missing.mdb"},
             {"register --xlsx no/such/folder/out.xlsx", 1, "out.xlsx"},
             // A range that ends before it starts, a bank no account has: mistyped, not an empty register.
             {"register --csv out.csv --from 2024-12-31 --to 2024-01-01", 2, "2024-12-31 is after --to 2024-01-01"},
             {"register --csv out.csv --bank 不存在", 2, "no bank account has the name or the number '不存在'"},
             {"register --csv out.csv --bank 不存在", 2, "the accounts are: 工商银行北京海淀支行 0200004909020112345; "
                                                         "建设银行北京朝阳支行 11001028600056012345"},
         }) {
        SCOPED_TRACE(c.args);
        const auto run = cli(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.csv")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    }
    // A search is a part of a number or a name: 100 characters at most (a
    // pattern of 50,000 bytes was a database's error).
    EXPECT_EQ(cli(dir, "register --csv out.csv --search " + std::string(100, 'a')).exitCode, 0);
    const auto tooLong = cli(dir, "register --csv out.csv --search " + std::string(101, 'a'));
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_NE(tooLong.err.find("at most 100 characters"), std::string::npos) << tooLong.err;
}

} // namespace
} // namespace pemvora::app
