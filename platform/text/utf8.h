// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 written from code points or from UTF-16, by ICU (libicu): one encoder
// for the capital numerals, the old program's Jet text and the first setup.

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

} // namespace pemvora::text
