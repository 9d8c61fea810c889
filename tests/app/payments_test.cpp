// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Payments in bulk on both engines: the payment list of every verdict in its
// five files (tests/app/fixtures/payments, make_payment_fixtures.py) read,
// reviewed, settled and stored, the stored cheques compared with the list;
// the numbers the database refuses; a review another seat overtook; lists
// that hold no payment; 10,000 rows; and, on the private server, two seats
// importing at once through pemvora-cli.

#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/sqlvalue.h"
#include "app/payments/paymentlist.h"
#include "app/templates/chequeform.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/model/view.h"
#include "tests/app/clirun.h"
#include "tests/app/datafixture.h"
#include "tests/support/device_nodes.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using namespace std::chrono;

// The demo's 招商银行 account; its demo cheque 50336019 lies in the book below.
constexpr const char* kAccount = "110902345610801";
constexpr year_month_day kListDate{year(2026), month(12), day(14)};

std::string fixture(const std::string& name)
{
    return std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/payments/" + name;
}

DateTime fixedNow() { return encodeDateTime({2026, 12, 14}, {9, 30, 0, 0}); }

class Payments : public ::testing::TestWithParam<TestEngine> {
protected:
    Payments() : database(GetParam(), data::DatabaseFileOptions{.demo = true})
    {
        data::Connection db;
        db.open(database.address(), data::kDatabasePassword);
        data::ChequeBook book;
        book.bankId = 5;
        book.chequeType = data::kTransferCheque;
        book.firstNumber = "50336001";
        book.formCount = 50;
        book.registeredAt = "2026-12-01 09:00:00";
        book.registeredBy = "admin";
        data::registerBook(db, book);
    }

    TestDatabase database;
};

// The verdicts the fixture list's rows must get, in its order.
struct Expected {
    const char* payee;
    Verdict verdict;
    const char* faults;       // the fault words, joined with ","
    std::int64_t fen;         // the amount read; -1: none
};
const Expected kExpected[] = {
    {"北京华联商厦有限公司", Verdict::Ready, "", 123450},
    {"北京宏达办公设备有限公司", Verdict::Ready, "", 200000},
    {"国网北京市电力公司", Verdict::Ready, "", 123456},
    {"上海新客户有限公司", Verdict::Question, "unknown-payee", 30000},
    {"北京顺通货运有限公司", Verdict::Question, "unknown-purpose", 50000},
    {"中关村科技园物业管理有限公司", Verdict::Refused, "amount", -1},
    {"北京瑞丰科技有限公司", Verdict::Refused, "amount", -1},
    {"北京市自来水集团有限责任公司", Verdict::Refused, "amount", -1},
    {"北京华联商厦有限公司", Verdict::Refused, "amount", -1},
    {"国网北京市电力公司", Verdict::Refused, "amount", -1},
    {"北京宏达办公设备有限公司", Verdict::Refused, "beyond-form", -1},
    {"北京顺通货运有限公司", Verdict::Refused, "date", 80000},
    {"한국상사", Verdict::Refused, "not-gbk,unknown-payee", 90000},
    {"北京瑞丰科技有限公司", Verdict::Refused, "number-stored", 65000},
    {"北京市自来水集团有限责任公司", Verdict::Question, "duplicate", 32100},
    {"北京市自来水集团有限责任公司", Verdict::Question, "duplicate", 32100},
    {"北京华联商厦有限公司", Verdict::Refused, "amount", -1},
};

std::string faultWords(const PaymentRow& row)
{
    std::string words;
    for (const RowFinding& f : row.findings) {
        if (!words.empty()) words += ',';
        words += faultWord(f.fault);
    }
    return words;
}

struct StoredCheque {
    std::string number;
    std::int64_t fen = 0;
    std::string date, payee, purpose, note;
    int type = 0, bank = 0;
};

std::vector<StoredCheque> chequesFrom(const std::string& address, const std::string& first)
{
    data::Connection db;
    db.open(address, data::kDatabasePassword);
    data::Statement s = db.prepare(
        "SELECT zphm, ZPJE, date, skdw.skdw, YT.ytmc, fjxx, lb, yh_h FROM ZPJE LEFT JOIN skdw ON skdw.dw_dh = ZPJE.dw_h "
        "LEFT JOIN YT ON YT.ytdh = ZPJE.yt_h WHERE zphm >= ? ORDER BY zphm");
    s.bind({Value(first)});
    std::vector<StoredCheque> cheques;
    while (s.step()) {
        StoredCheque c;
        c.number = s.value(0).toText();
        c.fen = std::llround(s.value(1).toNumber() * 100.0);
        const Value date = s.value(2, true);
        c.date = date.isDateTime() ? data::dateTimeToSql(date.dateTime()).substr(0, 10) : date.toText().substr(0, 10);
        c.payee = s.value(3).toText();
        c.purpose = s.value(4).toText();
        c.note = s.value(5).toText();
        c.type = s.value(6).toInt32();
        c.bank = s.value(7).toInt32();
        cheques.push_back(c);
    }
    return cheques;
}

std::int64_t countRows(const std::string& address, const std::string& sql)
{
    data::Connection db;
    db.open(address, data::kDatabasePassword);
    data::Statement s = db.prepare(sql);
    return s.step() ? s.value(0).toInteger() : -1;
}

