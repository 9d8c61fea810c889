// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/value/value.h"

#include "platform/value/locale.h"
#include "platform/value/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

namespace pemvora {

namespace {

// Raises ConversionError naming the source kind through kindName and the target by the text passed
// in. The callers pass "Double", "Integer", "Boolean" and "Date", and reach it only for kinds
// their switch leaves: Null for all of them, and Boolean as well for dates.
[[noreturn]] void cannotConvert(ValueKind from, const char* to)
{
    throw ConversionError(fmt::format("Could not convert variant of type ({}) into type ({})", kindName(from), to));
}

// A string as a message names it: in quotes, or, when it holds bytes no text
// holds (a control character, or 0xFF, which neither UTF-8 nor GBK uses; a
// blob in a database gives such), as its bytes in hex, x'00ff'. Quoted as they
// are, a NUL would end the message where it stands.
std::string named(std::string_view s)
{
    // Tab, newline and carriage return count as text, so a multi-line string is still quoted. Any
    // other byte below 0x20, or DEL, or 0xFF turns the whole string into hex.
    const auto binary = [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F || c == 0xFF;
    };
    if (std::none_of(s.begin(), s.end(), [&](char c) { return binary(static_cast<unsigned char>(c)); }))
        return fmt::format("'{}'", s);
    // Caps the hex so a large blob keeps the message short: a 40-byte blob shows 64 hex digits
    // followed by " (the first 32 of 40 bytes)".
    constexpr std::size_t kMostShown = 32;
    std::string hex = "x'";
    for (std::size_t i = 0; i < s.size() && i < kMostShown; ++i)
        hex += fmt::format("{:02x}", static_cast<unsigned char>(s[i]));
    hex += '\'';
    if (s.size() > kMostShown) hex += fmt::format(" (the first {} of {} bytes)", kMostShown, s.size());
    return hex;
}

bool fitsInteger(double d)
{
    // Tests the value as it will be rounded, the same value doubleToInteger converts, so -0.5
    // rounds to 0 and fits. NaN fails both comparisons and so never fits.
    const double r = roundHalfEven(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    return r >= -9223372036854775808.0 && r < 9223372036854775808.0;
}

std::int64_t doubleToInteger(double d)
{
    // The refusal shows the double in the shared number text, so 1e19 reads '1E19'.
    if (!fitsInteger(d)) throw ConversionError(fmt::format("'{}' is out of the integer range", formatNumber(d)));
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2.
    return static_cast<std::int64_t>(roundHalfEven(d));
}

} // namespace

const char* kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Empty: return "Empty";
    case ValueKind::Null: return "Null";
    case ValueKind::Integer: return "Integer";
    case ValueKind::Double: return "Double";
    case ValueKind::String: return "String";
    case ValueKind::Boolean: return "Boolean";
    // Named "Date", the same word toDateTime passes to cannotConvert as the target.
    case ValueKind::DateTime: return "Date";
    }
    // Reached only when the kind is outside the listed enumerators.
    return "Unknown";
}

std::string Value::toText() const { return toText(defaultLocale()); }

std::string Value::toText(const Locale& locale) const
{
    switch (kind()) {
    case ValueKind::Empty:
    // Empty and Null both read as empty text; only the number, integer, boolean and date
    // conversions tell them apart.
    case ValueKind::Null: return {};
    case ValueKind::Integer: return formatInteger(integer());
    case ValueKind::Double: return formatNumber(dbl(), locale.decimalSeparator);
    case ValueKind::String: return string();
    // The words are fixed whatever the locale; only doubles and dates use it.
    case ValueKind::Boolean: return boolean() ? "True" : "False";
    case ValueKind::DateTime: return dateTimeToText(dateTime(), locale);
    }
    return {};
}

double Value::toNumber() const { return toNumber(defaultLocale()); }

