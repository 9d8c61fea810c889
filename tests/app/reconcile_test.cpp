// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reconciling an account's cheques with its statement, on both engines: the
// fixture in all three formats, an offer stored only when confirmed, cheques
// paid twice or paid before, equal lines, a line matched when its cheque
// appears, a statement imported again, damaged and foreign files, a seat that
// imported meanwhile, two seats at once, the column mapping remembered, and
// migrate carrying the lines.

#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/migration.h"
#include "app/data/sqlvalue.h"
#include "app/data/statementlines.h"
#include "app/reconcile/reconciliation.h"
#include "tests/app/reconcile_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <thread>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

DateTime march18() { return encodeDateTime({2024, 3, 18}, {10, 0, 0}); }

// One seat: a connection and its reconciler, the operator 出纳, on 18 March 2024.
struct Seat {
    explicit Seat(const std::string& address)
    {
        db.open(address, kDatabasePassword);
        account = findBankAccount(db, kStatementAccount);
    }
    Reconciliation examine(const std::string& path, const ReconcileOptions& options = {})
    {
        return reconciler.examine(account, readStatementFile(path), options);
    }
    Connection db;
    Reconciler reconciler{db, [] { return std::string("出纳"); }, march18};
    BankAccount account;
};

// "ROW FINDING NUMBER" for every line: the findings as the command line words them.
std::vector<std::string> findings(const Reconciliation& r)
{
    std::vector<std::string> out;
    for (const LineMatch& m : r.result.lines) {
        std::string s = fmt::format("{} {}", r.statement.lines[m.line].row, outcomeWord(m.outcome));
        if (m.cheque) s += " " + r.cheques[*m.cheque].number;
        for (const std::size_t c : m.candidates) s += " ?" + r.cheques[c].number;
        out.push_back(s);
    }
    return out;
}

// Each line of the fixture with its row.
std::size_t lineOfRow(const Reconciliation& r, std::size_t row)
{
    for (std::size_t i = 0; i < r.statement.lines.size(); ++i)
        if (r.statement.lines[i].row == row) return i;
    throw std::runtime_error(fmt::format("no line of row {}", row));
}

// The rows of the tables a reconciliation writes, as text.
std::vector<std::string> written(Connection& db)
{
    std::vector<std::string> rows;
    for (const char* sql :
         {"SELECT line_id, bank_dh, line_key, booked_on, reference, debit_fen, credit_fen, counterparty, memo, "
          "source_file, imported_at, operator_name, cheque_number, match_kind FROM statement_line ORDER BY line_id",
          "SELECT history_id, cheque_row, cheque_number, changed_at, operator_name, action, changes FROM "
          "cheque_history ORDER BY history_id",
          "SELECT bank_dh, mapping FROM statement_format ORDER BY bank_dh"}) {
        data::Statement s = db.prepare(sql);
        while (s.step()) {
            std::string row;
            for (int i = 0; i < s.columnCount(); ++i) {
                const Value v = s.value(i, true);
                row += (i ? " | " : "") + (v.isNull() ? std::string("NULL") : v.isDateTime() ? dateTimeToSql(v.dateTime())
                                                                                              : v.toText());
            }
            rows.push_back(row);
        }
    }
    return rows;
}

long long count(Connection& db, const std::string& sql)
{
    data::Statement s = db.prepare(sql);
    s.step();
    return s.value(0).toInteger();
}

ChequeStatus stateOf(Connection& db, const std::string& number)
{
    return ChequeStates::read(db).of(number);
}

std::string writeCsv(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::vector<std::string> kFixtureFindings = {
    "5 matched 10203301", "6 offered 10203302", "7 unmatched", "8 paid-twice 10203303", "9 paid-twice 10203303",
    "10 credit",          "11 unreadable",      "12 unreadable",
};

class Reconcile : public ::testing::TestWithParam<TestEngine> {};

} // namespace