TEST_P(Payments, EachFileOfTheListIsJudgedRowByRowAndTheSettledRowsStoredAsWritten)
{
    for (const char* file : {"payments.xlsx", "payments.xls", "payments-utf8.csv", "payments-bom.csv", "payments-gbk.csv"}) {
        SCOPED_TRACE(file);
        TestDatabase fresh(GetParam(), data::DatabaseFileOptions{.demo = true});
        {
            data::Connection db;
            db.open(fresh.address(), data::kDatabasePassword);
            data::ChequeBook book{0, 5, data::kTransferCheque, "50336001", 50, "", "", "2026-12-01 09:00:00", "admin"};
            data::registerBook(db, book);
        }
        const bool gbk = std::string(file) == "payments-gbk.csv";
        data::TData data(fresh.address());
        PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
        const BankAccount account = findBankAccount(data.ADO1, kAccount);
        PaymentReview review = importer.review(account, data::kTransferCheque, kListDate, readPaymentFile(fixture(file)));

        std::vector<Expected> expected;
        for (const Expected& e : kExpected)
            if (!gbk || std::string(e.payee) != "한국상사") expected.push_back(e);
        ASSERT_EQ(review.list.rows.size(), expected.size());
        std::size_t unknownPurpose = 0;
        std::vector<std::size_t> duplicates;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const PaymentRow& row = review.list.rows[i];
            SCOPED_TRACE(fmt::format("row {}: {}", row.row, row.reasons()));
            EXPECT_EQ(row.text(PaymentField::Payee), expected[i].payee);
            EXPECT_EQ(row.verdict(), expected[i].verdict);
            EXPECT_EQ(faultWords(row), expected[i].faults);
            EXPECT_EQ(row.amount ? row.amount->count() : -1, expected[i].fen);
            if (row.has(RowFault::UnknownPurpose)) unknownPurpose = i;
            if (row.has(RowFault::Duplicate)) duplicates.push_back(i);
        }
        // Each refusal names what it refuses.
        EXPECT_THAT(review.list.rows[5].reasons(), HasSubstr("金额“12.345”超过两位小数"));
        EXPECT_THAT(review.list.rows[6].reasons(), HasSubstr("金额“4700.005”超过两位小数"));
        EXPECT_THAT(review.list.rows[8].reasons(), HasSubstr("为零"));
        EXPECT_THAT(review.list.rows[11].reasons(), HasSubstr("日期“2026-02-30”不存在"));
        if (!gbk) {
            EXPECT_THAT(review.list.rows[12].reasons(), HasSubstr("U+D55C"));
            // Refused anyway: its payee is only said to be missing, with no button to press.
            EXPECT_THAT(review.list.rows[12].reasons(), HasSubstr("收款单位“한국상사”不在收款单位列表中"));
            EXPECT_THAT(review.list.rows[12].reasons(), Not(HasSubstr("增加收款单位")));
        }
        // A payee that is not listed is a fact, with the way to add it; no
        // reason is a question the table cannot answer.
        EXPECT_EQ(review.list.rows[3].reasons(),
                  "收款单位“上海新客户有限公司”不在收款单位列表中,选中这一行按“增加收款单位”可在保存支票时把它增加到列表");
        for (const PaymentRow& row : review.list.rows) {
            EXPECT_THAT(row.reasons(), Not(HasSubstr("是否"))) << row.row;
            EXPECT_THAT(row.reasons(), Not(HasSubstr("?"))) << row.row;
        }
        EXPECT_THAT(review.list.rows[gbk ? 12 : 13].reasons(), HasSubstr("支票号码“50336019”已有支票保存"));
        EXPECT_THAT(review.list.rows[gbk ? 14 : 15].reasons(), HasSubstr(fmt::format("与第 {} 行", review.list.rows[gbk ? 13 : 14].row)));
        // The ready rows are numbered from the book, skipping the stored
        // 50336019 and the number the list gives.
        EXPECT_EQ(review.list.rows[0].number, "50336001");
        EXPECT_EQ(review.list.rows[1].number, "50336002");
        EXPECT_EQ(review.list.rows[2].number, "50336045");
        EXPECT_FALSE(review.list.rows[2].numberFromBook);

        // The operator adds the payee, chooses a purpose and pays both duplicates.
        PaymentChoices choices;
        choices.payeesToAdd.insert("上海新客户有限公司");
        choices.purposes[unknownPurpose] = "货款";
        choices.duplicatesKept.insert(duplicates.begin(), duplicates.end());
        review = importer.reviewAgain(review, choices);
        ASSERT_EQ(review.count(Verdict::Ready), 7u);
        ASSERT_EQ(review.count(Verdict::Question), 0u);
        const StoredPayments stored = importer.store(review);
        EXPECT_EQ(stored.numbers, (std::vector<std::string>{"50336001", "50336002", "50336045", "50336003", "50336004",
                                                            "50336005", "50336006"}));
        EXPECT_EQ(stored.payeesAdded, std::vector<std::string>{"上海新客户有限公司"});

        // What is stored is what the list says, amounts in fen exactly.
        std::vector<StoredCheque> cheques = chequesFrom(fresh.address(), "50336001");
        std::erase_if(cheques, [](const StoredCheque& c) { return c.number == "50336019"; });
        ASSERT_EQ(cheques.size(), 7u);
        const struct {
            const char* number;
            std::int64_t fen;
            const char* date;
            const char* payee;
            const char* purpose;
        } want[] = {
            {"50336001", 123450, "2026-12-20", "北京华联商厦有限公司", "货款"},
            {"50336002", 200000, "2026-12-14", "北京宏达办公设备有限公司", "办公用品"},
            {"50336003", 30000, "2026-12-14", "上海新客户有限公司", "货款"},
            {"50336004", 50000, "2026-12-14", "北京顺通货运有限公司", "货款"},
            {"50336005", 32100, "2026-12-14", "北京市自来水集团有限责任公司", "水电费"},
            {"50336006", 32100, "2026-12-14", "北京市自来水集团有限责任公司", "水电费"},
            {"50336045", 123456, "2026-12-14", "国网北京市电力公司", "水电费"},
        };
        for (std::size_t i = 0; i < cheques.size(); ++i) {
            EXPECT_EQ(cheques[i].number, want[i].number);
            EXPECT_EQ(cheques[i].fen, want[i].fen) << want[i].number;
            EXPECT_EQ(cheques[i].date, want[i].date) << want[i].number;
            EXPECT_EQ(cheques[i].payee, want[i].payee) << want[i].number;
            EXPECT_EQ(cheques[i].purpose, want[i].purpose) << want[i].number;
            EXPECT_EQ(cheques[i].type, data::kTransferCheque);
            EXPECT_EQ(cheques[i].bank, 5);
        }
        EXPECT_EQ(cheques[0].note, "十二月货款");
        // Each with its history row, as the cheque window's 保存 writes it.
        const std::vector<data::HistoryEntry> history = data::readHistory(data.ADO1, "50336003");
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].action, data::historyaction::kCreated);
        EXPECT_EQ(history[0].operatorName, "李娜");
        EXPECT_EQ(data::describeChanges(history[0]),
                  "支票号码 50336003；出票日期 2026-12-14；类型 转帐；付款行 招商银行北京分行营业部；帐号 "
                  "110902345610801；收款单位 上海新客户有限公司；用途 货款；金额 300.00");
        // The stub's note is in it too.
        const std::vector<data::HistoryEntry> noted = data::readHistory(data.ADO1, "50336001");
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].changes.back(), (data::FieldChange{"附加信息", "", "十二月货款"}));
        EXPECT_EQ(countRows(fresh.address(), "SELECT count(*) FROM cheque_history"), 7);
        // The new payee keeps its bank and account for the deposit slip.
        EXPECT_EQ(countRows(fresh.address(), "SELECT count(*) FROM skdw WHERE skdw = '上海新客户有限公司' AND dw_yh = "
                                             "'工商银行上海浦东支行' AND dw_zh = '6222021001012345678'"),
                  1);

        // The rows not stored, exported with their reasons, read back as a list.
        const std::string refused = fresh.dir().file("refused.csv");
        exportRefusedRows(review, refused);
        const PaymentList again = readPaymentFile(refused);
        ASSERT_EQ(again.rows.size(), expected.size() - 7);
        EXPECT_EQ(again.rows[0].text(PaymentField::Amount), review.list.rows[5].text(PaymentField::Amount));
        EXPECT_THAT(readFile(refused), HasSubstr("超过两位小数"));
    }
}

