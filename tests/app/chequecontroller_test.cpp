// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque window's logic on a demo database: showing, capitals, linkage,
// new cheque, the checks of the save in their order, and storage.

#include "app/cheque/chequecontroller.h"
#include "app/capitals/capitals.h"
#include "app/data/chequelist.h"
#include "app/lists/referencelists.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using pemvora::testsupport::RecordingUi;

namespace {

const DateTime kNow = encodeDateTime({2026, 12, 10}, {9, 30, 0, 0});

// The demo database, its data module and a shown cheque window.
struct ChequeFixture : ::testing::Test {
    TempDir dir;
    std::string path;
    RecordingUi ui;
    std::unique_ptr<data::TData> data;
    std::unique_ptr<ChequeController> form;

    void SetUp() override
    {
        path = dir.file("banck.mdb");
        data::writeChequeDatabase(path, {.demo = true});
        start();
    }
    void start()
    {
        form = std::make_unique<ChequeController>(ui, [] { return kNow; });
        data = std::make_unique<data::TData>(path);
        form->attachData(*data);
        form->show();
    }
    void restart()
    {
        form.reset();
        data.reset();
        start();
    }
    // A new cheque with every box filled in, ready to be saved.
    void fillNewCheque(const std::string& number)
    {
        form->newCheque();
        form->typeTyped("现金");
        form->purposeTyped("工资");
        form->bankTyped("建设银行北京朝阳支行");
        form->amountTyped(3200.5);
        form->setPayee("北京瑞丰科技有限公司");
        form->chequeNumberTyped(number);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.shown) texts.push_back(m.text);
        return texts;
    }
    // The cheques as the file holds them, whatever is pending in the window.
    std::vector<data::ChequeLine> stored() const
    {
        data::TData fresh(path);
        return data::listCheques(fresh);
    }
    std::string storedAmount(const std::string& number) const
    {
        for (const data::ChequeLine& c : stored())
            if (c.number == number) return c.amount;
        return "(none)";
    }
    // A fresh demo database in its own file, with `sql` run on it, shown.
    void startOnNewDatabase(const std::string& name, std::initializer_list<std::string> sql = {})
    {
        form.reset();
        data.reset();
        path = dir.file(name);
        data::writeChequeDatabase(path, {.demo = true});
        runSql(path, sql);
        start();
        ui.shown.clear();
        ui.answers.clear();
    }
};

