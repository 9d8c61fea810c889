// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The printed register as a user gets it from pemvora-cli register --pdf: the
// PDF read back with pdftotext, page by page, against a plain computation over
// the same cheques.

#include "app/register/chequeregister.h"
#include "app/register/registerreport.h"
#include "tests/app/clirun.h"
#include "tests/app/register_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace pemvora::app {
namespace {

using namespace testing;
using data::testing::cli;
using data::testing::TempDir;
using ::testing::HasSubstr;

// The text of every page, blanks removed (pdftotext spaces Chinese text as it likes).
std::vector<std::string> pdfPages(const TempDir& dir, const std::string& pdf)
{
    const std::string txt = dir.file("pages.txt");
    const std::string command = "pdftotext -layout '" + dir.file(pdf) + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("pdftotext failed: " + command);
    std::vector<std::string> pages(1);
    for (char c : data::testing::readFile(txt)) {
        if (c == '\f') pages.emplace_back();
        else if (c != ' ') pages.back() += c;
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::string money(std::int64_t fen) { return Fen(fen).moneyText(); }

struct Cheque {
    std::string number;
    int year, month, day;
    int payee;
    std::int64_t fen;
};

// 2,000 cheques over fourteen months, stored out of date order, some payees
// with names long enough to wrap.
std::vector<Cheque> makeTwoThousand(const std::string& path)
{
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    data::Transaction t(db);
    db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行北京海淀支行', "
               "'0200004909020112345', '工商银行', 1)");
    for (int i = 1; i <= 40; ++i)
        db.execute("INSERT INTO skdw (skdw, dw_dh) VALUES (?, ?)",
                   {i % 7 == 0 ? fmt::format("北京第{}建筑材料及装饰工程有限责任公司第二分公司", i)
                               : fmt::format("北京第{}商贸公司", i),
                    i});
    db.execute("INSERT INTO YT (ytmc, ytdh) VALUES ('货款', 1)");
    std::mt19937 random(2000);
    std::vector<Cheque> cheques;
    for (int i = 0; i < 2000; ++i) {
        const int m = static_cast<int>(random() % 14);
        Cheque c{fmt::format("{:08}", 30000000 + i), 2007 + (m + 11) / 12, (m + 11) % 12 + 1,
                 static_cast<int>(1 + random() % 28), static_cast<int>(1 + random() % 40),
                 static_cast<std::int64_t>(random() % 5'000'000'00)};
        db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, 2, 1, 1, ?)",
                   {static_cast<double>(c.fen) / 100.0,
                    fmt::format("{:04}-{:02}-{:02} 10:00:00", c.year, c.month, c.day), c.number, c.payee});
        cheques.push_back(c);
    }
    t.commit();
    return cheques;
}

// Every page carries the unit, the filter in words, the column titles and
// its own "第 N 页 共 M 页"; every cheque is printed once; the totals are right.
TEST(RegisterPrint, TwoThousandChequesOnNumberedPagesWithTheirTotals)
{
    TempDir dir;
    const std::string db = data::testing::makeDatabase(dir);
    data::testing::runSql(db, {"DELETE FROM USE_DW", "INSERT INTO USE_DW (uses_dwmc) VALUES ('北京瑞丰科技有限公司')"});
    const std::vector<Cheque> all = makeTwoThousand(db);
    // From 2007-12-15: the first month counts only its second half.
    auto inRange = [](const Cheque& c) { return !(c.year == 2007 && c.month == 12 && c.day < 15); };

    for (const bool months : {false, true}) {
        SCOPED_TRACE(months ? "with monthly subtotals" : "without subtotals");
        const auto run = cli(dir, std::string("register --from 2007-12-15 --pdf out.pdf") + (months ? " --month-totals" : ""));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> pages = pdfPages(dir, "out.pdf");
        EXPECT_THAT(run.out, HasSubstr(fmt::format("({} pages)", pages.size())));
        ASSERT_GT(pages.size(), 20u);

        std::string everything;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(fmt::format("page {}", i + 1));
            const std::string& page = pages[i];
            EXPECT_THAT(page, HasSubstr("北京瑞丰科技有限公司支票登记簿"));
            EXPECT_THAT(page, HasSubstr("出票日期2007-12-15起"));
            EXPECT_THAT(page, HasSubstr("支票号码出票日期类型付款行帐号收款单位用途金额打印次数状态"));
            EXPECT_EQ(occurrences(page, fmt::format("第{}页共{}页", i + 1, pages.size())), 1u);
            EXPECT_EQ(occurrences(page, "页共"), 1u);
            everything += page;
        }

        std::size_t count = 0;
        std::int64_t sum = 0;
        std::map<std::pair<int, int>, std::pair<int, std::int64_t>> byMonth;
        for (const Cheque& c : all) {
            if (!inRange(c)) {
                EXPECT_EQ(occurrences(everything, c.number), 0u) << c.number;
                continue;
            }
            EXPECT_EQ(occurrences(everything, c.number + fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day)), 1u)
                << c.number;
            ++count;
            sum += c.fen;
            auto& m = byMonth[{c.year, c.month}];
            ++m.first;
            m.second += c.fen;
        }
        EXPECT_EQ(occurrences(everything, fmt::format("合计{}张{}", count, money(sum))), 1u);
        EXPECT_THAT(pages.back(), HasSubstr(fmt::format("合计{}张{}", count, money(sum))));
        for (const auto& [month, total] : byMonth) {
            const std::string line = fmt::format("{:04}年{:02}月小计{}张{}", month.first, month.second, total.first,
                                                 money(total.second));
            EXPECT_EQ(occurrences(everything, line), months ? 1u : 0u) << line;
        }
        EXPECT_EQ(occurrences(everything, "小计"), months ? byMonth.size() : 0u);
    }
}

