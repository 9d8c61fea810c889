// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli reconcile as a user runs it: a line per statement line, the
// outstanding cheques, what was stored; --dry-run, --accept-offers and --map;
// damaged and foreign files and wrong arguments refused with nothing stored.

#include "tests/app/clirun.h"
#include "tests/app/reconcile_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

// The statement account is added once on construction. Every reconcile run in a test shares this
// file database, so later runs see what earlier runs stored.
struct Database {
    Database() { addStatementAccount(database); }
    CliRun reconcile(const std::string& args) const
    {
        // The caller's arguments come first, then account, database and a fixed date, so the
        // overdue marks in the output do not depend on the day the test runs.
        return cli(database.dir(), fmt::format("reconcile {} --account {} --db '{}' --today 2024-03-18", args,
                                               kStatementAccount, database.address()));
    }
    // "LINES/MATCHED": the statement lines stored, and those that pay a cheque.
    std::string stored() const
    {
        // A separate connection reads the table, so the counts show only what the command-line run
        // committed.
        Connection db;
        db.open(database.address(), kDatabasePassword);
        // count(cheque_number) skips NULLs, so the second count is the lines tied to a cheque. For
        // example, "6/1" means six lines stored, one of which pays a cheque.
        Statement s = db.prepare("SELECT count(*), count(cheque_number) FROM statement_line");
        s.step();
        return s.value(0).toText() + "/" + s.value(1).toText();
    }
    TestDatabase database{TestEngine::File};
};

// The quotes keep each path, even with spaces or non-ASCII characters, as one argument.
std::string quoted(const std::string& path) { return fmt::format("'{}'", path); }
std::string fixture(const char* name) { return quoted(statementFixture(name)); }

} // namespace

TEST(ReconcileCli, PrintsEachLineTheOutstandingChequesAndWhatItStored)
{
    Database db;
    const CliRun dry = db.reconcile(fixture("statement.xls") + " --dry-run");
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const std::vector<std::string> out = lines(dry.out);
    std::vector<std::string> firsts;
    // Only the text before the first tab is compared: each line's status and cheque number, then
    // the cheque list and the closing summary.
    for (const std::string& l : out) firsts.push_back(l.substr(0, l.find('\t')));
    EXPECT_THAT(firsts, ::testing::ElementsAre(
                            "matched 10203301", "offered 10203302", "unmatched", "paid-twice 10203303",
                            "paid-twice 10203303", "credit", "unreadable", "unreadable", "outstanding cheques: 8",
                            "10203299", "10203302", "10203303", "10203304", "10203305", "10203309", "10203310", "10203306",
                            "dry run: nothing stored (6 new line(s) of 8, 1 cheque(s) to be paid; 1 offered line(s) "
                            "not applied (--accept-offers applies them))"));
    EXPECT_EQ(out[0], "matched 10203301\trow 5\t2024-03-04\t8,000.00\t北京瑞丰科技有限公司\tcheque 10203301: number "
                      "and amount 8,000.00 agree");
    EXPECT_EQ(out[9], "10203299\t2024-02-20\t990.00\t北京瑞丰科技有限公司\t逾期");
    EXPECT_EQ(out[14], "10203309\t2024-03-08\t500.00\t成都蜀锦商贸有限公司\t将逾期");
    EXPECT_EQ(db.stored(), "0/0");

    // The same statement in another format stores six new lines of eight and pays one cheque. The
    // offered line stays unapplied without --accept-offers.
    const CliRun stored = db.reconcile(fixture("statement.xlsx"));
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(lines(stored.out).back(), "stored 6 new line(s) of 8; 1 cheque(s) paid: 10203301; 1 offered line(s) "
                                        "not applied (--accept-offers applies them)");
    EXPECT_EQ(db.stored(), "6/1");

    // A third format adds no new lines, but applying the offer pays one more cheque, so 6/1
    // becomes 6/2. Lines already stored are shown as recorded.
    const CliRun offers = db.reconcile(fixture("statement-gbk.csv") + " --accept-offers");
    ASSERT_EQ(offers.exitCode, 0) << offers.err;
    EXPECT_THAT(offers.out, HasSubstr("recorded 10203301\trow 5"));
    EXPECT_EQ(lines(offers.out).back(), "stored 0 new line(s) of 8; 1 cheque(s) paid: 10203302");
    EXPECT_EQ(db.stored(), "6/2");

    // A repeated import leaves the counts as they were, even with offers accepted.
    const CliRun again = db.reconcile(fixture("statement.xls") + " --accept-offers");
    EXPECT_EQ(lines(again.out).back(), "stored 0 new line(s) of 8; 0 cheque(s) paid");
    EXPECT_EQ(db.stored(), "6/2");
}

