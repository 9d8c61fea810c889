// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque register over a small file whose cheques the test also keeps as a
// plain list: what each filter shows and its totals are worked out by hand from
// the list and compared with what the register reads.

#include "app/data/printjournal.h"
#include "app/register/chequeregister.h"
#include "app/register/registerexport.h"
#include "platform/text/collation.h"
#include "tests/app/register_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace pemvora::app {
namespace {

using namespace testing;
using data::testing::TempDir;

// Takes a count of fen, not yuan: yuan(10000) is 100.00 and yuan(1) is one fen, as the amount
// cases below rely on.
Fen yuan(std::int64_t fen) { return Fen(fen); }

// Folds only the bytes A to Z, so UTF-8 sequences of Chinese text pass through unchanged and the
// search stays case-blind for ASCII alone.
std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An id missing from the map yields an empty name, so a cheque with no payee or purpose compares
// as "" and fails any named filter such as "无此单位".
template <class Map>
std::string nameOf(const Map& map, int id)
{
    const auto it = map.find(id);
    return it == map.end() ? std::string() : it->second;
}

// The plain computation every case is checked against. Each set field of the filter must hold, and
// an unset one takes everything. The bank matches either of the two texts kBanks keeps for the
// cheque's bank id, which the cases use as name and as account. A part of one, such as "工商银行",
// matches neither.
bool passes(const PlainCheque& c, const RegisterFilter& f)
{
    // Only the day is compared, dropping the time such as " 10:00:00". Text comparison of
    // "YYYY-MM-DD" gives date order, so from and to are inclusive bounds.
    const std::string day = c.date.substr(0, 10);
    if (f.from && day < f.from->text()) return false;
    if (f.to && day > f.to->text()) return false;
    const auto bank = kBanks.find(c.bank);
    if (f.bank && (bank == kBanks.end() || (bank->second.first != *f.bank && bank->second.second != *f.bank)))
        return false;
    if (f.payee && nameOf(kPayees, c.payee) != *f.payee) return false;
    if (f.purpose && nameOf(kPurposes, c.purpose) != *f.purpose) return false;
    // A cheque without an amount fails every amount bound, even a minimum of 0.
    if (f.minAmount && (!c.fen || *c.fen < f.minAmount->count())) return false;
    if (f.maxAmount && (!c.fen || *c.fen > f.maxAmount->count())) return false;
    if (!f.search.empty()) {
        // Both the needle and each text are lowered, so "x-AB" finds "X-ab0005". find is a plain
        // substring search, so "%" is only a character.
        const std::string s = lowerAscii(f.search);
        auto has = [&](const std::string& text) { return lowerAscii(text).find(s) != std::string::npos; };
        if (!has(c.number) && !has(nameOf(kPayees, c.payee)) && !has(nameOf(kPurposes, c.purpose))) return false;
    }
    return true;
}

struct FilterCase {
    const char* name;
    RegisterFilter filter;
    std::size_t expectedCount;   // worked out by hand, so that the plain computation is checked too
};

// Dereferences the parse result unchecked. Only call it with texts known to be calendar days.
RegisterDate day(const char* text) { return *parseRegisterDate(text); }

// The same register is reused for every case. Each setFilter replaces the whole previous filter,
// so no case depends on the one before it.
TEST(ChequeRegister, FiltersAndTotalsMatchAPlainComputationOverTheSameCheques)
{
    const std::vector<FilterCase> cases = {
        {"everything", {}, 10},
        {"one day, both ends of it", {.from = day("2008-03-10"), .to = day("2008-03-10")}, 2},
        {"from the first day of the file", {.from = day("2008-03-01")}, 10},
        {"to the day before the first", {.to = day("2008-02-29")}, 0},
        // The day after it, "10000-01-01", would sort as text before them all.
        {"to the last day of the calendar", {.to = day("9999-12-31")}, 10},
        {"from the day after the last", {.from = day("2009-02-02")}, 0},
        {"a month", {.from = day("2008-03-01"), .to = day("2008-03-31")}, 4},
        {"bank by name", {.bank = "工商银行北京海淀支行"}, 5},
        {"bank by account", {.bank = "11001028600056012345"}, 3},
        {"part of a bank name is no bank", {.bank = "工商银行"}, 0},
        {"payee with quotes and comma", {.payee = "He said \"hi\", twice"}, 1},
        {"payee over two lines", {.payee = "第一行\n第二行"}, 1},
        {"payee that is a formula", {.payee = "=1+1"}, 1},
        {"payee not listed", {.payee = "无此单位"}, 0},
        {"purpose", {.purpose = "房租"}, 2},
        {"exact amount", {.minAmount = yuan(800000), .maxAmount = yuan(800000)}, 2},
        {"one fen", {.minAmount = yuan(1), .maxAmount = yuan(1)}, 1},
        {"amounts from 100.00", {.minAmount = yuan(10000)}, 6},
        {"amounts up to 50.00", {.maxAmount = yuan(5000)}, 3},
        {"search number, any case", {.search = "x-AB"}, 1},
        {"search payee", {.search = "笑脸"}, 1},
        {"search purpose", {.search = "工资"}, 3},
        {"a LIKE wildcard is a character", {.search = "%"}, 0},
        {"a quote", {.search = "\""}, 1},
        {"together",
         {.from = day("2008-03-01"), .to = day("2008-05-01"), .bank = "建设银行北京朝阳支行", .purpose = "房租"},
         2},
    };
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    ChequeRegister reg(db);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        std::int64_t sum = 0;
        std::size_t withoutAmount = 0;
        // Cheques without an amount are counted apart and add nothing to the sum, as the
        // register's totals are expected to do.
        for (const PlainCheque& cheque : kCheques) {
            if (!passes(cheque, c.filter)) continue;
            expected.push_back(cheque.number);
            if (cheque.fen) sum += *cheque.fen;
            else ++withoutAmount;
        }
        // A wrong hand count stops the case here, before the register is compared with a plain
        // list that may itself be wrong.
        ASSERT_EQ(expected.size(), c.expectedCount);

        reg.setFilter(c.filter);
        std::vector<std::string> shown;
        for (const RegisterRow& row : reg.rows()) shown.push_back(row.number);
        // Vectors compare in order, so with no sort set the register must list cheques in the
        // fixture's stored order.
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(reg.totals().count, expected.size());
        EXPECT_EQ(reg.totals().sum.count(), sum);
        EXPECT_EQ(reg.totals().withoutAmount, withoutAmount);
    }
}

