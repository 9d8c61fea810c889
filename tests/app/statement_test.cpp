// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// A bank statement's lines from a sheet: the header found below the title
// rows by its names, a bank's own names through a mapping, and what cannot be
// read reported on its line.

#include "app/statement/statement.h"
#include "platform/sheets/sheet_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace pemvora::app;
using namespace pemvora::sheets;
using namespace std::chrono;

namespace {

// Joins the PEMVORA_SOURCE prefix with the statements fixture folder, so the fixtures are found
// wherever the test binary runs from.
std::string fixture(const std::string& name)
{
    return std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/" + name;
}

// An empty string becomes an Empty cell rather than Text with no characters, so a row such as {"",
// "", ""} reaches the reader as blank and is skipped.
Cell text(std::string s) { return Cell{s.empty() ? CellKind::Empty : CellKind::Text, false, std::move(s), {}}; }

// Each inner vector becomes one sheet row, in order. The reader numbers rows from 1: in the first
// header case the second vector is header row 2.
Sheet sheetOf(std::vector<std::vector<std::string>> rows)
{
    Sheet sheet;
    sheet.name = "S";
    for (const auto& row : rows) {
        std::vector<Cell>& cells = sheet.rows.emplace_back();
        for (const std::string& s : row) cells.push_back(text(s));
    }
    return sheet;
}

// One line as text: row, date, reference, debit, credit, counterparty, memo, problems.
std::string describe(const StatementLine& line)
{
    // A missing date or amount prints as "-", amounts go through moneyText (8000 shows as
    // "8,000.00"), and each problem is appended in braces in the order the reader recorded it.
    std::string s = std::to_string(line.row) + " " + (line.date ? isoDate(*line.date) : "-") + " [" + line.reference
                    + "] " + (line.debit ? line.debit->moneyText() : "-") + " " + (line.credit ? line.credit->moneyText() : "-")
                    + " [" + line.counterparty + "] [" + line.memo + "]";
    for (const LineProblem& p : line.problems) s += " {" + p.message + "}";
    return s;
}

TEST(Statement, ReadsTheSameLinesFromCsvXlsxAndXls)
{
    // The header is row 4, so lines start at row 5. Row 9 repeats row 8's reference and both are
    // kept. Rows 11 and 12 keep their line with the debit left empty and the reason attached.
    const std::vector<std::string> expected{
        "5 2024-03-04 [10203301] 8,000.00 - [北京瑞丰科技有限公司] [支票]",
        "6 2024-03-06 [] 1,234.50 - [上海（浦东）物流有限公司] [转账支出]",
        "7 2024-03-07 [88880001] 15.00 - [] [手续费]",
        "8 2024-03-08 [10203303] 2,500.00 - [广州天河电子有限公司] [支票]",
        "9 2024-03-11 [10203303] 2,500.00 - [广州天河电子有限公司] [支票]",
        "10 2024-03-12 [] - 50,000.00 [深圳华强实业有限公司] [货款,三月]",
        "11 2024-03-13 [10203304] - - [天津港务集团有限公司] [支票] {row 11: the debit '壹仟元整' is not an amount}",
        "12 2024-03-14 [10203305] - - [杭州西湖茶叶有限公司] [支票] {row 12: the debit '4700.005' is more than two decimals}",
    };
    // All three fixtures must give identical lines, so a difference that belongs to one format
    // fails tagged with that file's name.
    for (const char* file : {"statement-gbk.csv", "statement.xlsx", "statement.xls"}) {
        const Statement statement = readStatement(readWorkbook(fixture(file)).sheets.at(0));
        EXPECT_EQ(statement.headerRow, 4u) << file;
        EXPECT_EQ(statement.column(StatementField::Date)->index, 0u) << file;
        EXPECT_EQ(statement.column(StatementField::Reference)->header, "凭证号") << file;
        EXPECT_EQ(statement.column(StatementField::Debit)->index, 3u) << file;
        EXPECT_EQ(statement.column(StatementField::Counterparty)->index, 5u) << file;
        std::vector<std::string> lines;
        for (const StatementLine& line : statement.lines) lines.push_back(describe(line));
        EXPECT_EQ(lines, expected) << file;
        // No row is skipped in these fixtures, so line index is row minus 5: index 5 is row 10,
        // which has only a credit.
        EXPECT_EQ(statement.lines[10 - 5].isDebit(), false);
        EXPECT_EQ(statement.lines[12 - 5].problems.at(0).fault, AmountFault::MoreThanTwoDecimals) << file;
    }
}

TEST(Statement, FindsTheHeaderByItsNamesBelowTheTitleRows)
{
    // The columns are listed in StatementField order: date, reference, debit, credit,
    // counterparty, memo. This matches the fields in describe and the first case's six headers.
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::size_t headerRow;
        std::vector<std::string> columns;   // the header taken for each field, "-" for none
    } cases[] = {
        {"units in brackets, other default names",
         {{"交易日期 2024-03"}, {"记账日期", "票据号码", "借方金额(元)", "贷方金额（元）", "对方单位", "用途"}},
         2, {"记账日期", "票据号码", "借方金额(元)", "贷方金额（元）", "对方单位", "用途"}},
        {"blanks and full-width forms",
         {{"交易 日期", "支出金额（ＲＭＢ）", "收款人", "摘\u3000要"}},
         1, {"交易 日期", "-", "支出金额（ＲＭＢ）", "-", "收款人", "摘\u3000要"}},
        {"a title naming the date alone is no header",
         {{"交易日期：2024-03-01 至 2024-03-31"}, {"交易日期"}, {"交易日期", "付款金额"}},
         3, {"交易日期", "-", "付款金额", "-", "-", "-"}},
        {"the cheque number is preferred to the bank's voucher number, wherever it stands",
         {{"凭证号", "交易日期", "借方发生额", "支票号", "备注", "摘要"}},
         1, {"交易日期", "支票号", "借方发生额", "-", "-", "摘要"}},
    };
    // In the third case, neither the title row nor the row holding only 交易日期 qualifies, because a
    // header needs a debit name as well as a date name. The header is therefore row 3. In the
    // fourth case, 支票号 wins the reference field over 凭证号 even though 凭证号 stands first.
    for (const auto& c : cases) {
        const Statement statement = readStatement(sheetOf(c.rows));
        EXPECT_EQ(statement.headerRow, c.headerRow) << c.name;
        for (std::size_t f = 0; f < kStatementFieldCount; ++f) {
            const auto& column = statement.columns[f];
            EXPECT_EQ(column ? column->header : "-", c.columns[f]) << c.name << ", " << statementFieldName(StatementField(f));
        }
    }
}

