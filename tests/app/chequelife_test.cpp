// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The data of a cheque's life on both engines: cheque books and the number
// each offers, voided numbers, the change history, and the presentment
// period's boundaries.

#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/chequevoid.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;

namespace {

// The demo's 建设银行北京朝阳支行 and 工商银行北京海淀支行.
constexpr int kJianshe = 2;
constexpr int kGongshang = 1;

// Builds an unregistered book whose taking and registration fields are fixed, so cases differ only
// in account, type, first number and count. registerBook later writes the assigned id back into
// the book it is given, and the tests read that id from the local copy.
ChequeBook book(int bank, int type, const char* first, int count)
{
    ChequeBook b;
    b.bankId = bank;
    b.chequeType = type;
    b.firstNumber = first;
    b.formCount = count;
    b.takenOn = "2026-01-05";
    b.takenBy = "李娜";
    b.registeredAt = "2026-01-05 09:00:00";
    b.registeredBy = "admin";
    return b;
}

// Writes a cheque row straight into ZPJE with amount 100 and a fixed date, so a number can be used
// up out of order or under another type; the three bound values fill zphm, lb and yh_h in that
// order.
void storeCheque(Connection& db, const std::string& number, int bank = kJianshe, int type = kTransferCheque)
{
    db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (100, '2026-01-06 00:00:00', ?, ?, ?, 1, 1)",
               {Value(number), Value(type), Value(bank)});
}

// A void made by admin at a fixed moment. The reason defaults to 卡纸, which the void-refusal test
// also uses to tell which cases carry a valid reason.
VoidRecord voiding(const std::string& number, const char* reason = "卡纸")
{
    return {number, reason, "2026-01-06 10:00:00", "admin"};
}

// Each test runs once per engine from enginesUnderTest on a fresh copy of the demo database with
// one open connection. Nothing carries over between tests, so ids such as the first book's 1 and
// history ids 1 and 2 are predictable.
class ChequeBookTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<TestDatabase>(GetParam(), DatabaseFileOptions{.demo = true});
        db_.open(database_->address(), kDatabasePassword);
    }
    std::unique_ptr<TestDatabase> database_;
    Connection db_;
};