// Each format of the fixture, imported into a database of its own: the
// exact match and the confirmed offer are paid with the statement's dates in
// one transaction with their history rows, every readable line is stored, the
// outstanding cheques are listed expired first. The same statement imported
// again, in each of the three formats, finds every line imported and changes
// nothing.
TEST_P(Reconcile, EachFormatIsReconciledAndImportedOnce)
{
    const std::vector<std::string> formats = {"statement-gbk.csv", "statement.xlsx", "statement.xls"};
    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        TestDatabase database(GetParam());
        addStatementAccount(database);
        Seat seat(database.address());
        const Reconciliation r = seat.examine(statementFixture(format));
        EXPECT_EQ(findings(r), kFixtureFindings);
        EXPECT_EQ(r.newLineCount(), 6u);   // the two unreadable lines are not stored
        const std::vector<std::size_t> offer{lineOfRow(r, 6)};
        ASSERT_EQ(r.offers(), offer);

        std::vector<std::string> outstanding;
        for (const OutstandingCheque& o : r.outstanding(seat.reconciler.today(), offer))
            outstanding.push_back(r.cheques[o.cheque].number + (o.presentation == Presentation::Expired       ? " 逾期"
                                                                : o.presentation == Presentation::ExpiresSoon ? " 将逾期"
                                                                                                              : ""));
        EXPECT_EQ(outstanding, (std::vector<std::string>{"10203299 逾期", "10203303 逾期", "10203304 逾期", "10203305 逾期",
                                                         "10203309 将逾期", "10203310 将逾期", "10203306"}));

        const AppliedReconciliation applied = seat.reconciler.apply(r, offer);
        EXPECT_EQ(applied.linesStored, 6u);
        EXPECT_EQ(applied.paid, (std::vector<std::string>{"10203301", "10203302"}));
        EXPECT_EQ(stateOf(seat.db, "10203301").paidOn, "2024-03-04");
        EXPECT_EQ(stateOf(seat.db, "10203302").paidOn, "2024-03-06");
        EXPECT_EQ(stateOf(seat.db, "10203303").state, ChequeState::Printed);
        const std::vector<HistoryEntry> history = readHistory(seat.db, "10203301");
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].action, "兑付");
        EXPECT_EQ(history[0].operatorName, "出纳");
        EXPECT_EQ(history[0].changedAt, "2024-03-18 10:00:00");
        EXPECT_EQ(history[0].changes, (std::vector<FieldChange>{{"状态", "已打印", "已兑付 2024-03-04"}}));
        EXPECT_EQ(count(seat.db, "SELECT count(*) FROM cheque_history"), 2);
        EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line WHERE match_kind = '金额收款人' AND "
                                            "cheque_number = '10203302'"),
                  1);

        const std::vector<std::string> before = written(seat.db);
        for (const std::string& again : formats) {
            SCOPED_TRACE("again as " + again);
            const Reconciliation r2 = seat.examine(statementFixture(again));
            std::vector<std::string> expected = kFixtureFindings;
            expected[0] = "5 recorded 10203301";
            expected[1] = "6 recorded 10203302";
            EXPECT_EQ(findings(r2), expected);
            EXPECT_EQ(r2.newLineCount(), 0u);
            const AppliedReconciliation nothing = seat.reconciler.apply(r2);
            EXPECT_EQ(nothing.linesStored, 0u);
            EXPECT_TRUE(nothing.paid.empty());
            EXPECT_EQ(written(seat.db), before);
        }
    }
}

// An offer not confirmed pays nothing: its line is stored without a cheque
// and offered again at the next import, where the confirmation matches the
// stored line (no second line) and pays the cheque.
TEST_P(Reconcile, AnOfferPaysOnlyOnceConfirmedAtThisImportOrALaterOne)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    const Reconciliation first = seat.examine(statementFixture("statement.xlsx"));
    EXPECT_EQ(seat.reconciler.apply(first).paid, std::vector<std::string>{"10203301"});
    EXPECT_EQ(stateOf(seat.db, "10203302").state, ChequeState::Printed);
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line WHERE debit_fen = 123450 AND "
                                        "cheque_number IS NULL"),
              1);

    const Reconciliation second = seat.examine(statementFixture("statement.xlsx"));
    const std::size_t row6 = lineOfRow(second, 6);
    EXPECT_EQ(findings(second)[row6], "6 offered 10203302");
    ASSERT_TRUE(second.stored[row6]);
    const std::vector<std::size_t> confirmed{row6};
    const AppliedReconciliation applied = seat.reconciler.apply(second, confirmed);
    EXPECT_EQ(applied.linesStored, 0u);
    EXPECT_EQ(applied.paid, std::vector<std::string>{"10203302"});
    EXPECT_EQ(stateOf(seat.db, "10203302").paidOn, "2024-03-06");
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line"), 6);
    EXPECT_EQ(readHistory(seat.db, "10203302").size(), 1u);
    // Only an offer can be confirmed.
    EXPECT_THROW(seat.reconciler.apply(second, std::vector<std::size_t>{lineOfRow(second, 7)}), std::invalid_argument);
}