TEST(ChequeRegister, ShowsReferencesTypesAndAmountsAsTheChequeWindowDoes)
{
    TempDir dir;
    const std::string path = makeRegisterDatabase(dir);
    data::testing::runSql(path, {
        // A second bank and a second payee under ids already used: the first row names them.
        "INSERT INTO BANK (bank_name, bank_zh, bank_dh) VALUES ('重号银行', '999', 1)",
        "INSERT INTO skdw (skdw, dw_dh) VALUES ('重号单位', 1)",
        // Amounts another program stored: three decimals, a text, whole yuan as an integer.
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb) VALUES (12.345, '2010-01-01', 'T1', 2)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb) VALUES ('abc', 'not a date', 'T2', NULL)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb) VALUES (7, '2010-01-02', 'T3', 1)",
        // Bytes that are not UTF-8: a lone surrogate and a cut character.
        "INSERT INTO ZPJE (ZPJE, zphm) VALUES (1, CAST(X'41EDA08042E4B8' AS TEXT))",
    });
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    ChequeRegister reg(db);
    reg.setFilter({});
    const auto& rows = reg.rows();
    // Only the four ZPJE inserts add rows. The extra BANK and skdw rows are references, not
    // cheques, so the count is 10 + 4 = 14.
    ASSERT_EQ(rows.size(), kCheques.size() + 4);

    // Id 1 now has two banks and two payees. The first stored row is the one named, not 重号银行 or
    // 重号单位.
    EXPECT_EQ(rows[0].bank, "工商银行北京海淀支行");
    EXPECT_EQ(rows[0].account, "0200004909020112345");
    EXPECT_EQ(rows[0].payee, "北京华联商厦有限公司");
    EXPECT_EQ(rows[0].type, "转帐");
    EXPECT_EQ(rows[1].type, "现金");
    EXPECT_EQ(rows[1].date.text(), "2008-03-10");
    // Amounts are shown with thousands separators and two decimals.
    EXPECT_EQ(ChequeRegister::cellText(rows[5], RegisterColumn::Amount), "9,999,999.99");
    // Cheques whose references name no row show empty texts rather than failing the reading.
    for (const RegisterRow* unnamed : {&rows[7], &rows[8]}) {
        EXPECT_EQ(unnamed->bank, "");
        EXPECT_EQ(unnamed->payee, "");
        EXPECT_EQ(unnamed->purpose, "");
    }
    // A cheque with no amount shows an empty cell, not 0.00.
    EXPECT_EQ(ChequeRegister::cellText(rows[9], RegisterColumn::Amount), "");

    // 12.345 is not a whole number of fen, so it is no amount, yet amountText keeps the stored
    // text for display.
    const RegisterRow& threeDecimals = rows[10];
    EXPECT_FALSE(threeDecimals.amount);
    EXPECT_EQ(threeDecimals.amountText(), "12.345");
    EXPECT_EQ(rows[11].amountText(), "abc");
    // A date that does not parse leaves the row listed, with an invalid date.
    EXPECT_FALSE(rows[11].date.valid());
    // A NULL type is shown as 转帐, the same as lb 2.
    EXPECT_EQ(rows[11].type, "转帐");
    // A whole-yuan integer 7 is read as 7.00, that is 700 fen.
    EXPECT_EQ(rows[12].amount, Fen(700));
    // Each of the three bytes of the surrogate becomes one U+FFFD, and the two bytes of the cut
    // character become two more, with A and B kept.
    EXPECT_EQ(rows[13].number, "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "B\xEF\xBF\xBD\xEF\xBF\xBD");

    // Sum of the fixture (without the empty amount) plus 7.00 and 1.00; the
    // three-decimal and the text amount are counted apart.
    std::int64_t sum = 800;
    // value_or(0) leaves out the fixture's cheque without an amount, which is counted below
    // instead.
    for (const PlainCheque& c : kCheques) sum += c.fen.value_or(0);
    // The count includes every row, even those whose amount is left out of the sum.
    EXPECT_EQ(reg.totals().count, rows.size());
    EXPECT_EQ(reg.totals().sum.count(), sum);
    // Three rows are left out of the sum: the fixture's empty amount, 12.345 and "abc".
    EXPECT_EQ(reg.totals().withoutAmount, 3u);
    EXPECT_EQ(registerFooterText(reg.totals()),
              "共 14 张  合计 " + Fen(sum).moneyText() + "（3 张无金额或金额不足分，未计入）");

    // The second rows of an id name no cheque, so no filter finds them.
    for (const RegisterFilter& f : {RegisterFilter{.bank = "重号银行"}, RegisterFilter{.bank = "999"},
                                    RegisterFilter{.payee = "重号单位"}, RegisterFilter{.search = "重号"}}) {
        // The duplicate rows are never reached through a cheque, so neither their names nor the
        // account "999" match.
        reg.setFilter(f);
        EXPECT_EQ(reg.size(), 0u);
    }
    reg.setFilter({.payee = "北京华联商厦有限公司"});
    // The first payee of id 1 still matches its three cheques.
    EXPECT_EQ(reg.size(), 3u);

    // Bounds of amount take the amounts the register shows: "abc", which the
    // database reads as 0, and 12.345 are no amounts, so no bounds take them.
    reg.setFilter({.minAmount = Fen(0), .maxAmount = Fen(100)});
    // Starts at one for the 1.00 cheque under the damaged number, which is not in kCheques.
    std::size_t withinOneYuan = 1;   // the 1.00 stored under the damaged number
    // Adds each fixture cheque of at most 100 fen, that is 1.00, with an amount.
    for (const PlainCheque& c : kCheques) withinOneYuan += c.fen && *c.fen <= 100 ? 1 : 0;
    EXPECT_EQ(reg.size(), withinOneYuan);
    // Every row taken by the bounds has an amount the register parsed, so neither "abc" nor 12.345
    // shows up.
    for (const RegisterRow& row : reg.rows()) EXPECT_TRUE(row.amount) << row.number << " " << row.amountText();
    // 12.345 yuan would be 1234.5 fen, between these bounds, but as no amount it is not taken, so
    // nothing is shown.
    reg.setFilter({.minAmount = Fen(1234), .maxAmount = Fen(1235)});
    EXPECT_EQ(reg.size(), 0u);
}

