// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/value/datetime.h"
#include "platform/value/locale.h"
#include "platform/value/numbertext.h"
#include "platform/value/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace pemvora;

TEST(NumberText, ShortestFormWithFifteenDigits)
{
    struct Case { double value; const char* text; };
    // As doubles, 1.15 * 100 is 114.99999999999999 and 0.1 + 0.2 is 0.30000000000000004. Rounded
    // to 15 significant digits, they print as 115 and 0.3.
    const Case cases[] = {
        {1.15 * 100, "115"},
        {2045.67 * 100, "204567"},
        {0.1 + 0.2, "0.3"},
        {0.05, "0.05"},
        {120034.56, "120034.56"},
        {100, "100"},
        {-12.5, "-12.5"},
        {0, "0"},
        {-0.0, "0"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {0.0000015, "1.5E-6"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e16, "1.5E16"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.0 / 3, "0.333333333333333"},
        {9876543210.12, "9876543210.12"},
    };
    // Plain notation holds from 0.00001 up to 999999999999999. Beyond that range an exponent with
    // a capital E follows, with no plus sign or leading zeros, as in 1E-6 and 1E15. -0.0 loses its
    // sign.
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
    // The second argument is the decimal separator.
    EXPECT_EQ(formatNumber(12.5, ','), "12,5");
}

TEST(NumberText, ParsesWhatThePlatformAccepts)
{
    EXPECT_EQ(parseNumber(" 12.5 "), 12.5);
    EXPECT_EQ(parseNumber("-3"), -3);
    EXPECT_EQ(parseNumber("1E3"), 1000);
    EXPECT_EQ(parseNumber(".5"), 0.5);
    // A comma parses only when it is named as the separator; "1,5" with the default separator is
    // refused below.
    EXPECT_EQ(parseNumber("1,5", ','), 1.5);
    for (const char* bad : {"", "abc", "1.2.3", "1E", "12a", "-", "1,5"})
        EXPECT_FALSE(parseNumber(bad).has_value()) << bad;

    EXPECT_EQ(parseInteger(" 42 "), 42);
    // INT64_MIN itself is accepted, while one past INT64_MAX, 9223372036854775808, is refused. A
    // leading $ reads hex, so $FF gives 255.
    EXPECT_EQ(parseInteger("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parseInteger("$FF"), 255);
    for (const char* bad : {"", "1.5", "9223372036854775808", "x", "--1"})
        EXPECT_FALSE(parseInteger(bad).has_value()) << bad;
}

TEST(NumberText, RoundsHalvesToEven)
{
    // Only exact halves go to the even neighbour, negatives included: -2.5 gives -2, not -3.
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
}

TEST(ValueKinds, ConstructionAndKindTests)
{
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_TRUE(Value(3).isInteger());
    EXPECT_TRUE(Value(3.0).isDouble());
    EXPECT_TRUE(Value("x").isString());
    EXPECT_TRUE(Value(true).isBoolean());
    EXPECT_TRUE(Value(DateTime{1}).isDateTime());
    // Equality takes the kind into account, so integer 1 and double 1.0 differ.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_EQ(Value("a"), Value(std::string("a")));
}

TEST(ValueConversions, ToText)
{
    EXPECT_EQ(Value().toText(), "");
    EXPECT_EQ(Value::null().toText(), "");
    EXPECT_EQ(Value(-42).toText(), "-42");
    EXPECT_EQ(Value(1.15 * 100).toText(), "115");
    EXPECT_EQ(Value(true).toText(), "True");
    EXPECT_EQ(Value(false).toText(), "False");
    // Dates print without padding the month and day. Times pad the minutes and seconds but not the
    // hour. A date plus a time is the sum of their day counts, the time being a fraction of a day.
    EXPECT_EQ(Value(encodeDate(2008, 3, 5)).toText(), "2008-3-5");
    EXPECT_EQ(Value(DateTime{encodeDate(2008, 3, 5).days + encodeTime(14, 5, 9).days}).toText(), "2008-3-5 14:05:09");
    EXPECT_EQ(Value(encodeTime(9, 30, 0)).toText(), "9:30:00");
}

TEST(ValueConversions, ToNumbersAndTheirErrors)
{
    EXPECT_EQ(Value("12.5").toNumber(), 12.5);
    EXPECT_EQ(Value().toNumber(), 0);
    EXPECT_EQ(Value(true).toNumber(), 1);
    // toInteger rounds half to even, as roundHalfEven does, and text does the same: "2.5" gives 2.
    EXPECT_EQ(Value(2.5).toInteger(), 2);
    EXPECT_EQ(Value(3.5).toInteger(), 4);
    EXPECT_EQ(Value("17").toInteger(), 17);
    EXPECT_EQ(Value("2.5").toInteger(), 2);
    EXPECT_THROW(Value("abc").toNumber(), ConversionError);
    // 1e30 lies outside the 64-bit integer range, and 3000000000 lies outside the 32-bit range.
    EXPECT_THROW(Value(1e30).toInteger(), ConversionError);
    EXPECT_THROW(Value(3000000000LL).toInt32(), ConversionError);
    try {
        Value::null().toInteger();
        FAIL();
    } catch (const ConversionError& e) {
        // The exact message texts are compared, so changing their wording breaks these tests.
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Integer)");
    }
    try {
        Value("x1").toInteger();
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
}

TEST(ValueConversions, TextOutOfTheIntegerRangeIsNamedAsWritten)
{
    // Not as the number it was read as ("1E20", or what a cast made of it).
    const struct {
        // Each case is a lambda so that one loop can catch any conversion's error and compare its
        // message.
        std::function<void()> convert;
        std::string message;
    } cases[] = {
        {[] { Value("99999999999999999999").toInteger(); }, "'99999999999999999999' is out of the integer range"},
        {[] { Value("-1e19").toInteger(); }, "'-1e19' is out of the integer range"},
        {[] { Value("1e10").toInt32(); }, "'1e10' is out of the integer range"},
        {[] { Value(3000000000LL).toInt32(); }, "'3000000000' is out of the integer range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.convert();
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ValueConversions, BytesNoTextHoldsAreNamedInHex)
{
    // A message is read up to its first NUL: bytes that no text holds (a blob
    // from a database) are named in hex, text as it is.
    const std::string blob("\0\xff", 2);
    // The 0x01 byte makes the text print in hex as 310132. The tab and newline in the last case
    // stay as written, and so do the GBK bytes.
    const std::string control("1\x01" "2");
    // 40 NUL bytes: only the first 32 are shown, as 64 hex digits, with the full count named after
    // them.
    const std::string long_(40, '\0');
    const struct {
        const char* name;
        std::function<void()> convert;
        std::string message;
    } cases[] = {
        {"integer", [&] { Value(blob).toInteger(); }, "x'00ff' is not a valid integer value"},
        {"32-bit integer", [&] { Value(control).toInt32(); }, "x'310132' is not a valid integer value"},
        {"number", [&] { Value(blob).toNumber(); }, "x'00ff' is not a valid floating point value"},
        {"boolean", [&] { Value(blob).toBoolean(); }, "x'00ff' is not a valid boolean value"},
        {"date", [&] { Value(blob).toDateTime(); }, "x'00ff' is not a valid date"},
        {"the first 32 of many bytes", [&] { Value(long_).toInteger(); },
         "x'" + std::string(64, '0') + "' (the first 32 of 40 bytes) is not a valid integer value"},
        {"text in UTF-8", [] { Value("12元").toInteger(); }, "'12元' is not a valid integer value"},
        {"text in GBK", [] { Value("12\xd4\xaa").toInteger(); }, "'12\xd4\xaa' is not a valid integer value"},
        {"text of two lines", [] { Value("1\t2\n3").toNumber(); }, "'1\t2\n3' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.convert();
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ValueConversions, ToDate)
{
    const DateTime d = Value("2008-3-5").toDateTime();
    const DateParts p = decodeDate(d);
    EXPECT_EQ(p.year, 2008);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 5);
    // A date with slashes and zero-padded parts, plus a time without seconds, also parses; the
    // result adds the time of day's fraction to the day count.
    EXPECT_EQ(Value("2008/03/05 10:20").toDateTime().days, encodeDate(2008, 3, 5).days + encodeTime(10, 20, 0).days);
    // February 30 is refused rather than carried over into March.
    EXPECT_THROW(Value("2008-2-30").toDateTime(), ConversionError);
    EXPECT_THROW(Value("tomorrow").toDateTime(), ConversionError);
}

TEST(DateTimeValues, CalendarArithmetic)
{
    // Day 0 is 1899-12-30, so 1899-12-31 is day 1 and 1900-01-01 is day 2.
    EXPECT_EQ(encodeDate(1899, 12, 30).days, 0);
    EXPECT_EQ(encodeDate(1900, 1, 1).days, 2);
    EXPECT_EQ(encodeDate(2008, 3, 5).days, 39512);
    // Days are numbered from Sunday as 1, so Thursday is 5.
    EXPECT_EQ(dayOfWeek(encodeDate(2026, 12, 10)), 5);   // a Thursday
    // One day after 2024-02-28 is the leap day, 29 February.
    const DateParts leap = decodeDate(DateTime{encodeDate(2024, 2, 28).days + 1});
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    // The milliseconds survive the round trip through a fraction of a day.
    const TimeParts t = decodeTime(DateTime{encodeDate(2008, 3, 5).days + encodeTime(23, 59, 59, 999).days});
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.millisecond, 999);
    // 2023 is not a leap year, so 29 February is refused.
    EXPECT_THROW(encodeDate(2023, 2, 29), ConversionError);
}
