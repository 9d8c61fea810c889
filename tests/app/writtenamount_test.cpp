// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Money as written in spreadsheet cells and bank files: read into whole fen
// exactly, or refused with the reason.

#include "app/capitals/writtenamount.h"

#include <gtest/gtest.h>

using namespace pemvora::app;
using pemvora::sheets::Cell;
using pemvora::sheets::CellKind;

namespace {

struct Case {
    const char* text;
    std::optional<std::int64_t> fen;
    AmountFault fault;
};

void check(const Case& c, const WrittenAmount& r, const char* what)
{
    EXPECT_EQ(r.fault, c.fault) << what << " '" << c.text << "': " << describeAmountFault(r.fault);
    EXPECT_EQ(r.fen.has_value(), c.fen.has_value()) << what << " '" << c.text << "'";
    if (r.fen && c.fen) {
        EXPECT_EQ(r.fen->count(), *c.fen) << what << " '" << c.text << "'";
    }
}

TEST(WrittenAmount, ReadsTextsAsWrittenAndRefusesWithTheReason)
{
    using F = AmountFault;
    const Case cases[] = {
        {"1,234.50", 123450, F::None},
        {"¥1234.5", 123450, F::None},
        {"￥1,234.50", 123450, F::None},
        {"1234", 123400, F::None},
        {" 12.3 ", 1230, F::None},
        {"\u3000￥ 8,000.00\u3000", 800000, F::None},   // ideographic spaces, a blank after the sign
        {"12,345,678.90", 1234567890, F::None},
        {"0.05", 5, F::None},
        {"4700.000", 470000, F::None},   // zeros after the second decimal are no decimals
        {"0", 0, F::None},               // zero is the caller's to judge
        {"0.00", 0, F::None},
        {"-0", 0, F::None},
        // Full-width digits, point and comma read as their ASCII forms.
        {"１２３４.５０", 123450, F::None},
        {"１，２３４．５０", 123450, F::None},
        {"92233720368547758.07", 9223372036854775807, F::None},
        {"12.345", std::nullopt, F::MoreThanTwoDecimals},
        {"4700.005", std::nullopt, F::MoreThanTwoDecimals},
        {"¥0.001", std::nullopt, F::MoreThanTwoDecimals},
        {"-5", std::nullopt, F::Negative},
        {"¥-1,234.50", std::nullopt, F::Negative},
        {"-¥12", std::nullopt, F::Negative},
        {"(1,234.50)", std::nullopt, F::Negative},
        {"（１２）", std::nullopt, F::Negative},
        {"92233720368547758.08", std::nullopt, F::TooLarge},
        {"999,999,999,999,999,999,999", std::nullopt, F::TooLarge},
        {"", std::nullopt, F::Blank},
        {"   ", std::nullopt, F::Blank},
        {"壹仟元整", std::nullopt, F::NotAnAmount},
        {"1,5", std::nullopt, F::NotAnAmount},        // a European one and a half, not 15
        {"1234,50", std::nullopt, F::NotAnAmount},
        {"12,34.5", std::nullopt, F::NotAnAmount},
        {",123", std::nullopt, F::NotAnAmount},
        {"1,234.5,0", std::nullopt, F::NotAnAmount},
        {"1 234.50", std::nullopt, F::NotAnAmount},
        {"¥¥12", std::nullopt, F::NotAnAmount},
        {"12¥", std::nullopt, F::NotAnAmount},
        {"$12", std::nullopt, F::NotAnAmount},
        {"1E3", std::nullopt, F::NotAnAmount},        // a text is as typed: no exponents
        {"12元", std::nullopt, F::NotAnAmount},
        {"--5", std::nullopt, F::NotAnAmount},
        {"1.2.3", std::nullopt, F::NotAnAmount},
        {".", std::nullopt, F::NotAnAmount},
        {"\x01" "12", std::nullopt, F::NotAnAmount},
        {"\xFF" "12", std::nullopt, F::NotAnAmount},
        {"\xC0\xB1" "00", std::nullopt, F::NotAnAmount},     // an overlong '1' is no digit
        {"\xC0" "100", std::nullopt, F::NotAnAmount},         // a start byte without its trail swallows no '1'
        {"100\xE0\x80\xA0", std::nullopt, F::NotAnAmount},   // nor is an overlong blank a blank
        {"\xED\xA0\x80" "12", std::nullopt, F::NotAnAmount},
    };
    for (const Case& c : cases) {
        check(c, readWrittenAmount(c.text), "text");
        check(c, readAmountCell(Cell{CellKind::Text, false, c.text, {}}), "text cell");
    }
}

TEST(WrittenAmount, ReadsNumberCellsByTheirStoredTextAndRefusesOtherCells)
{
    using F = AmountFault;
    // Number cells hold the file's text: XLSX's <v>, XLS's shortest decimal.
    const Case numbers[] = {
        {"8000", 800000, F::None},
        {"1234.5", 123450, F::None},
        {"1.2345E+4", 1234500, F::None},
        {"1.23456E+4", 1234560, F::None},
        {"5E-2", 5, F::None},
        {"0", 0, F::None},
        {"0E+300", 0, F::None},
        {"4700.005", std::nullopt, F::MoreThanTwoDecimals},
        {"1234.5600000000001", std::nullopt, F::MoreThanTwoDecimals},   // a formula's sum, as Excel stores it
        {"1.0000000000000001E-3", std::nullopt, F::MoreThanTwoDecimals},
        {"1.5e-05", std::nullopt, F::MoreThanTwoDecimals},
        {"1e-400", std::nullopt, F::MoreThanTwoDecimals},
        {"-3.5", std::nullopt, F::Negative},
        {"1e+20", std::nullopt, F::TooLarge},
        {"1E+99999999999", std::nullopt, F::TooLarge},
        {"12,5", std::nullopt, F::NotAnAmount},
        {"1e", std::nullopt, F::NotAnAmount},
    };
    for (const Case& c : numbers) check(c, readAmountCell(Cell{CellKind::Number, false, c.text, {}}), "number cell");

    EXPECT_EQ(readAmountCell(Cell{CellKind::Number, true, "24.6", {}}).fen, Fen(2460));   // a formula's cached value
    EXPECT_EQ(readAmountCell(Cell{CellKind::FormulaWithoutValue, false, "", {}}).fault, AmountFault::FormulaWithoutValue);
    EXPECT_EQ(readAmountCell(Cell{}).fault, AmountFault::Blank);
    EXPECT_EQ(readAmountCell(Cell{CellKind::Date, false, "2024-03-05", "45356"}).fault, AmountFault::NotAnAmount);
    EXPECT_EQ(readAmountCell(Cell{CellKind::Boolean, false, "TRUE", {}}).fault, AmountFault::NotAnAmount);
    EXPECT_EQ(readAmountCell(Cell{CellKind::Error, false, "#VALUE!", {}}).fault, AmountFault::NotAnAmount);
    EXPECT_STREQ(describeAmountFault(AmountFault::MoreThanTwoDecimals), "more than two decimals");
}

} // namespace
