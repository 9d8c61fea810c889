// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Refusing input that GBK cannot hold, with the character named. A lone
// surrogate (which a widget's UTF-16 text can hold) is named by its own code;
// bytes of UTF-8 text that are not UTF-8 count as U+FFFD.

#include <optional>
#include <string>
#include <string_view>

class QString;

namespace pemvora::text {

std::optional<char32_t> firstCharacterGbkCannotHold(const QString& s);
std::optional<char32_t> firstCharacterGbkCannotHold(std::string_view utf8);
// “한”(U+D55C); a character that cannot be shown (a surrogate, a control
// character) by its code alone: U+D800.
std::string characterName(char32_t c);
// The operator's message: 字符“한”(U+D55C)不是 GBK 字符,不能输入!
std::string gbkCannotHoldMessage(char32_t c);

} // namespace pemvora::text
