// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/capitals/writtenamount.h"

#include "platform/text/utf8.h"

#include <charconv>
#include <string>

namespace pemvora::app {

namespace {

// Where a currency sign stood, in the ASCII form of a text.
constexpr char kCurrency = '\x01';

// Besides ASCII whitespace, the ideographic space U+3000 and the no-break space U+00A0 count as
// blanks.
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000 || c == 0xA0; }

// Full-width forms as ASCII: digits, point, comma, signs, brackets.
char32_t halfWidth(char32_t c)
{
    // Full-width digits U+FF10 to U+FF19 map to '0' to '9' by their offset.
    if (c >= 0xFF10 && c <= 0xFF19) return U'0' + (c - 0xFF10);
    switch (c) {
    case 0xFF0E: return '.';
    case 0xFF0C: return ',';
    case 0xFF0D: return '-';
    case 0xFF0B: return '+';
    case 0xFF08: return '(';
    case 0xFF09: return ')';
    default: return c;
    }
}

// "[-]digits[.digits]" into fen, with Fen::read's faults in our words.
WrittenAmount fromDecimal(std::string_view digits, bool negative)
{
    // The sign travels separately, so a minus in front of zero ("-0.00") reads as zero, and only a
    // nonzero count becomes Negative.
    const Fen::Reading r = Fen::read(digits);
    switch (r.fault) {
    case Fen::Fault::None: break;
    case Fen::Fault::MoreThanTwoDecimals: return {std::nullopt, AmountFault::MoreThanTwoDecimals};
    case Fen::Fault::TooLarge: return {std::nullopt, AmountFault::TooLarge};
    case Fen::Fault::NotADecimal: return {std::nullopt, AmountFault::NotAnAmount};
    }
    if (negative && r.fen->count() != 0) return {std::nullopt, AmountFault::Negative};
    return {r.fen, AmountFault::None};
}

// A stored number ("-1.25E+3") as a plain decimal ("-1250"), digit for digit.
// Exponents beyond what any amount needs end the reading early.
WrittenAmount fromStoredNumber(std::string_view text)
{
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find_first_of("eE");
    // With no exponent, the text after the sign goes straight to Fen::read.
    if (e == std::string_view::npos) return fromDecimal(text, negative);
    std::string_view mantissa = text.substr(0, e);
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.starts_with('+')) exponentText.remove_prefix(1);
    int exponent = 0;
    const auto [end, error] = std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // An exponent too large for int is clamped to ±1000, which the ±40 bounds below then refuse as
    // TooLarge or MoreThanTwoDecimals.
    if (error == std::errc::result_out_of_range) exponent = exponentText.starts_with('-') ? -1000 : 1000;
    else if (error != std::errc() || end != exponentText.data() + exponentText.size()) return {std::nullopt, AmountFault::NotAnAmount};

    const std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits += mantissa.substr(point + 1);
    for (const char c : digits)
        if (c < '0' || c > '9') return {std::nullopt, AmountFault::NotAnAmount};
    if (digits.empty()) return {std::nullopt, AmountFault::NotAnAmount};
    // A mantissa of zeros is zero whatever its exponent, so "0E+999" reads as 0 before the bounds
    // are checked.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (zero) return {Fen(0), AmountFault::None};
    // Where the point stands in `digits` once the exponent has moved it.
    const long long wholeDigits = (point == std::string_view::npos ? (long long)mantissa.size() : (long long)point) + exponent;
    // Past 40 whole digits no count of fen can fit in 64 bits. Below −40, a nonzero digit must lie
    // past the second decimal.
    if (wholeDigits > 40) return {std::nullopt, AmountFault::TooLarge};
    if (wholeDigits < -40) return {std::nullopt, AmountFault::MoreThanTwoDecimals};
    std::string plain;
    if (wholeDigits <= 0) {
        plain = "0." + std::string(std::size_t(-wholeDigits), '0') + digits;
    } else if (std::size_t(wholeDigits) >= digits.size()) {
        plain = digits + std::string(std::size_t(wholeDigits) - digits.size(), '0');
    } else {
        plain = digits.substr(0, std::size_t(wholeDigits)) + "." + digits.substr(std::size_t(wholeDigits));
    }
    return fromDecimal(plain, negative);
}

} // namespace