TEST(ChequeRegister, CountsEachChequesPrintsFromTheJournal)
{
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    // Index 1 prints 10000004 and the other two print 10000001, so the journal holds counts of 2
    // and 1.
    std::vector<data::PrintEntry> prints(3);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        prints[i].chequeNumber = i == 1 ? "10000004" : "10000001";
        prints[i].printedAt = "2026-12-13 10:15:07";
        prints[i].values = "{}";
    }
    data::appendPrints(db, prints);
    ChequeRegister reg(db);
    reg.setFilter({});
    // Descending by times printed puts the printed cheques first.
    reg.sortBy(RegisterColumn::TimesPrinted, true);
    const std::vector<RegisterRow> rows = reg.rows();
    ASSERT_GE(rows.size(), 3u);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < 3; ++i)
        shown.push_back(rows[i].number + " " + ChequeRegister::cellText(rows[i], RegisterColumn::TimesPrinted));
    EXPECT_EQ(shown[0], "10000001 2");
    EXPECT_EQ(shown[1], "10000004 1");
    // The third row may be any unprinted cheque, so only its count of 0 is checked, not its
    // number.
    EXPECT_EQ(shown[2].substr(shown[2].size() - 2), " 0");
}

// A number two stored cheques hold (a file of the old program may keep one
// twice) leaves their state, kept by the number, uncertain: both rows say so
// beside the state, in the window, the exports and the printout alike.
TEST(ChequeRegister, ANumberHeldTwiceIsNotedBesideTheStateOfBoth)
{
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    // The fixture already holds a cheque numbered 10000002. This adds a second one under the same
    // number.
    db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (12.5, '2008-04-01 00:00:00', "
               "'10000002', 2, 1, 1, 1)");
    // The second argument supplies the register's current date and time, so the states do not
    // depend on the real clock.
    ChequeRegister reg(db, [] { return encodeDateTime({2008, 6, 1}, {10, 0, 0}); });
    reg.setFilter({});
    std::vector<std::string> states;
    for (const RegisterRow& row : reg.rows())
        if (row.number == "10000002" || row.number == "10000001")
            states.push_back(row.number + " " + ChequeRegister::cellText(row, RegisterColumn::State));
    // 10000001 is held once and carries no note. Both rows of 10000002 carry the note.
    EXPECT_EQ(states, (std::vector<std::string>{"10000001 未打印", "10000002 未打印(号码重复)", "10000002 未打印(号码重复)"}));
}

