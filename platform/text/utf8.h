// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 written from code points or from UTF-16, and read back into code
// points, by ICU (libicu): one encoder and one decoder for the capital
// numerals, the written amounts, the old program's Jet text and the first setup.

#include <optional>
#include <string>
#include <string_view>

namespace pemvora::text {

// UTF-8 of code points. A value that is no character (a surrogate, past
// U+10FFFF) is written as U+FFFD.
std::string utf8FromCodePoints(std::u32string_view codePoints);
inline std::string utf8FromCodePoint(char32_t c) { return utf8FromCodePoints(std::u32string_view(&c, 1)); }

// UTF-8 of UTF-16 units (a Jet file's text): a pair of surrogates is one
// character, a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view units);

// The code points of UTF-8 text; nothing when it is not valid UTF-8 (a cut
// sequence, an overlong form, a surrogate, past U+10FFFF, a byte that starts
// no character). Callers refuse broken text as a whole rather than guess.
std::optional<std::u32string> codePointsFromUtf8(std::string_view utf8);

} // namespace pemvora::text