// A sheet made of texts, a header row first.
sheets::Sheet sheetOf(std::vector<std::vector<std::string>> rows)
{
    sheets::Sheet sheet;
    sheet.name = "清单";
    for (const auto& texts : rows) {
        std::vector<sheets::Cell> cells;
        for (const std::string& t : texts) cells.push_back({t.empty() ? sheets::CellKind::Empty : sheets::CellKind::Text, false, t, {}});
        sheet.rows.push_back(cells);
    }
    return sheet;
}

// Many rows of one payment (or one number) name at most 20 of the others
// each, "and N more": a list of thousands of them would otherwise take memory
// by the square of their number.
TEST_P(Payments, ManyRowsOfOnePaymentNameTwentyOfTheOthers)
{
    std::string csv = "收款单位,金额,用途,支票号码\r\n";
    for (int i = 0; i < 30; ++i) csv += "北京顺通货运有限公司,100.00,货款,70000001\r\n";
    const std::string list = database.dir().file("same.csv");
    std::ofstream(list, std::ios::binary) << csv;
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
    const PaymentReview review = importer.review(findBankAccount(data.ADO1, kAccount), data::kTransferCheque,
                                                 kListDate, readPaymentFile(list));
    ASSERT_EQ(review.list.rows.size(), 30u);
    for (const PaymentRow& row : review.list.rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(row.sameAs.size(), 20u);
        EXPECT_THAT(row.reasons(), HasSubstr("行及另外 9 行收款单位和金额相同"));
        EXPECT_THAT(row.reasons(), HasSubstr("行及另外 9 行重复"));
    }
    EXPECT_THAT(review.list.rows[0].reasons(), HasSubstr("与第 3、4、5、"));
}

// Only the texts that print as written must be GBK: an amount, a date and
// a number are read and print in the form's own way, so "¥1234.5" (GBK has
// no U+00A5) is an amount; a payee, a purpose, a note, a bank or an account
// with it is refused.
TEST_P(Payments, OnlyTheTextsPrintedAsWrittenMustBeGbk)
{
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
    struct Case {
        std::vector<std::string> cells;   // 收款单位, 金额, 用途, 附加信息, 开户银行
        const char* faults;
        std::int64_t fen;
    };
    const Case cases[] = {
        {{"北京华联商厦有限公司", "¥1234.5", "货款", "", ""}, "", 123450},
        {{"北京华联商厦有限公司", "¥ 2,000.00", "货款", "", ""}, "", 200000},
        {{"北京华联商厦有限公司", "1.00", "货款¥", "", ""}, "not-gbk,unknown-purpose", 100},
        {{"北京华联商厦有限公司", "2.00", "货款", "¥", ""}, "not-gbk", 200},
        {{"北京华联商厦有限公司", "3.00", "货款", "", "¥银行"}, "not-gbk,payee-account-differs", 300},
    };
    std::vector<std::vector<std::string>> rows{{"收款单位", "金额", "用途", "附加信息", "开户银行"}};
    for (const Case& c : cases) rows.push_back(c.cells);
    const PaymentReview review = importer.review(findBankAccount(data.ADO1, kAccount), data::kTransferCheque, kListDate,
                                                 readPaymentList(sheetOf(rows), "list.csv"));
    ASSERT_EQ(review.list.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PaymentRow& row = review.list.rows[i];
        SCOPED_TRACE(fmt::format("row {}: {}", row.row, row.reasons()));
        EXPECT_EQ(faultWords(row), cases[i].faults);
        EXPECT_EQ(row.amount ? row.amount->count() : -1, cases[i].fen);
    }
}