// Lines that must not pay: a cheque paid on that day by a line imported
// before (another line: paid twice, naming it), paid on another day, voided,
// never printed, several cheques that fit equally. They are stored, and
// nothing is paid nor written to the history.
TEST_P(Reconcile, LinesForChequesPaidVoidedOrUnprintedAreRefusedAndNamed)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    seat.reconciler.apply(seat.examine(statementFixture("statement.xls")));   // pays 10203301 on 2024-03-04
    const std::string header = "交易日期,凭证号,摘要,借方发生额,贷方发生额,对方户名\n";
    const Reconciliation sameDay = seat.examine(writeCsv(
        database.dir(), "same-day.csv", header + "2024-03-04,10203301,支票补记,8000.00,,北京瑞丰科技有限公司\n"));
    EXPECT_EQ(findings(sameDay), std::vector<std::string>{"2 paid-twice 10203301"});
    EXPECT_THAT(sameDay.result.lines[0].reason, HasSubstr("statement.xls"));
    EXPECT_THAT(findingText(sameDay, 0), HasSubstr("是否重复兑付"));

    const Reconciliation r = seat.examine(writeCsv(database.dir(), "april.csv",
                                                   header + "2024-03-09,10203301,支票,8000.00,,北京瑞丰科技有限公司\n"
                                                            "2024-03-10,10203308,支票,700.00,,成都蜀锦商贸有限公司\n"
                                                            "2024-03-10,10203307,支票,300.00,,成都蜀锦商贸有限公司\n"
                                                            "2024-03-12,,转账,500.00,,成都蜀锦商贸有限公司\n"
                                                            "2024-03-12,,转账,8000.00,,北京瑞丰科技有限公司\n"));
    EXPECT_EQ(findings(r), (std::vector<std::string>{"2 paid-on-another-day 10203301", "3 voided 10203308",
                                                     "4 not-printed 10203307", "5 ambiguous ?10203309 ?10203310",
                                                     "6 unmatched"}));
    EXPECT_EQ(findingText(r, 0), "支票 10203301 已于 2024-03-04 兑付,本行不登记");
    // Its only cheque by amount and payee is paid: the line says so.
    EXPECT_EQ(findingText(r, 4), "金额与收款单位相同的支票 10203301 已于 2024-03-04 兑付,本行不登记");
    EXPECT_THAT(r.result.lines[4].reason, HasSubstr("cheque 10203301 of them is recorded paid on 2024-03-04"));

    const long long history = count(seat.db, "SELECT count(*) FROM cheque_history");
    EXPECT_TRUE(seat.reconciler.apply(sameDay).paid.empty());
    const AppliedReconciliation applied = seat.reconciler.apply(r);
    EXPECT_EQ(applied.linesStored, 5u);
    EXPECT_TRUE(applied.paid.empty());
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM cheque_history"), history);
    EXPECT_EQ(stateOf(seat.db, "10203301").paidOn, "2024-03-04");
    EXPECT_EQ(stateOf(seat.db, "10203308").state, ChequeState::Voided);
    EXPECT_EQ(stateOf(seat.db, "10203307").state, ChequeState::Unprinted);
}

