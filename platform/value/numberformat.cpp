// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/value/numberformat.h"

#include "platform/text/gbk.h"
#include "platform/value/datetime.h"
#include "platform/value/locale.h"
#include "platform/value/numbertext.h"
#include "platform/value/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace pemvora {

namespace {

// |value| = 0.digits x 10^point, at most 15 significant digits, no trailing zeros.
// No digits at all means zero.
struct Decimal {
    std::string digits;
    int point = 0;
};

// Prints the magnitude with 15 significant digits and reads them back as 0.digits x 10^point. For
// example, 1234.5 prints as "1.23450000000000e+03", giving digits "123450000000000" and point
// 3+1=4, and then "12345" once trailing zeros are stripped.
Decimal toDecimal(double value)
{
    Decimal d;
    // Zero, NaN and infinity all give the empty Decimal, which means zero.
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    // The printed exponent is for the form d.ddd; adding one moves it to the form 0.dddd that
    // Decimal uses.
    d.point = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps `count` significant digits, rounding halves away from zero.
void roundSignificant(Decimal& d, int count)
{
    // Works on the digit string. For example, "1995" kept to 3 digits sees '5', so it becomes
    // "199", the carry turns the 9s into 0s to give "200", and stripping zeros gives "2". For
    // "999" kept to 2 digits every digit carries, so a '1' is put in front and point grows by one.
    if (count < 0) count = 0;
    if (static_cast<std::size_t>(count) >= d.digits.size()) return;
    const bool up = d.digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // When every digit rounds away, point is reset so that the empty Decimal is always the same
    // zero.
    if (d.digits.empty()) d.point = 0;
}

void roundDecimals(Decimal& d, int decimals)
{
    if (d.digits.empty()) return;
    // keep is the number of significant digits that lie before the wanted decimal place. For
    // 0.0042 (digits "42", point -2) and 2 decimals, keep is 0, and since '4' < '5' the result is
    // zero. A keep below zero means the value is below half a unit of that place.
    const int keep = d.point + decimals;
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    roundSignificant(d, keep);
}

// Integer digits without leading zeros ("" below 1).
std::string integerDigits(const Decimal& d)
{
    if (d.point <= 0) return {};
    // Stored digits are padded with zeros up to point: digits "12" with point 4 give "1200".
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.point)));
    s.append(static_cast<std::size_t>(d.point) - s.size(), '0');
    return s;
}

// The first `count` decimal digits.
std::string fractionDigits(const Decimal& d, int count)
{
    std::string s;
    for (int j = 0; j < count; ++j) {
        // Negative indexes are the zeros between the point and the first digit: digits "5" with
        // point -1 give "05" for 0.05.
        const int idx = d.point + j;
        s += (idx >= 0 && static_cast<std::size_t>(idx) < d.digits.size()) ? d.digits[static_cast<std::size_t>(idx)]
                                                                             : '0';
    }
    return s;
}

void appendGrouped(std::string& out, const std::string& digits, bool grouped, char sep)
{
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const std::size_t remaining = digits.size() - i - 1;
        // A separator follows each digit that has a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (grouped && remaining > 0 && remaining % 3 == 0) out += sep;
    }
}

bool isQuote(char c) { return c == '\'' || c == '"'; }

// Splits a number pattern into its sections at ";" outside quotes.
std::vector<std::string_view> numberSections(std::string_view pattern)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0, i = 0;
    char quote = 0;
    // Always yields at least one section, even for an empty pattern. "0;;" gives three sections,
    // the last two of them empty.
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
        // Steps whole characters, so the second byte of a two-byte character is never taken for a
        // quote or a ';'.
        i = text::nextChar(pattern, i);
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