// The deposit slip prints the payee list's bank and account. A new payee
// is added with one bank and one account, those that any of its rows gives
// (a row without them does not empty them): rows that give two are refused,
// every row of that payee, naming both. A listed payee's bank or account in
// the list other than the payee list's (blanks aside) refuses its row.
TEST_P(Payments, APayeesBankAndAccountAreTheOnesTheSlipPrintsOrTheRowIsRefused)
{
    data::TData data(database.address());
    data.ADO1.execute("UPDATE skdw SET dw_yh = '招商银行北京分行', dw_zh = '6222 0001' WHERE skdw = '北京宏达办公设备有限公司'");
    PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
    struct Case {
        const char* payee;
        const char* bank;
        const char* account;
        Verdict verdict;
        const char* reason;
    };
    const std::string twoBanks = "新收款单位“测试单位有限公司”的开户银行第 2 行是“工商银行A”,第 3 行是“建设银行B”,"
                                 "无法确定增加哪一个,请在清单中改成一致";
    const std::string twoAccounts = "新收款单位“测试单位有限公司”的账号第 2 行是“111”,第 3 行是“222”";
    const Case cases[] = {
        {"测试单位有限公司", "工商银行A", "111", Verdict::Refused, ""},
        {"测试单位有限公司", "建设银行B", "222", Verdict::Refused, ""},
        {"测试单位有限公司", "", "", Verdict::Refused, ""},
        {"测试单位（北京）有限公司", "", "", Verdict::Ready, ""},
        {"测试单位(北京)有限公司", "农业银行", "333", Verdict::Ready, ""},
        {"测试单位(北京)有限公司", "农业银行", "", Verdict::Ready, ""},
        {"北京宏达办公设备有限公司", "招商银行北京分行", "62220001", Verdict::Ready, ""},
        {"北京宏达办公设备有限公司", "工商银行", "", Verdict::Refused,
         "开户银行“工商银行”与收款单位列表中“北京宏达办公设备有限公司”的“招商银行北京分行”不同,请改正清单或收款单位列表"},
        {"北京宏达办公设备有限公司", "", "6222 0002", Verdict::Refused,
         "账号“6222 0002”与收款单位列表中“北京宏达办公设备有限公司”的“6222 0001”不同"},
        {"北京华联商厦有限公司", "", "444", Verdict::Refused,
         "收款单位列表中“北京华联商厦有限公司”没有账号,清单中的“444”不会保存,请先在收款单位列表中填写,或删去清单中的账号"},
    };
    std::vector<std::vector<std::string>> rows{{"收款单位", "金额", "用途", "开户银行", "账号"}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.push_back({cases[i].payee, fmt::format("{}.00", i + 1), "货款", cases[i].bank, cases[i].account});
    PaymentChoices addPayees;
    addPayees.addEveryPayee = true;
    const PaymentReview review = importer.review(findBankAccount(data.ADO1, kAccount), data::kTransferCheque, kListDate,
                                                 readPaymentList(sheetOf(rows), "list.csv"), addPayees);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PaymentRow& row = review.list.rows[i];
        SCOPED_TRACE(fmt::format("row {}: {}", row.row, row.reasons()));
        EXPECT_EQ(row.verdict(), cases[i].verdict);
        EXPECT_EQ(row.has(RowFault::PayeeAccountDiffers), cases[i].verdict == Verdict::Refused);
        if (i < 3) {
            EXPECT_THAT(row.reasons(), HasSubstr(twoBanks));
            EXPECT_THAT(row.reasons(), HasSubstr(twoAccounts));
        } else {
            EXPECT_THAT(row.reasons(), HasSubstr(cases[i].reason));
        }
    }
    const StoredPayments stored = importer.store(review);
    EXPECT_EQ(stored.numbers.size(), 4u);
    EXPECT_EQ(stored.payeesAdded, std::vector<std::string>{"测试单位（北京）有限公司"});
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM skdw WHERE skdw = '测试单位（北京）有限公司' AND "
                                            "dw_yh = '农业银行' AND dw_zh = '333'"),
              1);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM skdw WHERE skdw LIKE '测试单位有限公司'"), 0);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM skdw WHERE dw_zh IS NOT NULL"), 2);
}