// A cheque the bank reported on two lines pays on neither, and stays so
// when a later statement holds one of them, or a line that fits it by amount
// and payee: the other line, stored without a cheque, still names it.
TEST_P(Reconcile, AChequeOnTwoStoredLinesIsNotPaidByEitherLater)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    const std::string header = "交易日期,凭证号,借方发生额,对方户名,摘要\n";
    const std::string march8 = "2024-03-08,10203303,2500.00,广州天河电子有限公司,支票\n";
    const std::string march11 = "2024-03-11,10203303,2500.00,广州天河电子有限公司,支票\n";
    const Reconciliation both = seat.examine(writeCsv(database.dir(), "both.csv", header + march8 + march11));
    EXPECT_EQ(findings(both), (std::vector<std::string>{"2 paid-twice 10203303", "3 paid-twice 10203303"}));
    EXPECT_EQ(seat.reconciler.apply(both).linesStored, 2u);

    struct Case {
        const char* name;
        std::string line;
        std::string finding;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"the first line alone", march8, "2 paid-twice 10203303", "支票 10203303 也见于 2024-03-18 10:00 导入的 2024-03-11 一行,是否重复兑付?本行不登记"},
        {"the second line alone", march11, "2 paid-twice 10203303", "支票 10203303 也见于 2024-03-18 10:00 导入的 2024-03-08 一行,是否重复兑付?本行不登记"},
        {"a line by amount and payee", "2024-03-12,,2500.00,广州天河电子有限公司,转账\n", "2 unmatched",
         "金额与收款单位相同的支票 10203303 已见于 2024-03-18 10:00 导入的 2024-03-08 一行,本行不登记"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reconciliation r = seat.examine(writeCsv(database.dir(), "one.csv", header + c.line));
        EXPECT_EQ(findings(r), std::vector<std::string>{c.finding});
        EXPECT_EQ(findingText(r, 0), c.text);
        EXPECT_TRUE(seat.reconciler.apply(r, r.offers()).paid.empty());
        EXPECT_EQ(stateOf(seat.db, "10203303").state, ChequeState::Printed);
    }
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM cheque_history"), 0);
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line WHERE cheque_number IS NOT NULL"), 0);
}

// A statement read again in another form finds its lines stored: a
// reference with leading zeros ("0010203301", as a CSV keeps the text) is
// the number a spreadsheet holds (10203301), as the matcher compares them.
// Lines stored with keys made of the zeros, as they were once made, are found
// by either form.
TEST_P(Reconcile, AReferenceWithLeadingZerosIsTheSameLineAsItsNumber)
{
    const std::string header = "交易日期,凭证号,借方发生额,对方户名,摘要\n";
    const auto statement = [&](const std::string& zeros) {
        return header + "2024-03-04," + zeros + "10203301,8000.00,北京瑞丰科技有限公司,支票\n2024-03-07," + zeros +
               "88880001,15.00,,手续费\n";
    };
    for (const bool storedByImport : {true, false}) {
        SCOPED_TRACE(storedByImport ? "stored by an import" : "stored with keys of the zeros");
        TestDatabase database(GetParam());
        addStatementAccount(database);
        Seat seat(database.address());
        const std::string withZeros = writeCsv(database.dir(), "zeros.csv", statement("00"));
        const std::string asNumbers = writeCsv(database.dir(), "numbers.csv", statement(""));
        if (storedByImport) {
            EXPECT_EQ(seat.reconciler.apply(seat.examine(withZeros)).paid, std::vector<std::string>{"10203301"});
        } else {
            std::vector<StoredLine> lines(2);
            const std::array<LineContent, 2> contents = {
                LineContent{"2024-03-04", "0010203301", 800000, std::nullopt, "北京瑞丰科技有限公司", "支票"},
                LineContent{"2024-03-07", "0088880001", 1500, std::nullopt, "", "手续费"}};
            for (std::size_t i = 0; i < 2; ++i) {
                lines[i].bankDh = kStatementBank;
                lines[i].key = statementLineKey(kStatementBank, contents[i], 0);
                lines[i].bookedOn = contents[i].bookedOn;
                lines[i].reference = contents[i].reference;
                lines[i].debitFen = contents[i].debitFen;
                lines[i].counterparty = contents[i].counterparty;
                lines[i].memo = contents[i].memo;
                lines[i].sourceFile = withZeros;
                lines[i].importedAt = "2024-03-17 09:00:00";
            }
            lines[0].chequeNumber = "10203301";
            lines[0].matchKind = matchkind::kNumber;
            appendStatementLines(seat.db, lines);
        }
        const std::vector<std::string> before = written(seat.db);
        for (const std::string& again : {withZeros, asNumbers}) {
            SCOPED_TRACE(again);
            const Reconciliation r = seat.examine(again);
            EXPECT_EQ(findings(r), (std::vector<std::string>{"2 recorded 10203301", "3 unmatched"}));
            EXPECT_EQ(r.newLineCount(), 0u);
            EXPECT_EQ(seat.reconciler.apply(r).linesStored, 0u);
            EXPECT_EQ(written(seat.db), before);
        }
    }
}