bool isExponentAt(std::string_view s, std::size_t i)
{
    // An E without a sign after it is not an exponent and is copied as text.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// One piece of a section. A section is read into pieces once, and both its
// measures and its output come from the same pieces, so the writer can never be
// asked for a digit the measures did not count.
struct Piece {
    enum Kind { Text, IntegerDigit, DecimalDigit, Point, Exponent };
    Kind kind;
    std::string_view text; // Text: the characters to copy; Exponent: the marker and its sign
};

struct Section {
    std::vector<Piece> pieces;
    int intPlaces = 0;        // "0" and "#" before the point
    // The places from this one to the point are always shown, so leading zeros are kept: "#,#00"
    // keeps two digits.
    int firstIntZero = -1;    // index of the first "0" among them
    int decPlaces = 0;        // "0" and "#" after the point
    // Set by each "0" seen, so it ends at the last one: "0.0#0#" gives decPlaces 4 and minDecimals
    // 3.
    int minDecimals = 0;      // up to the last "0" after the point
    bool grouped = false;
    bool exponent = false;
    int expMinDigits = 0;     // "0"s right after the exponent marker
};

Section readSection(std::string_view s)
{
    Section section;
    bool hasPoint = false;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isQuote(c)) {
            // A quote with no closing quote runs to the end of the section.
            const std::size_t close = s.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            section.pieces.push_back({Piece::Text, s.substr(i + 1, end - i - 1)});
            i = end == s.size() ? end : end + 1;
            continue;
        }
        const bool placeholder = c == '0' || c == '#';
        if (section.exponent && (placeholder || c == '.' || c == ',')) {
            // After the exponent's digits there is no digit left to show.
            ++i;
            continue;
        }
        if (placeholder) {
            if (hasPoint) {
                ++section.decPlaces;
                // A "#" after the last "0" leaves minDecimals unchanged, so the decimal digits it
                // stands for can be trimmed when they are zero.
                if (c == '0') section.minDecimals = section.decPlaces;
                section.pieces.push_back({Piece::DecimalDigit, {}});
            } else {
                if (c == '0' && section.firstIntZero < 0) section.firstIntZero = section.intPlaces;
                ++section.intPlaces;
                section.pieces.push_back({Piece::IntegerDigit, {}});
            }
            ++i;
            continue;
        }
        if (c == '.') {
            // Only the first point makes a Point piece. Later points add nothing but still count
            // as being after the point.
            if (!hasPoint) section.pieces.push_back({Piece::Point, {}});
            hasPoint = true;
            ++i;
            continue;
        }
        if (c == ',') {
            // A comma after the point is dropped and has no effect.
            if (!hasPoint) section.grouped = true;
            ++i;
            continue;
        }
        if (!section.exponent && isExponentAt(s, i)) {
            section.exponent = true;
            section.pieces.push_back({Piece::Exponent, s.substr(i, 2)});
            i += 2;
            // The exponent's placeholders are used up here. Only the "0"s raise the minimum width,
            // and no piece is made for any of them.
            for (; i < s.size() && (s[i] == '0' || s[i] == '#'); ++i)
                if (s[i] == '0') ++section.expMinDigits;
            continue;
        }
        // Any other character is copied whole, two bytes for a GBK character.
        const std::size_t len = text::charLength(s, i);
        section.pieces.push_back({Piece::Text, s.substr(i, len)});
        i += len;
    }
    return section;
}