// An empty result still prints a page that says so; hostile names are shown,
// not dropped: a character GBK lacks by its code point, bytes that are no
// UTF-8 as U+FFFD, a bracket as itself, a very long name cut; a damaged
// template beside the database is named.
TEST(RegisterPrint, EmptyResultsHostileNamesAndDamagedTemplates)
{
    TempDir dir;
    const std::string db = makeRegisterDatabase(dir);
    const std::string longName = fmt::format("{:x<300}", "长名称");
    data::testing::runSql(db, {"INSERT INTO skdw (skdw, dw_dh) VALUES ('한국상사', 7)",
                               "INSERT INTO skdw (skdw, dw_dh) VALUES ('[PAGE#][Unit]', 8)",
                               "INSERT INTO skdw (skdw, dw_dh) VALUES ('" + longName + "', 10)",
                               // A lone surrogate another program stored.
                               "INSERT INTO skdw (skdw, dw_dh) VALUES ('孤' || CAST(X'EDA080' AS TEXT), 11)",
                               "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES "
                               "(1, '2010-01-01', 'H1', 2, 1, 1, 7), (2, '2010-01-02', 'H2', 2, 1, 1, 8), "
                               "(3, '2010-01-03', 'H3', 2, 1, 1, 10), (4, '2010-01-04', 'H4', 2, 1, 1, 11)"});

    const auto empty = cli(dir, "register --payee 无此单位 --pdf empty.pdf");
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    const std::vector<std::string> emptyPages = pdfPages(dir, "empty.pdf");
    ASSERT_EQ(emptyPages.size(), 1u);
    EXPECT_THAT(emptyPages[0], HasSubstr("收款单位无此单位"));
    EXPECT_THAT(emptyPages[0], HasSubstr("没有符合条件的支票"));
    EXPECT_THAT(emptyPages[0], HasSubstr("合计0张0.00"));
    EXPECT_THAT(emptyPages[0], HasSubstr("第1页共1页"));

    const auto hostile = cli(dir, "register --from 2008-03-11 --pdf hostile.pdf");
    ASSERT_EQ(hostile.exitCode, 0) << hostile.err;
    std::string text;
    for (const std::string& p : pdfPages(dir, "hostile.pdf")) text += p;
    EXPECT_THAT(text, HasSubstr("U+1F600笑脸公司"));
    // 한국상사, wrapped in its cell.
    for (const char* code : {"U+D55C", "U+AD6D", "U+C0AC"}) EXPECT_THAT(text, HasSubstr(code));
    EXPECT_THAT(text, HasSubstr("[PAGE#][Unit]"));
    EXPECT_THAT(text, HasSubstr("孤U+FFFDU+FFFD"));   // three, the cell wraps the last
    EXPECT_THAT(text, HasSubstr("长名称xxx"));
    EXPECT_THAT(text, HasSubstr("…"));
    EXPECT_EQ(occurrences(text, "x"), kRegisterCellLimit - 3);
    // 10000010 has no amount: it is listed and left out of the total, and said so.
    EXPECT_THAT(text, HasSubstr("其中1张无金额或金额不足分，未计入合计。"));

    // A file name the engine cannot hold (it names its files in GBK) is bad
    // usage, naming the character, as for the template commands.
    const auto badName = cli(dir, "register --pdf 한.pdf");
    EXPECT_EQ(badName.exitCode, 2);
    EXPECT_THAT(badName.err, HasSubstr("the character \"한\" (U+D55C) cannot be written in GBK"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("한.pdf")));

    // make-templates writes the shipped register template; beside the database it is the one run.
    ASSERT_EQ(cli(dir, "make-templates .").exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file(kRegisterTemplateFile)));
    const auto fromFile = cli(dir, "register --payee 无此单位 --pdf file.pdf");
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(pdfPages(dir, "file.pdf"), emptyPages);
    std::ofstream(dir.file(kRegisterTemplateFile), std::ios::trunc) << "not a template";
    const auto damaged = cli(dir, "register --pdf damaged.pdf");
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr(kRegisterTemplateFile));
    EXPECT_FALSE(std::filesystem::exists(dir.file("damaged.pdf")));
}

TEST(RegisterPrint, TheFilterInWords)
{
    struct Case {
        RegisterFilter filter;
        const char* words;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{}, "全部支票"},
             {{.from = parseRegisterDate("2008-03-01"), .to = parseRegisterDate("2008-03-31")},
              "出票日期 2008-03-01 至 2008-03-31"},
             {{.to = parseRegisterDate("2008-03-31"), .bank = "建设银行北京朝阳支行"},
              "出票日期 2008-03-31 止，付款行 建设银行北京朝阳支行"},
             {{.payee = "北京华联商厦有限公司", .purpose = "货款", .minAmount = Fen(100), .search = "abc"},
              "收款单位 北京华联商厦有限公司，用途 货款，金额不少于 1.00，含“abc”"},
             {{.minAmount = Fen(100), .maxAmount = Fen(123456789)}, "金额 1.00 至 1,234,567.89"},
             {{.maxAmount = Fen(0)}, "金额不超过 0.00"},
         }) {
        EXPECT_EQ(registerFilterText(c.filter), c.words);
    }
}

} // namespace
} // namespace pemvora::app
