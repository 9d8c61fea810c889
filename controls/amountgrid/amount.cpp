// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/amountgrid/amount.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pemvora::amountgrid {

// The magnitude is written in decimal with scale 0. For example, -1200 becomes negative_ with
// digits "1200"; its integer zeros stay, because normalise strips only zeros after the point.
Amount::Amount(long long value) {
    negative_ = value < 0;
    // Through unsigned, so that the most negative value needs no negation.
    unsigned long long magnitude = negative_ ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Zero keeps empty digits_, which isZero relies on. normalise then clears the sign, so a value
    // of 0 is never negative.
    digits_ = magnitude == 0 ? std::string() : std::to_string(magnitude);
    normalise();
}

// Digits before and after the point go into one string, with scale_ counting those after it. An
// exponent only shifts scale_. For example, "1.25e1" gives digits "125" with scale 2, and the
// exponent 1 brings the scale to 1, which is 12.5.
std::optional<Amount> Amount::parse(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

    Amount result;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        result.negative_ = text[i] == '-';
        ++i;
    }
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        result.digits_ += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            result.digits_ += text[i++];
            ++result.scale_;
            ++mantissaDigits;
        }
    }
    // Input with no digits at all is rejected here, such as "", "-" or ".".
    if (mantissaDigits == 0) return std::nullopt;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
        long exponent = 0;
        while (i < text.size() && isDigit(text[i])) {
            exponent = exponent * 10 + (text[i++] - '0');
            // The cap keeps exponent from overflowing a long and limits how many zeros can be
            // appended below.
            if (exponent > 4000) return std::nullopt;  // far beyond any amount
        }
        long scale = result.scale_ + (negativeExponent ? exponent : -exponent);
        // A negative scale means the exponent moved the point past the last digit. For example,
        // "5e3" gives scale -3, so three zeros are appended, giving "5000" with scale 0.
        if (scale < 0) {
            result.digits_.append(static_cast<std::size_t>(-scale), '0');
            scale = 0;
        }
        result.scale_ = static_cast<int>(scale);
    }
    // Any leftover character rejects the whole text, such as "12abc" or "1.2.3".
    if (i != text.size()) return std::nullopt;
    result.normalise();
    return result;
}

// {fmt} may write an exponent form such as "1e+20", which parse accepts.
Amount Amount::fromDouble(double value) {
    if (!std::isfinite(value)) return Amount();
    // {fmt} writes the shortest text that reads back as the same double.
    return parse(fmt::format("{}", value)).value_or(Amount());
}

// The conversion goes through the exact decimal text, so the result is the double nearest to the
// stored digits.
double Amount::toDouble() const { return std::strtod(toString().c_str(), nullptr); }

// integerCount is the number of digits minus the scale. For example, digits "5" with scale 3 give
// -2, which is written as "0.005".
std::string Amount::toString() const {
    if (isZero()) return "0";
    std::string out = negative_ ? "-" : "";
    int integerCount = static_cast<int>(digits_.size()) - scale_;
    if (integerCount <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integerCount), '0');
        out += digits_;
    } else {
        out += digits_.substr(0, integerCount);
        if (scale_ > 0) {
            out += '.';
            out.append(digits_, static_cast<std::size_t>(integerCount));
        }
    }
    return out;
}

// Worked example: 12.345 is digits "12345" with scale 3. With decimals = 2, drop is 1, and the
// dropped digit is '5', so the result rounds up to "1235", which is written "12.35".
std::string Amount::magnitudeText(int decimals) const {
    if (decimals < 0) decimals = 0;
    const std::size_t places = static_cast<std::size_t>(decimals);
    std::string digits = digits_;
    std::size_t scale = static_cast<std::size_t>(scale_);
    if (scale < places) {
        digits.append(places - scale, '0');
        scale = places;
    }
    const std::size_t drop = scale - places;
    // Zeros in front, so that an integer digit and the first dropped digit exist.
    const std::size_t needed = drop + places + 1;
    // Example: 0.004 is digits "4" with scale 3. It is padded to "0004", the dropped '4' does not
    // round, and the output is "0.00".
    if (digits.size() < needed) digits = std::string(needed - digits.size(), '0') + digits;
    const bool roundUp = drop > 0 && digits[digits.size() - drop] >= '5';
    digits.resize(digits.size() - drop);
    // The carry runs through the 9s. For example, 9.995 with 2 decimals becomes "999" after the
    // drop, then "000" with no digit left, so a '1' is prefixed, giving "10.00".
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0)
            ++digits[i - 1];
        else
            digits = '1' + digits;
    }
    const std::size_t integerCount = digits.size() - places;
    std::size_t first = 0;
    while (first + 1 < integerCount && digits[first] == '0') ++first;
    std::string out(digits, first, integerCount - first);
    if (places > 0) {
        out += '.';
        out.append(digits, integerCount, places);
    }
    return out;
}

Amount Amount::abs() const {
    Amount result = *this;
    result.negative_ = false;
    return result;
}

Amount Amount::negated() const {
    Amount result = *this;
    // Negating zero leaves it non-negative, which keeps the rule that zero has no sign.
    result.negative_ = !negative_ && !isZero();
    return result;
}

// For example, 0.05 is digits "5" with scale 2. That gives -1, which is clamped to 0.
int Amount::integerDigits() const {
    int count = static_cast<int>(digits_.size()) - scale_;
    return count > 0 ? count : 0;
}

// This must run after any change to digits_ or scale_. operator== compares the fields directly, so
// "1.50" and "1.5" are equal only after stripping, and so are "007.5" and "7.5".
void Amount::normalise() {
    // Zeros after the point at the end carry nothing.
    while (scale_ > 0 && !digits_.empty() && digits_.back() == '0') {
        digits_.pop_back();
        --scale_;
    }
    // Leading zeros carry nothing either (the point is counted from the right).
    std::size_t lead = 0;
    while (lead < digits_.size() && digits_[lead] == '0') ++lead;
    digits_.erase(0, lead);
    // With no digits left, the scale and sign are reset, so every zero compares equal to Amount().
    if (digits_.empty()) {
        scale_ = 0;
        negative_ = false;
    }
}

}  // namespace pemvora::amountgrid