// Formats |value| with one section; `negative` tells whether a minus is due.
// Returns false in `nonZero` when every shown digit is 0.
std::string formatSection(double magnitude, std::string_view s, NumberSeparators seps, bool& nonZero)
{
    const Section shape = readSection(s);
    Decimal d = toDecimal(magnitude);
    int exponent = 0;
    if (shape.exponent) {
        if (!d.digits.empty()) {
            // The exponent form keeps one integer digit plus the section's decimals. For example,
            // 12345 with "0.00E+00" rounds to digits "123", gets exponent 5-1=4 and point 1, and
            // shows "1.23E+04".
            roundSignificant(d, 1 + shape.decPlaces);
            exponent = d.point - 1;
            d.point = 1;
        }
    } else {
        roundDecimals(d, shape.decPlaces);
    }
    // This is tested after rounding, so -0.001 under "0.00" counts as zero and the caller leaves
    // out the minus.
    nonZero = !d.digits.empty();

    std::string intStr = integerDigits(d);
    // With "#,##0", intPlaces is 4 and firstIntZero is 3, so minInt is 1 and 0.25 shows "0" before
    // the point.
    const int minInt = shape.firstIntZero >= 0 ? shape.intPlaces - shape.firstIntZero : 0;
    if (static_cast<int>(intStr.size()) < minInt) intStr.insert(0, static_cast<std::size_t>(minInt) - intStr.size(), '0');
    // Trailing zeros are trimmed only down to minDecimals. Under "0.##", 2.0 gives an empty frac,
    // so the Point piece writes no separator and the text is "2".
    std::string frac = fractionDigits(d, shape.decPlaces);
    while (static_cast<int>(frac.size()) > shape.minDecimals && frac.back() == '0') frac.pop_back();

    std::string out;
    const int n = static_cast<int>(intStr.size());
    int intIndex = 0;
    std::size_t decIndex = 0;
    // Without integer placeholders the integer digits go before the point (or at the end).
    bool intDone = false;
    // idx counts from the leftmost integer digit. Grouping depends only on how many digits follow,
    // so the separators come out the same whichever placeholder writes the digit.
    auto emitIntDigit = [&](int idx) {
        if (idx < 0 || idx >= n) return;
        out += intStr[static_cast<std::size_t>(idx)];
        const int remaining = n - idx - 1;
        if (shape.grouped && remaining > 0 && remaining % 3 == 0) out += seps.thousands;
    };
    auto emitLooseInteger = [&] {
        if (!intDone) {
            appendGrouped(out, intStr, shape.grouped, seps.thousands);
            intDone = true;
        }
    };
    for (const Piece& piece : shape.pieces) {
        switch (piece.kind) {
        case Piece::Text:
            out.append(piece.text);
            break;
        case Piece::IntegerDigit:
            // The first placeholder takes the digits the placeholders have no room for.
            if (intIndex == 0)
                for (int k = 0; k < n - shape.intPlaces; ++k) emitIntDigit(k);
            // Placeholders are matched to digits from the right. For 1234567 under "#,##0" (n=7,
            // intPlaces 4), the first placeholder writes digits 0 to 2 and then digit 3. For 5
            // under the same pattern, the indexes -3 to -1 are skipped and only "5" is written.
            emitIntDigit(intIndex - (shape.intPlaces - n));
            // Once every integer placeholder has been used, the loose fallback must not write the
            // digits a second time.
            if (++intIndex == shape.intPlaces) intDone = true;
            break;
        case Piece::DecimalDigit:
            if (decIndex < frac.size()) out += frac[decIndex];
            ++decIndex;
            break;
        case Piece::Point:
            // Patterns with no integer placeholders, such as ".00", put the integer digits in
            // front of the point.
            emitLooseInteger();
            if (!frac.empty()) out += seps.decimal;
            break;
        case Piece::Exponent: {
            emitLooseInteger();
            // The marker letter keeps its own case. A minus is always written for a negative
            // exponent, while '+' is written only when the pattern says "E+".
            out += piece.text[0];
            if (exponent < 0) out += '-';
            else if (piece.text[1] == '+') out += '+';
            std::string digits = std::to_string(std::abs(exponent));
            if (static_cast<int>(digits.size()) < shape.expMinDigits)
                digits.insert(0, static_cast<std::size_t>(shape.expMinDigits) - digits.size(), '0');
            out += digits;
            break;
        }
        }
    }
    // A section with no placeholders, point or exponent, such as "'Total '", gets the integer
    // digits at its end.
    emitLooseInteger();
    return out;
}

// A separator that is no printable character (a format word may carry any
// byte) falls back to the usual one rather than writing a control character
// or half a two-byte character into the text.
NumberSeparators printableSeparators(NumberSeparators seps)
{
    auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    if (!printable(seps.decimal)) seps.decimal = '.';
    if (!printable(seps.thousands)) seps.thousands = ',';
    return seps;
}

} // namespace

std::string formatNumberPattern(double value, std::string_view pattern, NumberSeparators seps)
{
    seps = printableSeparators(seps);
    // An empty pattern and a non-finite value both go to the general form.
    if (pattern.empty() || !std::isfinite(value)) return formatNumber(value, seps.decimal);
    const auto sections = numberSections(pattern);
    auto sectionOr = [&](std::size_t i) {
        // A section that is missing or empty falls back to the first one.
        return i < sections.size() && !sections[i].empty() ? sections[i] : sections[0];
    };
    bool nonZero = false;
    // The zero section is used only when three sections are given. With two sections, zero is
    // formatted by the first.
    if (value == 0 && sections.size() >= 3) return formatSection(0, sectionOr(2), seps, nonZero);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return formatSection(-value, sections[1], seps, nonZero);
    std::string body = formatSection(std::fabs(value), sections[0], seps, nonZero);
    // The minus is added only when something nonzero is shown after rounding.
    if (value < 0 && nonZero) body.insert(body.begin(), '-');
    return body;
}