// An open register reads the journal's counts once, yet shows prints added
// since at its next reading: here, from this seat and from another connection.
TEST(ChequeRegister, OpenRegisterShowsPrintsAddedSinceAtItsNextReading)
{
    TempDir dir;
    const std::string path = makeRegisterDatabase(dir);
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    // Appends one journal entry for a cheque number through the given connection.
    auto print = [](data::Connection& into, const char* number) {
        std::vector<data::PrintEntry> prints(1);
        prints[0].chequeNumber = number;
        prints[0].printedAt = "2026-12-13 10:15:07";
        prints[0].values = "{}";
        data::appendPrints(into, prints);
    };
    // Returns -1 when the number is not among the rows shown, which tells a missing cheque apart
    // from an unprinted one.
    auto timesPrinted = [](const ChequeRegister& reg, const std::string& number) {
        for (std::size_t i = 0; i < reg.size(); ++i)
            if (reg.at(i).number == number) return reg.at(i).timesPrinted;
        return -1;
    };
    ChequeRegister reg(db);
    reg.setFilter({});
    EXPECT_EQ(timesPrinted(reg, "10000001"), 0);

    // The print goes through the register's own connection. Changing the filter away and back is a
    // fresh reading, which must show it.
    print(db, "10000001");
    reg.setFilter({.payee = "北京华联商厦有限公司"});
    reg.setFilter({});
    EXPECT_EQ(timesPrinted(reg, "10000001"), 1);

    // Prints from a second connection to the same file must also appear at the register's next
    // reading.
    data::Connection otherSeat;
    otherSeat.open(path, data::kDatabasePassword);
    print(otherSeat, "10000001");
    print(otherSeat, "10000004");
    otherSeat.close();
    // reload rereads with the current filter, so both cheques are still shown and now carry their
    // new counts.
    reg.reload();
    EXPECT_EQ(timesPrinted(reg, "10000001"), 2);
    EXPECT_EQ(timesPrinted(reg, "10000004"), 1);
}

