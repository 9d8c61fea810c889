// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/listnames.h"

#include <fmt/format.h>

namespace pemvora::data {

std::string withoutEndBlanks(std::string_view s)
{
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view blank : {" ", "\u3000"}) {
            while (s.starts_with(blank)) s.remove_prefix(blank.size()), more = true;
            while (s.ends_with(blank)) s.remove_suffix(blank.size()), more = true;
        }
    }
    return std::string(s);
}

// Names that differ only in end blanks are the same: " a" matches "a".
bool sameListName(std::string_view a, std::string_view b) { return withoutEndBlanks(a) == withoutEndBlanks(b); }

namespace {

struct ControlCharacter {
    char32_t c;
    std::size_t bytes;
};

// The control character that begins at s[i], if one does.
std::optional<ControlCharacter> controlCharacterAt(std::string_view s, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(s[i]);
    // C0 characters and DEL take one byte.
    if (byte < 0x20 || byte == 0x7F) return ControlCharacter{byte, 1};
    // U+0080 to U+009F are C2 80 to C2 9F; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (byte == 0xC2 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        // The second byte equals the code point, U+0080 to U+009F.
        if (next >= 0x80 && next <= 0x9F) return ControlCharacter{next, 2};
    }
    if (byte == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
        const auto last = static_cast<unsigned char>(s[i + 2]);
        // For E2 80 A8, the code point is 0x2000 + 0xA8 - 0x80 = 0x2028.
        if (last == 0xA8 || last == 0xA9) return ControlCharacter{char32_t(0x2000 + last - 0x80), 3};
    }
    return std::nullopt;
}

} // namespace

std::optional<char32_t> firstControlCharacter(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (const auto found = controlCharacterAt(s, i)) return found->c;
    return std::nullopt;
}

std::string withControlCharactersShown(std::string_view s)
{
    std::string shown;
    shown.reserve(s.size());
    // Other bytes are copied one at a time, so multi-byte UTF-8 passes through unchanged.
    for (std::size_t i = 0; i < s.size();) {
        const std::optional<ControlCharacter> found = controlCharacterAt(s, i);
        if (!found) {
            shown += s[i++];
            continue;
        }
        i += found->bytes;
        switch (found->c) {
        case U'\r':
            // CR LF becomes a single arrow.
            if (i < s.size() && s[i] == '\n') ++i;   // one line break of a CSV cell written on Windows
            [[fallthrough]];
        case U'\n':
        case U'\u2028':
        case U'\u2029': shown += "↵"; break;
        case U'\t': shown += "→"; break;
        // For example, BEL becomes "[U+0007]".
        default: shown += fmt::format("[U+{:04X}]", static_cast<unsigned>(found->c));
        }
    }
    return shown;
}

std::string controlCharacterName(char32_t c)
{
    switch (c) {
    case U'\t': return "制表符";
    case U'\n':
    case U'\u2028':
    case U'\u2029': return "换行符";
    case U'\r': return "回车符";
    default: return fmt::format("控制字符U+{:04X}", static_cast<unsigned>(c));
    }
}

// `what` names the field and goes first, followed by the character's name.
std::string controlCharacterMessage(std::string_view what, char32_t c)
{
    return fmt::format("{}中不能有{}!", what, controlCharacterName(c));
}

} // namespace pemvora::data