std::string formatFixed(double value, int decimals, bool grouped, NumberSeparators seps)
{
    seps = printableSeparators(seps);
    if (!std::isfinite(value)) return formatNumber(value, seps.decimal);
    // For example, 1234.5 with 0 decimals gives digits "12345" and point 4; it keeps 4 digits, and
    // the '5' rounds it up to "1235".
    if (decimals < 0) decimals = 0;
    Decimal d = toDecimal(value);
    roundDecimals(d, decimals);
    std::string intStr = integerDigits(d);
    if (intStr.empty()) intStr.push_back('0');
    std::string out;
    // -0.004 with 2 decimals rounds to zero and is shown as "0.00" with no minus.
    if (value < 0 && !d.digits.empty()) out += '-';
    appendGrouped(out, intStr, grouped, seps.thousands);
    if (decimals > 0) {
        out += seps.decimal;
        out += fractionDigits(d, decimals);
    }
    return out;
}

namespace {

struct DateTimeWriter {
    const Locale& locale;
    DateParts date;
    TimeParts time;
    // hasDate and hasTime are read only by the 'c' code, to decide which parts it shows.
    bool hasDate;
    bool hasTime;
    std::string out;

    static std::size_t runLength(std::string_view f, std::size_t i, char lower)
    {
        std::size_t n = 0;
        while (i + n < f.size() && (f[i + n] | 0x20) == lower) ++n;
        return n;
    }

    static bool startsNoCase(std::string_view f, std::size_t i, std::string_view word)
    {
        // The size check keeps substr from reading past the end.
        return f.size() - i >= word.size() && text::equalsNoCase(f.substr(i, word.size()), word);
    }

    // The 12-hour clock is used when the pattern has an AM/PM marker outside quotes.
    static bool hasAmPm(std::string_view f)
    {
        for (std::size_t i = 0; i < f.size(); i = text::nextChar(f, i)) {
            if (isQuote(f[i])) {
                const std::size_t close = f.find(f[i], i + 1);
                // An unclosed quote hides the rest of the pattern, so no marker can be found after
                // it.
                if (close == std::string_view::npos) return false;
                i = close;
                continue;
            }
            if (startsNoCase(f, i, "am/pm") || startsNoCase(f, i, "a/p") || startsNoCase(f, i, "ampm")) return true;
        }
        return false;
    }

    void two(int v) { out += fmt::format("{:02}", v); }
    void one(int v) { out += std::to_string(v); }