// A cell prints on one line of the form, and the payee in its box: a row
// whose cells hold a tab or a line break, or whose payee the account's form
// cannot print whole (printing would refuse it), is refused in the review,
// before it takes a number and before its payee is added. The payee is
// measured on the templates the account's cheques of the type print with.
TEST_P(Payments, ControlCharactersAndPayeesTheFormCannotHoldAreRefusedBeforeANumberIsTaken)
{
    // 18 characters fill the reference form's payee box (宋体 12 pt) and its stub's.
    const std::string fitting = "北京市海淀区中关村大街科技发展有限公";
    const std::string tooLong = fitting + "司";
    // The stub prints 40 characters of note on its one line.
    const std::string fullNote = "三月房租" + std::string(36, 'x');
    struct Case {
        std::string payee, purpose;
        Verdict verdict;
        const char* faults;
        const char* reason;
        std::string note = {};
    };
    const Case cases[] = {
        {"北京顺通货运有限公司", "货款", Verdict::Ready, "", "", fullNote},
        {"新单位\n第二行", "货款", Verdict::Refused, "control-character", "收款单位中有换行符,支票上无法打印"},
        {"Tab\there", "货款", Verdict::Refused, "control-character", "收款单位中有制表符"},
        {"回车\r单位", "货款", Verdict::Refused, "control-character", "收款单位中有回车符"},
        {"响铃\x07单位", "货款", Verdict::Refused, "control-character", "收款单位中有控制字符U+0007"},
        {"北京华联商厦有限公司", "货\t款", Verdict::Refused, "control-character,unknown-purpose", "用途中有制表符"},
        {"首尔한국상사", "货款", Verdict::Refused, "not-gbk", "U+D55C"},
        {"北京😀公司", "货款", Verdict::Refused, "not-gbk", "U+1F600"},
        {fitting, "货款", Verdict::Ready, "", ""},
        {tooLong, "货款", Verdict::Refused, "payee-too-long",
         "有 19 个字,支票上的收款人栏只能打印前 18 个字,请缩短名称或在“打印修改”中加大栏位"},
        {"北京顺通货运有限公司", "货款", Verdict::Refused, "note-too-long",
         "附加信息有 41 个字,支票存根只能打印 40 个字", fullNote + "x"},
    };
    const auto quoted = [](const std::string& text) {
        std::string q = "\"";
        for (const char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::string csv = "收款单位,金额,用途,附加信息\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        csv += fmt::format("{},{}.00,{},{}\r\n", quoted(cases[i].payee), 100 * (i + 1), quoted(cases[i].purpose),
                           quoted(cases[i].note));
    const std::string list = database.dir().file("list.csv");
    std::ofstream(list, std::ios::binary) << csv;

    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
    const BankAccount account = findBankAccount(data.ADO1, kAccount);
    PaymentChoices addPayees;
    addPayees.addEveryPayee = true;
    PaymentReview review = importer.review(account, data::kTransferCheque, kListDate, readPaymentFile(list), addPayees);
    ASSERT_EQ(review.list.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PaymentRow& row = review.list.rows[i];
        SCOPED_TRACE(fmt::format("row {}: {}", row.row, row.reasons()));
        EXPECT_EQ(row.text(PaymentField::Payee), cases[i].payee);
        EXPECT_EQ(row.verdict(), cases[i].verdict);
        EXPECT_EQ(faultWords(row), cases[i].faults);
        EXPECT_THAT(row.reasons(), HasSubstr(cases[i].reason));
    }
    EXPECT_EQ(review.list.rows[0].number, "50336001");
    EXPECT_EQ(review.list.rows[8].number, "50336002");
    EXPECT_EQ(review.list.rows[9].number, "");
    const StoredPayments stored = importer.store(review);
    EXPECT_EQ(stored.numbers, (std::vector<std::string>{"50336001", "50336002"}));
    EXPECT_EQ(stored.payeesAdded, std::vector<std::string>{fitting});   // the other is listed
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM skdw WHERE skdw LIKE '%第二行%' OR skdw LIKE 'Tab%'"), 0);

    // A bank's template whose payee box the operator widened in 打印修改
    // prints the longer name: the transfer cheques of its account take it in
    // both print modes; its cash cheques print on the cash form, not widened.
    const std::filesystem::path forms = database.dir().path() / "forms";
    std::filesystem::create_directory(forms);
    templates::makeTemplates(templates::referenceDescription(), forms, false);
    for (const TemplateFamily family : {TemplateFamily::Carry, TemplateFamily::ACarry}) {
        const std::string file = (forms / *templateFileName("其他", family)).string();
        report::TfrReport form;
        report::engine().CurrentReport = &form;
        ASSERT_TRUE(form.LoadFromFile(file));
        for (const char* name : {"Payee", "StubPayee"})
            if (report::TfrView* box = form.FindObject(name)) box->Width += 60;
        form.SaveToFile(file);
        report::engine().CurrentReport = nullptr;
    }
    PaymentList longName = readPaymentFile(list);
    longName.rows = {longName.rows[9]};
    importer.setTemplateFolder(forms);
    EXPECT_EQ(importer.review(account, data::kTransferCheque, kListDate, longName, addPayees).list.rows[0].verdict(),
              Verdict::Ready);
    EXPECT_EQ(faultWords(importer.review(account, data::kCashCheque, kListDate, longName, addPayees).list.rows[0]),
              "payee-too-long");

    // Stored on the widened form, the cheque is refused by print-cheque on
    // the reference form: the review measures as printing does.
    const StoredPayments widened =
        importer.store(importer.review(account, data::kTransferCheque, kListDate, longName, addPayees));
    ASSERT_EQ(widened.numbers, std::vector<std::string>{"50336003"});
    ASSERT_EQ(cli(database.dir(), "make-templates .").exitCode, 0);
    const CliRun printed = cli(database.dir(), "print-cheque 50336003 --pdf out.pdf --db '" + database.address() + "'");
    EXPECT_EQ(printed.exitCode, 1);
    EXPECT_THAT(printed.err, HasSubstr(tooLong + "”超出了票面上的栏位"));
}

// A transfer cheque is paid in with the deposit slip (进账单) of its account's
// template bank: where that template is, the payee must print whole in its
// payee box too, or the slip could not be printed. A cash cheque has no slip.
TEST_P(Payments, APayeeTheDepositSlipCannotHoldIsRefusedWhereTheAccountHasOne)
{
    const std::string payee = "北京市海淀区科技发展有限公司";   // 14 characters: the cheque forms hold them
    const std::string list = database.dir().file("list.csv");
    std::ofstream(list, std::ios::binary) << "收款单位,金额,用途\r\n" << payee << ",100.00,货款\r\n";
    const std::filesystem::path forms = database.dir().path() / "forms";
    std::filesystem::create_directory(forms);
    templates::makeTemplates(templates::referenceDescription(), forms, false);

    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("李娜"); }, fixedNow);
    importer.setTemplateFolder(forms);
    const BankAccount account = findBankAccount(data.ADO1, kAccount);   // template bank 其他
    PaymentChoices addPayees;
    addPayees.addEveryPayee = true;
    const auto judged = [&](int chequeType) {
        return importer.review(account, chequeType, kListDate, readPaymentFile(list), addPayees).list.rows.at(0);
    };
    // No slip template in the folder: the cheque's box alone.
    EXPECT_EQ(judged(data::kTransferCheque).verdict(), Verdict::Ready);

    // The reference slip holds the name; one whose payee box the operator
    // narrowed in 打印修改 does not.
    templates::makeSlipTemplates(templates::referenceSlipDescription(), forms, false);
    importer.setTemplateFolder(forms);
    EXPECT_EQ(judged(data::kTransferCheque).verdict(), Verdict::Ready);
    const std::string slip = (forms / *templateFileName("其他", TemplateFamily::Deposit)).string();
    report::TfrReport form;
    report::engine().CurrentReport = &form;
    ASSERT_TRUE(form.LoadFromFile(slip));
    report::TfrView* box = form.FindObject("Payee");
    ASSERT_NE(box, nullptr);
    box->Width /= 2;
    form.SaveToFile(slip);
    report::engine().CurrentReport = nullptr;
    importer.setTemplateFolder(forms);

    const PaymentRow refused = judged(data::kTransferCheque);
    EXPECT_EQ(refused.verdict(), Verdict::Refused);
    EXPECT_EQ(faultWords(refused), "payee-too-long");
    EXPECT_THAT(refused.reasons(), ::testing::MatchesRegex(
                                       "收款单位“" + payee + "”有 14 个字,进账单上的收款人栏只能打印前 [0-9]+ 个字,"
                                       "请缩短名称或在“打印修改”中加大栏位"));
    EXPECT_TRUE(refused.number.empty());
    const PaymentRow cash = judged(data::kCashCheque);
    EXPECT_FALSE(cash.has(RowFault::PayeeTooLong)) << cash.reasons();
}