TEST_P(ChequeBookTest, ProposalsFollowSavesVoidsAndTheNextBook)
{
    // Four forms, 0450001 to 0450004; every step below proposes from this account's transfer
    // cheques.
    ChequeBook first = book(kJianshe, kTransferCheque, "0450001", 4);
    registerBook(db_, first);
    EXPECT_EQ(first.id, 1);

    // Each step, then the number offered and the blanks left with it.
    struct Step {
        const char* what;
        std::function<void(Connection&)> act;
        std::optional<std::string> proposed;
        int blanks;
    };
    // The steps run in order on one database and each builds on the ones before, so a step cannot
    // be moved or dropped without changing the numbers of every later one. Example: after 0450001
    // and 0450003 are saved, 0450002 is the lowest blank and 2 forms are left; voiding it as a
    // blank leaves only 0450004, with 1.
    const Step steps[] = {
        {"a new book", [](Connection&) {}, "0450001", 4},
        {"its first number saved", [](Connection& db) { storeCheque(db, "0450001"); }, "0450002", 3},
        // A number typed out of order takes its place; the lowest blank is still offered.
        {"its third number saved", [](Connection& db) { storeCheque(db, "0450003"); }, "0450002", 2},
        {"the second form spoiled", [](Connection& db) { voidBlankForm(db, voiding("0450002")); }, "0450004", 1},
        // A voided cheque keeps its number used up.
        {"the first cheque voided", [](Connection& db) { voidStoredCheque(db, voiding("0450001", "金额写错")); },
         "0450004", 1},
        {"a cash cheque of the account: another type", [](Connection& db) { storeCheque(db, "0450004", kJianshe, kCashCheque); },
         std::nullopt, 0},
        {"a second book", [](Connection& db) {
             // Registered only once the first book is used up, so its first number is the next one
             // offered.
             ChequeBook second = book(kJianshe, kTransferCheque, "0450101", 2);
             registerBook(db, second);
         }, "0450101", 2},
        // The other account's book is never offered for this one.
        {"a book of another account", [](Connection& db) {
             ChequeBook other = book(kGongshang, kTransferCheque, "0450201", 2);
             registerBook(db, other);
         }, "0450101", 2},
        {"the second book's first number saved", [](Connection& db) { storeCheque(db, "0450101"); }, "0450102", 1},
        {"its last one saved", [](Connection& db) { storeCheque(db, "0450102"); }, std::nullopt, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(db_);
        // The proposal is always for kJianshe's transfer cheques; other types and accounts show
        // only in whether they change it.
        const std::optional<NumberProposal> p = proposeNumber(db_, kJianshe, kTransferCheque);
        // Presence is compared first, so a missing proposal fails here rather than being
        // dereferenced below.
        ASSERT_EQ(p.has_value(), step.proposed.has_value());
        // With no proposal there is nothing to compare; a step's blank count is read only when a
        // number is offered.
        if (!p) continue;
        EXPECT_EQ(p->number, *step.proposed);
        EXPECT_EQ(p->blanksLeft, step.blanks);
    }
    // The cash cheque stored under a transfer book's number counts in that book.
    const std::vector<BookUsage> usage = readBookUsage(db_, kJianshe);
    // The two books of kJianshe, the first registered coming first.
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[0].used, 2);     // 0450003 and 0450004
    EXPECT_EQ(usage[0].voided, 2);   // 0450001 (a cheque) and 0450002 (a blank)
    EXPECT_EQ(usage[0].blank, 0);
    EXPECT_EQ(usage[0].bankName, "建设银行北京朝阳支行");
    // 0450101 and 0450102, both saved in the last two steps.
    EXPECT_EQ(usage[1].used, 2);
    // Without an account, usage covers every book, the kGongshang one included.
    EXPECT_EQ(readBookUsage(db_).size(), 3u);
    // 0450202 is the second form of the kGongshang book that starts at 0450201 with 2 forms.
    ASSERT_TRUE(bookOf(db_, "0450202"));
    EXPECT_EQ(bookOf(db_, "0450202")->bankId, kGongshang);
    EXPECT_FALSE(bookOf(db_, "450202"));   // another count of digits is another number
}

