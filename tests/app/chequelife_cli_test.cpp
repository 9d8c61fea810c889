// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli cheque-book, void, history and register --status, run as the
// user runs them on the demo database.

#include "app/data/chequehistory.h"
#include "app/data/schema.h"
#include "tests/app/clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

TEST(CliChequeLife, BooksVoidsHistoryAndTheStateFilter)
{
    TempDir dir;
    // Each test makes a fresh demo database in its own temporary directory, so earlier runs do not
    // affect the counts below.
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    // The demo's cheque 50336019 is of the account 110902345610801.
    const CliRun added = cli(dir, "cheque-book add --account 110902345610801 --type transfer --first 50336001 --count 50 "
                                  "--taken-on 2026-01-05 --taken-by 李娜");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The book is numbered 1 and covers the first number through first plus count minus one:
    // 50336001 + 50 - 1 = 50336050.
    EXPECT_EQ(added.out, "registered book 1: 50336001-50336050\n");
    // A count typed with a leading zero is the decimal number it reads as, not an octal one.
    const CliRun cash = cli(dir, "cheque-book add --account 建设银行北京朝阳支行 --type cash --first 0012001 --count 025");
    ASSERT_EQ(cash.exitCode, 0) << cash.err;

    struct Refused {
        const char* args;
        int exitCode;
        const char* message;
    };
    // Exit code 2 marks bad usage and 1 a failure met in the database. The cases with --db
    // none.mdb get 2, which shows they are checked before any file is opened; the plain none.mdb
    // case gets 1.
    const Refused refused[] = {
        {"cheque-book add --account 建设银行北京朝阳支行 --type cash --first 50336050 --count 25", 1,
         "与第 1 本 招商银行北京分行营业部 转帐 50336001-50336050重叠"},
        // Values no database would take are bad usage, said before the
        // database is opened (there is none by the name "none.mdb").
        {"cheque-book add --account 110902345610801 --type transfer --first 60000001 --count 0", 2,
         "支票张数应为 1 至 100 张,现在是 0 张"},
        {"cheque-book add --account 110902345610801 --type transfer --first 60000001 --count 101 --db none.mdb", 2,
         "现在是 101 张"},
        {"cheque-book add --account 110902345610801 --type cash --first 6000A001 --count 5 --db none.mdb", 2,
         "“6000A001”不是"},
        {"cheque-book add --account 110902345610801 --type cash --first 99999998 --count 5 --db none.mdb", 2,
         "起始号码“99999998”之后没有 5 个同样位数的号码"},
        {"cheque-book add --account 110902345610801 --type cash --first 1 --count 5 --taken-on 2026-02-30 --db none.mdb", 2,
         "领用日期“2026-02-30”不是有效日期"},
        {"cheque-book add --account 110902345610801 --type cash --first 1 --count 5 --db none.mdb", 1, "none.mdb"},
        {"cheque-book add --account 无此帐号 --type transfer --first 60000001 --count 5", 1, "No bank account"},
        {"cheque-book add --account 110902345610801 --type cheque --first 60000001 --count 5", 2, "--type"},
        {"cheque-book add --account 110902345610801 --type transfer --first 60000001 --count 0x10", 2,
         "'0x10' is not a whole number"},
        {"void 50336019", 2, "--reason"},
        {"void 50336099 --reason 写错", 1, "没有号码为“50336099”的支票"},
        {"void 50336019 --blank --reason 卡纸", 1, "已有支票"},
        {"void 50336019 --reason ''", 2, "请输入作废原因"},
        {"void 50336019 --reason '  ' --db none.mdb", 2, "请输入作废原因"},
        {"void 50336019 --reason \"$(printf '%0101d' 0)\" --db none.mdb", 2, "作废原因最多 100 个字"},
        {"void 50336019 --reason 금액 --db none.mdb", 2, "금"},
        {"register --status lost --csv out.csv", 2, "--status"},
        // A number no cheque holds, nor ever held, is said as void says it.
        {"history 99999999", 1, "没有号码为“99999999”的支票!"},
        {"journal --cheque abc", 1, "没有号码为“abc”的支票!"},
        {"history ''", 2, "NUMBER"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args);
        const CliRun run = cli(dir, r.args);
        EXPECT_EQ(run.exitCode, r.exitCode);
        // HasSubstr pins only the telling part of each message. For example, 50336050 with count
        // 25 overlaps the last form of book 1, and 99999998 leaves only two more 8-digit numbers
        // instead of five.
        EXPECT_THAT(run.err, HasSubstr(r.message));
    }

    // Voiding a printed cheque, then a blank form from book 1, then the same cheque again; the
    // last is refused because it is already void.
    ASSERT_EQ(cli(dir, "void 50336019 --reason 金额写错").exitCode, 0);
    const CliRun blank = cli(dir, "void 50336002 --blank --reason 卡纸");
    ASSERT_EQ(blank.exitCode, 0) << blank.err;
    EXPECT_EQ(blank.out, "voided blank form 50336002\n");
    const CliRun again = cli(dir, "void 50336019 --reason 再次");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("已经作废"));

    const CliRun list = cli(dir, "cheque-book list");
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Book 1 lists 2 void (50336019 and 50336002) and 48 blank, which is 50 - 2; the cash book has
    // all 25 blank.
    EXPECT_EQ(lines(list.out), (std::vector<std::string>{"帐号\t类型\t起始号码\t终止号码\t已用\t作废\t空白",
                                                         "110902345610801\t转帐\t50336001\t50336050\t0\t2\t48",
                                                         "11001028600056012345\t现金\t0012001\t0012025\t0\t0\t25"}));
    // Filtering by bank name leaves the header and the cash book's one row.
    EXPECT_EQ(lines(cli(dir, "cheque-book list --account 建设银行北京朝阳支行").out).size(), 2u);

    const CliRun history = cli(dir, "history 50336019");
    ASSERT_EQ(history.exitCode, 0) << history.err;
    const std::vector<std::string> rows = lines(history.out);
    // The history is the header plus one void entry, which records the status change from 未打印 to
    // 作废 and the reason.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[1], HasSubstr("\t50336019\t"));
    EXPECT_THAT(rows[1], HasSubstr("\t作废\t状态 未打印 → 作废\t金额写错"));
    EXPECT_EQ(lines(cli(dir, "history 50336002").out).size(), 2u);
    EXPECT_EQ(lines(cli(dir, "history 10203301").out).size(), 1u);
    // A cheque that is there but has no history, or no print, is no failure.
    EXPECT_EQ(cli(dir, "history 10203301").exitCode, 0);
    EXPECT_EQ(cli(dir, "journal --cheque 10203301").exitCode, 0);

    const CliRun voided = cli(dir, "register --status void --csv out.csv");
    ASSERT_EQ(voided.exitCode, 0) << voided.err;
    // The voided cheque is not counted in the total; its 19,850.00 is reported apart.
    EXPECT_THAT(voided.out, HasSubstr("共 0 张  合计 0.00（另作废 1 张 19,850.00，未计入）"));
    const std::vector<std::string> csv = lines(readFile(dir.file("out.csv")));
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_THAT(csv[1], HasSubstr("50336019,2008-06-03,"));
    // 作废 is the last field of the row, followed by the \r of a CRLF line end.
    EXPECT_THAT(csv[1], HasSubstr(",作废\r"));
    const CliRun unprinted = cli(dir, "register --status unprinted --csv out.csv");
    EXPECT_THAT(unprinted.out, HasSubstr("共 6 张  合计 "));
}

