#include "platform/text/pinyin.h"

#include <gtest/gtest.h>

using pemvora::text::pinyinInitials;

TEST(PinyinInitials, ReadsEachChineseCharacterAndKeepsAsciiLettersAndDigits)
{
    struct Case { const char* text; const char* initials; };
    const Case cases[] = {
        {"北京华联商厦", "bjhlss"},                 // 厦 reads shà, as in 商厦 and 大厦
        {"厦门", "sm"},                            // ... even where the place name reads xià
        {"国网北京市电力公司", "gwbjsdlgs"},
        {"ABC科技(北京)有限公司", "abckjbjyxgs"},   // letters kept whole, punctuation dropped
        {"第3分公司", "d3fgs"},
        {"重庆", "cq"},                            // a word with a reading of its own
        {"重要", "zy"},
        {"中国工商银行", "zggsyx"},                 // 行 reads xíng: no word-level reading of 银行
        {"首尔한국公司😀", "segs"},                 // other scripts are dropped
        {"　，。", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pinyinInitials(c.text), c.initials) << c.text;
}