TEST_P(Payments, NumbersTheDatabaseHoldsOtherwiseAreRefusedAndTheBookRunsOut)
{
    {
        data::Connection db;
        db.open(database.address(), data::kDatabasePassword);
        data::ChequeBook cash{0, 5, data::kCashCheque, "0012001", 25, "", "", "2026-12-01 09:00:00", "admin"};
        data::registerBook(db, cash);
        data::voidBlankForm(db, {"50336002", "卡纸", "2026-12-02 10:00:00", "admin"});
    }
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("admin"); }, fixedNow);
    const BankAccount account = findBankAccount(data.ADO1, kAccount);
    std::vector<std::vector<std::string>> rows = {{"收款单位", "金额", "用途", "支票号码"},
                                                  {"北京华联商厦有限公司", "10", "货款", "50336002"},
                                                  {"北京华联商厦有限公司", "11", "货款", "0012003"},
                                                  {"北京华联商厦有限公司", "12", "货款", "77770001"},
                                                  {"北京华联商厦有限公司", "13", "货款", "50336030"},
                                                  {"北京华联商厦有限公司", "14", "货款", "50336030"},
                                                  {"北京华联商厦有限公司", "15", "货款", "5033６0３1"},
                                                  {"北京华联商厦有限公司", "16", "货款", "A-1"}};
    // A formula's stored value is read as the number it is.
    sheets::Sheet sheet = sheetOf(rows);
    sheet.rows.push_back({{sheets::CellKind::Text, false, "北京宏达办公设备有限公司", {}},
                          {sheets::CellKind::Number, true, "150.5", {}},
                          {sheets::CellKind::Text, false, "办公用品", {}}});
    // 48 more rows than the book's blank forms left for them.
    for (int i = 0; i < 48; ++i)
        sheet.rows.push_back(sheetOf({{"国网北京市电力公司", std::to_string(100 + i), "水电费"}}).rows[0]);
    PaymentReview review = importer.review(account, data::kTransferCheque, kListDate, readPaymentList(sheet, "清单.xlsx"));
    const std::vector<PaymentRow>& r = review.list.rows;
    const struct {
        std::size_t row;
        const char* faults;
        const char* words;
    } cases[] = {
        {0, "number-voided", "支票号码“50336002”已作废"},
        {1, "number-of-another-book", "属于第 2 本 招商银行北京分行营业部 现金 0012001-0012025"},
        {2, "number-in-no-book", "不在该帐号的转帐支票簿中"},
        {3, "number-twice", "支票号码“50336030”在第 5、6 行重复"},
        {4, "number-twice", ""},
        {5, "", ""},   // full-width digits are the same number
        {6, "number-not-digits", "支票号码“A-1”不是 1 至 18 位数字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(faultWords(r[c.row]), c.faults);
        EXPECT_THAT(r[c.row].reasons(), HasSubstr(c.words));
    }
    EXPECT_EQ(r[5].number, "50336031");
    EXPECT_EQ(r[7].amount, Fen(15050));
    // 50 forms: 50336019 stored, 50336002 voided, 50336030 and 50336031
    // given: 46 blank, so of the 49 rows without a number the last three find none.
    std::size_t numbered = 0;
    for (std::size_t i = 7; i < r.size(); ++i) numbered += r[i].numberFromBook ? 1 : 0;
    EXPECT_EQ(numbered, 46u);
    for (std::size_t i = r.size() - 3; i < r.size(); ++i) EXPECT_EQ(faultWords(r[i]), "no-blank-number");
    EXPECT_THAT(r.back().reasons(), HasSubstr("转帐支票簿已经没有空白支票"));
    EXPECT_EQ(r[7].number, "50336001");
    EXPECT_EQ(r[8].number, "50336003");
    EXPECT_EQ(r[r.size() - 4].number, "50336050");

    // An account without books: a row without a number is told to name one.
    const PaymentReview noBooks = importer.review(findBankAccount(data.ADO1, "11250101040012345"), data::kTransferCheque,
                                                  kListDate, readPaymentList(sheetOf({{"收款单位", "金额", "用途"},
                                                                                      {"北京华联商厦有限公司", "10", "货款"}}),
                                                                             "清单.csv"));
    EXPECT_THAT(noBooks.list.rows[0].reasons(), HasSubstr("没有转帐支票簿,请登记支票簿或在清单中填写支票号码"));
}

TEST_P(Payments, ListsThatHoldNoPaymentAndUnreadableFilesAreRefusedNamingTheFile)
{
    const struct {
        std::string path;
        PaymentErrorKind kind;
        const char* words;
    } cases[] = {
        {fixture("only-header.xlsx"), PaymentErrorKind::NoRows, "lists no payment below its header (row 1)"},
        {fixture("only-header.csv"), PaymentErrorKind::NoRows, "lists no payment"},
        {fixture("price-list.csv"), PaymentErrorKind::NoHeader, "no row naming a payee column (收款单位"},
        {std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/hostile/statement-cut.xlsx",
         PaymentErrorKind::File, "statement-cut.xlsx"},
        {std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/hostile/random.xlsx", PaymentErrorKind::File,
         "random.xlsx"},
        {fixture("no-such-list.csv"), PaymentErrorKind::File, "no-such-list.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            readPaymentFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const PaymentError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_THAT(e.what(), HasSubstr(c.words));
        }
    }
    try {
        readPaymentFile(fixture("payments.xlsx"), std::string("没有这张表"));
        ADD_FAILURE() << "read";
    } catch (const PaymentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("付款清单"));
    }
    // A second sheet named is read.
    EXPECT_THROW(readPaymentFile(fixture("payments.xlsx"), std::string("说明")), PaymentError);
}

TEST_P(Payments, AReviewAnotherSeatOvertookStoresNothingAndTheOperatorsChoicesHold)
{
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("admin"); }, fixedNow);
    const BankAccount account = findBankAccount(data.ADO1, kAccount);
    const sheets::Sheet sheet = sheetOf({{"收款单位", "金额", "用途"},
                                         {"北京华联商厦有限公司", "100", "货款"},
                                         {"北京宏达办公设备有限公司", "200", ""},
                                         {"国网北京市电力公司", "300", "水电费"}});
    PaymentChoices choices;
    choices.refused.insert(2);
    choices.purposes[1] = "办公用品";
    const PaymentReview shown =
        importer.review(account, data::kTransferCheque, kListDate, readPaymentList(sheet, "清单.csv"), choices);
    ASSERT_EQ(shown.count(Verdict::Ready), 2u);
    EXPECT_EQ(faultWords(shown.list.rows[2]), "refused");
    EXPECT_EQ(shown.list.rows[1].purpose, "办公用品");

    // Another seat stores a cheque under the number shown for the first row.
    database.run({"INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-14 00:00:00', "
                  "'50336001', 2, 5, 1, 1)"});
    try {
        importer.store(shown);
        ADD_FAILURE() << "stored";
    } catch (const PaymentError& e) {
        EXPECT_EQ(e.kind(), PaymentErrorKind::Changed);
    }
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM ZPJE"), 8);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM cheque_history"), 0);
    // Reviewed again, the rows move on to the next blank numbers and store.
    const PaymentReview again = importer.reviewAgain(shown, shown.choices);
    EXPECT_EQ(importer.store(again).numbers, (std::vector<std::string>{"50336002", "50336003"}));
}