TEST_F(ChequeFixture, StartsOnTheLastStoredChequeWithItsReferences)
{
    EXPECT_EQ(form->chequeNumber(), "50336019");
    EXPECT_EQ(form->chequeType(), "转帐");
    EXPECT_EQ(form->purpose(), "货款");
    EXPECT_EQ(form->bank(), "招商银行北京分行营业部");
    EXPECT_EQ(form->account(), "110902345610801");
    EXPECT_EQ(form->payee(), "北京顺通货运有限公司");
    EXPECT_EQ(form->capitalAmount(), "壹万玖仟捌佰伍拾元整");
    EXPECT_EQ(form->capitalDate(), "贰零零捌 年 零陆 月 零叁 日");
    EXPECT_EQ(form->capitalMonth(), "零陆");
    EXPECT_DOUBLE_EQ(form->hiddenAmount(), 19850);
    EXPECT_EQ(form->bankItems().size(), 5u);
    EXPECT_EQ(form->accountItems().at(1), "11001028600056012345");
    EXPECT_EQ(form->purposeItems().size(), 6u);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(ChequeFixture, CreationShowsTodayAsCapitalDateBeforeAnyData)
{
    RecordingUi quiet;
    ChequeController fresh(quiet, [] { return encodeDate(2008, 3, 5); });
    EXPECT_EQ(fresh.capitalDate(), "贰零零捌 年 零叁 月 零伍 日");
    EXPECT_EQ(fresh.capitalYear(), "贰零零捌");
    EXPECT_EQ(fresh.capitalDay(), "零伍");
    EXPECT_EQ(fresh.hiddenAmount(), 0);
}

TEST_F(ChequeFixture, NavigatorShowsEachRowsReferences)
{
    form->navigate(ChequeController::Move::Prior);
    EXPECT_EQ(form->chequeNumber(), "40120086");
    EXPECT_EQ(form->chequeType(), "现金");
    EXPECT_EQ(form->bank(), "北京市清河农村信用合作社");
    EXPECT_EQ(form->account(), "0701012012345678");
    EXPECT_EQ(form->purpose(), "差旅费");
    EXPECT_EQ(form->payee(), "北京瑞丰科技有限公司");
    EXPECT_EQ(form->capitalAmount(), "肆仟柒佰元整");

    form->navigate(ChequeController::Move::First);
    EXPECT_EQ(form->chequeNumber(), "10203301");
    EXPECT_EQ(form->capitalAmount(), "贰仟零肆拾伍元陆角柒分");
    EXPECT_EQ(form->capitalDate(), "贰零零捌 年 零叁 月 零伍 日");
}

// A reference whose row is gone, or whose id column is NULL, shows an empty
// box after any other cheque, and the cheque does not print: the message names
// what is missing.
TEST_F(ChequeFixture, ReferencesWhoseRowsAreGoneShowEmptyAndStopThePrint)
{
    struct Case {
        std::string sql;   // on the last cheque 50336019: 货款, 招商银行 (5), 北京顺通货运 (6)
        bool purpose, bank, payee;   // still shown
        const char* message;
    };
    const Case cases[] = {
        {"DELETE FROM skdw WHERE dw_dh = 6", true, true, false,
         "该支票的收款单位已不在列表中(已删除或未填写),不能打印!请重新选择并保存后再打印。"},
        {"UPDATE ZPJE SET yt_h = NULL WHERE zphm = '50336019'", false, true, true,
         "该支票的用途已不在列表中(已删除或未填写),不能打印!请重新选择并保存后再打印。"},
        {"DELETE FROM BANK WHERE bank_dh = 5", true, false, true,
         "该支票的付款行已不在列表中(已删除或未填写),不能打印!请重新选择并保存后再打印。"},
        {"UPDATE ZPJE SET yh_h = NULL, dw_h = 99 WHERE zphm = '50336019'", true, false, false,
         "该支票的付款行、收款单位已不在列表中(已删除或未填写),不能打印!请重新选择并保存后再打印。"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        startOnNewDatabase("case" + std::to_string(++n) + ".mdb", {c.sql});
        // The cheque before has every box filled; none of it may stay.
        form->navigate(ChequeController::Move::Prior);
        ASSERT_EQ(form->payee(), "北京瑞丰科技有限公司");
        form->navigate(ChequeController::Move::Next);
        ASSERT_EQ(form->chequeNumber(), "50336019");
        EXPECT_EQ(form->purpose(), c.purpose ? "货款" : "");
        EXPECT_EQ(form->bank(), c.bank ? "招商银行北京分行营业部" : "");
        EXPECT_EQ(form->account(), c.bank ? "110902345610801" : "");
        EXPECT_EQ(form->payee(), c.payee ? "北京顺通货运有限公司" : "");
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_TRUE(ui.shown.empty());

        form->print();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.shown.at(0).caption, "提示");
        EXPECT_FALSE(form->hasUnsavedChanges());
    }
}

// A stored date that is no date (text another program wrote) shows no capital
// date, without an error; the next row with a good date shows its own.
TEST_F(ChequeFixture, MalformedStoredDateShowsNoCapitalDate)
{
    runSql(path, {"UPDATE ZPJE SET date = '2008-02-30 09:00:00' WHERE zphm = '50336019'"});
    restart();
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(form->capitalDate(), "");
    EXPECT_EQ(form->capitalYear(), "");
    EXPECT_EQ(form->capitalMonth(), "");
    EXPECT_EQ(form->capitalDay(), "");
    EXPECT_EQ(form->capitalAmount(), "壹万玖仟捌佰伍拾元整");
    form->navigate(ChequeController::Move::Prior);
    EXPECT_EQ(form->capitalDate(), "贰零零捌 年 零伍 月 零贰拾 日");
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(ChequeFixture, EmptyChequeTableShowsAnEmptyWindow)
{
    runSql(path, {"DELETE FROM ZPJE"});
    restart();
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(form->chequeType(), "转帐");
    EXPECT_EQ(form->bank(), "");
    EXPECT_EQ(form->capitalDate(), "");
}

TEST_F(ChequeFixture, AmountChangesCapitalsAndNoAmountHasNone)
{
    form->newCheque();
    EXPECT_EQ(form->capitalAmount(), "");
    form->amountTyped(0.5);
    EXPECT_EQ(form->capitalAmount(), "伍角整");
    form->amountTyped(120034.56);
    EXPECT_EQ(form->capitalAmount(), "壹拾贰万零叁拾肆元伍角陆分");
    EXPECT_DOUBLE_EQ(form->hiddenAmount(), 120034.56);

    // What no cheque can carry is refused, saying why: the row keeps the amount
    // it held, and the capitals keep saying it.
    const struct {
        double typed;
        const char* message;
    } refused[] = {
        {-5, "票据金额“-5”不是正数,支票上无法填写!"},
        {100000000, "支票金额最多只能填写 99,999,999.99 元!"},
        {99999999999.99, "支票金额最多只能填写 99,999,999.99 元!"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        ui.shown.clear();
        form->amountTyped(r.typed);
        EXPECT_EQ(messages(), std::vector<std::string>{r.message});
        EXPECT_DOUBLE_EQ(form->amount(), 120034.56);
        EXPECT_EQ(form->capitalAmount(), "壹拾贰万零叁拾肆元伍角陆分");
    }
    EXPECT_TRUE(ui.errors.empty());

    // The box emptied, or 0: no capitals, never the amount it held before;
    // on a stored cheque as on a new one.
    for (const bool stored : {false, true}) {
        for (const std::optional<double> none : {std::optional<double>(), std::optional<double>(0)}) {
            SCOPED_TRACE(std::string(stored ? "stored" : "new") + (none ? " 0" : " emptied"));
            if (stored) form->navigate(ChequeController::Move::First);
            form->amountTyped(3);
            EXPECT_EQ(form->capitalAmount(), "叁元整");
            form->amountTyped(none);
            EXPECT_EQ(form->capitalAmount(), "");
            EXPECT_EQ(form->hiddenAmount(), 0);
            if (!stored) continue;
            ui.answers = {ui::Answer::No};   // the change given up
            form->navigate(ChequeController::Move::Last);
            EXPECT_EQ(form->capitalAmount(), "壹万玖仟捌佰伍拾元整");
        }
        if (!stored) {
            ui.answers = {ui::Answer::No};
            ASSERT_TRUE(form->askToSettle());
        }
    }
}

// The capital amount comes from the value itself, in its shortest form: digits
// after the second decimal (which only another program can store; the amount
// box refuses them) are dropped, never rounded into the fen. An amount below
// zero or beyond the form, stored by another program, has none, and no error.
TEST_F(ChequeFixture, CapitalAmountTakesTheValueNotATwoDecimalText)
{
    struct Case { const char* value; const char* capitals; };
    const Case cases[] = {
        {"0.005", "整"},                                          // .005: no yuan, 零 角 零 分
        {"1.005", "壹元整"},
        {"2045.675", "贰仟零肆拾伍元陆角柒分"},
        {"99999999.995", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // What no form carries has no capitals, as the digit boxes have no digits:
        // never the capitals of the cheque shown before.
        {"-5", ""},
        {"100000000", ""},
        {"99999999999.99", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        runSql(path, {std::string("UPDATE ZPJE SET ZPJE = ") + c.value + " WHERE zphm = '10203301'"});
        restart();
        form->navigate(ChequeController::Move::First);
        EXPECT_EQ(form->capitalAmount(), c.capitals);
    }
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(ChequeFixture, HalfAYuanIsShownButCannotBeSaved)
{
    fillNewCheque("90000001");
    form->amountTyped(0.5);
    EXPECT_EQ(form->capitalAmount(), "伍角整");
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"请输入数字金额!"});
    EXPECT_EQ(ui.shown[0].caption, "提示");
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Information);
    EXPECT_EQ(data->ZPJE.state(), data::DatasetState::Insert);
    EXPECT_TRUE(form->adding());
}

TEST_F(ChequeFixture, DateChangeWritesTheCapitalDate)
{
    form->newCheque();
    EXPECT_EQ(form->capitalDate(), "贰零贰陆 年 壹拾贰 月 零壹拾 日");   // dated now
    form->dateTyped(encodeDate(2008, 3, 5));
    EXPECT_EQ(form->capitalDate(), "贰零零捌 年 零叁 月 零伍 日");
    EXPECT_EQ(form->capitalYear(), "贰零零捌");
    EXPECT_EQ(form->capitalMonth(), "零叁");
    EXPECT_EQ(form->capitalDay(), "零伍");
}

TEST_F(ChequeFixture, ChecksRunInOrderAndReportOnlyTheFirstMissingField)
{
    struct Case {
        const char* type;
        const char* purpose;
        const char* bank;
        double amount;
        const char* payee;
        const char* number;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "", 0, "", "", "请选择支票类型!"},
        {"转帐", "", "", 0, "", "", "请选择支票用途!"},
        {"转帐", "货款", "", 0, "", "", "请选择开户银行!"},
        {"转帐", "货款", "工商银行北京海淀支行", 0.99, "", "", "请输入数字金额!"},
        {"转帐", "货款", "工商银行北京海淀支行", 1, "", "", "请输入收款单位!"},
        {"转帐", "货款", "工商银行北京海淀支行", 1, "某单位", "", "请输入支票号码!"},
        {"转帐", "货款", "工商银行北京海淀支行", 1, "某单位", "20451121", "支票号码重复,请重新输入!"},
        // Blanks around a number print nothing: it is the number without them.
        {"转帐", "货款", "工商银行北京海淀支行", 1, "某单位", "20451121 ", "支票号码重复,请重新输入!"},
        {"转帐", "货款", "工商银行北京海淀支行", 1, "某单位", " \t20451121", "支票号码重复,请重新输入!"},
        {"转帐", "货款", "工商银行北京海淀支行", 1, "某单位", "   ", "请输入支票号码!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        restart();
        ui.shown.clear();
        form->newCheque();
        form->typeTyped(c.type);
        form->purposeTyped(c.purpose);
        form->bankTyped(c.bank);
        form->amountTyped(c.amount);
        form->payeeTyped(c.payee);
        form->chequeNumberTyped(c.number);
        EXPECT_FALSE(form->save());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(form->adding());
    }
}

TEST_F(ChequeFixture, SavedChequeStoresItsTypeAndReferenceIds)
{
    fillNewCheque(" 90000001 ");
    EXPECT_EQ(form->status(), "");
    ASSERT_TRUE(form->save());
    EXPECT_TRUE(ui.shown.empty());
    // The status bar says so, until another cheque is shown or started.
    EXPECT_EQ(form->status(), "支票“90000001”已保存");
    EXPECT_FALSE(form->adding());
    data::Dataset& z = data->ZPJE;
    EXPECT_EQ(z.state(), data::DatasetState::Browse);
    EXPECT_EQ(z.integer("lb"), 1);
    EXPECT_EQ(z.integer("yt_h"), 4);   // 工资
    EXPECT_EQ(z.integer("yh_h"), 2);   // 建设银行北京朝阳支行
    EXPECT_EQ(z.integer("dw_h"), 7);   // 北京瑞丰科技有限公司
    EXPECT_DOUBLE_EQ(z.value("ZPJE").toNumber(), 3200.5);
    EXPECT_EQ(z.value("date").dateTime(), kNow);
    EXPECT_EQ(z.value("zphm"), Value("90000001"));
    form->navigate(ChequeController::Move::Prior);
    EXPECT_EQ(form->status(), "");
}

// 取消 (or Esc) gives up a new cheque: at once when nothing was typed into it,
// after the operator's yes when something was; no keeps it as typed. The
// cheque shown before comes back, whichever it was.
TEST_F(ChequeFixture, ANewChequeIsGivenUpAskingOnlyWhenItHoldsSomething)
{
    const std::string question = "新增的支票尚未保存,是否放弃?";
    struct Case {
        const char* what;
        std::function<void(ChequeController&)> type;
        ui::Answer answer;
        bool givenUp;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"untouched", [](ChequeController&) {}, ui::Answer::No, true, {}},
        {"an amount, yes", [](ChequeController& f) { f.amountTyped(880); }, ui::Answer::Yes, true, {question}},
        {"a number, yes", [](ChequeController& f) { f.chequeNumberTyped("70000002"); }, ui::Answer::Yes, true, {question}},
        // 10203302 is a cash cheque, and a new one starts with the type shown.
        {"the type, no", [](ChequeController& f) { f.typeTyped("转帐"); }, ui::Answer::No, false, {question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        form->navigate(ChequeController::Move::First);
        form->navigate(ChequeController::Move::Next);   // 10203302, not the last one
        const std::string payee = form->payee();
        form->newCheque();
        ASSERT_TRUE(form->adding());
        EXPECT_TRUE(form->cancelEnabled());
        c.type(*form);
        ui.shown.clear();
        ui.answers = {c.answer};
        EXPECT_EQ(form->cancelNew(), c.givenUp);
        EXPECT_EQ(messages(), c.asked);
        EXPECT_EQ(form->adding(), !c.givenUp);
        if (c.givenUp) {
            EXPECT_EQ(form->chequeNumber(), "10203302");
            EXPECT_EQ(form->payee(), payee);
            EXPECT_FALSE(form->hasUnsavedChanges());
            EXPECT_FALSE(form->cancelEnabled());
            EXPECT_EQ(data->ZPJE.state(), data::DatasetState::Browse);
        } else {
            EXPECT_EQ(form->chequeType(), "转帐");
        }
        EXPECT_EQ(stored().size(), 7u);
    }
    // A stored cheque is no new one: nothing to give up, nothing asked.
    restart();
    ui.shown.clear();
    EXPECT_FALSE(form->cancelNew());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(form->chequeNumber(), "50336019");
}

// A payee, purpose or bank account that no row of its list has is named and
// nothing is stored; the window keeps what was typed. A payee or a purpose is
// offered to be added to its list (here declined, or there is no list to add
// it to).
TEST_F(ChequeFixture, SaveRefusesNamesThatAreNotInTheirLists)
{
    ReferenceLists lists(*data, ui);
    struct Case {
        const char* what;
        std::function<void(ChequeController&)> type;
        bool withLists;
        std::string message;
    };
    const Case cases[] = {
        {"purpose, declined", [](ChequeController& f) { f.purposeTyped("会务费"); }, true,
         "用途“会务费”不在用途列表中,是否先将它增加到用途列表?"},
        {"purpose, no list", [](ChequeController& f) { f.purposeTyped("会务费"); }, false,
         "用途“会务费”不在用途列表中,请从列表中选择!"},
        {"bank", [](ChequeController& f) { f.bankTyped("交通银行北京分行"); }, true,
         "付款行“交通银行北京分行”帐号“11001028600056012345”不在帐号列表中,请从列表中选择或在“帐号设置”中增加!"},
        {"account of no row of that bank", [](ChequeController& f) { f.accountTyped("0200004909020199999"); }, true,
         "付款行“建设银行北京朝阳支行”帐号“0200004909020199999”不在帐号列表中,请从列表中选择或在“帐号设置”中增加!"},
        {"payee, declined", [](ChequeController& f) { f.payeeTyped("首都机场集团有限公司"); }, true,
         "收款单位“首都机场集团有限公司”不在收款单位列表中,是否先将它增加到收款单位列表?"},
        {"payee, no list", [](ChequeController& f) { f.payeeTyped("首都机场集团有限公司"); }, false,
         "收款单位“首都机场集团有限公司”不在收款单位列表中,请先在“收款单位”中增加!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->setReferenceLists(c.withLists ? &lists : nullptr);
        fillNewCheque("90000002");
        c.type(*form);
        const std::string payee = form->payee(), purpose = form->purpose(), bank = form->bank(),
                          account = form->account();
        ui.shown.clear();
        ui.answers = {ui::Answer::No};
        EXPECT_FALSE(form->save());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.shown.at(0).caption, "提示");
        EXPECT_TRUE(form->adding());
        EXPECT_EQ(form->payee(), payee);
        EXPECT_EQ(form->purpose(), purpose);
        EXPECT_EQ(form->bank(), bank);
        EXPECT_EQ(form->account(), account);
        EXPECT_EQ(form->chequeNumber(), "90000002");
        EXPECT_EQ(stored().size(), 7u);
        // Nothing was written into the new row either.
        EXPECT_TRUE(data->ZPJE.value("dw_h").isNull());
        EXPECT_TRUE(data->ZPJE.value("yt_h").isNull());
        EXPECT_TRUE(data->ZPJE.value("yh_h").isNull());
        // Given up, so that the next case starts a new cheque.
        ui.answers = {ui::Answer::No};
        form->mayQuit();
    }
    EXPECT_EQ(lists.adskdw.recordCount(), 7);
    EXPECT_EQ(lists.ad_yt.recordCount(), 6);
}

// Whatever was typed as a payee, the question quotes it (a name pasted by
// mistake cut after 40 characters) and nothing is stored on a no.
TEST_F(ChequeFixture, UnlistedPayeesAreQuotedInTheQuestionWholeOrCut)
{
    ReferenceLists lists(*data, ui);
    form->setReferenceLists(&lists);
    std::string huge, cut;
    for (int i = 0; i < 5000; ++i) huge += "北";
    for (int i = 0; i < 40; ++i) cut += "北";
    // (Characters that GBK cannot hold are refused where they are typed.)
    const std::pair<std::string, std::string> cases[] = {
        {huge, cut + "…"}, {cut + "北", cut + "…"}, {cut, cut}, {"A\"B“C”{}", "A\"B“C”{}"}, {" ", " "}};
    for (const auto& [typed, quoted] : cases) {
        SCOPED_TRACE(quoted);
        fillNewCheque("90000002");
        form->payeeTyped(typed);
        ui.shown.clear();
        ui.answers = {ui::Answer::No};
        EXPECT_FALSE(form->save());
        EXPECT_EQ(messages(), std::vector<std::string>{"收款单位“" + quoted +
                                                       "”不在收款单位列表中,是否先将它增加到收款单位列表?"});
        EXPECT_EQ(form->payee(), typed);
        EXPECT_TRUE(ui.errors.empty());
        ui.answers = {ui::Answer::No};
        EXPECT_TRUE(form->mayQuit());
    }
    EXPECT_EQ(stored().size(), 7u);
    EXPECT_EQ(lists.adskdw.recordCount(), 7);
}

// Yes: the payee goes into the payee list through the payee window's own
// numbering and checks, and the cheque is stored with its id.
TEST_F(ChequeFixture, AnUnlistedPayeeIsAddedToThePayeeListWhenTheOperatorSaysSo)
{
    ReferenceLists lists(*data, ui);
    form->setReferenceLists(&lists);
    fillNewCheque("90000002");
    form->payeeTyped("首都机场集团有限公司");
    ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "收款单位“首都机场集团有限公司”不在收款单位列表中,是否先将它增加到收款单位列表?"});
    EXPECT_EQ(ui.shown.at(0).buttons, ui::Buttons::YesNo);
    EXPECT_FALSE(form->adding());
    ASSERT_TRUE(lists.adskdw.locate("skdw", Value("首都机场集团有限公司")));
    const Value id = lists.adskdw.value("dw_dh");
    EXPECT_EQ(id.toInt32(), 8);
    EXPECT_EQ(data->ZPJE.value("dw_h").toInt32(), 8);
    EXPECT_EQ(stored().back().payee, "首都机场集团有限公司");

    // The next cheque for it finds it without a question, also typed with
    // blanks at its ends (which nobody sees).
    const std::pair<const char*, const char*> next[] = {{"90000003", "首都机场集团有限公司"},
                                                        {"90000004", "首都机场集团有限公司 "}};
    for (const auto& [number, typed] : next) {
        SCOPED_TRACE(typed);
        ui.shown.clear();
        fillNewCheque(number);
        form->payeeTyped(typed);
        ASSERT_TRUE(form->save());
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_EQ(lists.adskdw.recordCount(), 8);
        EXPECT_EQ(data->ZPJE.value("dw_h").toInt32(), 8);
    }

    // A new payee typed with blanks at its ends is listed without them.
    ui.shown.clear();
    fillNewCheque("90000005");
    form->payeeTyped(" 北京新华书店 ");
    ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_TRUE(ui.errors.empty());
    ASSERT_TRUE(lists.adskdw.locate("skdw", Value("北京新华书店")));
    EXPECT_EQ(data->ZPJE.value("dw_h"), lists.adskdw.value("dw_dh"));
}

// Yes: the purpose goes into the purpose list through the purpose window's
// numbering and checks (an empty list, as at the first start, too), the box
// lists it, and the cheque is stored with its id. With an unlisted payee as
// well, both are asked, the purpose first.
TEST_F(ChequeFixture, AnUnlistedPurposeIsAddedToThePurposeListWhenTheOperatorSaysSo)
{
    struct Case {
        const char* what;
        bool firstStart;   // no purpose and no cheque stored yet
        const char* payee;
        std::vector<std::string> questions;
        int id;
    };
    const std::string purposeQuestion = "用途“会务费”不在用途列表中,是否先将它增加到用途列表?";
    const std::string payeeQuestion = "收款单位“首都机场集团有限公司”不在收款单位列表中,是否先将它增加到收款单位列表?";
    const Case cases[] = {
        {"a list of six", false, "北京瑞丰科技有限公司", {purposeQuestion}, 7},
        {"an empty list", true, "北京瑞丰科技有限公司", {purposeQuestion}, 1},
        {"and an unlisted payee", false, "首都机场集团有限公司", {purposeQuestion, payeeQuestion}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "purpose-" + std::to_string(&c - cases) + ".mdb";
        if (c.firstStart) startOnNewDatabase(name, {"DELETE FROM YT", "DELETE FROM ZPJE"});
        else startOnNewDatabase(name);
        ReferenceLists lists(*data, ui);
        form->setReferenceLists(&lists);
        fillNewCheque("90000002");
        form->purposeTyped("会务费");
        form->payeeTyped(c.payee);
        ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        ASSERT_TRUE(form->save());
        EXPECT_EQ(messages(), c.questions);
        EXPECT_EQ(ui.shown.at(0).buttons, ui::Buttons::YesNo);
        EXPECT_FALSE(form->adding());
        ASSERT_TRUE(lists.ad_yt.locate("ytmc", Value("会务费")));
        EXPECT_EQ(lists.ad_yt.value("ytdh").toInt32(), c.id);
        EXPECT_EQ(data->ZPJE.value("yt_h").toInt32(), c.id);
        EXPECT_EQ(stored().back().purpose, "会务费");
        EXPECT_EQ(stored().back().payee, c.payee);
        EXPECT_EQ(form->purposeItems().back(), "会务费");

        // The next cheque for it finds it without a question.
        ui.shown.clear();
        fillNewCheque("90000003");
        form->purposeTyped("会务费");
        ASSERT_TRUE(form->save());
        EXPECT_TRUE(ui.shown.empty());
    }
}

// The payee, bank and purpose windows: what was added there is in the
// cheque window's lists and look-ups as soon as the window closes.
// A payee or purpose the list would refuse (a line break pasted into the box
// shows as a blank) is refused at once with the list's own reason, never
// offered for the list first; nothing is added and nothing stored.
TEST_F(ChequeFixture, AnUnlistedNameTheListWouldRefuseIsRefusedBeforeTheQuestion)
{
    ReferenceLists lists(*data, ui);
    form->setReferenceLists(&lists);
    const struct {
        const char* purpose;
        const char* payee;
        const char* message;
    } cases[] = {
        {"工资", "北京顺通货运\n有限公司", "单位名称中不能有换行符!"},
        {"工资", "北京顺通货运\r\n有限公司", "单位名称中不能有回车符!"},
        {"工资", "北京顺通\t货运", "单位名称中不能有制表符!"},
        {"货\n款", "北京瑞丰科技有限公司", "用途名称中不能有换行符!"},
        {"货\u2028款", "北京顺通货运\n有限公司", "用途名称中不能有换行符!"},
    };
    const int payees = lists.adskdw.recordCount();
    const int purposes = lists.ad_yt.recordCount();
    const std::size_t cheques = stored().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fillNewCheque("90000002");
        form->purposeTyped(c.purpose);
        form->payeeTyped(c.payee);
        ui.shown.clear();
        ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        EXPECT_FALSE(form->save());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.shown.at(0).buttons, ui::Buttons::Ok);
        EXPECT_TRUE(form->adding());
        EXPECT_EQ(lists.adskdw.recordCount(), payees);
        EXPECT_EQ(lists.ad_yt.recordCount(), purposes);
        EXPECT_EQ(stored().size(), cheques);
        ui.answers = {ui::Answer::No};
        ASSERT_TRUE(form->askToSettle());
    }
}

TEST_F(ChequeFixture, RowsAddedInAListWindowAreFoundAsSoonAsItCloses)
{
    ReferenceLists lists(*data, ui);
    form->setReferenceLists(&lists);
    ASSERT_TRUE(lists.payees.insert());
    lists.adskdw.setValue("skdw", Value("首都机场集团有限公司"));
    form->listWindowClosed(lists.payees);   // the pending row is posted after its checks
    ASSERT_TRUE(lists.banks.insert());
    lists.AD_bank.setValue("bank_name", Value("交通银行北京分行"));
    lists.AD_bank.setValue("bank_zh", Value("110060149018001234567"));
    lists.AD_bank.setValue("bank_mb", Value("其他"));
    form->listWindowClosed(lists.banks);
    ASSERT_TRUE(lists.purposes.insert());
    lists.ad_yt.setValue("ytmc", Value("培训费"));
    form->listWindowClosed(lists.purposes);
    EXPECT_EQ(form->bankItems().back(), "交通银行北京分行");
    EXPECT_EQ(form->accountItems().back(), "110060149018001234567");
    EXPECT_EQ(form->purposeItems().back(), "培训费");
    // The cheque shown is shown as before.
    EXPECT_EQ(form->payee(), "北京顺通货运有限公司");
    EXPECT_FALSE(form->hasUnsavedChanges());

    fillNewCheque("90000003");
    form->payeeTyped("首都机场集团有限公司");
    form->bankTyped("交通银行北京分行");
    form->purposeTyped("培训费");
    EXPECT_EQ(form->account(), "110060149018001234567");
    ASSERT_TRUE(form->save());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(data->ZPJE.value("dw_h").toInt32(), 8);
    EXPECT_EQ(data->ZPJE.value("yh_h").toInt32(), 6);
    EXPECT_EQ(data->ZPJE.value("yt_h").toInt32(), 7);
}

TEST_F(ChequeFixture, StoredNumberIsRefusedAndASavedChequeIsNotSavedTwice)
{
    fillNewCheque("10203302");   // number of the second demo cheque
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票号码重复,请重新输入!"});

    ui.shown.clear();
    form->chequeNumberTyped("90000003");
    ASSERT_TRUE(form->save());
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"当前支票没有修改,无需保存!"});
    EXPECT_EQ(data::listCheques(*data).size(), 8u);
}