TEST(Statement, ABanksOwnNamesReplaceTheDefaultsAndTravelAsJson)
{
    const Sheet sheet = sheetOf({
        {"交易时间", "借方发生额", "支出", "收入", "对方账户名称", "摘要"},
        {"2024/3/5 09:12:00", "9.99", "1,000.00", "", "北京瑞丰科技有限公司", "支票 10203301"},
    });
    // 交易时间 is not a default date name, so without a mapping no header is found.
    EXPECT_THROW(readStatement(sheet), StatementError);   // no 交易日期 or 记账日期

    // Mapped names take their fields. Fields the mapping leaves out still match default names, as
    // 摘要 does for the memo. The 借方发生额 column (9.99) is then ignored, and the debit comes from 支出.
    StatementMapping mapping;
    mapping.headers = {{"交易时间", StatementField::Date}, {"支出", StatementField::Debit},
                       {"收入", StatementField::Credit}, {"对方账户名称", StatementField::Counterparty}};
    const Statement statement = readStatement(sheet, mapping);
    EXPECT_EQ(statement.column(StatementField::Debit)->header, "支出");   // not the default 借方发生额
    EXPECT_EQ(statement.column(StatementField::Memo)->header, "摘要");    // the defaults where the mapping is silent
    ASSERT_EQ(statement.lines.size(), 1u);
    EXPECT_EQ(describe(statement.lines[0]), "2 2024-03-05 [] 1,000.00 - [北京瑞丰科技有限公司] [支票 10203301]");

    // Fields are written by name (Debit as "debit"), and reading the JSON back must give an equal
    // mapping.
    const std::string json = mappingToJson(mapping);
    EXPECT_EQ(nlohmann::json::parse(json)["headers"]["支出"], "debit");
    EXPECT_EQ(mappingFromJson(json), mapping);
    // Each bad input must throw BadMapping rather than any other error kind. The inputs are a
    // non-object, an unknown field name, a non-string value, truncated JSON and an object without
    // "headers".
    for (const char* bad : {"[1]", "{\"headers\": {\"支出\": \"amount\"}}", "{\"headers\": {\"支出\": 3}}", "{", "{}"}) {
        try {
            mappingFromJson(bad);
            ADD_FAILURE() << bad << ": read as a mapping";
        } catch (const StatementError& e) {
            EXPECT_EQ(e.kind(), StatementErrorKind::BadMapping) << bad;
        }
    }
}