TEST(ChequeRegister, SortsByEveryColumnStablyAndKeepsTheSortThroughAFilterChange)
{
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    ChequeRegister reg(db);
    reg.setFilter({});
    // Walks every column by its index, both ascending and descending.
    for (int c = 0; c < kRegisterColumnCount; ++c) {
        const auto column = static_cast<RegisterColumn>(c);
        for (bool descending : {false, true}) {
            SCOPED_TRACE(std::string(registerColumnTitle(column)) + (descending ? " descending" : ""));
            reg.sortBy(column, descending);
            const auto& rows = reg.rows();
            ASSERT_EQ(rows.size(), kCheques.size());
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const RegisterRow& a = rows[i - 1];
                const RegisterRow& b = rows[i];
                // Names and other texts in pinyin order, numbers and dates as written.
                auto key = [&](const RegisterRow& r) {
                    // Padding to 20 digits makes text order equal number order. Real amounts get
                    // count+1, so a missing amount (key 0) sorts before even 0.00 (key 1).
                    if (column == RegisterColumn::Amount)
                        return fmt::format("{:020}", r.amount ? r.amount->count() + 1 : 0);
                    const std::string cell = ChequeRegister::cellText(r, column);
                    const bool text = column == RegisterColumn::Type || column == RegisterColumn::Bank ||
                                      column == RegisterColumn::Account || column == RegisterColumn::Payee ||
                                      column == RegisterColumn::Purpose;
                    // Text columns compare by their Chinese sort key. Every other column compares
                    // by its displayed cell as written.
                    return text ? text::chineseSortKey(cell) : cell;
                };
                // Equal keys must keep rowid order even when descending, so the sort is stable,
                // not a reversed ascending sort.
                if (key(a) == key(b)) EXPECT_LT(a.rowid, b.rowid) << "equal keys keep the stored order";
                else EXPECT_EQ(key(a) < key(b), !descending) << key(a) << " before " << key(b);
            }
        }
    }
    // By pinyin: 房租 (fáng), 工资 (gōng), 货款 (huò); by character code 工 would come first.
    reg.sortBy(RegisterColumn::Purpose, false);
    std::vector<std::string> purposes;
    for (const RegisterRow& row : reg.rows())
        if (purposes.empty() || purposes.back() != row.purpose) purposes.emplace_back(row.purpose);
    // Cheques without a purpose sort first, as the empty text.
    EXPECT_EQ(purposes, (std::vector<std::string>{"", "房租", "工资", "货款"}));
    // The sort is set before the filter and must survive both filter changes below.
    reg.sortBy(RegisterColumn::Amount, true);
    reg.setFilter({.purpose = "货款"});
    std::vector<std::string> shown;
    for (const RegisterRow& row : reg.rows()) shown.push_back(row.number);
    EXPECT_EQ(shown, (std::vector<std::string>{"10000007", "10000001", "10000004"}));
    reg.setFilter({.payee = "北京华联商厦有限公司"});
    shown.clear();
    for (const RegisterRow& row : reg.rows()) shown.push_back(row.number);
    // The new filter brings in 10000010, still in descending amount order.
    EXPECT_EQ(shown, (std::vector<std::string>{"10000007", "10000001", "10000010"}));
}

TEST(ChequeRegister, TakesOnlyDaysOfTheCalendar)
{
    struct Case { const char* text; const char* day; };
    // Only four, two and two ASCII digits joined by one separator used twice ("-", "/" or "."), a
    // real Gregorian day (2000 is a leap year, 1900 and 2007 are not), no year 0 and nothing
    // trailing.
    for (const Case& c : std::initializer_list<Case>{
             {"2008-03-05", "2008-03-05"}, {"2008/03/05", "2008-03-05"}, {"2008.12.31", "2008-12-31"},
             {"2008-02-29", "2008-02-29"}, {"2007-02-29", nullptr}, {"1900-02-29", nullptr},
             {"2000-02-29", "2000-02-29"}, {"2008-13-01", nullptr}, {"2008-04-31", nullptr},
             {"2008-3-5", nullptr}, {"2008-03/05", nullptr}, {"", nullptr}, {"0000-01-01", nullptr},
             {"2008-03-05 ", nullptr}, {"２００８-03-05", nullptr}}) {
        SCOPED_TRACE(c.text);
        const auto d = parseRegisterDate(c.text);
        ASSERT_EQ(d.has_value(), c.day != nullptr);
        if (d) { EXPECT_EQ(d->text(), c.day); }
    }
}

