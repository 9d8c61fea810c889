// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheet dates: serial numbers of days, and the number formats that
// show a number as a date.
#include "platform/sheets/sheet_parts.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace pemvora::sheets::detail {

namespace {

using namespace std::chrono;

// Day 1 of the 1900 system is 1 January 1900, and day 60 the 29 February 1900
// that never was (kept for old programs' sake); from day 61 on, a serial counts
// from 30 December 1899. The 1904 system counts from 1 January 1904.
constexpr double kLastSerial1900 = 2958465;   // 9999-12-31

} // namespace

std::optional<std::string> serialToIso(double serial, bool date1904)
{
    if (!std::isfinite(serial)) return std::nullopt;
    const double first = date1904 ? 0 : 1;
    const double last = date1904 ? kLastSerial1900 - 1462 : kLastSerial1900;
    if (serial < first || serial >= last + 1) return std::nullopt;
    auto whole = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - double(whole)) * 86400.0);
    if (seconds == 86400) {
        ++whole;
        seconds = 0;
    }
    if (!date1904 && whole == 60) return std::nullopt;
    if (whole > static_cast<long long>(last)) return std::nullopt;
    sys_days base = date1904 ? sys_days(1904y / January / 1) : whole < 60 ? sys_days(1899y / December / 31)
                                                                          : sys_days(1899y / December / 30);
    const year_month_day day(base + days(whole));
    std::string text = fmt::format("{:04}-{:02}-{:02}", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    if (seconds != 0) text += fmt::format("T{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::optional<std::string> isoToSerial(std::string_view iso, bool date1904)
{
    int y = 0;
    unsigned m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    const auto number = [&](std::size_t at, std::size_t width, auto& out) {
        if (iso.size() < at + width) return false;
        const char* begin = iso.data() + at;
        const auto [end, error] = std::from_chars(begin, begin + width, out);
        return error == std::errc() && end == begin + width;
    };
    if (!number(0, 4, y) || iso.size() < 10 || iso[4] != '-' || !number(5, 2, m) || iso[7] != '-' || !number(8, 2, d))
        return std::nullopt;
    if (iso.size() > 10) {
        if (iso.size() != 19 || (iso[10] != ' ' && iso[10] != 'T') || !number(11, 2, hh) || iso[13] != ':'
            || !number(14, 2, mm) || iso[16] != ':' || !number(17, 2, ss) || hh > 23 || mm > 59 || ss > 59)
            return std::nullopt;
    }
    const year_month_day day{year(y), month(m), std::chrono::day(d)};
    if (!day.ok()) return std::nullopt;
    const sys_days base = date1904 ? sys_days(1904y / January / 1) : sys_days(1899y / December / 30);
    long long whole = (sys_days(day) - base).count();
    if (!date1904 && whole < 61) --whole;   // before the day that never was
    if (whole < (date1904 ? 0 : 1)) return std::nullopt;
    return shortestDecimal(double(whole) + double(hh * 3600 + mm * 60 + ss) / 86400.0);
}

bool isDateFormatId(int id)
{
    // 14-17 and 22 everywhere; 27-31, 36 and 50-58 are the dates of the
    // Chinese, Japanese and Korean built-in formats (32-35, 55 and 56 their times).
    constexpr std::array dates{14, 15, 16, 17, 22, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58};
    for (int d : dates)
        if (d == id) return true;
    return false;
}

bool isDateFormatCode(std::string_view code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;   // an escaped character, the width of one, a fill: not a part of the date
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) return false;
            i = close;   // a colour, a condition, a locale: [Red], [>100], [$-804]
        } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
            return true;
        }
    }
    return false;
}

std::string shortestDecimal(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace pemvora::sheets::detail