// A line dated before its cheque's issue or after today pays nothing, and
// says which date is wrong. A number that two stored cheques hold (a file of
// the old program keeps one twice, on two accounts; the server refuses it)
// pays neither: their state is kept by the number, so both would show paid.
TEST_P(Reconcile, LinesOfWrongDatesOrOfANumberHeldTwiceAreNamedAndNotApplied)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    const std::string header = "交易日期,支票号,借方发生额,贷方发生额,对方户名,摘要\n";
    const Reconciliation dated = seat.examine(writeCsv(database.dir(), "dates.csv",
                                                       header + "2019-01-04,10203301,8000.00,,北京瑞丰科技有限公司,货款\n"
                                                                "2024-03-19,10203302,1234.50,,,货款\n"
                                                                "2030-01-01,,1000.00,,天津港务集团有限公司,货款\n"));
    EXPECT_EQ(findings(dated),
              (std::vector<std::string>{"2 wrong-date 10203301", "3 wrong-date 10203302", "4 wrong-date"}));
    EXPECT_EQ(findingText(dated, 0), "支票 10203301 号码与金额 8,000.00 相符,但本行日期 2019-01-04 早于出票日期 "
                                     "2024-03-01,不登记,请核对日期");
    EXPECT_EQ(findingText(dated, 1), "支票 10203302 号码与金额 1,234.50 相符,但本行日期 2024-03-19 晚于今天,不登记,请核对日期");
    EXPECT_EQ(findingText(dated, 2), "本行日期 2030-01-01 晚于今天,不登记,请核对日期");
    EXPECT_TRUE(seat.reconciler.apply(dated).paid.empty());
    EXPECT_EQ(stateOf(seat.db, "10203301").state, ChequeState::Printed);
    EXPECT_EQ(stateOf(seat.db, "10203302").state, ChequeState::Printed);

    const char* second = "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES "
                         "(2045.67, '2024-03-02 00:00:00', '10203301', 2, 2, NULL, 1)";
    if (GetParam() == TestEngine::Server) {
        EXPECT_THROW(seat.db.execute(second), DatabaseError);
        return;
    }
    seat.db.execute(second);
    const Reconciliation twice = seat.examine(
        writeCsv(database.dir(), "twice.csv", header + "2024-03-04,10203301,8000.00,,北京瑞丰科技有限公司,货款\n"));
    EXPECT_EQ(findings(twice), std::vector<std::string>{"2 number-held-twice"});
    EXPECT_EQ(findingText(twice, 0),
              "有 2 张支票的号码都是“10203301”,无法确定兑付的是哪一张,不登记,请先在支票窗口中更正号码");
    const AppliedReconciliation applied = seat.reconciler.apply(twice);
    EXPECT_TRUE(applied.paid.empty());
    EXPECT_EQ(applied.linesStored, 1u);
    EXPECT_EQ(stateOf(seat.db, "10203301").state, ChequeState::Printed);

    // Corrected, the stored line pays the cheque at the next import.
    seat.db.execute("UPDATE ZPJE SET zphm = '10203399' WHERE ZPJE = 2045.67");
    const Reconciliation corrected = seat.examine(writeCsv(database.dir(), "twice.csv",
                                                           header + "2024-03-04,10203301,8000.00,,北京瑞丰科技有限公司,货款\n"));
    EXPECT_EQ(findings(corrected), std::vector<std::string>{"2 matched 10203301"});
    EXPECT_EQ(seat.reconciler.apply(corrected).paid, std::vector<std::string>{"10203301"});
    EXPECT_EQ(stateOf(seat.db, "10203301").paidOn, "2024-03-04");
}

