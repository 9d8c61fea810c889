// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names in the lists (payees, purposes, accounts, operators) as they are
// stored and compared. A name prints on one line of a box on the form: a tab
// or a line break in it splits the row it is stored in and the cheque it is
// printed on, so no control character is taken. Blanks at the ends cannot be
// seen: "admin " and "admin" would be two operators that look the same, so a
// name is stored without them and compared without them (a name stored so
// before is left as it is, and still found as the same name).

#include <optional>
#include <string>
#include <string_view>

namespace pemvora::data {

// The name without blanks at its ends (the ideographic space U+3000 too).
std::string withoutEndBlanks(std::string_view utf8);
// Whether two names are one name of a list: the same once their end blanks are dropped.
bool sameListName(std::string_view a, std::string_view b);

// The first control character of the text: U+0000 to U+001F (tab, line
// feed, carriage return...), U+007F to U+009F, and the line and paragraph
// separators U+2028 and U+2029. Bytes that are not UTF-8 are not looked at.
std::optional<char32_t> firstControlCharacter(std::string_view utf8);
// The text as one line of a table or a message, every control character of
// firstControlCharacter shown: a line break (also \r\n, \r, U+2028, U+2029)
// as ↵, a tab as →, another as [U+0007]. Other text, bytes that are not
// UTF-8 too, stays as it is.
std::string withControlCharactersShown(std::string_view utf8);
// 制表符, 换行符, 回车符, or 控制字符U+0007.
std::string controlCharacterName(char32_t c);
// The operator's message for `what` ("单位名称"): 单位名称中不能有换行符!
std::string controlCharacterMessage(std::string_view what, char32_t c);

} // namespace pemvora::data