TEST(Statement, RefusesASheetOfAnotherKindNamingWhatItLookedFor)
{
    const Sheet sheet = readWorkbook(fixture("hostile/price-list.xlsx")).sheets.at(0);
    try {
        readStatement(sheet);
        FAIL() << "a price list read as a statement";
    } catch (const StatementError& e) {
        EXPECT_EQ(e.kind(), StatementErrorKind::NoHeader);
        // The message names the sheet and lists every accepted date and debit name.
        EXPECT_STREQ(e.what(), "The sheet '价目表' has no row naming a date column (交易日期/记账日期) and a debit column "
                               "(借方发生额/支出金额/付款金额/借方金额)");
    }
}

TEST(Statement, ReportsWhatCannotBeReadOnItsLineAndReadsTheRest)
{
    // Row 2's bad date still leaves its debit read. The blank row 3 gives no line. A 0.00 debit
    // prints as "-", so row 4 counts as a credit. Row 5 reports both faults. The 合计 total row is
    // kept, with a date problem. The debit cap is 99,999,999.99, but row 9's larger credit is
    // accepted.
    const Sheet sheet = sheetOf({
        {"交易日期", "借方发生额", "贷方发生额"},
        {"2024-02-30", "10.00", ""},
        {"", "", ""},                           // skipped: holds nothing
        {"2024-03-01", "0.00", "500.00"},       // a 0 in the debit column: a credit
        {"2024-03-02", "-20.00", "abc"},
        {"合计", "30.00", "500.00"},
        {"2024-03-03", "", "="},
        {"2024-03-04", "100,000,000.00", ""},      // no cheque pays so much
        {"2024-03-05", "99,999,999.99", "200,000,000.00"},
    });
    const Statement statement = readStatement(sheet);
    std::vector<std::string> lines;
    for (const StatementLine& line : statement.lines) lines.push_back(describe(line));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2 - [] 10.00 - [] [] {row 2: the date '2024-02-30' cannot be read}",
                         "4 2024-03-01 [] - 500.00 [] []",
                         "5 2024-03-02 [] - - [] [] {row 5: the debit '-20.00' is a negative amount}"
                         " {row 5: the credit 'abc' is not an amount}",
                         "6 - [] 30.00 500.00 [] [] {row 6: the date '合计' cannot be read}",
                         "7 2024-03-03 [] - - [] [] {row 7: the credit '=' is not an amount}",
                         "8 2024-03-04 [] - - [] []"
                         " {row 8: the debit '100,000,000.00' is more than a cheque holds (99,999,999.99)}",
                         "9 2024-03-05 [] 99,999,999.99 200,000,000.00 [] []",
                     }));
    // Because row 3 is skipped, index 1 is row 4, the zero-debit credit line.
    EXPECT_FALSE(statement.lines[1].isDebit());
    EXPECT_TRUE(statement.lines[1].readable());
}

TEST(Statement, ReadsDatesAsStatementsWriteThem)
{
    // Dates must be whole: trailing text such as "x" or "夜" rejects the cell, while a trailing
    // time is dropped. Date cells are read from their text. A number cell is taken as eight
    // yyyymmdd digits; a serial without a date format gives no date. Day-first order and
    // impossible days are refused, and "2024年3月5" without 日 is accepted.
    const struct {
        Cell cell;
        const char* date;   // "" for none
    } cases[] = {
        {text("2024-03-05"), "2024-03-05"},
        {text("2024/3/5"), "2024-03-05"},
        {text("2024.03.05"), "2024-03-05"},
        {text("20240305"), "2024-03-05"},
        {text("2024年3月5日"), "2024-03-05"},
        {text("２０２４－０３－０５"), "2024-03-05"},
        {text(" 2024-03-05 10:22:33 "), "2024-03-05"},
        {text("20240305 102233"), "2024-03-05"},
        {Cell{CellKind::Date, false, "2024-03-05T10:30:00", "45356.4375"}, "2024-03-05"},
        {Cell{CellKind::Number, false, "20240305", {}}, "2024-03-05"},
        {Cell{CellKind::Number, false, "45356", {}}, ""},   // a serial without its date format: no date
        {text("2024-02-30"), ""},
        {text("2024-3"), ""},
        {text("05/03/2024"), ""},
        {text("2024-03-05x"), ""},
        {text("2024年3月5"), "2024-03-05"},
        {text("2024-03-05 夜"), ""},
        {Cell{}, ""},
    };
    for (const auto& c : cases) {
        const auto day = readStatementDate(c.cell);
        EXPECT_EQ(day ? isoDate(*day) : "", c.date) << c.cell.text;
    }
}

} // namespace