    void render(std::string_view f, int depth)
    {
        // Each pattern, nested locale formats included, decides its own 12-hour or 24-hour clock.
        const bool twelveHour = hasAmPm(f);
        bool afterHour = false;
        std::size_t i = 0;
        while (i < f.size()) {
            const char c = f[i];
            // Two-byte characters are copied before any letter is checked, so a second byte that
            // matches a code letter is never taken as code.
            if (text::charLength(f, i) == 2) {
                out.append(f.substr(i, 2));
                i += 2;
                continue;
            }
            if (isQuote(c)) {
                const std::size_t close = f.find(c, i + 1);
                const std::size_t end = close == std::string_view::npos ? f.size() : close;
                out.append(f.substr(i + 1, end - i - 1));
                i = end == f.size() ? end : end + 1;
                continue;
            }
            std::size_t n = 1;
            switch (c) {
            case 'd': case 'D':
                n = runLength(f, i, 'd');
                if (n == 1) one(date.day);
                else if (n == 2) two(date.day);
                else if (n == 3) out += locale.shortDayNames[static_cast<std::size_t>(dayOfWeekIndex())];
                else if (n == 4) out += locale.longDayNames[static_cast<std::size_t>(dayOfWeekIndex())];
                else if (depth < 2) render(n == 5 ? locale.shortDateFormat : locale.longDateFormat, depth + 1);
                afterHour = false;
                break;
            case 'm': case 'M':
                n = runLength(f, i, 'm');
                // Only 'h' sets afterHour. Literal characters, separators and quoted text leave it
                // as it is, so in "hh:mm" and "h mm" the m's are minutes.
                if (n <= 2 && afterHour) {
                    n == 1 ? one(time.minute) : two(time.minute);
                } else if (n == 1) one(date.month);
                else if (n == 2) two(date.month);
                else if (n == 3) out += locale.shortMonthNames[static_cast<std::size_t>(date.month - 1)];
                else out += locale.longMonthNames[static_cast<std::size_t>(date.month - 1)];
                afterHour = false;
                break;
            case 'y': case 'Y':
                n = runLength(f, i, 'y');
                // One or two y's give the last two digits of the year, and three or more give four
                // digits.
                if (n <= 2) two(date.year % 100);
                else out += fmt::format("{:04}", date.year);
                afterHour = false;
                break;
            case 'h': case 'H': {
                n = runLength(f, i, 'h');
                int h = time.hour;
                if (twelveHour) {
                    // On the 12-hour clock, 0 becomes 12 and 13 becomes 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                n == 1 ? one(h) : two(h);
                afterHour = true;
                break;
            }
            case 'n': case 'N':
                n = runLength(f, i, 'n');
                n == 1 ? one(time.minute) : two(time.minute);
                afterHour = false;
                break;
            case 's': case 'S':
                n = runLength(f, i, 's');
                n == 1 ? one(time.second) : two(time.second);
                afterHour = false;
                break;
            case 'z': case 'Z':
                n = runLength(f, i, 'z');
                // One z gives the milliseconds without padding; two or more give three digits.
                out += n == 1 ? std::to_string(time.millisecond) : fmt::format("{:03}", time.millisecond);
                afterHour = false;
                break;
            case 't': case 'T':
                n = runLength(f, i, 't');
                if (depth < 2) render(n == 1 ? locale.shortTimeFormat : locale.longTimeFormat, depth + 1);
                afterHour = false;
                break;
            case 'c': case 'C':
                if (depth < 2) {
                    // The date is shown when there is a day part, and also when there is no time
                    // at all, so the value 0 still shows a date. The time is shown only when it is
                    // nonzero.
                    if (hasDate || !hasTime) render(locale.shortDateFormat, depth + 1);
                    if (hasTime) {
                        if (hasDate) out += ' ';
                        render(locale.longTimeFormat, depth + 1);
                    }
                }
                afterHour = false;
                break;
            case 'a': case 'A':
                if (startsNoCase(f, i, "am/pm")) {
                    n = 5;
                    const bool upper = f[i] == 'A';
                    // The case of the first letter decides whether the markers are upper or lower
                    // case.
                    out += time.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
                } else if (startsNoCase(f, i, "a/p")) {
                    n = 3;
                    const bool upper = f[i] == 'A';
                    out += time.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
                } else if (startsNoCase(f, i, "ampm")) {
                    n = 4;
                    const std::string& marker = time.hour < 12 ? locale.timeAMString : locale.timePMString;
                    // ampm uses the locale's markers and falls back to AM/PM when a marker is
                    // empty.
                    out += marker.empty() ? (time.hour < 12 ? "AM" : "PM") : marker;
                } else {
                    // A lone a that starts no marker is copied as it is.
                    out += c;
                }
                break;
            case '/': out += locale.dateSeparator; break;
            case ':': out += locale.timeSeparator; break;
            default:
                out += c;
                break;
            }
            i += n;
        }
    }

    int dayOfWeekIndex() const
    {
        // Shifts dayOfWeek's result down by one to index the Sunday-first name arrays.
        return dayOfWeek(encodeDate(date.year, date.month, date.day)) - 1;
    }
};

} // namespace

std::string formatDateTimePattern(DateTime value, std::string_view pattern, const Locale& locale)
{
    const DateParts d = decodeDate(value);
    // A value that decodes to an invalid date throws, and the message shows the raw day count.
    if (!isValidDate(d.year, d.month, d.day))
        throw ConversionError(fmt::format("'{}' is not a valid date-time value", formatNumber(value.days)));
    const TimeParts t = decodeTime(value);
    // hasDate is true when the whole-day part is nonzero; hasTime is true when any time field is
    // nonzero.
    DateTimeWriter w{locale, d, t, std::trunc(value.days) != 0,
                     t.hour || t.minute || t.second || t.millisecond, {}};
    w.render(pattern.empty() ? std::string_view("c") : pattern, 0);
    return w.out;
}

} // namespace pemvora