double Value::toNumber(const Locale& locale) const
{
    switch (kind()) {
    // Empty reads as 0, while Null leaves the switch and raises below.
    case ValueKind::Empty: return 0;
    case ValueKind::Integer: return static_cast<double>(integer());
    case ValueKind::Double: return dbl();
    case ValueKind::Boolean: return boolean() ? 1 : 0;
    // A date reads as its day count, fraction included; toDateTime turns a number back into a date
    // the same way.
    case ValueKind::DateTime: return dateTime().days;
    case ValueKind::String:
        // Strings are parsed with the locale's decimal separator, so with a ',' separator "1,5"
        // reads 1.5.
        if (const auto v = parseNumber(string(), locale.decimalSeparator)) return *v;
        throw ConversionError(named(string()) + " is not a valid floating point value");
    case ValueKind::Null: break;
    }
    // cannotConvert never returns, so no return value is needed after it.
    cannotConvert(kind(), "Double");
}

std::int64_t Value::toInteger() const
{
    switch (kind()) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer: return integer();
    // A double out of the 64-bit range raises with the number in its text form.
    case ValueKind::Double: return doubleToInteger(dbl());
    case ValueKind::Boolean: return boolean() ? 1 : 0;
    case ValueKind::DateTime: return doubleToInteger(dateTime().days);
    case ValueKind::String:
        // Integer syntax is tried first so "9223372036854775807" converts exactly, which a double
        // could not hold.
        if (const auto v = parseInteger(string())) return *v;
        // Text that is a number but not an integer, such as "2.5" or "1E3", is read as a double
        // with the default '.' separator, not a locale's, and then rounded half to even.
        if (const auto v = parseNumber(string())) {
            // The refusal names the text as written, not the number it was read as.
            if (!fitsInteger(*v)) throw ConversionError(named(string()) + " is out of the integer range");
            return doubleToInteger(*v);
        }
        throw ConversionError(named(string()) + " is not a valid integer value");
    case ValueKind::Null: break;
    }
    cannotConvert(kind(), "Integer");
}

int Value::toInt32() const
{
    // Reuses toInteger's rounding and errors, then narrows: "3000000000" passes toInteger and
    // raises here.
    const std::int64_t v = toInteger();
    // A string source is named as written, any other kind by its rounded integer.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ConversionError((kind() == ValueKind::String ? named(string()) : fmt::format("'{}'", v))
                              + " is out of the integer range");
    return static_cast<int>(v);
}

bool Value::toBoolean() const
{
    switch (kind()) {
    case ValueKind::Empty: return false;
    case ValueKind::Integer: return integer() != 0;
    case ValueKind::Double: return dbl() != 0;
    case ValueKind::Boolean: return boolean();
    case ValueKind::DateTime: return dateTime().days != 0;
    case ValueKind::String: {
        const std::string& s = string();
        // Setting bit 0x20 lowercases ASCII capitals, so "TRUE", "True" and "true" all match, and
        // the same holds for "false" below.
        if (s.size() == 4 && (s[0] | 0x20) == 't' && (s[1] | 0x20) == 'r' && (s[2] | 0x20) == 'u' &&
            (s[3] | 0x20) == 'e')
            return true;
        if (s.size() == 5 && (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'l' &&
            (s[3] | 0x20) == 's' && (s[4] | 0x20) == 'e')
            return false;
        // Any other string that parses as a number (with '.') is true when nonzero: "0.0" is
        // false, "-1" is true.
        if (const auto v = parseNumber(s)) return *v != 0;
        throw ConversionError(named(s) + " is not a valid boolean value");
    }
    case ValueKind::Null: break;
    }
    cannotConvert(kind(), "Boolean");
}

DateTime Value::toDateTime() const { return toDateTime(defaultLocale()); }

DateTime Value::toDateTime(const Locale& locale) const
{
    switch (kind()) {
    // Empty gives a default-constructed DateTime.
    case ValueKind::Empty: return {};
    // Numbers become day counts directly, the reverse of toNumber reading a date.
    case ValueKind::Integer: return {static_cast<double>(integer())};
    case ValueKind::Double: return {dbl()};
    case ValueKind::DateTime: return dateTime();
    case ValueKind::String:
        if (const auto v = parseDateTime(string(), locale)) return *v;
        throw ConversionError(named(string()) + " is not a valid date");
    // Boolean has no date meaning and raises along with Null, though it converts to a number and
    // an integer.
    case ValueKind::Boolean:
    case ValueKind::Null: break;
    }
    cannotConvert(kind(), "Date");
}

} // namespace pemvora