// 保存 on a stored cheque that was changed: asked, then updated in place; its
// own number is no duplicate, another cheque's number is.
TEST_F(ChequeFixture, SavingAChangedStoredChequeAsksAndUpdatesIt)
{
    const std::string question = "支票“50336019”已经保存,是否用修改后的内容更新它?";
    form->amountTyped(19900);
    form->payeeTyped("北京华联商厦有限公司");
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{question});
    EXPECT_EQ(storedAmount("50336019"), "19850.00");
    EXPECT_TRUE(form->hasUnsavedChanges());

    ui.shown.clear();
    ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{question});
    EXPECT_FALSE(form->hasUnsavedChanges());
    const auto cheques = stored();
    ASSERT_EQ(cheques.size(), 7u);
    EXPECT_EQ(cheques.back().number, "50336019");
    EXPECT_EQ(cheques.back().amount, "19900.00");
    EXPECT_EQ(cheques.back().payee, "北京华联商厦有限公司");

    ui.shown.clear();
    form->chequeNumberTyped("10203301");   // the first cheque's
    ui.answers = {ui::Answer::Yes};
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), (std::vector<std::string>{question, "支票号码重复,请重新输入!"}));

    ui.shown.clear();
    form->chequeNumberTyped("50336020");
    ui.answers = {ui::Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(storedAmount("50336020"), "19900.00");
    EXPECT_EQ(storedAmount("50336019"), "(none)");
    EXPECT_EQ(stored().size(), 7u);
}