TEST_P(Payments, TheRowsLeftAfterAStoreAreThoseNotReadyAndAStoredTwinStillAsks)
{
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("admin"); }, fixedNow);
    const BankAccount account = findBankAccount(data.ADO1, kAccount);
    const sheets::Sheet sheet = sheetOf({{"收款单位", "金额", "用途"},
                                         {"北京华联商厦有限公司", "100", "货款"},
                                         {"北京华联商厦有限公司", "100.00", "货款"},
                                         {"北京宏达办公设备有限公司", "200", "运费"}});
    PaymentChoices choices;
    choices.duplicatesKept.insert(0);   // the first of the two is paid, the second still asked
    const PaymentReview review =
        importer.review(account, data::kTransferCheque, kListDate, readPaymentList(sheet, "清单.csv"), choices);
    ASSERT_EQ(importer.store(review).numbers, std::vector<std::string>{"50336001"});

    const PaymentList left = rowsNotReady(review);
    ASSERT_EQ(left.rows.size(), 2u);
    EXPECT_EQ(left.rows[0].row, 3u);
    EXPECT_EQ(left.rows[1].row, 4u);
    const PaymentReview again = importer.review(account, data::kTransferCheque, kListDate, left);
    EXPECT_EQ(faultWords(again.list.rows[0]), "duplicate");
    EXPECT_EQ(faultWords(again.list.rows[1]), "unknown-purpose");
    EXPECT_EQ(again.count(Verdict::Ready), 0u);
}

TEST_P(Payments, TenThousandRowsAreReadReviewedAndStoredInOneTransaction)
{
    if (GetParam() == TestEngine::Server) GTEST_SKIP() << "the file engine is enough for the count";
    std::string csv = "收款单位,金额,用途,支票号码\n";
    std::int64_t total = 0;
    for (int i = 0; i < 10'000; ++i) {
        const std::int64_t fen = 100 + i * 37 % 99'991;
        total += fen;
        csv += fmt::format("北京华联商厦有限公司,\"{}\",货款,{}\n", Fen(fen).moneyText(), 60'000'000 + i);
    }
    const std::string path = database.dir().file("list.csv");
    std::ofstream(path, std::ios::binary) << csv;
    data::TData data(database.address());
    PaymentImporter importer(data, [] { return std::string("admin"); }, fixedNow);
    PaymentChoices choices;
    choices.keepEveryDuplicate = true;
    PaymentReview review;
    const StoredPayments stored = importer.importAtOnce(findBankAccount(data.ADO1, "11250101040012345"),
                                                        data::kTransferCheque, kListDate, readPaymentFile(path),
                                                        choices, false, review);
    ASSERT_EQ(stored.numbers.size(), 10'000u) << review.list.rows[0].reasons();
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM ZPJE WHERE zphm >= '60000000'"), 10'000);
    EXPECT_EQ(countRows(database.address(), "SELECT CAST(round(sum(ZPJE) * 100) AS INTEGER) FROM ZPJE WHERE zphm >= '60000000'"),
              total);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM cheque_history"), 10'000);
}

TEST_P(Payments, TwoSeatsImportingAtOnceTakeNoNumberTwiceAndStoreNoListByHalves)
{
    if (GetParam() == TestEngine::File) GTEST_SKIP() << "seats share a server";
    data::Connection db;
    db.open(database.address(), data::kDatabasePassword);
    data::ChequeBook book{0, 3, data::kTransferCheque, "70000001", 100, "", "", "2026-12-01 09:00:00", "admin"};
    data::registerBook(db, book);
    // Each seat imports two lists of 20 rows, its amounts its own; a third
    // list has a refused row at its end and stores nothing without --partial.
    const auto writeList = [&](const std::string& name, int seat, int list, bool refusedRow) {
        std::string csv = "收款单位,金额,用途\n";
        for (int i = 0; i < 20; ++i)
            csv += fmt::format("北京华联商厦有限公司,{}.{:02},货款\n", (seat + 1) * 1000 + list * 100 + i, seat);
        if (refusedRow) csv += "北京华联商厦有限公司,12.345,货款\n";
        std::ofstream(database.dir().file(name), std::ios::binary) << csv;
    };
    const std::string account = "--account 11250101040012345 --type transfer --date 2026-12-14 --db '" + database.address() + "'";
    std::vector<CliRun> runs(5);
    const auto seat = [&](int n) {
        for (int list = 0; list < 2; ++list) {
            const std::string name = fmt::format("seat{}-{}.csv", n, list);
            writeList(name, n, list, false);
            runs[n * 2 + list] = cli(database.dir(), "import-payments " + name + " " + account, name + ".err");
        }
    };
    writeList("half.csv", 9, 0, true);
    std::thread first(seat, 0), second(seat, 1);
    runs[4] = cli(database.dir(), "import-payments half.csv " + account, "half.csv.err");
    first.join();
    second.join();

    std::set<std::string> numbers;
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(runs[r].exitCode, 0) << runs[r].err;
        const std::vector<std::string> out = lines(runs[r].out);
        ASSERT_EQ(out.size(), 21u);
        // One import's numbers follow each other: no other seat stored between them.
        const std::string first = out[0].substr(6, 8), last = out[19].substr(6, 8);
        EXPECT_EQ(std::stol(last) - std::stol(first), 19);
        EXPECT_EQ(out[20], fmt::format("stored 20 cheque(s) of 20 rows: {} to {}", first, last));
        for (int i = 0; i < 20; ++i) numbers.insert(out[i].substr(6, 8));
    }
    EXPECT_EQ(numbers.size(), 80u);
    EXPECT_EQ(*numbers.begin(), "70000001");
    EXPECT_EQ(*numbers.rbegin(), "70000080");
    EXPECT_EQ(runs[4].exitCode, 1);
    EXPECT_THAT(runs[4].err, HasSubstr("1 of 21 rows are not ready; nothing was stored"));
    EXPECT_EQ(countRows(database.address(), "SELECT count(DISTINCT zphm) FROM ZPJE WHERE zphm >= '70000001'"), 80);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM ZPJE WHERE zphm >= '70000001'"), 80);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM cheque_history WHERE cheque_number >= '70000001'"), 80);
    EXPECT_EQ(countRows(database.address(), "SELECT count(*) FROM ZPJE WHERE ZPJE >= 10000 AND ZPJE < 11000"), 0);
}

