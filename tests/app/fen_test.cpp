// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Amounts in whole fen: what a stored amount's text reads as, and the three
// texts a cheque prints from it.

#include "app/capitals/fen.h"

#include <gtest/gtest.h>

using namespace pemvora::app;

namespace {

// Each row pairs a text with the fen it must read as, or with no fen and the fault that refuses
// it. "12.3400" gives 1234 because the trailing zeros add no precision. "99999999.995" is refused
// rather than rounded. "92233720368547758.07" is exactly the largest int64 count,
// 9223372036854775807; one fen more is TooLarge.
TEST(Fen, ReadsDecimalTextExactlyAndRefusesWhatIsNoCentAmount)
{
    using F = Fen::Fault;
    const struct {
        const char* text;
        std::optional<std::int64_t> fen;
        Fen::Fault fault;
    } cases[] = {
        {"2045.67", 204567, F::None},
        {"8000", 800000, F::None},
        {" 0.5 ", 50, F::None},
        {".05", 5, F::None},
        {"5.", 500, F::None},
        {"12.3400", 1234, F::None},   // zeros after the second decimal are no decimals
        {"-5", -500, F::None},
        {"+1.1", 110, F::None},
        {"99999999.99", 9999999999, F::None},
        {"100000000", 10000000000, F::None},
        {"92233720368547758.07", 9223372036854775807, F::None},
        {"12.345", std::nullopt, F::MoreThanTwoDecimals},
        {"99999999.995", std::nullopt, F::MoreThanTwoDecimals},
        {"0.001", std::nullopt, F::MoreThanTwoDecimals},
        {"92233720368547758.08", std::nullopt, F::TooLarge},
        {"1E15", std::nullopt, F::NotADecimal},
        {"", std::nullopt, F::NotADecimal},
        {"-", std::nullopt, F::NotADecimal},
        {".", std::nullopt, F::NotADecimal},
        {"1.2.3", std::nullopt, F::NotADecimal},
        {"12,345.67", std::nullopt, F::NotADecimal},
        {"十二", std::nullopt, F::NotADecimal},
    };
    // Fault and presence are checked separately, and the count is compared only when both readings
    // hold a fen, so a missing value shows as a failed check rather than a crash.
    for (const auto& c : cases) {
        const Fen::Reading r = Fen::read(c.text);
        EXPECT_EQ(r.fault, c.fault) << c.text;
        EXPECT_EQ(r.fen.has_value(), c.fen.has_value()) << c.text;
        if (r.fen && c.fen) { EXPECT_EQ(r.fen->count(), *c.fen) << c.text; }
    }
}

// decimalText drops trailing zero decimals: 1230 gives "12.3" and 100 gives "1". moneyText always
// keeps two decimals and groups thousands with commas.
TEST(Fen, WritesTheShortestDecimalTheFenDigitsAndMoney)
{
    const struct {
        std::int64_t fen;
        const char* decimal;
        const char* digits;
        const char* money;
    } cases[] = {
        {800000, "8000", "800000", "8,000.00"},
        {1234567, "12345.67", "1234567", "12,345.67"},
        {204567, "2045.67", "204567", "2,045.67"},
        {1230, "12.3", "1230", "12.30"},
        {5, "0.05", "5", "0.05"},
        {100, "1", "100", "1.00"},
        {9999999999, "99999999.99", "9999999999", "99,999,999.99"},
        {10000000000, "100000000", "10000000000", "100,000,000.00"},
        {-500, "-5", "-500", "-5.00"},
        {0, "0", "0", "0.00"},
    };
    for (const auto& c : cases) {
        const Fen f(c.fen);
        EXPECT_EQ(f.decimalText(), c.decimal) << c.fen;
        EXPECT_EQ(f.fenDigits(), c.digits) << c.fen;
        EXPECT_EQ(f.moneyText(), c.money) << c.fen;
        // The shortest decimal must read back to the same amount, for example 1230 to "12.3" and
        // back to 1230.
        EXPECT_EQ(Fen::read(f.decimalText()).fen, f) << c.fen;
    }
    // The smallest int64 has no positive counterpart. The expected text shows its magnitude, one
    // fen beyond the largest positive count, printed in full with grouping.
    EXPECT_EQ(Fen(std::numeric_limits<std::int64_t>::min()).moneyText(), "-92,233,720,368,547,758.08");
}

} // namespace
