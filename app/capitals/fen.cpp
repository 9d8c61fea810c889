// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/capitals/fen.h"

#include "platform/text/gbk.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <limits>

namespace pemvora::app {

Fen::Reading Fen::read(std::string_view text)
{
    text = text::trim(text);
    bool negative = false;
    // At most one sign is taken; "--5" leaves "-5", which fails the digit check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view s) {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    // This rejects "", ".", "+", "1e5" and "1.2.3", because a second point lands in decimals and
    // is not a digit.
    if ((whole.empty() && decimals.empty()) || !allDigits(whole) || !allDigits(decimals)) return {std::nullopt, Fault::NotADecimal};
    while (decimals.size() > 2 && decimals.back() == '0') decimals.remove_suffix(1);
    if (decimals.size() > 2) return {std::nullopt, Fault::MoreThanTwoDecimals};

    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    std::int64_t count = 0;
    const auto append = [&](char digit) {
        const int d = digit - '0';
        // The check comes before the multiply. count*10+d stays within the maximum exactly when
        // count ≤ (max−d)/10 in integer division, so nothing overflows.
        if (count > (most - d) / 10) return false;
        count = count * 10 + d;
        return true;
    };
    for (char c : whole)
        if (!append(c)) return {std::nullopt, Fault::TooLarge};
    // Two decimals are always appended, padded with '0': "5." reads 500 fen, ".5" reads 50, and
    // "12.3" reads 1230.
    for (std::size_t i = 0; i < 2; ++i)
        if (!append(i < decimals.size() ? decimals[i] : '0')) return {std::nullopt, Fault::TooLarge};
    // count is never negative here, so negating it cannot overflow; "-0" reads as Fen(0).
    return {Fen(negative ? -count : count), Fault::None};
}

namespace {

// The magnitude of a count, also for the smallest 64-bit value.
std::uint64_t magnitude(std::int64_t count)
{
    // The unsigned subtraction wraps to the magnitude, so the smallest value gives 2^63, where
    // negating it as a signed value would overflow.
    return count < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

} // namespace

std::string Fen::decimalText() const
{
    const std::uint64_t m = magnitude(count_);
    std::string s = fmt::format("{}{}", count_ < 0 ? "-" : "", m / 100);
    const unsigned jiao = unsigned(m % 100 / 10), fen = unsigned(m % 10);
    // Trailing zero decimals are left out: 12340 fen gives "123.4", 800 gives "8", and 5 gives
    // "0.05".
    if (fen != 0) s += fmt::format(".{}{}", jiao, fen);
    else if (jiao != 0) s += fmt::format(".{}", jiao);
    return s;
}

std::string Fen::fenDigits() const
{
    // A negative count keeps its minus sign among the digits.
    return std::to_string(count_);
}

std::string Fen::moneyText() const
{
    const std::uint64_t m = magnitude(count_);
    const std::string yuan = std::to_string(m / 100);
    std::string grouped;
    for (std::size_t i = 0; i < yuan.size(); ++i) {
        // A comma goes before each digit whose remaining count is a multiple of three: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (yuan.size() - i) % 3 == 0) grouped += ',';
        grouped += yuan[i];
    }
    // The two decimals are always written: -5 fen gives "-0.05".
    return fmt::format("{}{}.{:02}", count_ < 0 ? "-" : "", grouped, unsigned(m % 100));
}

} // namespace pemvora::app