TEST(PaymentsCli, VerdictsDryRunPartialAndTheRefusedRowsAsTheUserRunsIt)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    ASSERT_EQ(cli(dir, "cheque-book add --account 110902345610801 --type transfer --first 50336001 --count 50").exitCode, 0);
    const std::string list = "'" + fixture("payments.xlsx") + "'";
    const std::string args = "import-payments " + list + " --account 110902345610801 --type transfer --date 2026-12-14";

    const CliRun dry = cli(dir, args + " --dry-run");
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    std::vector<std::string> out = lines(dry.out);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out[0], "ready 50336001\trow 4\t北京华联商厦有限公司\t1,234.50\t货款\t2026-12-20\t");
    EXPECT_EQ(out[3], "question unknown-payee\trow 7\t上海新客户有限公司\t300.00\t货款\t2026-12-14\t"
                      "收款单位“上海新客户有限公司”不在收款单位列表中,选中这一行按“增加收款单位”可在保存支票时把它增加到列表");
    EXPECT_EQ(out[5], "refused amount\trow 9\t中关村科技园物业管理有限公司\t12.345\t房租\t2026-12-14\t"
                      "金额“12.345”超过两位小数");
    EXPECT_EQ(out[17], "dry run: nothing stored (3 ready, 4 to be asked, 10 refused of 17 rows)");

    const CliRun refused = cli(dir, args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("14 of 17 rows are not ready; nothing was stored (--partial stores the ready rows)"));
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 7);

    const CliRun partial = cli(dir, args + " --partial --add-payees --keep-duplicates --refused-csv refused.csv");
    ASSERT_EQ(partial.exitCode, 0) << partial.err;
    out = lines(partial.out);
    EXPECT_EQ(out.back(), "stored 6 cheque(s) of 17 rows: 50336001 to 50336005; payees added: 上海新客户有限公司");
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 13);
    const std::vector<std::string> csv = lines(readFile(dir.file("refused.csv")));
    ASSERT_EQ(csv.size(), 12u);
    EXPECT_EQ(csv[0], "\xEF\xBB\xBF行号,收款单位,金额,用途,日期,支票号码,附加信息,开户银行,账号,原因\r");
    EXPECT_EQ(csv[1], "8,北京顺通货运有限公司,500,运费,,,,,,\"用途“运费”不在用途列表中,请从列表中选择\"\r");

    // A full disk under the refused rows: they are written before the
    // cheques' transaction commits, so the failure stores nothing and a retry
    // stores them once (上海新客户有限公司 is a payee now).
    const std::string full = pemvora::test::fullDevice(QString::fromStdString(dir.path().string())).toStdString();
    const std::string utf8List = "import-payments '" + fixture("payments-utf8.csv") +
                                 "' --account 110902345610801 --type transfer --partial --refused-csv ";
    const CliRun diskFull = cli(dir, utf8List + "'" + full + "'");
    EXPECT_EQ(diskFull.exitCode, 1);
    EXPECT_EQ(diskFull.out, "");
    EXPECT_THAT(diskFull.err, HasSubstr("nothing was stored: the rows not stored cannot be written: Cannot write"));
    EXPECT_THAT(diskFull.err, HasSubstr("No space left on device"));
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 13);
    const CliRun retried = cli(dir, utf8List + "refused-utf8.csv");
    ASSERT_EQ(retried.exitCode, 0) << retried.err;
    EXPECT_THAT(retried.out, HasSubstr("stored 3 cheque(s) of 17 rows: 50336006 to 50336008"));
    EXPECT_EQ(lines(readFile(dir.file("refused-utf8.csv"))).size(), 15u);
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 16);

    // A file for the refused rows that cannot be made (no such folder, the
    // open database, a folder) fails the import before anything is stored:
    // stored first, a retry would store the same payments again.
    for (const std::string& target : {dir.file("no-such-folder/refused.csv"), dir.file("banck.mdb"), dir.path().string()}) {
        SCOPED_TRACE(target);
        const CliRun run = cli(dir, args + " --partial --add-payees --keep-duplicates --refused-csv '" + target + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("nothing was stored"));
        EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 16);
    }

    const struct {
        std::string args;
        int exitCode;
        const char* message;
    } failures[] = {
        {args + " --type cheque", 2, "--type"},
        {"import-payments " + list + " --account 110902345610801 --type transfer --date 2026-02-30", 2, "--date"},
        {"import-payments " + list + " --type transfer", 2, "--account"},
        {"import-payments " + list + " --account 无此帐号 --type cash", 1, "No bank account"},
        {"import-payments '" + std::string(PEMVORA_SOURCE) +
             "/tests/app/fixtures/statements/hostile/statement-cut.xlsx' --account 110902345610801 --type cash",
         1, "statement-cut.xlsx"},
        {"import-payments '" + fixture("only-header.csv") + "' --account 110902345610801 --type cash", 1,
         "lists no payment"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.args);
        const CliRun run = cli(dir, f.args);
        EXPECT_EQ(run.exitCode, f.exitCode);
        EXPECT_THAT(run.err, HasSubstr(f.message));
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM ZPJE"), 16);
}

// The payee's box as print-cheque prints it from the templates in the
// current folder: a name one character longer than the box is refused before
// anything is stored; one that fills it is stored and prints.
TEST(PaymentsCli, APayeeTheFormCannotPrintWholeIsRefusedAndOneThatFillsItsBoxPrints)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    ASSERT_EQ(cli(dir, "make-templates .").exitCode, 0);
    ASSERT_EQ(cli(dir, "cheque-book add --account 110902345610801 --type transfer --first 50336001 --count 50").exitCode, 0);
    std::ofstream(dir.file("long.csv")) << "收款单位,金额,用途\n北京市海淀区中关村大街科技发展有限公司,100.00,货款\n";
    std::ofstream(dir.file("fits.csv")) << "收款单位,金额,用途\n北京市海淀区中关村大街科技发展有限公,100.00,货款\n";
    const std::string args = " --account 110902345610801 --type transfer --date 2026-12-14 --add-payees";

    const CliRun refused = cli(dir, "import-payments long.csv" + args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.out, HasSubstr("refused payee-too-long\trow 2\t北京市海淀区中关村大街科技发展有限公司\t100.00"));
    EXPECT_THAT(refused.out, HasSubstr("有 19 个字,支票上的收款人栏只能打印前 18 个字"));
    EXPECT_EQ(countRows(dir.file("banck.mdb"), "SELECT count(*) FROM skdw WHERE skdw LIKE '北京市海淀区%'"), 0);

    const CliRun stored = cli(dir, "import-payments fits.csv" + args);
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_THAT(stored.out, HasSubstr("stored 1 cheque(s) of 1 rows: 50336001 to 50336001"));
    for (const char* mode : {"普通", "特殊"}) {
        const CliRun printed = cli(dir, std::string("print-cheque 50336001 --reprint --mode ") + mode + " --pdf out.pdf");
        EXPECT_EQ(printed.exitCode, 0) << mode << ": " << printed.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Payments, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