TEST(RegisterExport, CsvQuotesAsRfc4180AndDefusesFormulas)
{
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    ChequeRegister reg(db);
    reg.setFilter({.to = day("2008-05-01")});
    const std::string csv = registerCsv(reg.rows(), CsvEncoding::Utf8);
    // The UTF-8 export begins with a byte order mark, which the splitting below skips.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::size_t at = 3;
        // Records are split at CRLF only, so a bare LF inside a quoted field stays within its
        // record.
        for (std::size_t end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(csv.substr(at, end - at));
        // at reaching the size means the text ends exactly in CRLF, with nothing after the last
        // record.
        EXPECT_EQ(at, csv.size()) << "every record ends in CRLF";
        return out;
    }();
    ASSERT_EQ(lines.size(), 8u);   // the header and seven cheques (a line break within a field is no record end)
    EXPECT_EQ(lines[0], "支票号码,出票日期,类型,付款行,帐号,收款单位,用途,金额,打印次数,状态");
    EXPECT_EQ(lines[1], "10000001,2008-03-01,转帐,工商银行北京海淀支行,0200004909020112345,北京华联商厦有限公司,货款,2045.67,0,未打印");
    // A field with quotes or a comma is quoted, and each quote inside it is doubled.
    EXPECT_EQ(lines[2], "10000002,2008-03-10,现金,工商银行北京海淀支行,0200004909020112345,\"He said \"\"hi\"\", twice\",工资,8000.00,0,未打印");
    // The bare LF inside a quoted field stays as it is.
    EXPECT_EQ(lines[3], "10000003,2008-03-10,转帐,建设银行北京朝阳支行,11001028600056012345,\"第一行\n第二行\",房租,120034.56,0,未打印");
    // A field starting with "=" gets a leading apostrophe, so a spreadsheet does not run it as a
    // formula.
    EXPECT_EQ(lines[5], "X-ab0005,2008-04-30,转帐,工商银行北京海淀支行,0200004909020112345,'=1+1,工资,0.01,0,未打印");
    // A leading "-" is defused the same way.
    EXPECT_EQ(lines[6], "10000006,2008-05-01,现金,建设银行北京朝阳支行,11001028600056012345,'-2+3,房租,9999999.99,0,未打印");

    // One row holds an emoji, which GBK lacks. The GBK export must throw ExportError naming its
    // code point rather than write the file.
    try {
        registerCsv(reg.rows(), CsvEncoding::Gbk);
        ADD_FAILURE() << "an emoji was written as GBK";
    } catch (const ExportError& e) {
        EXPECT_NE(std::string(e.what()).find("U+1F600"), std::string::npos) << e.what();
    }
    reg.setFilter({.payee = "北京华联商厦有限公司"});
    // Without the emoji row the GBK export succeeds. It has no byte order mark, since the header's
    // first title starts at byte 0.
    EXPECT_EQ(registerCsv(reg.rows(), CsvEncoding::Gbk).substr(0, 8), "\xD6\xA7\xC6\xB1\xBA\xC5\xC2\xEB");   // 支票号码
}

TEST(RegisterExport, AFailedWriteLeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string out = dir.file("register.csv");
    writeFileWhole(out, "old");
    std::filesystem::create_directory(dir.file("sub"));
    // Writing into a missing directory throws.
    EXPECT_THROW(writeFileWhole(dir.file("missing/register.csv"), "new"), ExportError);
    // Writing onto a directory throws too.
    EXPECT_THROW(writeFileWhole(dir.file("sub"), "new"), ExportError);
    // Neither failure touched the file written before.
    EXPECT_EQ(data::testing::readFile(out), "old");
    writeFileWhole(out, "new");
    EXPECT_EQ(data::testing::readFile(out), "new");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // The two entries are register.csv and the directory sub.
    EXPECT_EQ(files, 2u) << "no temporary file is left beside it";
}

} // namespace
} // namespace pemvora::app