// A bank's own column names: refused naming the file and the headers to map
// from, then read with --map, which the account keeps for the next import.
TEST(ReconcileCli, RemembersTheColumnsNamedWithMap)
{
    Database db;
    const std::string csv = db.database.dir().file("other-bank.csv");
    // The header's column names are not ones the reader knows, so the import must stop.
    std::ofstream(csv) << "交易时间,支票号码,支出,收款方\n2024-03-04 09:30:00,10203301,8000.00,北京瑞丰科技有限公司\n";
    const CliRun refused = db.reconcile(quoted(csv));
    EXPECT_EQ(refused.exitCode, 1);
    // The error names the file and lists its header cells, so the user can write a --map from
    // them.
    EXPECT_THAT(refused.err, HasSubstr(csv));
    EXPECT_THAT(refused.err, HasSubstr("its header may be: 交易时间, 支票号码, 支出, 收款方"));
    EXPECT_EQ(db.stored(), "0/0");
    // The header is the file's: the terminal is not sent its control characters.
    const std::string escapes = db.database.dir().file("escapes.csv");
    // The escape and bell bytes in the header come out as spaces in the message, as the expected
    // text shows.
    std::ofstream(escapes) << "foo\x1b[31mRED,bar\x07x,baz\n1,2\n";
    const CliRun shown = db.reconcile(quoted(escapes));
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_THAT(shown.err, HasSubstr("its header may be: foo [31mRED, bar x, baz"));

    // --map takes comma-separated FIELD=HEADER pairs. Row 2 is the first data row under the
    // header.
    const CliRun mapped = db.reconcile(quoted(csv) + " --map '日期=交易时间,凭证号=支票号码,借方=支出,对方户名=收款方'");
    ASSERT_EQ(mapped.exitCode, 0) << mapped.err;
    EXPECT_THAT(mapped.out, HasSubstr("matched 10203301\trow 2"));
    EXPECT_THAT(mapped.out, HasSubstr("the column mapping is remembered for the account"));
    // The mapping was kept with the account, so the same file now imports without --map, and its
    // line shows as already recorded.
    const CliRun remembered = db.reconcile(quoted(csv));
    EXPECT_EQ(remembered.exitCode, 0) << remembered.err;
    EXPECT_THAT(remembered.out, HasSubstr("recorded 10203301\trow 2"));
}

// What is refused, with the exit code and a word of the message; nothing is stored.
TEST(ReconcileCli, RefusesDamagedAndForeignFilesAndWrongArguments)
{
    Database db;
    // Unreadable or unsuitable files exit with 1 and bad arguments with 2. The expected text names
    // the file or the option at fault.
    const struct {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {fixture("hostile/statement-cut.xls"), 1, "statement-cut.xls' is damaged"},
        {fixture("hostile/zip-bomb.xlsx"), 1, "zip-bomb.xlsx' has a part"},
        {fixture("hostile/password.xls"), 1, "password.xls' is protected by a password"},
        {fixture("hostile/price-list.xlsx"), 1, "price-list.xlsx' is no bank statement"},
        {fixture("hostile/empty.csv"), 1, "empty.csv' is empty"},
        {quoted(db.database.dir().file("none.csv")), 1, "none.csv' cannot be read"},
        {fixture("statement.xlsx") + " --sheet 没有", 1, "has no sheet '没有'; its sheets are '对账单', '说明'"},
        {fixture("statement.xlsx") + " --map 日期", 2, "--map: '日期' is not FIELD=HEADER"},
        {fixture("statement.xlsx") + " --today 2024-13-01", 2, "--today"},
    };
    // No failure may print anything on standard output. The trace names the case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = db.reconcile(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_EQ(run.out, "");
    }
    // The account text matches no account's number or name, so the run is refused with exit code
    // 2.
    const CliRun account = cli(db.database.dir(), fmt::format("reconcile {} --account 한😀 --db '{}'",
                                                              fixture("statement.xls"), db.database.address()));
    EXPECT_EQ(account.exitCode, 2);
    EXPECT_THAT(account.err, HasSubstr("No bank account has the number or the name '한😀'"));
    // After all these refused runs, not one line was stored.
    EXPECT_EQ(db.stored(), "0/0");
}