WrittenAmount readWrittenAmount(std::string_view text)
{
    // Broken UTF-8 is no amount: an overlong '1' must not read as a digit.
    const auto points = text::codePointsFromUtf8(text);
    // Text that is not valid UTF-8 is refused before any character is looked at.
    if (!points) return {std::nullopt, AmountFault::NotAnAmount};
    // The characters that matter, in ASCII, blanks at both ends dropped.
    std::string plain;
    bool currency = false;
    for (const char32_t point : *points) {
        const char32_t c = halfWidth(point);
        // The yen sign U+00A5 and the full-width U+FFE5 are both currency signs, and a second one
        // is refused.
        if (c == 0xA5 || c == 0xFFE5) {
            if (currency) return {std::nullopt, AmountFault::NotAnAmount};
            currency = true;
            plain += kCurrency;   // its place, checked below
        } else if (isBlank(c)) {
            plain += ' ';
        } else if (c >= 0x20 && c < 0x80) {
            plain += char(c);
        } else {
            return {std::nullopt, AmountFault::NotAnAmount};
        }
    }
    std::string_view s = plain;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Text that holds only blanks is Blank, not NotAnAmount.
    if (s.empty()) return {std::nullopt, AmountFault::Blank};

    bool negative = false;
    // The brackets must enclose the whole trimmed text, so "(1,234.50)" is negative 1,234.50.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = s.substr(1, s.size() - 2);
    }
    // A sign and a currency sign in either order, blanks after them allowed.
    bool sign = false;
    // Two rounds accept "-¥5", "¥-5" and "¥ 5". A second sign is not taken, so it stays in front
    // and is refused below.
    for (int k = 0; k < 2 && !s.empty(); ++k) {
        if ((s.front() == '-' || s.front() == '+') && !sign) {
            sign = true;
            negative = negative || s.front() == '-';
            s.remove_prefix(1);
        } else if (s.front() == kCurrency) {
            s.remove_prefix(1);
        }
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    }
    // Any currency mark, blank, bracket or sign left past the prefix refuses the text: "1 234",
    // "5-", "5¥" and "(5".
    if (s.find_first_of("\x01 ()+-") != std::string_view::npos) return {std::nullopt, AmountFault::NotAnAmount};

    // Thousands separators: groups of three in the whole part, the first of one to three.
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    // A comma after the point is refused: "1.234,5".
    if (s.find(',', point == std::string_view::npos ? s.size() : point) != std::string_view::npos)
        return {std::nullopt, AmountFault::NotAnAmount};
    std::string digits;
    if (whole.find(',') != std::string_view::npos) {
        std::size_t groupStart = 0;
        for (std::size_t i = 0; i <= whole.size(); ++i) {
            if (i < whole.size() && whole[i] != ',') continue;
            const std::size_t length = i - groupStart;
            // The first group holds one to three characters and every later group exactly three,
            // so "1,234" passes while "1,5", ",123", "1234,567" and "1," fail.
            if (groupStart == 0 ? (length < 1 || length > 3) : length != 3) return {std::nullopt, AmountFault::NotAnAmount};
            digits += whole.substr(groupStart, length);
            groupStart = i + 1;
        }
    } else {
        digits = whole;
    }
    // The decimals are appended with their point, for Fen::read to split again.
    if (point != std::string_view::npos) digits += s.substr(point);
    for (const char c : digits)
        if ((c < '0' || c > '9') && c != '.') return {std::nullopt, AmountFault::NotAnAmount};
    return fromDecimal(digits, negative);
}

WrittenAmount readAmountCell(const sheets::Cell& cell)
{
    using sheets::CellKind;
    switch (cell.kind) {
    case CellKind::Empty: return {std::nullopt, AmountFault::Blank};
    case CellKind::Text: return readWrittenAmount(cell.text);
    // A number cell's stored text takes the exponent path, which accepts no commas or currency
    // signs.
    case CellKind::Number: return fromStoredNumber(cell.text);
    case CellKind::FormulaWithoutValue: return {std::nullopt, AmountFault::FormulaWithoutValue};
    case CellKind::Date:
    case CellKind::Boolean:
    // Dates, truth values and error cells fall through to NotAnAmount.
    case CellKind::Error: break;
    }
    return {std::nullopt, AmountFault::NotAnAmount};
}

const char* describeAmountFault(AmountFault fault)
{
    switch (fault) {
    case AmountFault::None: return "an amount";
    case AmountFault::Blank: return "no amount";
    case AmountFault::NotAnAmount: return "not an amount";
    case AmountFault::MoreThanTwoDecimals: return "more than two decimals";
    case AmountFault::Negative: return "a negative amount";
    case AmountFault::TooLarge: return "too large an amount";
    case AmountFault::FormulaWithoutValue: return "a formula without a computed value";
    case AmountFault::BeyondCheque: return "more than a cheque holds (99,999,999.99)";
    }
    // This covers a value outside the listed enumerators. BeyondCheque is not produced by the
    // readers in this file.
    return "not an amount";
}

const char* amountFaultCaption(AmountFault fault)
{
    switch (fault) {
    case AmountFault::None:
    case AmountFault::Blank: return "";
    case AmountFault::NotAnAmount: return "不是金额";
    case AmountFault::MoreThanTwoDecimals: return "超过两位小数";
    case AmountFault::Negative: return "是负数";
    case AmountFault::TooLarge: return "太大";
    case AmountFault::FormulaWithoutValue: return "是没有计算结果的公式";
    case AmountFault::BeyondCheque: return "超出支票能填写的 99,999,999.99 元";
    }
    return "";
}

} // namespace pemvora::app
