// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The matcher: each rule with what must not be applied, over the statement
// fixture and over small tables; the outstanding cheques and their ten days.

#include "app/statement/chequematch.h"
#include "platform/sheets/sheet_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>

using namespace pemvora::app;
using namespace std::chrono;

namespace {

// Builds a date in 2024, in March unless another month is given: day(20, 2) is 20 February.
// Because 2024 is a leap year, the ten-day cases can cross 29 February.
constexpr year_month_day day(int d, unsigned m = 3) { return year{2024} / month{m} / std::chrono::day{unsigned(d)}; }

// Today for the tables: after every line they date, no number held twice.
const MatchContext kEndOfYear{year{2024} / 12 / 31};

// The amount is given in fen, so 800000 is 8,000.00. A cheque is Printed and unpaid unless told
// otherwise, and the braces fill ChequeRecord's members in their declared order.
ChequeRecord cheque(std::string number, std::int64_t fen, std::string payee, year_month_day issued,
                    ChequeState state = ChequeState::Printed, std::optional<year_month_day> paidOn = {})
{
    return {std::move(number), Fen(fen), std::move(payee), issued, state, paidOn};
}

// Only the row, date, reference, debit and counterparty are set; every other member of the line
// keeps StatementLine's default. The row is the sheet row that the reasons quote.
StatementLine debit(std::size_t row, year_month_day date, std::string reference, std::int64_t fen, std::string party)
{
    StatementLine line;
    line.row = row;
    line.date = date;
    line.reference = std::move(reference);
    line.debit = Fen(fen);
    line.counterparty = std::move(party);
    return line;
}

// Indexes by the outcome's integer value, so the names must stay in MatchOutcome's declared order,
// one for each outcome.
const char* outcomeName(MatchOutcome o)
{
    static const char* names[] = {"Matched",          "Offered",   "Ambiguous", "Unmatched", "AlreadyRecorded",
                                  "PaidOnAnotherDay", "PaidTwice", "Voided",    "NotPrinted", "Credit",
                                  "Unreadable",       "WrongDate", "NumberHeldTwice"};
    return names[int(o)];
}

// A finding as text: outcome, the cheque's number, the candidates' numbers.
std::string finding(const LineMatch& m, std::span<const ChequeRecord> cheques)
{
    // For example, a line with no chosen cheque and candidates at indexes 1 and 0 of {"3", "2"}
    // reads "Ambiguous ?2 ?3". The candidates are printed in the order the matcher lists them.
    std::string s = outcomeName(m.outcome);
    if (m.cheque) s += " " + cheques[*m.cheque].number;
    for (const std::size_t c : m.candidates) s += " ?" + cheques[c].number;
    return s;
}

// Each parameter is a fixture file name, and all three must yield the same findings, so the reader
// has to produce identical lines from GBK CSV, xlsx and xls.
class StatementFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(StatementFixture, MatchesItsLines)
{
    const std::string path = std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/" + GetParam();
    // Only the workbook's first sheet is read.
    const Statement statement = readStatement(pemvora::sheets::readWorkbook(path).sheets.at(0));
    // The last cheque was issued on 20 February. It is long past its ten days by 18 March and is
    // the one listed first as outstanding.
    const std::vector<ChequeRecord> cheques{
        cheque("10203301", 800000, "北京瑞丰科技有限公司", day(1)),
        cheque("10203302", 123450, "上海(浦东)物流有限公司", day(2)),
        cheque("10203303", 250000, "广州天河电子有限公司", day(5)),
        cheque("10203304", 100000, "天津港务集团有限公司", day(6)),
        cheque("10203305", 470001, "杭州西湖茶叶有限公司", day(7)),
        cheque("10203306", 60000, "成都蜀锦商贸有限公司", day(20)),
        cheque("10203299", 99000, "北京瑞丰科技有限公司", day(20, 2)),
    };
    // Today is the end of the year, so no line here is turned away for being dated after today.
    const MatchResult result = matchStatement(statement.lines, cheques, kEndOfYear);
    std::map<std::size_t, std::string> byRow;
    // Findings are keyed by the sheet row rather than by line index, so the expectation below
    // reads in the statement's own rows 5 to 12.
    for (const LineMatch& m : result.lines) byRow[statement.lines[m.line].row] = finding(m, cheques);
    EXPECT_EQ(byRow, (std::map<std::size_t, std::string>{
                         {5, "Matched 10203301"},
                         {6, "Offered 10203302"},
                         {7, "Unmatched"},
                         {8, "PaidTwice 10203303"},
                         {9, "PaidTwice 10203303"},
                         {10, "Credit"},
                         {11, "Unreadable"},
                         {12, "Unreadable"},
                     }));
    // The lines are in statement order, so index 3 is row 8 and index 7 is row 12. otherLines
    // holds line indexes, not rows: 4 is the line on row 9.
    EXPECT_EQ(result.lines[3].otherLines, std::vector<std::size_t>{4});
    EXPECT_EQ(result.lines[3].reason, "cheque 10203303 of 2,500.00 is on rows 8 and 9: paid twice? Neither line is applied");
    EXPECT_EQ(result.lines[0].reason, "cheque 10203301: number and amount 8,000.00 agree");
    EXPECT_EQ(result.lines[7].reason, "row 12: the debit '4700.005' is more than two decimals");