TEST_P(ChequeBookTest, ABookIsRefusedWhenItsNumbersAreAnotherBooksOrNoNumbers)
{
    // The held book spans 50336001 to 50336050; every refused case either overlaps it or breaks a
    // rule on its own.
    ChequeBook held = book(kJianshe, kTransferCheque, "50336001", 50);
    registerBook(db_, held);
    struct Case {
        const char* what;
        ChequeBook book;
        const char* refusal;   // part of the message; nullptr: registered
    };
    // Overlap example: 50335977 with 25 forms ends at 50335977 + 24 = 50336001, the held book's
    // first number. 99 with 5 forms would need 99 to 103, past two digits, while 99999999 with 1
    // form stays within eight.
    const Case cases[] = {
        {"its first number inside", book(kJianshe, kTransferCheque, "50336050", 25), "与第 1 本 建设银行北京朝阳支行 转帐 50336001-50336050重叠"},
        {"its last number inside", book(kJianshe, kTransferCheque, "50335977", 25), "重叠"},
        {"around the other", book(kJianshe, kTransferCheque, "50335990", 100), "重叠"},
        {"another account, same numbers", book(kGongshang, kCashCheque, "50336010", 1), "与第 1 本"},
        {"a count of 0", book(kJianshe, kTransferCheque, "60000001", 0), "支票张数应为 1 至 100 张"},
        {"a count of 101", book(kJianshe, kTransferCheque, "60000001", 101), "支票张数应为 1 至 100 张"},
        {"letters", book(kJianshe, kTransferCheque, "AB000001", 25), "起始号码应为"},
        {"nothing", book(kJianshe, kTransferCheque, "", 25), "起始号码应为"},
        {"past its digits", book(kJianshe, kTransferCheque, "99", 5), "之后没有 5 个同样位数的号码"},
        {"an account not listed", book(77, kTransferCheque, "60000001", 25), "不在帐号列表中"},
        {"right after the other", book(kJianshe, kTransferCheque, "50336051", 25), nullptr},
        {"right before it", book(kJianshe, kTransferCheque, "50335976", 25 - 1), nullptr},
        {"the same numbers with more digits", book(kJianshe, kTransferCheque, "050336001", 50), nullptr},
        {"one form, the last number of its digits", book(kJianshe, kCashCheque, "99999999", 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, since registerBook fills in the id of the book it is given and the cases are
        // const.
        ChequeBook b = c.book;
        if (!c.refusal) {
            EXPECT_NO_THROW(registerBook(db_, b));
            // The held book took id 1, so any newly registered book has a larger id.
            EXPECT_GT(b.id, 1);
            continue;
        }
        // Counting books before and after shows that a refusal leaves no row behind, not just an
        // exception.
        const std::size_t before = readBooks(db_).size();
        try {
            registerBook(db_, b);
            ADD_FAILURE() << "registered";
        } catch (const ChequeBookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBooks(db_).size(), before);
    }
    const std::vector<ChequeBook> books = readBooks(db_);
    // The held book plus the four cases with no refusal.
    ASSERT_EQ(books.size(), 5u);
    // The fourth book registered starts at 050336001 with 50 forms; its last number keeps all nine
    // digits and the leading zero.
    EXPECT_EQ(books[3].lastNumber(), "050336050");
    EXPECT_EQ(books[0].takenOn, "2026-01-05");
    EXPECT_EQ(books[0].takenBy, "李娜");
}

TEST_P(ChequeBookTest, VoidsAreRefusedWhereTheyWouldLie)
{
    // Forms 70000001 to 70000010. 70000001 is stored and voided, 70000003 is stored and paid
    // below, and 70000002 stays blank for the last check.
    ChequeBook b = book(kJianshe, kTransferCheque, "70000001", 10);
    registerBook(db_, b);
    storeCheque(db_, "70000001");
    voidStoredCheque(db_, voiding("70000001"));
    // The bank paid 70000003 on a statement: its money has left the account.
    storeCheque(db_, "70000003");
    // The statement line's cheque_number is what marks 70000003 paid, and its booked_on date
    // appears in the refusal.
    db_.execute("INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, "
                "operator_name, cheque_number) VALUES (1, 2, 'k1', '2026-01-08 00:00:00', 10000, "
                "'2026-01-09 11:00:00', 'admin', '70000003')");
    struct Case {
        const char* what;
        VoidRecord record;
        bool blank;
        const char* refusal;
    };
    // 100 ASCII characters; one more gives the 101-character case.
    const std::string longest(100, 'x');
    // 100 CJK characters, 300 bytes in UTF-8. It is accepted at the end, so the limit counts
    // characters, not bytes.
    const std::string hundredChinese = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "废";
        return s;
    }();
    // The reason-rule cases all target 10203301, a stored cheque of the demo that no case manages
    // to void; it is voided for real only after the loop.
    const Case cases[] = {
        {"no such cheque", voiding("70000009"), false, "没有号码为“70000009”的支票"},
        {"voided already", voiding("70000001"), false, "已经作废"},
        {"paid by the bank", voiding("70000003"), false, "已于 2026-01-08 兑付,不能作废"},
        {"a blank with a cheque", voiding("10203301"), true, "不在任何支票簿中"},
        {"a blank in no book", voiding("80000001"), true, "不在任何支票簿中"},
        {"a blank voided already", voiding("70000001"), true, "已有支票"},
        {"no reason", voiding("10203301", ""), false, "请输入作废原因"},
        {"blanks only", voiding("10203301", " \u3000 "), false, "请输入作废原因"},
        {"101 characters", voiding("10203301", (longest + "x").c_str()), false, "最多 100 个字"},
        {"한", voiding("10203301", "한"), false, "U+D55C"},
        {"😀", voiding("10203301", "卡纸😀"), false, "U+1F600"},
        {"a line break", voiding("10203301", "卡\n纸"), false, "作废原因只有一行,不能换行!"},
        {"a line break of two characters", voiding("10203301", "卡\r\n纸"), false, "作废原因只有一行,不能换行!"},
        {"another control character", voiding("10203301", "卡\a纸"), false, "U+0007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The windows ask before a reason is typed.
        if (!c.blank && c.record.reason == "卡纸") {
            const std::optional<std::string> refusal = storedVoidRefusal(db_, c.record.number);
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        }
        try {
            // Every case must throw VoidError; reaching the next line means the void went through.
            if (c.blank) voidBlankForm(db_, c.record);
            else voidStoredCheque(db_, c.record);
            ADD_FAILURE() << "voided";
        } catch (const VoidError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
    // None of the refused attempts left 10203301 voided or changed the paid cheque's state.
    EXPECT_FALSE(isVoided(db_, "10203301"));
    EXPECT_EQ(chequeStatus(db_, "70000003").state, ChequeState::Paid);
    EXPECT_FALSE(storedVoidRefusal(db_, "10203301"));
    // The longest reasons are taken.
    EXPECT_NO_THROW(voidStoredCheque(db_, voiding("10203301", longest.c_str())));
    EXPECT_NO_THROW(voidBlankForm(db_, voiding("70000002", hundredChinese.c_str())));
    EXPECT_EQ(chequeStatus(db_, "70000002").voidReason, hundredChinese);
    EXPECT_EQ(chequeStatus(db_, "10203301").state, ChequeState::Voided);
}

TEST_P(ChequeBookTest, EveryVoidLeavesExactlyItsHistoryRowAndNothingRewritesThem)
{
    ChequeBook b = book(kJianshe, kTransferCheque, "70000001", 10);
    registerBook(db_, b);
    // A journaled print of 10203301, so its history records the state change from 已打印 rather than
    // from 未打印.
    db_.execute("INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, "
                "template_file, offset_x, offset_y, printed_values) VALUES (1, '10203301', '2026-01-06 09:00:00', "
                "'admin', '打印', 'carry.frf', 0, 0, '{}')");
    Statement version = db_.prepare("SELECT row_version FROM ZPJE WHERE zphm = '10203301'");
    ASSERT_TRUE(version.step());
    const std::int64_t before = version.value(0).toInteger();
    // Drops the prepared statement so none stays open across the void's writes.
    version = Statement();

    // voidStoredCheque returns the row of the voided cheque, which its history row references; a
    // blank form has no row, so its history row has none.
    const std::int64_t row = voidStoredCheque(db_, {"10203301", "金额写错", "2026-01-06 10:00:00", "王会计"});
    voidBlankForm(db_, {"70000003", "卡纸", "2026-01-06 10:05:00", "王会计"});

    const std::vector<HistoryEntry> cheque = readHistory(db_, "10203301");
    ASSERT_EQ(cheque.size(), 1u);
    EXPECT_EQ(cheque[0].id, 1);
    EXPECT_EQ(cheque[0].chequeRow, row);
    EXPECT_EQ(cheque[0].action, historyaction::kVoided);
    EXPECT_EQ(cheque[0].operatorName, "王会计");
    EXPECT_EQ(cheque[0].changedAt, "2026-01-06 10:00:00");
    EXPECT_EQ(cheque[0].reason, "金额写错");
    EXPECT_EQ(cheque[0].changes, (std::vector<FieldChange>{{"状态", "已打印", "作废"}}));
    const std::vector<HistoryEntry> blank = readHistory(db_, "70000003");
    ASSERT_EQ(blank.size(), 1u);
    // History ids follow the order of the voids: the cheque's row first, then the blank's.
    EXPECT_EQ(blank[0].id, 2);
    EXPECT_FALSE(blank[0].chequeRow);
    EXPECT_EQ(blank[0].changes, (std::vector<FieldChange>{{"状态", "空白", "作废"}}));
    // A blank that was never voided has no history.
    EXPECT_TRUE(readHistory(db_, "70000004").empty());

    // A seat that read the cheque before the void is told it changed.
    version = db_.prepare("SELECT row_version FROM ZPJE WHERE zphm = '10203301'");
    ASSERT_TRUE(version.step());
    // The void raises row_version by exactly one, which is how a seat holding the old version
    // learns the row changed.
    EXPECT_EQ(version.value(0).toInteger(), before + 1);
    version = Statement();

    // History rows and voided numbers are append-only on both engines. Any update or delete is
    // refused with DatabaseError, and the reason read afterwards is unchanged.
    for (const char* sql : {"UPDATE cheque_history SET reason = 'x'", "DELETE FROM cheque_history",
                            "UPDATE voided_number SET reason = 'x'", "DELETE FROM voided_number"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db_.execute(sql), DatabaseError);
    }
    EXPECT_EQ(readHistory(db_, "10203301")[0].reason, "金额写错");
}

TEST_P(ChequeBookTest, AHistoryRowFailingUndoesTheVoid)
{
    // A history row numbered to the end: the void's history cannot be written.
    db_.execute("INSERT INTO cheque_history (history_id, cheque_number, changed_at, operator_name, action, changes) "
                "VALUES (9223372036854775807, 'x', '2026-01-01 00:00:00', 'admin', '修改', '[]')");
    // With no history id left to take, the void's history insert fails and the DatabaseError
    // reaches the caller. The next two checks show the void itself was rolled back with it, so a
    // void never stands without its row.
    EXPECT_THROW(voidStoredCheque(db_, voiding("10203301", "金额写错")), DatabaseError);
    EXPECT_FALSE(isVoided(db_, "10203301"));
    EXPECT_EQ(chequeStatus(db_, "10203301").state, ChequeState::Unprinted);
}

// A cheque's history is that of its row, under any of its numbers: a number
// given up and taken by another cheque does not bring the first one's rows
// along. A row recorded without its cheque's row (before rows named it) is
// found by its number.
TEST_P(ChequeBookTest, HistoryFollowsTheChequeUnderItsEarlierNumbers)
{
    // Returns the rowid of the ZPJE row holding the number, or 0 when none does.
    const auto rowOf = [this](const char* number) {
        Statement row = db_.prepare("SELECT rowid FROM ZPJE WHERE zphm = ?");
        row.bind({Value(number)});
        return row.step() ? row.value(0).toInteger() : std::int64_t{0};
    };
    const std::int64_t rowid = rowOf("10203301");
    ASSERT_NE(rowid, 0);
    // Recorded under 10203300 but tied to the row of 10203301, as if the cheque were created with
    // the first number and renumbered afterwards.
    HistoryEntry created{0, rowid, "10203300", "2026-01-06 09:00:00", "admin", historyaction::kCreated,
                         {{"支票号码", "", "10203300"}, {"金额", "", "2,045.67"}}, ""};
    appendHistory(db_, created);
    HistoryEntry renumbered{0, rowid, "10203301", "2026-01-06 09:05:00", "admin", historyaction::kUpdated,
                            {{"支票号码", "10203300", "10203301"}}, ""};
    appendHistory(db_, renumbered);
    // Both rows come back under the current number because they share the cheque's row, not its
    // number.
    const std::vector<HistoryEntry> h = readHistory(db_, "10203301");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].action, historyaction::kCreated);
    EXPECT_EQ(h[0].changes[1], (FieldChange{"金额", "", "2,045.67"}));
    EXPECT_EQ(h[1].id, 2);
    EXPECT_EQ(describeChanges(h[1].changes), "支票号码 10203300 → 10203301");
    // The old number's own history, while no cheque holds it, is what was recorded under it.
    EXPECT_EQ(readHistory(db_, "10203300").size(), 1u);

    // Another cheque takes the number given up.
    storeCheque(db_, "10203300");
    // 10203300 is free again, and the new row takes it.
    const std::int64_t other = rowOf("10203300");
    HistoryEntry otherCreated{0, other, "10203300", "2026-01-07 09:00:00", "admin", historyaction::kCreated,
                              {{"支票号码", "", "10203300"}, {"金额", "", "100.00"}}, ""};
    appendHistory(db_, otherCreated);
    // Id 9 has no cheque row, so it belongs to whichever cheque is looked up under 10203300. Id 1,
    // though recorded under that number, stays with the first cheque's row.
    db_.execute("INSERT INTO cheque_history (history_id, cheque_number, changed_at, operator_name, action, changes) "
                "VALUES (9, '10203300', '2025-12-01 08:00:00', 'admin', '修改', '[]')");
    const auto ids = [](const std::vector<HistoryEntry>& entries) {
        std::vector<std::int64_t> numbered;
        for (const HistoryEntry& e : entries) numbered.push_back(e.id);
        return numbered;
    };
    // Ids come back in order, and readChequeHistory given the row returns the same lists as
    // readHistory given the number.
    EXPECT_EQ(ids(readHistory(db_, "10203300")), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(ids(readChequeHistory(db_, other, "10203300")), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(ids(readHistory(db_, "10203301")), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(ids(readChequeHistory(db_, rowid, "10203301")), (std::vector<std::int64_t>{1, 2}));
}

// A history row on one line: a change from what to what, an empty side
// named; a cheque stored for the first time, its values alone.
TEST(HistoryText, NamesAnEmptySideAndShowsAFirstStoringsValues)
{
    // Update rows show old → new with an empty side written （空） and several fields joined by ；;
    // created and reissued rows show only the new values.
    const struct {
        const char* action;
        std::vector<FieldChange> changes;
        const char* shown;
    } cases[] = {
        {historyaction::kUpdated, {{"附加信息", "", "补记说明"}}, "附加信息 （空）→ 补记说明"},
        {historyaction::kUpdated, {{"附加信息", "改过说明", ""}}, "附加信息 改过说明 →（空）"},
        {historyaction::kUpdated, {{"金额", "19,850.00", "12,345.67"}, {"支付密码", "", "0123456789012345"}},
         "金额 19,850.00 → 12,345.67；支付密码 （空）→ 0123456789012345"},
        {historyaction::kVoided, {{"状态", "已打印", "作废"}}, "状态 已打印 → 作废"},
        {historyaction::kCreated, {{"支票号码", "", "50336001"}, {"金额", "", "300.00"}}, "支票号码 50336001；金额 300.00"},
        {historyaction::kReissued, {{"支票号码", "", "50336002"}}, "支票号码 50336002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Only action and changes are set, and each expected text depends on just these two.
        HistoryEntry entry;
        entry.action = c.action;
        entry.changes = c.changes;
        EXPECT_EQ(describeChanges(entry), c.shown);
    }
}

// Runs every ChequeBookTest once per engine from enginesUnderTest, with each run named by
// engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ChequeBookTest, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST(Presentment, TheLastDayIsTheIssueDatePlusTenAndTheWarningTheThreeBefore)
{
    // calendarDay yields an optional, dereferenced here because every date in this test is valid.
    const long long issued = *calendarDay(encodeDate(2026, 2, 20));
    struct Case {
        int year, month, day;
        Presentment expected;
    };
    // Days count from the issue date. February 2026 has 28 days, so day 8 is 28 February and day
    // 10, the last day, is 2 March. 将逾期 covers days 8 to 10, 逾期 starts on day 11, and a date
    // before the issue date counts as current.
    const Case cases[] = {
        {2026, 2, 19, Presentment::Current},      // dated ahead
        {2026, 2, 20, Presentment::Current},      // day 0
        {2026, 2, 27, Presentment::Current},      // day 7
        {2026, 2, 28, Presentment::ExpiresSoon},  // day 8
        {2026, 3, 2, Presentment::ExpiresSoon},   // day 10, the last day (over the month's end)
        {2026, 3, 3, Presentment::Expired},       // day 11
        {2027, 1, 1, Presentment::Expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}-{}-{}", c.year, c.month, c.day));
        EXPECT_EQ(presentmentOn(issued, *calendarDay(encodeDate(c.year, c.month, c.day))), c.expected);
    }
    // For a printed cheque, the period picks the name shown.
    EXPECT_STREQ(shownStateName(ChequeState::Printed, Presentment::Expired), "逾期");
    EXPECT_STREQ(shownStateName(ChequeState::Printed, Presentment::ExpiresSoon), "将逾期");
    EXPECT_STREQ(shownStateName(ChequeState::Printed, Presentment::Current), "已打印");
    // Paid or voided, the period no longer matters.
    EXPECT_STREQ(shownStateName(ChequeState::Paid, Presentment::Expired), "已兑付");
    EXPECT_STREQ(shownStateName(ChequeState::Voided, Presentment::Expired), "作废");
}

} // namespace