// Two equal lines of one statement are two payments (two fees of one day):
// both stored; a later statement with three of them adds only the third.
// A line stored without a cheque is matched once its cheque is stored and
// printed, without a second line.
TEST_P(Reconcile, EqualLinesAreSeparateAndAStoredLineIsMatchedLater)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    const std::string header = "交易日期,凭证号,摘要,借方发生额,对方户名\n";
    const std::string fee = "2024-03-15,,手续费,15.00,\n";
    const std::string cheque = "2024-03-15,10203311,支票,450.00,成都蜀锦商贸有限公司\n";
    const Reconciliation two = seat.examine(writeCsv(database.dir(), "two.csv", header + fee + fee + cheque));
    EXPECT_EQ(findings(two), (std::vector<std::string>{"2 unmatched", "3 unmatched", "4 unmatched"}));
    EXPECT_EQ(seat.reconciler.apply(two).linesStored, 3u);
    const Reconciliation three = seat.examine(writeCsv(database.dir(), "three.csv", header + fee + fee + fee + cheque));
    EXPECT_EQ(three.newLineCount(), 1u);
    EXPECT_EQ(seat.reconciler.apply(three).linesStored, 1u);

    database.run({"INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (450, '2024-03-12 00:00:00', "
                  "'10203311', 2, 7, NULL, 5)",
                  "INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, "
                  "template_file, offset_x, offset_y, printed_values) VALUES (100, '10203311', '2024-03-12 "
                  "10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{}')"});
    const Reconciliation later = seat.examine(writeCsv(database.dir(), "again.csv", header + fee + fee + fee + cheque));
    EXPECT_EQ(findings(later).back(), "5 matched 10203311");
    const AppliedReconciliation applied = seat.reconciler.apply(later);
    EXPECT_EQ(applied.linesStored, 0u);
    EXPECT_EQ(applied.paid, std::vector<std::string>{"10203311"});
    EXPECT_EQ(stateOf(seat.db, "10203311").paidOn, "2024-03-15");
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line"), 4);

    // The last day of the calendar is found stored like any other: the day
    // after it, "10000-01-01", sorts as text before every other day.
    const std::string farOff = writeCsv(database.dir(), "far-off.csv", header + fee + "9999-12-31,,手续费,15.00,\n");
    EXPECT_EQ(seat.reconciler.apply(seat.examine(farOff)).linesStored, 1u);
    const Reconciliation farAgain = seat.examine(farOff);
    EXPECT_EQ(farAgain.newLineCount(), 0u);
    EXPECT_EQ(seat.reconciler.apply(farAgain).linesStored, 0u);
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line"), 5);
}

// A damaged, encrypted, empty or foreign file is refused with a message that
// names it, before anything is read from the database; a spreadsheet of
// another kind is no statement, named the same way. Nothing is stored.
TEST_P(Reconcile, ADamagedOrForeignFileIsRefusedNamingItAndNothingChanges)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    seat.reconciler.apply(seat.examine(statementFixture("statement-gbk.csv")));
    const std::vector<std::string> before = written(seat.db);
    for (const char* name : {"statement-cut.xls", "statement-cut.xlsx", "random.xlsx", "empty.csv", "encrypted.xlsx",
                             "password.xls", "word-document.xls", "zip-bomb.xlsx", "dimension-bomb.xls"}) {
        SCOPED_TRACE(name);
        const std::string path = statementFixture(std::string("hostile/") + name);
        try {
            seat.examine(path);
            ADD_FAILURE() << "read";
        } catch (const ReconcileError& e) {
            EXPECT_EQ(e.kind(), ReconcileErrorKind::File);
            EXPECT_THAT(e.what(), HasSubstr(path));
        }
    }
    try {
        seat.examine(statementFixture("hostile/price-list.xlsx"));
        ADD_FAILURE() << "a price list read as a statement";
    } catch (const ReconcileError& e) {
        EXPECT_EQ(e.kind(), ReconcileErrorKind::NoHeader);
        EXPECT_THAT(e.what(), HasSubstr("price-list.xlsx"));
    }
    EXPECT_THROW(seat.examine(statementFixture("statement.xlsx"), {.sheet = "没有这页"}), ReconcileError);
    EXPECT_EQ(written(seat.db), before);
}