    // Outstanding on 18 March: the expired cheque of February first, then by date; 10203301 was paid.
    std::vector<std::string> outstanding;
    // The list {1} names 10203302, the cheque offered on row 6, and it is left out of the result
    // just as the matched 10203301 is. 10203303 was paid twice, nothing was applied, and so it
    // stays outstanding.
    for (const OutstandingCheque& o : outstandingCheques(cheques, result, day(18), std::vector<std::size_t>{1}))
        outstanding.push_back(cheques[o.cheque].number + (o.presentation == Presentation::Expired ? " expired" : ""));
    EXPECT_EQ(outstanding, (std::vector<std::string>{"10203299 expired", "10203303 expired", "10203304 expired",
                                                     "10203305 expired", "10203306"}));
}

// Test names may hold only letters, digits and underscores, so "statement-gbk.csv" becomes
// "statement_gbk_csv".
INSTANTIATE_TEST_SUITE_P(ChequeMatch, StatementFixture,
                         ::testing::Values("statement-gbk.csv", "statement.xlsx", "statement.xls"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // The char is cast to unsigned char before std::isalnum, because a
                             // negative value other than EOF is undefined behaviour there.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ChequeMatch, AppliesEachRuleAndRefusesWhatMustNotBeApplied)
{
    const ChequeRecord ruifeng = cheque("10203301", 800000, "北京瑞丰科技有限公司", day(1));
    // Each case is a few lines against a few cheques, with the expected finding for each line.
    const struct {
        const char* name;
        std::vector<StatementLine> lines;
        std::vector<ChequeRecord> cheques;
        std::vector<std::string> findings;   // one for each line
    } cases[] = {
        {"(a) number and amount", {debit(5, day(4), "10203301", 800000, "")}, {ruifeng}, {"Matched 10203301"}},
        {"(a) leading zeros and full-width digits", {debit(5, day(4), "００１２３", 800000, "")},
         {cheque("0123", 800000, "x", day(1))}, {"Matched 0123"}},
        {"(a) over a payee that differs", {debit(5, day(4), "10203301", 800000, "别人")}, {ruifeng},
         {"Matched 10203301"}},
        {"(a) on the day of issue", {debit(5, day(1), "10203301", 800000, "")}, {ruifeng}, {"Matched 10203301"}},
        {"(b) amount and payee, brackets and blanks of either width",
         {debit(5, day(6), "", 123450, " 上海（浦东）\u3000物流 有限公司")},
         {cheque("10203302", 123450, "上海(浦东) 物流 有限公司", day(2))}, {"Offered 10203302"}},
        {"(b) on the day of issue", {debit(5, day(2), "", 123450, "甲")}, {cheque("1", 123450, "甲", day(2))},
         {"Offered 1"}},
        {"(b) a number of another amount does not stop it",
         {debit(5, day(4), "10203301", 123450, "北京瑞丰科技有限公司")},
         {ruifeng, cheque("10203309", 123450, "北京瑞丰科技有限公司", day(3))}, {"Offered 10203309"}},
        {"(b) never before the issue", {debit(5, day(1), "", 123450, "甲")}, {cheque("1", 123450, "甲", day(2))},
         {"Unmatched"}},
        {"(b) another payee", {debit(5, day(6), "", 123450, "乙")}, {cheque("1", 123450, "甲", day(2))}, {"Unmatched"}},
        {"(b) another amount", {debit(5, day(6), "", 123451, "甲")}, {cheque("1", 123450, "甲", day(2))}, {"Unmatched"}},
        {"(b) no counterparty", {debit(5, day(6), "", 123450, "")}, {cheque("1", 123450, "", day(2))}, {"Unmatched"}},
        {"(b) several fit equally: listed, none offered", {debit(5, day(6), "", 5000, "甲")},
         {cheque("3", 5000, "甲", day(3)), cheque("2", 5000, "甲", day(2)), cheque("4", 5000, "乙", day(2))},
         {"Ambiguous ?2 ?3"}},
        {"(b) one still presentable fits better than one past its ten days", {debit(5, day(14), "", 5000, "甲")},
         {cheque("1", 5000, "甲", day(3)), cheque("2", 5000, "甲", day(4))}, {"Offered 2"}},
        {"(b) two lines on one cheque: paid twice, neither applied",
         {debit(5, day(6), "", 5000, "甲"), debit(6, day(7), "", 5000, "甲")}, {cheque("1", 5000, "甲", day(2))},
         {"PaidTwice 1", "PaidTwice 1"}},
        {"(b) does not take a cheque that a line matched by number",
         {debit(5, day(6), "1", 5000, "甲"), debit(6, day(7), "", 5000, "甲")}, {cheque("1", 5000, "甲", day(2))},
         {"Matched 1", "Unmatched"}},
        {"(a) two cheques of one number and amount", {debit(5, day(6), "7", 5000, "")},
         {cheque("7", 5000, "甲", day(2)), cheque("07", 5000, "乙", day(2))}, {"Ambiguous ?7 ?07"}},
        {"(a) paid on that day already", {debit(5, day(4), "10203301", 800000, "")},
         {cheque("10203301", 800000, "北京瑞丰科技有限公司", day(1), ChequeState::Paid, day(4))},
         {"AlreadyRecorded 10203301"}},
        {"(b) paid on that day already", {debit(5, day(4), "", 800000, "北京瑞丰科技有限公司")},
         {cheque("10203301", 800000, "北京瑞丰科技有限公司", day(1), ChequeState::Paid, day(4))},
         {"AlreadyRecorded 10203301"}},
        {"(a) paid on another day", {debit(5, day(9), "10203301", 800000, "")},
         {cheque("10203301", 800000, "北京瑞丰科技有限公司", day(1), ChequeState::Paid, day(4))},
         {"PaidOnAnotherDay 10203301"}},
        {"(a) voided", {debit(5, day(4), "10203301", 800000, "")},
         {cheque("10203301", 800000, "x", day(1), ChequeState::Voided)}, {"Voided 10203301"}},
        {"(b) voided", {debit(5, day(4), "", 800000, "x")},
         {cheque("10203301", 800000, "x", day(1), ChequeState::Voided)}, {"Voided 10203301"}},
        {"(a) never printed", {debit(5, day(4), "10203301", 800000, "")},
         {cheque("10203301", 800000, "x", day(1), ChequeState::Unprinted)}, {"NotPrinted 10203301"}},
        {"(b) never printed: not offered", {debit(5, day(4), "", 800000, "x")},
         {cheque("10203301", 800000, "x", day(1), ChequeState::Unprinted)}, {"Unmatched"}},
    };
    // Several cases hinge on dates. With equal fits, cheque "2" (issued 2 March) is listed before
    // "3" (issued 3 March), and "4" is dropped for its payee. On 14 March, cheque "1" (last day 13
    // March) loses to "2" (last day 14 March). "7" and "07" are one number once the leading zeros
    // go.
    for (const auto& c : cases) {
        const MatchResult result = matchStatement(c.lines, c.cheques, kEndOfYear);
        // ASSERT stops the test here if the counts differ, so indexing c.findings below stays
        // within the table.
        ASSERT_EQ(result.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(finding(result.lines[i], c.cheques), c.findings[i]) << c.name << ": " << result.lines[i].reason;
            // Every outcome carries a reason, a Matched line included, because the operator reads
            // it.
            EXPECT_FALSE(result.lines[i].reason.empty()) << c.name;
        }
    }
}

// The match by number asks for a date between the cheque's issue and today,
// as the match by payee does; a number that two stored cheques hold (in a file
// of the old program, on two accounts) pays neither, whichever rule finds it.
// Each line is named with the reason the operator reads.
TEST(ChequeMatch, DatesOutsideIssueAndTodayAndNumbersHeldTwiceAreNotApplied)
{
    // Issued on 2 March here, not 1 March, so day(1) is the day before the issue.
    const ChequeRecord ruifeng = cheque("10203301", 800000, "北京瑞丰科技有限公司", day(2));
    const ChequeRecord other = cheque("10203309", 123450, "北京瑞丰科技有限公司", day(3));
    // A context holds today and, optionally, how many stored cheques hold each number. This one
    // holds no numbers held twice.
    const MatchContext march18{day(18)};
    // The count is keyed by the bare number. A line written "０10203301" still hits the entry once
    // its full-width digit and leading zero are dropped.
    const MatchContext heldTwice{day(18), {{"10203301", 2}}};
    const struct {
        const char* name;
        StatementLine line;
        MatchContext context;
        std::string finding;
        // Only a substring of the reason is checked, so its wording may grow around the part named
        // here.
        std::string reason;   // a part of it
    } cases[] = {
        {"(a) years before the issue", debit(5, year{2019} / 1 / 4, "10203301", 800000, ""), march18,
         "WrongDate 10203301", "dated 2019-01-04, before the cheque's issue on 2024-03-02: not applied"},
        {"(a) in 1900", debit(5, year{1900} / 1 / 1, "10203301", 800000, ""), march18, "WrongDate 10203301",
         "before the cheque's issue"},
        {"(a) the day before the issue", debit(5, day(1), "10203301", 800000, ""), march18, "WrongDate 10203301",
         "dated 2024-03-01, before"},
        {"(a) after today", debit(5, year{2030} / 1 / 1, "10203301", 800000, ""), march18, "WrongDate 10203301",
         "dated 2030-01-01, after today (2024-03-18): not applied"},
        {"(a) the day after today", debit(5, day(19), "10203301", 800000, ""), march18, "WrongDate 10203301",
         "after today"},
        {"(a) today", debit(5, day(18), "10203301", 800000, ""), march18, "Matched 10203301", "agree"},
        {"(b) after today: not offered", debit(5, day(19), "", 800000, "北京瑞丰科技有限公司"), march18, "WrongDate",
         "dated 2024-03-19, after today (2024-03-18)"},
        {"(b) a number of no cheque is named in the offer", debit(5, day(6), "99999999", 123450, "北京瑞丰科技有限公司"),
         march18, "Offered 10203309", "the line's number 99999999 is not the cheque's"},
        {"(a) a number held twice", debit(5, day(4), "10203301", 800000, ""), heldTwice, "NumberHeldTwice",
         "2 stored cheques have the number 10203301"},
        {"(a) a number held twice, written with a leading zero in full width", debit(5, day(4), "０10203301", 800000, ""),
         heldTwice, "NumberHeldTwice", "number 10203301"},
        {"(a) a number held twice, of another amount", debit(5, day(4), "10203301", 123450, "北京瑞丰科技有限公司"),
         heldTwice, "NumberHeldTwice", "not applied until the number is corrected"},
        {"(b) a cheque whose number is held twice", debit(5, day(4), "", 800000, "北京瑞丰科技有限公司"), heldTwice,
         "NumberHeldTwice 10203301", "2 stored cheques have the number 10203301"},
    };
    // Every case runs against the same two cheques. Each uses its own context for today and for
    // the numbers held twice.
    const std::vector<ChequeRecord> cheques{ruifeng, other};
    for (const auto& c : cases) {
        const std::vector<StatementLine> lines{c.line};
        const MatchResult result = matchStatement(lines, cheques, c.context);
        EXPECT_EQ(finding(result.lines[0], cheques), c.finding) << c.name << ": " << result.lines[0].reason;
        EXPECT_NE(result.lines[0].reason.find(c.reason), std::string::npos) << c.name << ": " << result.lines[0].reason;
        // sharedNumber and sharedBy are checked only on NumberHeldTwice lines, and must hold the
        // bare number and its count from the context.
        if (result.lines[0].outcome == MatchOutcome::NumberHeldTwice) {
            EXPECT_EQ(result.lines[0].sharedNumber, "10203301") << c.name;
            EXPECT_EQ(result.lines[0].sharedBy, 2) << c.name;
        }
    }
}

// A damaged or hostile file may name one cheque on every one of its lines:
// each line keeps and names a few of the others, not all of them (which took
// memory by the square of the lines: 25,000 lines ran out of it).
TEST(ChequeMatch, ManyLinesOnOneChequeNameAFewOfTheOthers)
{
    // One cheque, 30 lines (rows 2 to 31) all naming it by number and amount, so every line finds
    // the same cheque.
    const std::vector<ChequeRecord> cheques{cheque("1", 5000, "甲", day(2))};
    std::vector<StatementLine> lines;
    for (std::size_t row = 2; row < 2 + 30; ++row) lines.push_back(debit(row, day(6), "1", 5000, ""));
    const MatchResult result = matchStatement(lines, cheques, kEndOfYear);
    for (const LineMatch& m : result.lines) {
        EXPECT_EQ(m.outcome, MatchOutcome::PaidTwice);
        // Each line keeps exactly kMostOtherLinesKept of the others. It counts the rest in
        // otherLinesLeftOut, never lists itself, and the two figures add up to the 29 other lines.
        EXPECT_EQ(m.otherLines.size(), kMostOtherLinesKept);
        EXPECT_EQ(m.otherLines.size() + m.otherLinesLeftOut, lines.size() - 1);
        EXPECT_EQ(std::count(m.otherLines.begin(), m.otherLines.end(), m.line), 0);
    }
    // Rows 2 to 22 name 21 rows, and "9 more" brings the total to all 30 rows of the statement.
    EXPECT_EQ(result.lines.back().reason, "cheque 1 of 50.00 is on rows 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "
                                          "16, 17, 18, 19, 20, 21, 22 and 9 more: paid twice? Neither line is applied");
}

// Feeding back what the first run produced must turn each line into AlreadyRecorded, never into a
// second payment.
TEST(ChequeMatch, TheSameStatementReadTwiceChangesNothing)
{
    std::vector<ChequeRecord> cheques{cheque("1", 5000, "甲", day(1)), cheque("2", 7000, "乙", day(2)),
                                      cheque("3", 9000, "丙", day(3))};
    const std::vector<StatementLine> lines{debit(5, day(4), "1", 5000, "甲"), debit(6, day(5), "", 7000, "乙")};
    const MatchResult first = matchStatement(lines, cheques, kEndOfYear);
    // ASSERT is used here because the loop below dereferences each line's cheque index, which both
    // outcomes must set.
    ASSERT_EQ(first.lines[0].outcome, MatchOutcome::Matched);
    ASSERT_EQ(first.lines[1].outcome, MatchOutcome::Offered);
    // What the window stores: the match, and the offer the operator confirmed.
    for (const LineMatch& m : first.lines) {
        // Stores what confirming would: the cheque becomes Paid on the date of the line that paid
        // it. The next run finds that same day and reports AlreadyRecorded rather than
        // PaidOnAnotherDay.
        cheques[*m.cheque].state = ChequeState::Paid;
        cheques[*m.cheque].paidOn = lines[m.line].date;
    }
    const MatchResult second = matchStatement(lines, cheques, kEndOfYear);
    for (const LineMatch& m : second.lines)
        EXPECT_EQ(finding(m, cheques), "AlreadyRecorded " + cheques[*first.lines[m.line].cheque].number) << m.reason;
    // On 6 March, 1 and 2 are paid, so only 3 remains outstanding. The list of confirmed offers is
    // left out here.
    const auto outstanding = outstandingCheques(cheques, second, day(6));
    ASSERT_EQ(outstanding.size(), 1u);
    EXPECT_EQ(cheques[outstanding[0].cheque].number, "3");
}

// Day 0 is the issue; the last day to present is day 10; it expires soon on
// days 8 to 10 and has expired from day 11. Each boundary from both sides,
// also across the end of a leap February.
TEST(ChequeMatch, TenDaysToPresentCountingTheIssueAsDayZero)
{
    using P = Presentation;
    // Examples: issued 1 March, 8 March is day 7 (Current), 9 March is day 8 (ExpiresSoon), 11
    // March is day 10 and 12 March is day 11 (Expired). A today before the issue counts as
    // Current. Issued 25 February, 29 February is day 4, so 3 March is day 7, 6 March is day 10
    // and 7 March is day 11.
    const struct {
        year_month_day issued, today;
        Presentation expected;
    } cases[] = {
        {day(1), day(1), P::Current},        {day(1), day(8), P::Current},      {day(1), day(9), P::ExpiresSoon},
        {day(1), day(11), P::ExpiresSoon},   {day(1), day(12), P::Expired},     {day(1), day(25, 2), P::Current},
        {day(25, 2), day(3), P::Current},    {day(25, 2), day(4), P::ExpiresSoon},
        {day(25, 2), day(6), P::ExpiresSoon}, {day(25, 2), day(7), P::Expired},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presentationOn(c.issued, c.today), c.expected)
            << isoDate(c.issued) << " on " << isoDate(c.today);
    // Day 10 from 25 February in the leap year is 6 March, not 7 March.
    EXPECT_EQ(lastPresentationDay(day(25, 2)), day(6));
}

TEST(ChequeMatch, OutstandingAreThePrintedUnpaidNotMatchedExpiredFirst)
{
    // On 13 March, A (day 3) and H (day 1) are current, C (day 8) expires soon, and B (day 12) and
    // I (day 11) have expired. D is paid, E voided, F unprinted and G matched, so none of those
    // four may appear.
    const std::vector<ChequeRecord> cheques{
        cheque("A", 100, "x", day(10)),                         // current
        cheque("B", 100, "x", day(1)),                          // expired
        cheque("C", 100, "x", day(5)),                          // expires soon
        cheque("D", 100, "x", day(2), ChequeState::Paid, day(3)),
        cheque("E", 100, "x", day(2), ChequeState::Voided),
        cheque("F", 100, "x", day(2), ChequeState::Unprinted),
        cheque("G", 200, "x", day(2)),                          // matched below
        cheque("H", 100, "x", day(12)),                         // current
        cheque("I", 100, "x", day(2)),                          // expired
    };
    // Matches G by number and amount. The result passed to outstandingCheques is how G is known to
    // be paid.
    const std::vector<StatementLine> lines{debit(5, day(4), "G", 200, "")};
    const MatchResult result = matchStatement(lines, cheques, kEndOfYear);
    std::vector<std::string> out;
    for (const OutstandingCheque& o : outstandingCheques(cheques, result, day(13))) {
        // Indexes by the presentation's integer value, so the names follow Current, ExpiresSoon,
        // Expired in that order.
        static const char* names[] = {"current", "soon", "expired"};
        out.push_back(cheques[o.cheque].number + " " + names[int(o.presentation)]);
    }
    // Expired cheques come first, then those expiring soon, then current ones, each group in order
    // of issue: B (1 March) before I (2 March), and A (10 March) before H (12 March).
    EXPECT_EQ(out, (std::vector<std::string>{"B expired", "I expired", "C soon", "A current", "H current"}));
}

} // namespace
