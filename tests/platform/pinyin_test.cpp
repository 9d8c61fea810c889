#include "platform/text/pinyin.h"

#include "platform/text/collation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Names sorted as a Chinese reader looks them up: by pinyin, not by character
// code (中 U+4E2D comes before 北 U+5317 by code).
TEST(ChineseSortKey, OrdersNamesByPinyin)
{
    using pemvora::text::chineseSortKey;
    const std::vector<std::string> inOrder = {
        "",
        "123分公司",                       // digits first
        "阿里巴巴",                        // ā
        "北京华联商厦有限公司",            // běi jīng huá
        "北京市自来水集团有限责任公司",    // běi jīng shì
        "北京顺通货运有限公司",            // běi jīng shùn
        "重庆钢铁",                        // chóng: the word's reading
        "国网北京市电力公司",              // guó
        "上海大众",                        // shàng
        "中关村科技园物业管理有限公司",    // zhōng
        "重要客户",                        // zhòng
        "ABC科技有限公司",                 // Latin letters after Chinese, as ICU orders for Chinese
    };
    for (std::size_t i = 1; i < inOrder.size(); ++i)
        EXPECT_LT(chineseSortKey(inOrder[i - 1]), chineseSortKey(inOrder[i])) << inOrder[i - 1] << " < " << inOrder[i];
    EXPECT_EQ(chineseSortKey("北京"), chineseSortKey("北京"));
    // Bytes that are no UTF-8 still have a key.
    EXPECT_FALSE(chineseSortKey("\xff\xfe").empty());
}