// A statement of its header alone holds no line: the summary says so plainly
// and nothing is stored. A debit larger than a cheque holds is a line that
// cannot be read, named and never stored; a credit is read at any size.
TEST_P(Reconcile, AStatementWithoutLinesOrWithADebitBeyondAChequeStoresNothingOfIt)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    TempDir dir;
    const std::string header = "交易日期,凭证号,借方金额,贷方金额,对方户名,摘要\n";
    const Reconciliation none = seat.examine(writeCsv(dir, "header.csv", header));
    EXPECT_TRUE(none.statement.lines.empty());
    EXPECT_EQ(none.newLineCount(), 0u);
    EXPECT_EQ(linesSummary(none), "对账单中没有对账行,没有要导入的内容。");

    const Reconciliation huge = seat.examine(writeCsv(dir, "huge.csv", header +
        "2024-03-05,99999999999999999999,99999999999999.99,,北京瑞丰科技有限公司,支票\n"
        "2024-03-06,,100000000.00,,北京瑞丰科技有限公司,支票\n"
        "2024-03-07,,,200000000.00,北京瑞丰科技有限公司,货款\n"));
    EXPECT_EQ(findings(huge), (std::vector<std::string>{"2 unreadable", "3 unreadable", "4 credit"}));
    EXPECT_EQ(findingText(huge, 1), "借方金额“100000000.00”超出支票能填写的 99,999,999.99 元");
    EXPECT_EQ(linesSummary(huge), "共 3 行:收入 1,无法读取 2;无法读取的 2 行不导入,其余 1 行中 1 行尚未导入。");
    seat.reconciler.apply(huge);
    EXPECT_EQ(count(seat.db, "SELECT count(*) FROM statement_line"), 1);
    EXPECT_EQ(count(seat.db, "SELECT credit_fen FROM statement_line"), 20000000000);
}

// Findings shown to one seat while another seat imported the statement are
// not stored: the transaction finds them changed and stores nothing.
TEST_P(Reconcile, FindingsAnotherSeatChangedAreNotStored)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat mine(database.address()), theirs(database.address());
    const Reconciliation shown = mine.examine(statementFixture("statement.xlsx"));
    theirs.reconciler.apply(theirs.examine(statementFixture("statement.xls")));
    const std::vector<std::string> after = written(mine.db);
    try {
        mine.reconciler.apply(shown, shown.offers());
        ADD_FAILURE() << "stored over another seat's import";
    } catch (const ReconcileError& e) {
        EXPECT_EQ(e.kind(), ReconcileErrorKind::Changed);
    }
    EXPECT_EQ(written(mine.db), after);
}

// Two seats import the same statement at the same moment, both having read
// it first: one stores the lines and pays 10203301, the other is refused;
// no line is stored twice and the cheque is paid once.
TEST_P(Reconcile, TwoSeatsAtOnceStoreEachLineOnce)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    std::barrier bothRead(2);
    std::atomic<int> stored{0}, refused{0};
    const auto seat = [&](const char* format) {
        try {
            Seat s(database.address());
            const Reconciliation r = s.examine(statementFixture(format));
            bothRead.arrive_and_wait();
            s.reconciler.apply(r);
            ++stored;
        } catch (const ReconcileError& e) {
            if (e.kind() == ReconcileErrorKind::Changed) ++refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    };
    std::thread one(seat, "statement.xlsx"), two(seat, "statement-gbk.csv");
    one.join();
    two.join();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(refused, 1);
    Seat check(database.address());
    EXPECT_EQ(count(check.db, "SELECT count(*) FROM statement_line"), 6);
    EXPECT_EQ(count(check.db, "SELECT count(*) FROM cheque_history WHERE cheque_number = '10203301'"), 1);
}

