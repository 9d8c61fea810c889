// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/valueops.h"

#include "platform/value/locale.h"
#include "platform/value/numbertext.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace pemvora::report::ops {

namespace {

// Values that take the exact integer path in arithmetic: integers, booleans and empty. Empty
// counts as 0, so empty + 3 stays the integer 3 instead of becoming a double.
bool isWhole(const Value& v) { return v.isInteger() || v.isBoolean() || v.isEmpty(); }

// Callers check isWhole first. So true gives 1, and false and empty both reach 0.
std::int64_t wholeOf(const Value& v)
{
    if (v.isInteger()) return v.integer();
    if (v.isBoolean()) return v.boolean() ? 1 : 0;
    return 0;
}

enum class Arith { Add, Subtract, Multiply };

// Shared by subtract, multiply and the non-text case of add. Two whole operands are first combined
// exactly in 64 bits. On overflow, or when either side is a double, date or string, both sides go
// through toNumber and the result is a double. Example: 9223372036854775807 + 1 overflows the
// builtin check and falls through to a double near 9.22E18 instead of wrapping to a negative
// number.
Value arithmetic(Arith op, const Value& a, const Value& b, const Locale& locale)
{
    if (a.isNull() || b.isNull()) return Value::null();
    if (isWhole(a) && isWhole(b)) {
        const std::int64_t x = wholeOf(a), y = wholeOf(b);
        std::int64_t r = 0;
        bool overflow = false;
        switch (op) {
        case Arith::Add: overflow = __builtin_add_overflow(x, y, &r); break;
        case Arith::Subtract: overflow = __builtin_sub_overflow(x, y, &r); break;
        case Arith::Multiply: overflow = __builtin_mul_overflow(x, y, &r); break;
        }
        if (!overflow) return Value(r);
    }
    const double x = toNumber(a, locale), y = toNumber(b, locale);
    switch (op) {
    case Arith::Add:
        // A date moved by a number of days stays a date.
        if (a.isDateTime() != b.isDateTime()) return Value(DateTime{x + y});
        return Value(x + y);
    case Arith::Subtract:
        // Only date minus number keeps the date type. Date minus date gives the difference in days
        // as a double, e.g. 3.0 for two dates three days apart.
        if (a.isDateTime() && !b.isDateTime()) return Value(DateTime{x - y});
        return Value(x - y);
    case Arith::Multiply: return Value(x * y);
    }
    return Value(0);
}

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Orders texts by unsigned bytes through memcmp, so GBK texts sort by their byte codes and not by
// any locale collation. With an equal prefix the shorter text is smaller, e.g. "ab" < "abc". The n
// check keeps memcmp from being called when either text is empty.
int compareBytes(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The integer a bitwise operator needs.
int bitsOf(const Value& v, const Locale& locale) { return toInt32(v, locale); }

} // namespace

double toNumber(const Value& v, const Locale& locale) { return v.toNumber(locale); }

// A string that parses as an integer is range-checked exactly, so "3000000000" raises
// ConversionError without passing through a double. Any other value is read as a number and
// rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
int toInt32(const Value& v, const Locale& locale)
{
    double d = 0;
    if (v.isString()) {
        if (const auto i = parseInteger(v.string())) {
            if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
                throw ConversionError(fmt::format("'{}' is out of the integer range", v.string()));
            return static_cast<int>(*i);
        }
        d = roundHalfEven(v.toNumber(locale));
    } else if (v.isInteger()) {
        const std::int64_t i = v.integer();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            throw ConversionError(fmt::format("'{}' is out of the integer range", i));
        return static_cast<int>(i);
    } else {
        d = roundHalfEven(v.toNumber(locale));
    }
    // Written as a negated range test so that NaN, for which every comparison is false, is also
    // rejected.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        throw ConversionError(fmt::format("'{}' is out of the integer range", formatNumber(d)));
    return static_cast<int>(d);
}

Value add(const Value& a, const Value& b, const Locale& locale)
{
    // Null wins over joining too, so Null + "a" is Null.
    if (a.isNull() || b.isNull()) return Value::null();
    // Texts are joined only when both sides are string or empty and at least one is a string.
    // Empty + empty goes to arithmetic and gives the integer 0, and "1" + 2 goes to arithmetic as
    // well, giving the double 3.
    if ((a.isString() || a.isEmpty()) && (b.isString() || b.isEmpty()) && (a.isString() || b.isString())) {
        std::string left = a.toText();
        const std::string right = b.toText();
        // Checked before appending, so an over-limit join fails without the joined text ever being
        // built.
        if (left.size() + right.size() > kTextLimit)
            throw CalculationError(fmt::format("The text would be {} bytes long, more than the limit of {} bytes (64 MiB)",
                                               left.size() + right.size(), kTextLimit));
        left += right;
        return Value(std::move(left));
    }
    return arithmetic(Arith::Add, a, b, locale);
}

Value subtract(const Value& a, const Value& b, const Locale& locale) { return arithmetic(Arith::Subtract, a, b, locale); }
Value multiply(const Value& a, const Value& b, const Locale& locale) { return arithmetic(Arith::Multiply, a, b, locale); }

Value divide(const Value& a, const Value& b, const Locale& locale)
{
    if (a.isNull() || b.isNull()) return Value::null();
    // Both operands are converted before the zero test, so a dividend that is no number still
    // raises ConversionError when the divisor is 0.
    const double y = toNumber(b, locale);
    const double x = toNumber(a, locale);
    // Division by zero gives 0.0, never infinity or an error; 0 / 0 also gives 0.0.
    if (y == 0) return Value(0.0);
    return Value(x / y);
}

Value modulo(const Value& a, const Value& b, const Locale& locale)
{
    if (a.isNull() || b.isNull()) return Value::null();
    // Both sides become 32-bit integers rounded half to even, so 7.6 MOD 3 is 8 MOD 3 = 2. C++ %
    // truncates toward zero, so -7 MOD 3 is -1.
    const int x = toInt32(a, locale), y = toInt32(b, locale);
    if (y == 0) throw CalculationError("Division by zero");
    if (y == -1) return Value(0);   // INT_MIN mod -1 would trap
    return Value(x % y);
}

Value bitAnd(const Value& a, const Value& b, const Locale& locale)
{
    if (a.isNull() || b.isNull()) return Value::null();
    // A boolean beside a boolean or a string takes the logical path. Every other pair goes bitwise
    // through toInt32, e.g. 6 AND 3 is 2.
    if ((a.isBoolean() && (b.isBoolean() || b.isString())) || (b.isBoolean() && a.isString()))
        return Value(a.toBoolean() && b.toBoolean());
    return Value(bitsOf(a, locale) & bitsOf(b, locale));
}

Value bitOr(const Value& a, const Value& b, const Locale& locale)
{
    if (a.isNull() || b.isNull()) return Value::null();
    if ((a.isBoolean() && (b.isBoolean() || b.isString())) || (b.isBoolean() && a.isString()))
        return Value(a.toBoolean() || b.toBoolean());
    return Value(bitsOf(a, locale) | bitsOf(b, locale));
}

Value negate(const Value& a, const Locale& locale)
{
    if (a.isNull()) return Value::null();
    // INT64_MIN has no 64-bit negation, so it falls through to the double path.
    if (a.isInteger() && a.integer() != std::numeric_limits<std::int64_t>::min()) return Value(-a.integer());
    if (a.isEmpty()) return Value(0);
    return Value(-toNumber(a, locale));
}

// Gives 1 exactly when compare finds the operand equal to 0. Empty compares as 0, so NOT empty is
// 1. Null orders below 0, so NOT Null is 0.
Value logicalNot(const Value& a, const Locale& locale) { return Value(equals(a, Value(0), locale) ? 1 : 0); }

namespace {
// x, or the integer next to it when it lies within 1E-10 of one.
double snapped(double x)
{
    // With this step 2.9999999999999996 counts as 3. intPart then gives 3 rather than 2, and
    // fracPart gives 0 rather than almost 1.
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : x;
}
} // namespace

Value intPart(const Value& a, const Locale& locale) { return Value(std::trunc(snapped(toNumber(a, locale)))); }

Value fracPart(const Value& a, const Locale& locale)
{
    const double x = snapped(toNumber(a, locale));
    return Value(x - std::trunc(x));
}

// Rounds half to even: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
Value round(const Value& a, const Locale& locale) { return Value(roundHalfEven(toNumber(a, locale))); }

Value str(const Value& a, const Locale& locale) { return Value(a.toText(locale)); }

int compare(const Value& a, const Value& b, const Locale& locale)
{
    // Two Nulls are equal. A Null against any other value is -1 when it stands on the left and 1
    // when it stands on the right.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    // Empty stands for "" beside a string and for 0 otherwise.
    if (a.isEmpty()) return compare(b.isString() ? Value(std::string()) : Value(0), b, locale);
    if (b.isEmpty()) return compare(a, a.isString() ? Value(std::string()) : Value(0), locale);
    // A date on either side makes both sides convert through toDateTime and compare by day count.
    if (a.isDateTime() || b.isDateTime()) return sign(a.toDateTime(locale).days - b.toDateTime(locale).days);
    if (a.isString() && b.isString()) return compareBytes(a.string(), b.string());
    // Booleans compare as 0 and 1, so false < true.
    if ((a.isBoolean() && (b.isBoolean() || b.isString())) || (b.isBoolean() && a.isString()))
        return static_cast<int>(a.toBoolean()) - static_cast<int>(b.toBoolean());
    // Exact for integers beyond 2^53, where doubles would call 9007199254740993 and
    // 9007199254740992 equal.
    if (a.isInteger() && b.isInteger()) return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
    return sign(toNumber(a, locale) - toNumber(b, locale));
}

bool equals(const Value& a, const Value& b, const Locale& locale) { return compare(a, b, locale) == 0; }

} // namespace pemvora::report::ops
