// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

using pemvora::text::utf8FromCodePoints;
using pemvora::text::utf8FromUtf16;

// One, two, three and four bytes; a value that is no character shows as U+FFFD.
TEST(Utf8, WritesCodePointsAndMarksWhatIsNoCharacter)
{
    struct Case { std::u32string codePoints; std::string utf8; };
    const Case cases[] = {
        {U"A\u00e9\u58f9\U00020BB7", "A\xC3\xA9\xE5\xA3\xB9\xF0\xA0\xAE\xB7"},
        {std::u32string(U"a\0b", 3), std::string("a\0b", 3)},
        {std::u32string{0xD800, U'A'}, "\xEF\xBF\xBD" "A"},
        {std::u32string{0x110000}, "\xEF\xBF\xBD"},
        {U"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8FromCodePoints(c.codePoints), c.utf8) << c.utf8;
}

TEST(Utf8, JoinsSurrogatePairsOfUtf16AndMarksALoneOne)
{
    struct Case { std::u16string units; std::string utf8; };
    const Case cases[] = {
        {u"\u5927\u4e3e", "大举"},
        {std::u16string{0xD842, 0xDFB7}, "𠮷"},
        {std::u16string{0xDFB7, 0xD842}, "\xEF\xBF\xBD\xEF\xBF\xBD"},   // the pair's halves the wrong way round
        {std::u16string{u'A', 0xD842}, "A\xEF\xBF\xBD"},                 // cut off at the end
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8FromUtf16(c.units), c.utf8) << c.utf8;
}
