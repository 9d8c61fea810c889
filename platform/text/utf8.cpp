// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/utf8.h"

#include <unicode/unistr.h>

namespace pemvora::text {

std::string utf8FromCodePoints(std::u32string_view codePoints)
{
    std::string out;
    icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(codePoints.data()),
                                  static_cast<int32_t>(codePoints.size()))
        .toUTF8String(out);
    return out;
}

std::string utf8FromUtf16(std::u16string_view units)
{
    std::string out;
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
    return out;
}

} // namespace pemvora::text
