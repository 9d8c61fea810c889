// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Display formats: the packed word, the number and date-time notations, and the
// formats written inside brackets after " #".

#include "platform/text/gbk.h"
#include "platform/value/locale.h"
#include "platform/value/numberformat.h"
#include "report/script/displayformat.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace pemvora::report {
namespace {

// Checks how FormatDisplayValue turns a value into display text from a packed format word plus an
// optional pattern text, and how that word unpacks into category, kind, decimals and separator. It
// also checks how SplitBracketFormat takes a " #" format off a bracket expression, and how
// formatNumberPattern and formatFixed render numbers. Tests build words through word(), which
// packs a DisplayFormat, and pass literals through G() so that two-byte characters reach the
// formatters as GBK bytes. Each table row is wrapped in SCOPED_TRACE so a failure names its case.
// The random test checks every output byte against the pattern's own bytes plus digits and
// separators.
std::string G(const char* utf8) { return text::utf8ToGbk(utf8); }

// Packs the four fields through DisplayFormat::pack so no test spells a raw word; decimals default
// to 0 and the separator to '.', and callers pass 0 explicitly where a word with no separator is
// wanted.
std::uint32_t word(int category, int kind, int decimals = 0, char sep = '.')
{
    return DisplayFormat{category, kind, decimals, sep}.pack();
}

// Built by adding the date's and the time's day counts, so one value carries both: date kinds read
// 1998-11-15 from it, time kinds 14:43:35, and the dddd case its weekday.
const DateTime kSunday = {encodeDate(1998, 11, 15).days + encodeTime(14, 43, 35).days};

// One row: a label for the trace, the value, the packed word, the pattern text (empty unless kind
// 4 reads it) and the text expected back.
struct FormatCase {
    const char* what;
    Value value;
    std::uint32_t format;
    std::string text;
    std::string expected;
};

TEST(FormatDisplayValue, EveryCategoryAndKind)
{
    // Kind 4 in each category takes its pattern from the text column. Rounding is half away from
    // zero even where binary can't hold the value exactly: 0.125 gives 0.13 and 2.675 gives 2.68.
    // -0.001 at two places prints 0.00 with no minus sign. In "yyyy mm dd hh mm ss" the first mm
    // is the month (11) and the second, after hh, the minutes (43). A '/' in a date pattern comes
    // out as '-' under defaultLocale(). Non-numbers pass through as they are, and an unknown
    // category gives empty text.
    const FormatCase cases[] = {
        {"number kind 1", Value(4567.5), word(1, 1, 2), "", "4567.50"},
        {"number kind 0", Value(4567.5), word(1, 0, 2), "", "4567.5"},
        {"number kind 0 whole", Value(4567), word(1, 0, 2), "", "4567"},
        {"number kind 2", Value(4567.5), word(1, 2, 2), "", "4,567.5"},
        {"number kind 3", Value(1234567.891), word(1, 3, 2), "", "1,234,567.89"},
        {"comma separator", Value(4567.5), word(1, 1, 2, ','), "", "4567,50"},
        {"halves away from zero", Value(0.125), word(1, 1, 2), "", "0.13"},
        {"decimal rounding", Value(2.675), word(1, 1, 2), "", "2.68"},
        {"no minus on zero", Value(-0.001), word(1, 1, 2), "", "0.00"},
        {"number text", Value("12.5"), word(1, 1, 1), "", "12.5"},
        {"not a number", Value("abc"), word(1, 1, 2), "", "abc"},
        {"custom grouping", Value(-1234.5), word(1, 4), "#,##0.00", "-1,234.50"},
        {"custom sections", Value(-3), word(1, 4), "0.00;(0.00);zero", "(3.00)"},
        {"custom zero section", Value(0), word(1, 4), "0.00;(0.00);zero", "zero"},
        {"custom literal digits", Value(12345), word(1, 4), "000-000", "012-345"},
        {"custom exponent", Value(12345), word(1, 4), "0.00E+00", "1.23E+04"},
        {"custom quoted", Value(5), word(1, 4), "'#'0", "#5"},
        {"two-byte literal", Value(5), word(1, 4), G("癊-0"), G("癊-5")},
        {"date kind 0", Value(kSunday), word(2, 0), "", "11.15.98"},
        {"date kind 1", Value(kSunday), word(2, 1), "", "11.15.1998"},
        {"date kind 2", Value(kSunday), word(2, 2), "", G("15 十一月 1998")},
        {"date kind 3", Value(kSunday), word(2, 3), "", G("1998年11月15日")},
        {"date custom", Value(kSunday), word(2, 4), "yyyy-mm-dd", "1998-11-15"},
        {"date day name", Value(kSunday), word(2, 4), "dddd", G("星期日")},
        {"date from text", Value("2008-3-5"), word(2, 4), "dd/mm/yy", "05-03-08"},
        {"day beyond the calendar", Value(DateTime{1e9}), word(2, 1), "", "1000000000"},
        {"time kind 0", Value(kSunday), word(3, 0), "", "14:43:35"},
        {"time kind 1", Value(encodeTime(2, 43, 35)), word(3, 1), "", "2:43:35"},
        {"time kind 2", Value(kSunday), word(3, 2), "", "14:43"},
        {"time kind 3", Value(kSunday), word(3, 3), "", "14:43"},
        {"mm after hours", Value(kSunday), word(3, 4), "hh:mm", "14:43"},
        {"mm after date", Value(kSunday), word(3, 4), "yyyy mm dd hh mm ss", "1998 11 15 14 43 35"},
        {"am/pm", Value(kSunday), word(3, 4), "h:nn am/pm", "2:43 pm"},
        {"two-byte letters", Value(kSunday), word(2, 4), G("yyyy年m月d日"), G("1998年11月15日")},
        {"boolean kind 1 true", Value(true), word(4, 1), "", "Yes"},
        {"boolean kind 1 false", Value(false), word(4, 1), "", "No"},
        {"boolean kind 0", Value(7), word(4, 0), "", "1"},
        {"boolean kind 2", Value(0), word(4, 2), "", "_"},
        {"boolean custom", Value(true), word(4, 4), G("否;是"), G("是")},
        {"text", Value(1.5), word(0, 0), "", "1.5"},
        {"text boolean", Value(true), word(0, 0), "", "True"},
        {"unknown category", Value(1), word(7, 0), "", ""},
        {"blank text", Value("   "), word(0, 0), "", ""},
        {"line break", Value("\r\n"), word(0, 0), "", "\r\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatDisplayValue(c.value, c.format, c.text, defaultLocale()), c.expected);
    }
    // A null value shows as empty text for every category and kind from 0 to 4, even with a
    // pattern "0" that would print a digit for any number.
    for (int category = 0; category <= 4; ++category)
        for (int kind = 0; kind <= 4; ++kind)
            EXPECT_EQ(FormatDisplayValue(Value::null(), word(category, kind), "0", defaultLocale()), "");
}

TEST(FormatDisplayValue, PackedWordLayout)
{
    // Read from the top byte down: category 0x01, kind 0x02, decimals 0x0A = 10, separator 0x2C =
    // ','. Packing it again must give back the same word.
    const DisplayFormat f = DisplayFormat::unpack(0x01020A2C);
    EXPECT_EQ(f.category, 1);
    EXPECT_EQ(f.kind, 2);
    EXPECT_EQ(f.decimals, 10);
    EXPECT_EQ(f.separator, ',');
    EXPECT_EQ(f.pack(), 0x01020A2Cu);
}

// The bracket text, the value its expression would yield, the expression left once the format is
// split off, and the text shown under the format that results.
struct BracketCase {
    const char* bracket;
    Value value;
    std::string expression;
    std::string shown;
};

TEST(BracketFormat, FormatAfterSpaceHashOverridesTheObjectFormat)
{
    // A number with three decimals; every case that keeps this object format shows 2 as 2.000.
    const std::uint32_t objectFormat = word(1, 1, 3);
    // After " #", N picks a number, D a date, T a time and B a boolean. A letter followed by a
    // pattern gives kind 4 with that pattern as the format text, while "N0.2" gives decimals 2
    // with '.' as separator. "#0,2", with no letter at all, still reads as a number format with
    // ',' and 2 decimals, so 1234.5 shows as 1234,50.
    const BracketCase cases[] = {
        {"Sum #N0.2", Value(1234.5), "Sum", "1234.50"},
        {"Sum #0,2", Value(1234.5), "Sum", "1234,50"},
        {"Sum #N#,##0.00", Value(1234.5), "Sum", "1,234.50"},
        {"d #Dyyyy-mm-dd", Value(encodeDate(2008, 3, 5)), "d", "2008-03-05"},
        {"t #Thh:nn", Value(encodeTime(9, 5, 0)), "t", "09:05"},
        {"b #BNo;Yes", Value(true), "b", "Yes"},
        {"x #Q", Value(2), "x", "2.000"},           // unknown letter: object format stays
        {"x#N2", Value(2), "x#N2", "2.000"},         // no blank before "#": no format
        {"a + b", Value(2), "a + b", "2.000"},
    };
    for (const BracketCase& c : cases) {
        SCOPED_TRACE(c.bracket);
        // The format word and format text that come back feed FormatDisplayValue directly, so the
        // object format reaches the output wherever no valid " #" suffix was found.
        const BracketFormat f = SplitBracketFormat(c.bracket, objectFormat, "");
        EXPECT_EQ(f.expression, c.expression);
        EXPECT_EQ(FormatDisplayValue(c.value, f.format, f.formatText, defaultLocale()), c.shown);
    }
    // A bracket format sets all four fields.
    EXPECT_EQ(SplitBracketFormat("x #N0.2", 0xFFFFFFFF, "").format, word(1, 1, 2, '.'));
    // A date pattern clears decimals and separator to 0, so nothing of the three-decimal object
    // format stays in the word.
    EXPECT_EQ(SplitBracketFormat("x #Dyy", word(1, 1, 3), "").format, word(2, 4, 0, 0));
}

TEST(NumberPattern, PlainNotationCases)
{
    const NumberSeparators dot{'.', ','};
    // A '#' before the point prints no leading zero, so 0.5 shows as ".5", while "0.##" below
    // keeps the zero.
    EXPECT_EQ(formatNumberPattern(0.5, "#.##", dot), ".5");
    EXPECT_EQ(formatNumberPattern(12.5, ".00", dot), "12.50");
    EXPECT_EQ(formatNumberPattern(7, "'No. '", dot), "No. 7");
    EXPECT_EQ(formatNumberPattern(0.5, "0.##", dot), "0.5");
    EXPECT_EQ(formatNumberPattern(1234567, "#,##0", dot), "1,234,567");
    EXPECT_EQ(formatNumberPattern(1234567, "0", dot), "1234567");
    // Rounding carries into the integer part: 99.995 at two places becomes 100.00.
    EXPECT_EQ(formatNumberPattern(99.995, "0.00", dot), "100.00");
    // With "E-" a sign is printed only for a negative exponent: 0.000123 is 1.23E-4, which rounds
    // to one decimal as 1.2E-4.
    EXPECT_EQ(formatNumberPattern(0.000123, "0.0E-0", dot), "1.2E-4");
    // An empty pattern falls back to the plain number text.
    EXPECT_EQ(formatNumberPattern(1.5, "", dot), "1.5");
    // With zero decimals -1234.5 rounds away from zero to -1235, and the true flag gives it
    // grouping.
    EXPECT_EQ(formatFixed(-1234.5, 0, true, dot), "-1,235");
}

TEST(NumberPattern, PlaceholdersAfterTheExponentShowNothing)
{
    const NumberSeparators dot{'.', ','};
    // Once an exponent has been written, the digit placeholders after it print nothing while
    // literal text still does: in "0.0E+00 'x' 0.0" the trailing "0.0" disappears, which leaves
    // "1.2E+04 x ".
    const struct {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"e-d0,", 2.5, "3e0d"},
        {"e-d####00#0##00##00,", 2.5, "3e0d"},
        {"0.0E+00 'x' 0.0", 12345, "1.2E+04 x "},
        {"#E-0#0E+0", 0.5, "5E-01E+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatNumberPattern(c.value, c.pattern, dot), c.expected);
    }
}

// Whatever the pattern, the text holds only the value's digits, a minus, the
// separators and bytes of the pattern itself: nothing read from beyond it and no
// control character it did not contain.
TEST(NumberPattern, RandomPatternsWriteOnlyTheirOwnBytes)
{
    // Patterns mix placeholders, separators, exponent letters, both quote kinds, a control byte, a
    // two-byte character and a lone high byte, so unclosed quotes and split characters come up
    // often.
    const std::string alphabet = "0#.,;Ee+-'\"d N%\x01" + G("支") + "\xD6";
    // Zero, exact halves, a small fraction, large and tiny magnitudes down to the smallest
    // subnormal 5e-324, and 99.995, whose rounding carries across digits.
    const double values[] = {0, 2.5, -2.5, 0.000123, 123456789.125, -1e308, 5e-324, 99.995, 1e15};
    // A fixed seed gives the same 20000 patterns on every run, so a failing pattern reproduces.
    std::mt19937 random(33);
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        const int length = std::uniform_int_distribution<int>(1, 24)(random);
        for (int i = 0; i < length; ++i)
            pattern += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        const double value = values[round % std::size(values)];
        // Allowed output: the pattern's own bytes, plus digits, the minus sign, '.' and ','.
        std::set<char> allowed(pattern.begin(), pattern.end());
        for (char c : std::string("0123456789-.,")) allowed.insert(c);
        const std::string shown = formatNumberPattern(value, pattern, NumberSeparators{'.', ','});
        for (char c : shown)
            ASSERT_TRUE(allowed.count(c)) << "pattern \"" << pattern << "\" wrote byte " << int(static_cast<unsigned char>(c));
    }
    // A format word may carry any separator byte; none reaches the text.
    EXPECT_EQ(formatNumberPattern(1234.5, "#,##0.00", NumberSeparators{'\0', '\x01'}), "1,234.50");
    // formatFixed likewise writes ',' and '.' though it was handed a high byte and a newline as
    // separators.
    EXPECT_EQ(formatFixed(1234.5, 2, true, NumberSeparators{'\xD6', '\n'}), "1,234.50");
}

} // namespace
} // namespace pemvora::report
