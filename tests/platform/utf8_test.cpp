// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using pemvora::text::codePointsFromUtf8;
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

// Valid text gives its code points; any broken sequence anywhere refuses the
// whole text, so no caller can mistake a broken byte for the character it hides.
TEST(Utf8, ReadsCodePointsAndRefusesBrokenText)
{
    struct Case { std::string utf8; std::optional<std::u32string> codePoints; };
    const Case cases[] = {
        {"A\xC3\xA9\xE5\xA3\xB9\xF0\xA0\xAE\xB7", U"A\u00e9\u58f9\U00020BB7"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"\xEF\xBF\xBD\xF4\x8F\xBF\xBF", U"\uFFFD\U0010FFFF"},   // a real U+FFFD, the last character
        {"", U""},
        {"\xE5\xA3", std::nullopt},                       // cut off at the end
        {"\xE5" "12", std::nullopt},                       // cut off by ASCII
        {"\xA3\xB9", std::nullopt},                       // continuation bytes without a start
        {"\xC0\xB1", std::nullopt},                       // '1' in two bytes
        {"\xE0\x80\xB1", std::nullopt},                  // '1' in three bytes
        {"\xF0\x82\x82\xAC", std::nullopt},             // U+20AC in four bytes
        {"\xED\xA0\x80", std::nullopt},                  // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},             // past U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt},
        {"ab\xFF", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(codePointsFromUtf8(c.utf8), c.codePoints) << testing::PrintToString(c.utf8);
}
