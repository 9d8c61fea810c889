// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the number format notation, as display formats and FORMATFLOAT
// hand it patterns from templates.
//
// The first eight bytes are the value (any double, not-a-number and infinities
// included), the ninth and tenth the decimal and thousands separators (a format
// word may carry any byte), the rest the pattern. The text written holds only the
// value's digits, a minus, the usual separators and bytes of the pattern itself
// (an empty pattern, the general form, also "E" and "+"): nothing read from
// outside the pattern, no control character it did not contain.

#include "platform/value/numberformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(std::string_view pattern, const std::string& shown)
{
    std::fprintf(stderr, "number format: pattern \"%.*s\" wrote \"%s\"\n", int(pattern.size()), pattern.data(),
                 shown.c_str());
    std::abort();
}

bool printable(char c) { return c >= 0x20 && c < 0x7F; }

bool fromPattern(char c, std::string_view pattern, char decimal, char thousands)
{
    // An empty pattern is the general form, which may write an exponent.
    if (pattern.empty() && (c == 'E' || c == '+')) return true;
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',' || (printable(decimal) && c == decimal) ||
           (printable(thousands) && c == thousands) || pattern.find(c) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const pemvora::NumberSeparators seps{static_cast<char>(data[8]), static_cast<char>(data[9])};
    const std::string_view pattern(reinterpret_cast<const char*>(data) + 10, size - 10);
    const std::string shown = pemvora::formatNumberPattern(value, pattern, seps);
    // Not-a-number and the infinities show as words of their own.
    if (value == value && value - value == 0)
        for (char c : shown)
            if (!fromPattern(c, pattern, seps.decimal, seps.thousands)) fail(pattern, shown);
    return 0;
}