// Moving to another cheque or starting a new one with unsaved changes: save,
// discard or stay. Nothing is stored without a yes.
TEST_F(ChequeFixture, LeavingAChangedChequeAsksToSaveDiscardOrStay)
{
    struct Case {
        ui::Answer answer;
        bool toNewCheque;   // 增加, else the navigator's prior
        const char* storedAmount;
        bool left;
    };
    const Case cases[] = {
        {ui::Answer::Yes, false, "19900.00", true}, {ui::Answer::No, false, "19850.00", true},
        {ui::Answer::Cancel, false, "19850.00", false}, {ui::Answer::Yes, true, "19900.00", true},
        {ui::Answer::No, true, "19850.00", true},   {ui::Answer::Cancel, true, "19850.00", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        startOnNewDatabase("leave" + std::to_string(n) + ".mdb");
        // Looking at a cheque changes nothing: no question.
        form->navigate(ChequeController::Move::Prior);
        form->navigate(ChequeController::Move::Next);
        EXPECT_TRUE(ui.shown.empty());

        form->amountTyped(19900);
        form->payeeTyped("北京华联商厦有限公司");
        ui.answers = {c.answer};
        if (c.toNewCheque) form->newCheque();
        else form->navigate(ChequeController::Move::Prior);
        ASSERT_EQ(messages(), std::vector<std::string>{"当前支票已修改,是否保存修改?"});
        EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(storedAmount("50336019"), c.storedAmount);
        EXPECT_EQ(stored().size(), 7u);
        if (!c.left) {
            EXPECT_EQ(form->chequeNumber(), "50336019");
            EXPECT_DOUBLE_EQ(form->amount(), 19900);
            EXPECT_EQ(form->payee(), "北京华联商厦有限公司");
            EXPECT_FALSE(form->adding());
            continue;
        }
        EXPECT_EQ(form->adding(), c.toNewCheque);
        EXPECT_EQ(form->chequeNumber(), c.toNewCheque ? "" : "40120086");
        if (c.toNewCheque) continue;
        form->navigate(ChequeController::Move::Next);
        EXPECT_EQ(messages().size(), 1u);   // nothing left to ask about
        // Saved or discarded: the cheque shows what is stored.
        EXPECT_EQ(form->chequeNumber(), "50336019");
        EXPECT_EQ(form->payee(), c.answer == ui::Answer::Yes ? "北京华联商厦有限公司" : "北京顺通货运有限公司");
    }
}

// The date box edits the day: the day shown picked again changes nothing (the
// stored time of day stays); another day is a change.
TEST_F(ChequeFixture, PickingTheDayShownAgainIsNoChange)
{
    form->dateTyped(encodeDate(2008, 6, 3));   // 50336019 was written 2008-06-03 16:10
    EXPECT_FALSE(form->hasUnsavedChanges());
    form->navigate(ChequeController::Move::Prior);
    EXPECT_TRUE(ui.shown.empty());
    form->navigate(ChequeController::Move::Next);
    EXPECT_EQ(form->field("date").dateTime(), encodeDateTime({2008, 6, 3}, {16, 10, 0, 0}));

    form->dateTyped(encodeDate(2008, 6, 4));
    EXPECT_TRUE(form->hasUnsavedChanges());
}

// 退出: a cheque with unsaved changes is saved, dropped or kept as the operator
// says; without any, the quit question.
TEST_F(ChequeFixture, QuittingWithAnUnsavedChequeAsksFirst)
{
    const std::string quit = "您确定要退出管理系统吗？     ";
    const std::string saveNew = "新增的支票尚未保存,是否保存?";
    struct Case {
        const char* what;
        std::function<void(ChequeFixture&)> prepare;
        ui::Answer answer;
        std::vector<std::string> asked;
        bool quits;
        std::size_t storedCheques;
    };
    const Case cases[] = {
        {"nothing changed", [](ChequeFixture&) {}, ui::Answer::No, {quit}, false, 7},
        {"nothing changed, yes", [](ChequeFixture&) {}, ui::Answer::Yes, {quit}, true, 7},
        {"a new cheque not filled in", [](ChequeFixture& f) { f.form->newCheque(); }, ui::Answer::Yes, {quit}, true, 7},
        {"a filled new cheque, stay", [](ChequeFixture& f) { f.fillNewCheque("90000008"); }, ui::Answer::Cancel,
         {saveNew}, false, 7},
        {"a filled new cheque, dropped", [](ChequeFixture& f) { f.fillNewCheque("90000008"); }, ui::Answer::No,
         {saveNew}, true, 7},
        {"a filled new cheque, saved", [](ChequeFixture& f) { f.fillNewCheque("90000008"); }, ui::Answer::Yes,
         {saveNew}, true, 8},
        {"a new cheque the save refuses",
         [](ChequeFixture& f) {
             f.fillNewCheque("90000008");
             f.form->amountTyped(0.5);
         },
         ui::Answer::Yes, {saveNew, "请输入数字金额!"}, false, 7},
        {"a changed stored cheque, dropped", [](ChequeFixture& f) { f.form->chequeNumberTyped("50336099"); },
         ui::Answer::No, {"当前支票已修改,是否保存修改?"}, true, 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOnNewDatabase("quit" + std::to_string(++n) + ".mdb");
        c.prepare(*this);
        ui.shown.clear();
        ui.answers = {c.answer};
        EXPECT_EQ(form->mayQuit(), c.quits);
        EXPECT_EQ(messages(), c.asked);
        EXPECT_EQ(stored().size(), c.storedCheques);
        if (c.storedCheques == 8) { EXPECT_EQ(stored().back().number, "90000008"); }
    }
}

TEST_F(ChequeFixture, BankAndAccountFollowEachOther)
{
    form->bankTyped("农业银行北京丰台支行");
    EXPECT_EQ(form->account(), "11250101040012345");
    form->accountTyped("0200004909020112345");
    EXPECT_EQ(form->bank(), "工商银行北京海淀支行");
    // Text that matches nothing changes nothing else.
    form->bankTyped("工商");
    EXPECT_EQ(form->account(), "0200004909020112345");
    form->accountTyped("123");
    EXPECT_EQ(form->bank(), "工商");
}

// A number the old program's file holds twice: the register opens the row
// double-clicked, not the first of the number.
TEST_F(ChequeFixture, AChequeIsShownByItsRowWhereItsNumberIsHeldTwice)
{
    form.reset();
    data.reset();
    runSql(path, {"INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                  "VALUES (777.77, '2008-06-04 00:00:00', '50336019', 2, 5, 1, 1)"});
    start();
    std::int64_t second = 0;
    for (int row = 0; row < data->ZPJE.rowCount(); ++row)
        if (data->ZPJE.valueAt(row, data->ZPJE.fieldByName("ZPJE")) == Value(777.77)) second = data->ZPJE.rowidAt(row);
    ASSERT_NE(second, 0);
    EXPECT_TRUE(form->showCheque("50336019"));
    EXPECT_EQ(form->amount(), 19850);
    EXPECT_TRUE(form->showChequeRow(second));
    EXPECT_EQ(form->amount(), 777.77);
    EXPECT_EQ(form->chequeNumber(), "50336019");
    EXPECT_FALSE(form->showChequeRow(second + 1000));
    EXPECT_EQ(form->amount(), 777.77);
}

TEST_F(ChequeFixture, ChangingThePurposeRefillsTheAccountFromTheBank)
{
    form->bankTyped("建设银行北京朝阳支行");
    form->accountTyped("typed by hand");
    EXPECT_EQ(form->bank(), "建设银行北京朝阳支行");
    form->purposeTyped("房租");
    EXPECT_EQ(form->account(), "11001028600056012345");

    // A second account under the same bank name, chosen, stays: the bank's
    // first account would draw the cheque on another one.
    form.reset();
    data.reset();
    runSql(path, {"INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) "
                  "VALUES ('建设银行北京朝阳支行', '11001028600056099999', '建设银行', 6)"});
    start();
    form->bankTyped("建设银行北京朝阳支行");
    EXPECT_EQ(form->account(), "11001028600056012345");
    form->accountTyped("11001028600056099999");
    form->purposeTyped("工资");
    EXPECT_EQ(form->account(), "11001028600056099999");
    form->bankTyped("建设银行北京朝阳支行");
    EXPECT_EQ(form->account(), "11001028600056099999");
    form->bankTyped("农业银行北京丰台支行");
    EXPECT_EQ(form->account(), "11250101040012345");
}

TEST_F(ChequeFixture, NewChequeDisablesBrowsingUntilSaved)
{
    form->newCheque();
    EXPECT_FALSE(form->newEnabled());
    EXPECT_FALSE(form->navigatorEnabled());
    EXPECT_EQ(form->bank(), "");
    EXPECT_EQ(form->payee(), "");
    EXPECT_EQ(form->chequeType(), "转帐");   // the type keeps its value
    EXPECT_EQ(form->chequeNumber(), "");

    form->navigate(ChequeController::Move::First);   // the navigator is off
    EXPECT_EQ(data->ZPJE.state(), data::DatasetState::Insert);
    form->newCheque();
    EXPECT_EQ(data->ZPJE.recordCount(), 7);

    EXPECT_FALSE(form->save());   // refused: still adding
    EXPECT_FALSE(form->navigatorEnabled());
    form->typeTyped("转帐");
    form->purposeTyped("货款");
    form->bankTyped("工商银行北京海淀支行");
    form->amountTyped(10);
    form->setPayee("国网北京市电力公司");
    form->chequeNumberTyped("90000004");
    ASSERT_TRUE(form->save());
    EXPECT_TRUE(form->newEnabled());
    EXPECT_TRUE(form->navigatorEnabled());
}

TEST_F(ChequeFixture, PrintSavesAnUnstoredChequeOnly)
{
    fillNewCheque("90000005");
    form->typeTyped("");
    form->print();
    EXPECT_EQ(messages(), std::vector<std::string>{"请选择支票类型!"});
    EXPECT_TRUE(form->adding());

    ui.shown.clear();
    form->typeTyped("转帐");
    form->print();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(form->adding());
    EXPECT_EQ(data::listCheques(*data).back().number, "90000005");

    form->print();   // stored now: nothing is saved, nothing is said
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(data->ZPJE.state(), data::DatasetState::Browse);
}

TEST_F(ChequeFixture, PurposeListIsRefilledFromThePurposeWindow)
{
    ReferenceLists lists(*data, ui);
    ASSERT_TRUE(lists.purposes.insert());
    lists.ad_yt.setValue("ytmc", Value("培训费"));
    form->listWindowClosed(lists.purposes);   // posts the new row after its checks
    ASSERT_EQ(form->purposeItems().size(), 7u);
    EXPECT_EQ(form->purposeItems().back(), "培训费");

    // A pending duplicate is refused and the list stays as it was.
    ASSERT_TRUE(lists.purposes.insert());
    lists.ad_yt.setValue("ytmc", Value("货款"));
    form->listWindowClosed(lists.purposes);
    EXPECT_EQ(messages(), std::vector<std::string>{"用途名称重复!"});
    EXPECT_EQ(form->purposeItems().size(), 7u);
}

TEST_F(ChequeFixture, SavedChequeOutlivesTheProgramAndUnsavedOneIsDropped)
{
    fillNewCheque("90000006");
    ASSERT_TRUE(form->save());
    form->newCheque();   // started, never saved
    form->chequeNumberTyped("90000007");
    form->amountTyped(99);
    restart();

    const auto cheques = data::listCheques(*data);
    ASSERT_EQ(cheques.size(), 8u);
    const data::ChequeLine& c = cheques.back();
    EXPECT_EQ(c.number, "90000006");
    EXPECT_EQ(c.amount, "3200.50");
    EXPECT_EQ(c.type, "现金");
    EXPECT_EQ(c.bank, "建设银行北京朝阳支行");
    EXPECT_EQ(c.purpose, "工资");
    EXPECT_EQ(c.payee, "北京瑞丰科技有限公司");
    EXPECT_EQ(c.date, "2026-12-10");
    // The window starts on it.
    EXPECT_EQ(form->chequeNumber(), "90000006");
    EXPECT_EQ(form->capitalAmount(), "叁仟贰佰元伍角整");
}

} // namespace

namespace {

// The payment password: 16 digits or nothing; everything else is refused
// with what is wrong, and the cheque is not stored. The stub note likewise.
TEST_F(ChequeFixture, PaymentPasswordTakesSixteenDigitsOrNothing)
{
    const struct {
        const char* password;
        const char* note;
        const char* refusal;   // empty: stored as typed
    } cases[] = {
        {"1234567890123456", "", ""},
        {"", "货款", ""},
        {"123456789012345", "", "支付密码应为16位数字,现在是15位!"},
        {"12345678901234567", "", "支付密码应为16位数字,现在是17位!"},
        {"1234567890ABCDEF", "", "支付密码只能是数字0-9,“A”(U+0041)不是!"},
        {"１２３４５６７８９０１２３４５６", "", "支付密码中的“１”(U+FF11)是全角数字,请用半角数字0-9输入!"},
        {"1234 5678 9012 3456", "", "支付密码中不能有空格,请连续输入16位数字!"},
        {"12345678한9012345", "", "支付密码只能是数字0-9,“한”(U+D55C)不是!"},
        {"", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", ""},
        {"", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", "附加信息最多40个字符,现在是41个!"},
        {"", "货款한", "附加信息中的字符“한”(U+D55C)不是 GBK 字符,不能打印!"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + std::string(" / ") + c.note);
        ui.shown.clear();
        const std::string number = "90" + std::to_string(++n);
        fillNewCheque(number);
        form->passwordTyped(c.password);
        form->noteTyped(c.note);
        const bool saved = form->save();
        if (*c.refusal) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(storedAmount(number), "(none)");
            data->ZPJE.cancel();
            restart();
        } else {
            EXPECT_TRUE(saved) << (messages().empty() ? "" : messages().front());
            data::TData fresh(path);
            ASSERT_TRUE(fresh.ZPJE.locate("zphm", Value(number)));
            EXPECT_EQ(fresh.ZPJE.text("zfmm"), c.password);
            EXPECT_EQ(fresh.ZPJE.text("fjxx"), c.note);
        }
    }
}

// What the templates get for the newer boxes: the password as stored, the
// account's bank code, the date in figures and the note.
TEST_F(ChequeFixture, TheNewBoxesReachTheReportVariables)
{
    data->ADO1.execute("UPDATE BANK SET bank_hh = '105100000017' WHERE bank_name = '建设银行北京朝阳支行'");
    data->rereadBanks();
    fillNewCheque("95");
    form->passwordTyped("0000111122223333");
    form->noteTyped("三月房租");
    form->dateTyped(encodeDate(2026, 3, 5));
    ASSERT_TRUE(form->save()) << (messages().empty() ? "" : messages().front());
    std::map<std::string, std::string> v;
    for (const auto& [name, value] : form->reportVariables()) v[name] = value;
    EXPECT_EQ(v["dzfmm"], "0000111122223333");
    EXPECT_EQ(v["dhh"], "105100000017");
    EXPECT_EQ(v["xyear"], "2026");
    EXPECT_EQ(v["xmonth"], "3");
    EXPECT_EQ(v["xday"], "5");
    EXPECT_EQ(v["dfjxx"], "三月房租");
}

} // namespace