// A bank that names its columns otherwise: the file is refused naming it,
// the row to map from is offered, the statement reads with the operator's
// mapping, which is stored with the lines and used at the next import; a
// statement with the usual names still reads for the account.
TEST_P(Reconcile, TheColumnMappingIsRememberedForTheAccount)
{
    TestDatabase database(GetParam());
    addStatementAccount(database);
    Seat seat(database.address());
    const std::string csv = writeCsv(database.dir(), "other-bank.csv",
                                     "明细查询\n"
                                     "交易时间,支票号码,支出,收入,收款方,附言\n"
                                     "2024-03-04 09:30:00,10203301,8000.00,,北京瑞丰科技有限公司,支票\n");
    const StatementFile file = readStatementFile(csv);
    try {
        seat.reconciler.examine(seat.account, file);
        ADD_FAILURE() << "read without its columns";
    } catch (const ReconcileError& e) {
        EXPECT_EQ(e.kind(), ReconcileErrorKind::NoHeader);
        EXPECT_THAT(e.what(), HasSubstr(csv));
    }
    EXPECT_EQ(headerCandidates(file.workbook.sheets.at(0)),
              (std::vector<std::string>{"交易时间", "支票号码", "支出", "收入", "收款方", "附言"}));

    const StatementMapping mapping =
        parseMappingText("日期=交易时间,凭证号=支票号码,借方=支出,贷方=收入,对方户名=收款方,摘要=附言");
    const Reconciliation r = seat.reconciler.examine(seat.account, file, {.mapping = mapping});
    EXPECT_TRUE(r.mappingIsNew);
    EXPECT_EQ(findings(r), std::vector<std::string>{"3 matched 10203301"});
    EXPECT_TRUE(seat.reconciler.apply(r).mappingStored);
    EXPECT_EQ(seat.reconciler.storedMapping(seat.account), mapping);

    const Reconciliation again = seat.reconciler.examine(seat.account, file);
    EXPECT_FALSE(again.mappingIsNew);
    EXPECT_EQ(findings(again), std::vector<std::string>{"3 recorded 10203301"});
    EXPECT_EQ(findings(seat.examine(statementFixture("statement.xlsx")))[0], "5 recorded 10203301");
    // Another account has no mapping of its own.
    EXPECT_FALSE(seat.reconciler.storedMapping(findBankAccount(seat.db, "建设银行北京朝阳支行")));
}

// migrate copies the lines as they are; --append puts them on the target's
// id of their account with their keys, so that the statement imported on
// the target finds every line imported, and takes the mapping along.
TEST_P(Reconcile, MigrateCarriesTheLinesOntoTheTargetsAccounts)
{
    TestDatabase source(TestEngine::File);
    addStatementAccount(source);
    {
        Seat seat(source.address());
        const Reconciliation r = seat.examine(statementFixture("statement.xlsx"),
                                              {.mapping = parseMappingText("日期=交易日期,借方=借方发生额")});
        seat.reconciler.apply(r, r.offers());
    }
    TestDatabase copy(GetParam());
    migrateDatabase(source.address(), copy.address());
    Seat copied(copy.address()), original(source.address());
    EXPECT_EQ(written(copied.db), written(original.db));

    TestDatabase target(GetParam());
    target.run({"INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('农业银行北京丰台支行', "
                "'11250101040012345', '农业银行', 1)"});
    migrateDatabase(source.address(), target.address(), {.append = true});
    for (const std::string& address : {copy.address(), target.address()}) {
        Seat seat(address);
        const Reconciliation r = seat.examine(statementFixture("statement-gbk.csv"));
        EXPECT_EQ(r.newLineCount(), 0u);
        EXPECT_EQ(findings(r)[1], "6 recorded 10203302");
        EXPECT_TRUE(seat.reconciler.storedMapping(seat.account));
        EXPECT_EQ(stateOf(seat.db, "10203301").paidOn, "2024-03-04");
    }
    Seat added(target.address());
    EXPECT_EQ(count(added.db, "SELECT count(*) FROM statement_line WHERE bank_dh = 3 AND line_key LIKE '3/%'"),
              6);
}

INSTANTIATE_TEST_SUITE_P(Engines, Reconcile, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST(ReconcileMapping, TextsNameFieldsByTheirChineseOrEnglishNames)
{
    EXPECT_EQ(parseMappingText("日期=交易时间，debit＝支出 ,对方户名 = 收款方 名称").headers,
              (std::map<std::string, StatementField>{{"交易时间", StatementField::Date},
                                                     {"支出", StatementField::Debit},
                                                     {"收款方 名称", StatementField::Counterparty}}));
    for (const char* wrong : {"", "x=1", "日期=", "日期", "日期=A,借方=A", "日期=A,,借方=B"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(parseMappingText(wrong), ReconcileError);
    }
    const StatementMapping merged = mergedMapping(parseMappingText("日期=交易时间,借方=支出"),
                                                  parseMappingText("借方=付出,摘要=附言"));
    EXPECT_EQ(merged.headers, (std::map<std::string, StatementField>{{"交易时间", StatementField::Date},
                                                                     {"付出", StatementField::Debit},
                                                                     {"附言", StatementField::Memo}}));
}
