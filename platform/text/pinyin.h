// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pinyin initials of Chinese text, for the payees' short codes (简码):
// 北京华联商厦 -> bjhlsx. The readings come from ICU's Han-Latin
// transliteration (libicu), which gives each character its most common
// Mandarin reading and knows a few words whose reading differs (重庆).

#include <string>
#include <string_view>

namespace pemvora::text {

// The first letter of each Chinese character's reading, lower-case; ASCII
// letters and digits are kept as they are, lower-case; everything else
// (punctuation, blanks, other scripts, characters without a reading) is
// dropped. UTF-8 in and out.
std::string pinyinInitials(std::string_view utf8);

} // namespace pemvora::text