namespace pemvora::app {
namespace {

using namespace testing;
using data::testing::TempDir;

// Each cheque's state worked out by hand from what was recorded of it, and the
// days since its issue from the calendar: the register must count and sum
// every state as this does, with the presentment period's last day
// (issue date + 10) on both sides.
TEST(ChequeRegister, CountsAndSumsEachStateAsAPlainCountDoes)
{
    using namespace std::chrono;
    TempDir dir;
    const std::string path = makeRegisterDatabase(dir);
    // The fixed today that every issue date below is counted back from. The register is given the
    // same day at its construction.
    const sys_days today = sys_days(year{2009} / 3 / 1);
    struct Life {
        std::string number;
        int daysBeforeToday;
        std::int64_t fen;
        bool printed, paid, voided;
    };
    const std::vector<Life> lives = {
        {"20000001", 11, 100, true, false, false},    // the day after the last: 逾期
        {"20000002", 10, 200, true, false, false},    // the last day: 将逾期
        {"20000003", 8, 400, true, false, false},     // the first warned day: 将逾期
        {"20000004", 7, 800, true, false, false},     // 已打印
        {"20000005", 30, 1600, true, true, false},    // paid: never overdue
        {"20000006", 30, 3200, true, false, true},    // printed, then voided
        {"20000007", 3, 6400, false, false, false},   // 未打印
        {"20000008", 40, 12800, false, false, false}, // never printed, never overdue
        {"20000009", 2, 25600, false, false, true},   // voided before it was printed
        {"20000010", -3, 51200, true, false, false},  // dated ahead
    };
    {
        // The inner block ends this connection before the register's own is opened.
        data::Connection db;
        db.open(path, data::kDatabasePassword);
        std::vector<data::PrintEntry> prints;
        int line = 0;
        for (const Life& l : lives) {
            // The issue date is today minus the given days, so -3 dates the cheque three days
            // ahead.
            const year_month_day day{today - days{l.daysBeforeToday}};
            db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, 2, 1, 1, 1)",
                       {Value(static_cast<double>(l.fen) / 100.0),
                        Value(fmt::format("{:04}-{:02}-{:02} 09:00:00", int(day.year()), unsigned(day.month()),
                                          unsigned(day.day()))),
                        Value(l.number)});
            // Only printed cheques get a journal entry, all dated before today.
            if (l.printed) prints.push_back({0, l.number, "2009-01-01 00:00:00", "admin", "打印", "", "", "carry.frf", 0, 0, "{}"});
            // Payment is recorded as a bank statement line that carries the cheque number.
            if (l.paid)
                db.execute("INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, "
                           "operator_name, cheque_number) VALUES (?, 1, ?, '2009-02-20 00:00:00', ?, "
                           "'2009-02-21 10:00:00', 'admin', ?)",
                           {Value(++line), Value(l.number), Value(static_cast<long long>(l.fen)), Value(l.number)});
            // Voiding is recorded by number, with no print needed.
            if (l.voided)
                db.execute("INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) "
                           "VALUES (?, '写错', '2009-02-21 10:00:00', 'admin')",
                           {Value(l.number)});
        }
        // The fixture's cheques of 2008: the first printed long ago.
        prints.push_back({0, "10000001", "2008-03-01 10:00:00", "admin", "打印", "", "", "carry.frf", 0, 0, "{}"});
        data::appendPrints(db, prints);
    }

