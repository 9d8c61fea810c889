// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/utf8.h"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pemvora::text {

std::string utf8FromCodePoints(std::u32string_view codePoints)
{
    std::string out;
    // The code points go to ICU as UChar32 units of the same size; ICU holds them as UTF-16 and
    // then writes UTF-8 into `out`.
    icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(codePoints.data()),
                                  static_cast<int32_t>(codePoints.size()))
        .toUTF8String(out);
    return out;
}

std::string utf8FromUtf16(std::u16string_view units)
{
    std::string out;
    // The char16_t units go to ICU as they are; it pairs surrogates while writing UTF-8.
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
    return out;
}

std::optional<std::u32string> codePointsFromUtf8(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const std::size_t length = utf8.size();
    std::u32string out;
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves `i` past one sequence and sets `c` negative when the bytes there are
        // ill-formed; a single such sequence refuses the whole text.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return std::nullopt;
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

} // namespace pemvora::text