// A value added and one cleared read apart in the history: each empty side is named.
TEST(CliChequeLife, HistoryNamesTheEmptySideOfAChange)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    {
        // The block ends the connection's scope before the CLI opens the same file.
        pemvora::data::Connection db;
        pemvora::data::openAtCurrentLayout(db, dir.file("banck.mdb"));
        // The first entry adds a value where there was none; the second clears it again.
        for (const auto& [from, to] : {std::pair{"", "补记说明"}, std::pair{"补记说明", ""}}) {
            pemvora::data::HistoryEntry entry{0, std::nullopt, "50336019", "2026-12-10 09:00:00", "admin",
                                              pemvora::data::historyaction::kUpdated, {{"附加信息", from, to}}, ""};
            pemvora::data::appendHistory(db, entry);
        }
    }
    const CliRun history = cli(dir, "history 50336019");
    ASSERT_EQ(history.exitCode, 0) << history.err;
    const std::vector<std::string> rows = lines(history.out);
    ASSERT_EQ(rows.size(), 3u);
    // The empty side is shown as （空）, set off by a space on its outer side only: before it when it
    // comes first, after the arrow when it comes last.
    EXPECT_THAT(rows[1], HasSubstr("\t修改\t附加信息 （空）→ 补记说明\t"));
    EXPECT_THAT(rows[2], HasSubstr("\t修改\t附加信息 补记说明 →（空）\t"));
}

} // namespace