    // The plain count: every cheque of the file by hand.
    struct Plain {
        std::string number;
        RegisterState state;
        const char* text;
        std::optional<std::int64_t> fen;
    };
    std::vector<Plain> plain;
    // Of the fixture, only 10000001 has a print, long past its period, so it is 逾期. All the others
    // are 未打印.
    for (const PlainCheque& c : kCheques)
        plain.push_back({c.number, c.number == "10000001" ? RegisterState::Expired : RegisterState::Unprinted,
                         c.number == "10000001" ? "逾期" : "未打印", c.fen});
    // The order of the checks is the precedence: voided over paid over overdue. Only printed
    // cheques age. More than 10 days is 逾期, 8 to 10 days is 将逾期, which is still the Printed state,
    // and fewer days or a date ahead is 已打印.
    for (const Life& l : lives) {
        Plain p{l.number, RegisterState::Unprinted, "未打印", l.fen};
        if (l.voided) p = {l.number, RegisterState::Voided, "作废", l.fen};
        else if (l.paid) p = {l.number, RegisterState::Paid, "已兑付", l.fen};
        else if (l.printed && l.daysBeforeToday > 10) p = {l.number, RegisterState::Expired, "逾期", l.fen};
        else if (l.printed && l.daysBeforeToday >= 8) p = {l.number, RegisterState::Printed, "将逾期", l.fen};
        else if (l.printed) p = {l.number, RegisterState::Printed, "已打印", l.fen};
        plain.push_back(p);
    }

    data::Connection db;
    db.open(path, data::kDatabasePassword);
    // The register's today matches the today the issue dates were counted from.
    ChequeRegister reg(db, [&] { return encodeDate(2009, 3, 1); });
    // Runs with no state filter, then with each state filter, including Outstanding.
    const std::optional<StateFilter> filters[] = {std::nullopt,       StateFilter::Unprinted, StateFilter::Printed,
                                                  StateFilter::Expired, StateFilter::Paid,    StateFilter::Voided,
                                                  StateFilter::Outstanding};
    for (const std::optional<StateFilter>& filter : filters) {
        SCOPED_TRACE(filter ? stateFilterName(*filter) : "全部");
        reg.setFilter({.state = filter});
        std::vector<std::string> expected;
        std::size_t issued = 0, withoutAmount = 0;
        std::int64_t issuedSum = 0;
        StateTally byState[kRegisterStateCount];
        for (const Plain& p : plain) {
            // stateFilterTakes decides which states a filter takes, so Outstanding is checked
            // without naming its states here.
            if (filter && !stateFilterTakes(*filter, p.state)) continue;
            expected.push_back(p.number + " " + p.text);
            StateTally& tally = byState[static_cast<int>(p.state)];
            ++tally.count;
            // The tally by state includes voided cheques. Missing amounts add 0.
            tally.sum = Fen(tally.sum.count() + p.fen.value_or(0));
            // Voided cheques stay out of the issued count, the sum and the count without an
            // amount.
            if (p.state == RegisterState::Voided) continue;
            ++issued;
            if (p.fen) issuedSum += *p.fen;
            else ++withoutAmount;
        }
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < reg.size(); ++i) shown.push_back(reg.at(i).number + " " + reg.at(i).stateText());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(reg.totals().count, issued);
        EXPECT_EQ(reg.totals().sum.count(), issuedSum);
        EXPECT_EQ(reg.totals().withoutAmount, withoutAmount);
        for (int s = 0; s < kRegisterStateCount; ++s) {
            SCOPED_TRACE(registerStateName(static_cast<RegisterState>(s)));
            EXPECT_EQ(reg.totals().byState[s].count, byState[s].count);
            EXPECT_EQ(reg.totals().byState[s].sum.count(), byState[s].sum.count());
        }
    }
    reg.setFilter({});
    // By hand: 未打印 is 9 fixture cheques plus 20000007 and 20000008, making 11. 已打印 is
    // 200+400+800+51200 fen, which is 526.00. 逾期 is 2045.67 plus 1.00. 已兑付 is 16.00. 作废 is
    // 3200+25600 fen, which is 288.00.
    EXPECT_EQ(registerStateTotalsText(reg.totals()),
              "未打印 11 张 10,136,634.59；已打印 4 张 526.00；逾期 2 张 2,046.67；已兑付 1 张 16.00；作废 2 张 288.00");
    EXPECT_NE(registerFooterText(reg.totals()).find("（另作废 2 张 288.00，未计入）"), std::string::npos);
    // Sorted by state, in the order of a cheque's life.
    reg.sortBy(RegisterColumn::State, false);
    EXPECT_EQ(reg.at(0).stateText(), std::string("未打印"));
    EXPECT_EQ(reg.at(reg.size() - 1).stateText(), std::string("作废"));
}

} // namespace
} // namespace pemvora::app
