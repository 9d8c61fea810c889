// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A cheque's life through the cheque window's logic, on both engines: the
// numbers the window offers from the cheque books, what is printed being what
// is stored, the lock of a printed cheque and 作废并重开, voiding, and the
// history rows each change leaves.

#include "app/cheque/chequecontroller.h"
#include "app/cheque/formboxes.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/printjournal.h"
#include "app/lists/referencelists.h"
#include "app/login/operators.h"
#include "app/register/chequeregister.h"
#include "tests/app/datafixture.h"
#include "platform/value/numbertext.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using pemvora::testsupport::RecordingUi;
using ui::Answer;

namespace {

const DateTime kNow = encodeDateTime({2026, 12, 10}, {9, 30, 0, 0});

// A report component that prints at once what it is shown, as the operator
// pressing 打印 in the preview would: the journal hears of it.
class PrintingRunner : public ReportRunner {
public:
    int prints = 0;
    std::vector<std::pair<std::string, std::string>> lastVariables;
    Load loads = Load::Loaded;   // what every template file does

    void SetVariable(const std::string& name, const std::string& value) override { variables_.emplace_back(name, value); }
    Load LoadFromFile(const std::string&) override { return loads; }
    void ShowReport() override
    {
        ++prints;
        lastVariables = std::exchange(variables_, {});
        if (!handler_) return;
        PrintOut out;
        out.destination.pdfFile = "/tmp/cheque.pdf";
        out.templateFile = "carry4.frf";
        out.values = lastVariables;
        handler_(out);
    }
    bool CanDesign() const override { return false; }
    void DesignReport() override {}
    void setPrintedHandler(PrintedHandler handler) override { handler_ = std::move(handler); }

private:
    std::vector<std::pair<std::string, std::string>> variables_;
    PrintedHandler handler_;
};

// The designer, whose preview prints what it shows: the cheque with its values.
class DesigningRunner : public PrintingRunner {
public:
    bool CanDesign() const override { return true; }
    void DesignReport() override { ShowReport(); }
};

// The operator's answers, and another seat's step made while he types into
// the next input box.
struct OperatorUi : RecordingUi {
    std::function<void()> meanwhile;

    std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override
    {
        if (meanwhile) std::exchange(meanwhile, {})();
        return RecordingUi::input(caption, prompt, initial);
    }
};

// The demo database on one engine, with a book of the 招商银行 account's
// transfer cheques around the demo's cheque 50336019, and the window shown
// after the login.
class ChequeLife : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        database = std::make_unique<TestDatabase>(GetParam(), data::DatabaseFileOptions{.demo = true});
        data = std::make_unique<data::TData>(database->address());
        ASSERT_TRUE(data->login("admin", "579"));
        registerBook("50336001", 50);
        journal = std::make_unique<ChequeJournal>(data->ADO1, [] { return std::string("admin"); },
                                                  journaltext::kFromWindow, [] { return kNow; });
        form = std::make_unique<ChequeController>(ui, [this] { return now; });
        form->attachData(*data);
        form->setReportRunner(&runner);
        form->setJournal(journal.get(), ChequeController::Reprint::Allow);
        form->show();
    }
    void registerBook(const char* first, int count, int bank = 5, int type = data::kTransferCheque)
    {
        data::ChequeBook book;
        book.bankId = bank;
        book.chequeType = type;
        book.firstNumber = first;
        book.formCount = count;
        book.registeredAt = "2026-12-01 09:00:00";
        book.registeredBy = "admin";
        data::registerBook(data->ADO1, book);
    }
    // 增加 with the 招商银行 account (or another) and every box but the number.
    void startNewCheque(const char* bank = "招商银行北京分行营业部", const char* type = "转帐")
    {
        form->newCheque();
        form->typeTyped(type);
        form->purposeTyped("工资");
        form->bankTyped(bank);
        form->amountTyped(3200.5);
        form->setPayee("北京瑞丰科技有限公司");
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.shown) texts.push_back(m.text);
        ui.shown.clear();
        return texts;
    }
    std::vector<data::HistoryEntry> history(const std::string& number) { return data::readHistory(data->ADO1, number); }
    std::string storedAmount(const std::string& number)
    {
        data::Statement s = data->ADO1.prepare("SELECT ZPJE FROM ZPJE WHERE zphm = ?");
        s.bind({Value(number)});
        return s.step() ? Fen::read(formatNumber(s.value(0).toNumber())).fen->moneyText() : "(none)";
    }
    void printShown()
    {
        ui.shown.clear();
        form->print();
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<data::TData> data;
    std::unique_ptr<ChequeJournal> journal;
    OperatorUi ui;
    PrintingRunner runner;
    DateTime now = kNow;
    std::unique_ptr<ChequeController> form;
};

TEST_P(ChequeLife, TheWindowOffersEachBooksLowestBlankNumberAndSaysOnceWhenABookRunsLow)
{
    // A second, smaller book of the same account, and a cash book of it.
    registerBook("77000001", 7);
    registerBook("0880001", 3, 5, data::kCashCheque);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* proposed;
        std::vector<std::string> notices;
    };
    const auto saveAs = [this](const char* number) {
        return [this, number] {
            startNewCheque();
            if (number) form->chequeNumberTyped(number);
            ASSERT_TRUE(form->save()) << (messages().empty() ? "" : ui.shown.front().text);
        };
    };
    const auto voidBlank = [this](const char* number) {
        return [this, number] { data::voidBlankForm(data->ADO1, {number, "卡纸", "2026-12-10 09:00:00", "admin"}); };
    };
    const std::vector<Step> steps = {
        {"the first book's first number", [] {}, "50336001", {}},
        {"saved as offered", saveAs(nullptr), "50336002", {}},
        {"a number typed out of order", saveAs("50336003"), "50336002", {}},
        {"the offered one spoiled in the printer", voidBlank("50336002"), "50336004", {}},
        {"the first book used up but its last form",
         [&] {
             for (int n = 4; n <= 49; ++n) {
                 const std::string number = fmt::format("{}", 50336000 + n);
                 if (number != "50336019") data->ADO1.execute(
                     "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-01', ?, 2, 5, 1, 1)",
                     {Value(number)});
             }
         },
         "50336050", {"第 1 本 招商银行北京分行营业部 转帐 50336001-50336050只剩 1 张空白支票,请及时领用新的支票簿!"}},
        {"the first book's last form saved: nothing said again", saveAs(nullptr), "77000001", {}},
        {"the second book's first saved", saveAs(nullptr), "77000002", {}},
        {"its second saved: 5 blanks left, said once", saveAs(nullptr), "77000003",
         {"第 2 本 招商银行北京分行营业部 转帐 77000001-77000007只剩 5 张空白支票,请及时领用新的支票簿!"}},
        {"its third saved: 4 left, not said again", saveAs(nullptr), "77000004", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ui.shown.clear();
        startNewCheque();
        EXPECT_EQ(form->chequeNumber(), step.proposed);
        EXPECT_EQ(messages(), step.notices);
        // The cash book of the account, chosen instead: its own number, and back.
        form->typeTyped("现金");
        EXPECT_EQ(form->chequeNumber(), "0880001");
        messages();
        form->typeTyped("转帐");
        EXPECT_EQ(form->chequeNumber(), step.proposed);
        ui.answers = {Answer::No};
        form->askToSettle();   // gives the new cheque up
        ui.shown.clear();
    }
    // An account without books offers nothing; a number typed stays when the account changes.
    startNewCheque("工商银行北京海淀支行");
    EXPECT_EQ(form->chequeNumber(), "");
    form->chequeNumberTyped("12345678");
    form->bankTyped("招商银行北京分行营业部");
    EXPECT_EQ(form->chequeNumber(), "12345678");
}

TEST_P(ChequeLife, ANumberTypedIsCheckedAgainstTheBooksAndTheVoidedNumbers)
{
    registerBook("0990001", 5, 2);   // 建设银行北京朝阳支行's transfer book
    data::voidBlankForm(data->ADO1, {"50336005", "撕坏", "2026-12-10 09:00:00", "admin"});
    struct Case {
        const char* what;
        const char* bank;
        const char* type;
        const char* number;
        std::vector<Answer> answers;
        bool stored;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a voided number", "招商银行北京分行营业部", "转帐", "50336005", {}, false, {"支票号码“50336005”已作废,不能再使用!"}},
        {"another account's book", "招商银行北京分行营业部", "转帐", "0990003", {}, false,
         {"支票号码“0990003”属于第 2 本 建设银行北京朝阳支行 转帐 0990001-0990005,与所选的帐号或支票类型不符!"}},
        {"the account's book of the other type", "招商银行北京分行营业部", "现金", "50336007", {}, false,
         {"支票号码“50336007”属于第 1 本 招商银行北京分行营业部 转帐 50336001-50336050,与所选的帐号或支票类型不符!"}},
        {"in no book, not taken", "招商银行北京分行营业部", "转帐", "60000001", {Answer::No}, false,
         {"支票号码“60000001”不在该帐号的转帐支票簿中,是否仍然使用这个号码?"}},
        {"in no book, taken", "招商银行北京分行营业部", "转帐", "60000001", {Answer::Yes}, true,
         {"支票号码“60000001”不在该帐号的转帐支票簿中,是否仍然使用这个号码?"}},
        {"an account that keeps no books: no question", "工商银行北京海淀支行", "转帐", "60000002", {}, true, {}},
        {"a number stored already, with books: the next blank offered", "招商银行北京分行营业部", "转帐", "50336019",
         {Answer::Yes}, true, {"支票号码“50336019”已被使用(可能是其他操作员刚刚保存的支票)!是否改用支票簿中下一个空白号码“50336001”?"}},
        {"a number stored already, without books: as before", "工商银行北京海淀支行", "转帐", "10203301", {}, false,
         {chequetext::kNumberDuplicate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startNewCheque(c.bank, c.type);
        form->chequeNumberTyped(c.number);
        ui.shown.clear();
        ui.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(form->save(), c.stored);
        EXPECT_EQ(messages(), c.messages);
        if (!c.stored) {
            ui.answers = {Answer::No};
            form->askToSettle();
            ui.shown.clear();
        }
    }
    EXPECT_EQ(storedAmount("50336001"), "3,200.50");
    EXPECT_EQ(storedAmount("60000001"), "3,200.50");
}

// What is printed is what is stored: 打印 on a stored, unprinted cheque whose
// amount was changed asks the update question first; 否 prints nothing; 是
// stores, then prints the stored values, which the journal records.
TEST_P(ChequeLife, PrintWithUnsavedChangesAsksFirstAndPrintsWhatIsStored)
{
    ASSERT_EQ(form->chequeNumber(), "50336019");
    form->amountTyped(12345.67);
    form->passwordTyped("0123456789012345");
    ui.answers = {Answer::No};
    printShown();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});
    EXPECT_EQ(runner.prints, 0);
    EXPECT_TRUE(data::readPrints(data->ADO1).empty());
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");

    ui.answers = {Answer::Yes};
    printShown();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});
    ASSERT_EQ(runner.prints, 1);
    EXPECT_EQ(storedAmount("50336019"), "12,345.67");
    const std::vector<data::PrintEntry> prints = data::readPrints(data->ADO1);
    ASSERT_EQ(prints.size(), 1u);
    const nlohmann::json printed = nlohmann::json::parse(prints[0].values);
    EXPECT_EQ(printed["dx"], "壹万贰仟叁佰肆拾伍元陆角柒分");
    // The journal's values are the register's.
    ChequeRegister reg(data->ADO1, [] { return kNow; });
    reg.setFilter({.search = "50336019"});
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(printed["cgje"], "￥" + reg.at(0).amountText());
    EXPECT_EQ(printed["dskdw"], std::string(reg.at(0).payee));
    EXPECT_EQ(printed["dyhzh"], std::string(reg.at(0).account));
    EXPECT_EQ(printed["dzfmm"], reg.at(0).password);
    EXPECT_EQ(reg.at(0).password, "0123456789012345");
    EXPECT_EQ(ChequeRegister::cellText(reg.at(0), RegisterColumn::Password), "****************");
    EXPECT_EQ(reg.at(0).stateText(), std::string("逾期"));   // issued in 2008
    // Its history: the update, from what to what.
    const std::vector<data::HistoryEntry> h = history("50336019");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].action, data::historyaction::kUpdated);
    EXPECT_EQ(h[0].changes, (std::vector<data::FieldChange>{{"金额", "19,850.00", "12,345.67"},
                                                            {"支付密码", "", "0123456789012345"}}));
    EXPECT_EQ(h[0].operatorName, "admin");
}

// 打印进账单 settles the cheque as 打印 does: unsaved changes are stored after
// the update question, a voided cheque has no slip; a slip is no print of
// its cheque, whose state stays as it was.
TEST_P(ChequeLife, ADepositSlipPrintsWhatIsStoredAndNeverAVoidedChequesSlip)
{
    data->ADO1.execute("UPDATE skdw SET dw_zh = '6222020200112345678', dw_yh = '工商银行北京中关村支行' "
                       "WHERE skdw = '北京顺通货运有限公司'");
    data->rereadLists();
    ASSERT_EQ(form->chequeNumber(), "50336019");
    form->amountTyped(12345.67);
    ui.answers = {Answer::No};
    ui.shown.clear();
    form->printDepositSlip();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});
    EXPECT_EQ(runner.prints, 0);
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");

    ui.answers = {Answer::Yes};
    form->printDepositSlip();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});
    ASSERT_EQ(runner.prints, 1);
    EXPECT_EQ(storedAmount("50336019"), "12,345.67");
    const std::vector<data::PrintEntry> prints = data::readPrints(data->ADO1);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].origin, "进账单(打印)");
    const nlohmann::json slip = nlohmann::json::parse(prints[0].values);
    EXPECT_EQ(slip["dx"], "壹万贰仟叁佰肆拾伍元陆角柒分");
    EXPECT_EQ(slip["dskzh"], "6222020200112345678");
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336019").state, data::ChequeState::Unprinted);

    ui.inputs = {std::string("收款人拒收")};
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->voidShown());
    ui.shown.clear();
    form->printDepositSlip();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已作废,不能打印!"});
    EXPECT_EQ(runner.prints, 1);
}

// Every field of a printed cheque is locked: changed, 保存 is refused and
// offers 作废并重开; 否 leaves everything as it was.
TEST_P(ChequeLife, EveryFieldOfAPrintedChequeIsLocked)
{
    printShown();
    ASSERT_EQ(runner.prints, 1);
    EXPECT_EQ(form->stateText(), "逾期");
    struct Case {
        const char* field;
        std::function<void(ChequeController&)> change;
    };
    const Case cases[] = {
        {"支票号码", [](ChequeController& f) { f.chequeNumberTyped("50336020"); }},
        {"出票日期", [](ChequeController& f) { f.dateTyped(encodeDate(2026, 12, 9)); }},
        {"类型", [](ChequeController& f) { f.typeTyped("现金"); }},
        {"付款行、帐号", [](ChequeController& f) { f.bankTyped("建设银行北京朝阳支行"); }},
        {"收款单位", [](ChequeController& f) { f.setPayee("北京瑞丰科技有限公司"); }},
        {"用途", [](ChequeController& f) { f.purposeTyped("工资"); }},
        {"金额", [](ChequeController& f) { f.amountTyped(12345.67); }},
        {"支付密码", [](ChequeController& f) { f.passwordTyped("0123456789012345"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        c.change(*form);
        ui.answers = {Answer::No};
        EXPECT_FALSE(form->save());
        const std::vector<std::string> shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], fmt::format("支票“50336019”已打印,{}不能再修改!\n如需更正,请将此支票作废并重开一张:原支票作废并"
                                        "记录原因,新支票取支票簿中下一个空白号码,出票日期为今天,其余内容与修改后相同。\n是否现在作废并重开?",
                                        c.field));
        // Printing it as changed is refused the same way.
        ui.answers = {Answer::No};
        printShown();
        EXPECT_EQ(messages().size(), 1u);
        EXPECT_EQ(runner.prints, 1);
        ui.answers = {Answer::No};
        form->refresh();   // gives the change up
        ui.shown.clear();
        EXPECT_EQ(form->chequeNumber(), "50336019");
    }
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");
    EXPECT_EQ(storedAmount("50336020"), "(none)");
    EXPECT_TRUE(history("50336019").empty());

    // The stub's note stays with the drawer: it is corrected after printing,
    // after the update question, and the history says so.
    form->noteTyped("三月房租");
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});
    const std::vector<data::HistoryEntry> h = history("50336019");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].changes, (std::vector<data::FieldChange>{{"附加信息", "", "三月房租"}}));
}

// A deposit slip takes the cheque's number, date, payee and amount to the
// bank as the cheque itself does: once one is journaled, from the window or
// from another seat, those fields are locked as a printed cheque's are, the
// message naming the slip, and 作废并重开 is offered. The slip is still no
// print of the cheque: it stays 未打印, printed 0 times.
TEST_P(ChequeLife, APrintedDepositSlipLocksTheFieldsItCarries)
{
    data->ADO1.execute("UPDATE skdw SET dw_zh = '6222020200112345678', dw_yh = '工商银行北京中关村支行' "
                       "WHERE skdw IN ('北京顺通货运有限公司', '北京瑞丰科技有限公司')");
    data->rereadLists();
    const auto slipLock = [](const char* number, const char* fields) {
        return fmt::format("支票“{}”的进账单已于 2026-12-10 09:30 打印,{}不能再修改!\n如需更正,请将此支票作废并重开一张:"
                           "原支票作废并记录原因,新支票取支票簿中下一个空白号码,出票日期为今天,其余内容与修改后相同。\n是否现在作废并重开?",
                           number, fields);
    };
    form->printDepositSlip();
    ASSERT_EQ(runner.prints, 1);
    EXPECT_EQ(form->stateText(), "未打印");
    const data::ChequeStatus status = data::chequeStatus(data->ADO1, "50336019");
    EXPECT_EQ(status.timesPrinted, 0);
    EXPECT_EQ(status.slipsPrinted, 1);

    form->amountTyped(39000);
    form->dateTyped(encodeDate(2026, 12, 9));
    ui.answers = {Answer::No};
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{slipLock("50336019", "出票日期、金额")});
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");
    ui.answers = {Answer::No};
    form->refresh();
    ui.shown.clear();
    // The stub's note is not on the slip: corrected after the update question.
    form->noteTyped("三月货款");
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已经保存,是否用修改后的内容更新它?"});

    // Another seat prints the slip of the cheque shown after this one read it:
    // the save's own check, inside its transaction, finds it.
    startNewCheque();
    ASSERT_TRUE(form->save());
    ASSERT_EQ(form->chequeNumber(), "50336001");
    form->amountTyped(4000);
    ChequeJournal commandLine(data->ADO1, [] { return std::string("cashier"); }, journaltext::kFromCommandLine,
                              [] { return kNow; });
    PrintOut slip;
    slip.chequeNumber = "50336001";
    slip.destination.pdfFile = "/tmp/slip.pdf";
    slip.templateFile = "deposit4.frf";
    slip.depositSlip = true;
    commandLine.record({slip});
    ASSERT_EQ(data::readPrints(data->ADO1, std::string("50336001")).at(0).origin, "进账单(命令行)");
    ui.answers = {Answer::Yes};
    ui.inputs = {std::string("进账单金额有误")};
    EXPECT_FALSE(form->datasave());
    EXPECT_EQ(messages(), std::vector<std::string>{slipLock("50336001", "金额")});
    EXPECT_EQ(storedAmount("50336001"), "3,200.50");
    // 是: voided with its reason, the corrected cheque open under the next number.
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336001").voidReason, "进账单金额有误");
    EXPECT_TRUE(form->adding());
    EXPECT_EQ(form->chequeNumber(), "50336002");
    EXPECT_EQ(form->amount(), 4000);
}

// Another seat changed the cheque shown since this one read it: 打印 reads it
// again, shows it as stored and names the change, and prints nothing; the
// next 打印 prints what is stored. A change of the payment password is named
// without its digits.
TEST_P(ChequeLife, APrintReadsTheChequeAgainAndNamesWhatAnotherSeatChanged)
{
    data::TData otherSeat(database->address());
    otherSeat.ADO1.execute("UPDATE ZPJE SET ZPJE = 77777, zfmm = '1234567890123456' WHERE zphm = '50336019'");
    printShown();
    EXPECT_EQ(runner.prints, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已被其他操作员修改(金额 19,850.00 改为 77,777.00、"
                                                   "支付密码),现已重新读取,未打印!请核对后再打印。"});
    EXPECT_EQ(form->amount(), 77777);
    printShown();
    ASSERT_EQ(runner.prints, 1);
    const std::vector<data::PrintEntry> prints = data::readPrints(data->ADO1, std::string("50336019"));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_NE(prints[0].values.find("77,777.00"), std::string::npos) << prints[0].values;
}

// A print from the designer's preview (打印修改) is a print of the cheque: the
// journal records it with its values, and the cheque is locked.
TEST_P(ChequeLife, APrintFromTheDesignersPreviewIsRecorded)
{
    DesigningRunner designer;
    form->setReportRunner(&designer);
    form->printModify(false);
    ASSERT_EQ(designer.prints, 1);
    const std::vector<data::PrintEntry> prints = data::readPrints(data->ADO1, std::string("50336019"));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_NE(prints[0].values.find("北京顺通货运有限公司"), std::string::npos) << prints[0].values;
    EXPECT_NE(form->stateText(), "未打印");
    // Out of the designer, nothing more is recorded under its number.
    designer.ShowReport();
    EXPECT_EQ(data::readPrints(data->ADO1, std::string("50336019")).size(), 1u);
    form->setReportRunner(&runner);
}

TEST_P(ChequeLife, VoidAndReissueVoidsThePrintedChequeAndOpensTheCorrectedOneUnderTheNextNumber)
{
    printShown();
    // Voided days after it was printed: the new cheque is dated the day it is written.
    now = encodeDateTime({2026, 12, 15}, {14, 5, 0, 0});
    form->amountTyped(12345.67);
    form->purposeTyped("工资");
    form->noteTyped("补开");
    // 是 to 作废并重开; a reason refused, then one taken.
    ui.answers = {Answer::Yes};
    ui.inputs = {std::string(""), std::string("金额写错")};
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "支票“50336019”已打印,用途、金额不能再修改!\n如需更正,请将此支票作废并重开一张:原支票作废并"
                              "记录原因,新支票取支票簿中下一个空白号码,出票日期为今天,其余内容与修改后相同。\n是否现在作废并重开?",
                              "请输入作废原因!"}));
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[0].caption, "作废并重开");
    EXPECT_EQ(ui.asked[0].prompt, "支票“50336019”的作废原因(最多 100 个字):");
    // The printed one is voided, unchanged; the new one is open with the corrected values.
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336019").state, data::ChequeState::Voided);
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336019").voidReason, "金额写错");
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");
    EXPECT_TRUE(form->adding());
    EXPECT_EQ(form->chequeNumber(), "50336001");
    EXPECT_EQ(form->amount(), 12345.67);
    EXPECT_EQ(form->purpose(), "工资");
    EXPECT_EQ(form->payee(), "北京顺通货运有限公司");
    EXPECT_EQ(form->account(), "110902345610801");
    EXPECT_EQ(form->stateText(), "未保存");
    EXPECT_EQ(form->capitalDate(), "贰零贰陆 年 壹拾贰 月 壹拾伍 日");
    EXPECT_EQ(form->status(), "支票“50336019”已作废,重开的新支票出票日期为今天(2026-12-15),请核对后保存");
    // The note goes on; the payment password is the new number's, from the device.
    EXPECT_EQ(form->field("fjxx").toText(), "补开");
    EXPECT_TRUE(form->field("zfmm").isEmptyOrNull());
    EXPECT_EQ(storedAmount("50336001"), "(none)");   // not stored until 保存

    ASSERT_TRUE(form->save());
    EXPECT_EQ(storedAmount("50336001"), "12,345.67");
    EXPECT_EQ(form->stateText(), "未打印");
    const std::vector<data::HistoryEntry> old = history("50336019");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].action, data::historyaction::kVoided);
    EXPECT_EQ(old[0].reason, "金额写错");
    const std::vector<data::HistoryEntry> reissued = history("50336001");
    ASSERT_EQ(reissued.size(), 1u);
    EXPECT_EQ(reissued[0].action, data::historyaction::kReissued);
    EXPECT_EQ(reissued[0].reason, "重开作废支票“50336019”");
    // Every field but the password, still empty.
    EXPECT_EQ(reissued[0].changes.size(), kChequeFields.size() - 1);
    EXPECT_EQ(reissued[0].changes[1], (data::FieldChange{"出票日期", "", "2026-12-15"}));
    EXPECT_EQ(reissued[0].changes[7], (data::FieldChange{"金额", "", "12,345.67"}));
    EXPECT_EQ(reissued[0].changes.back(), (data::FieldChange{"附加信息", "", "补开"}));
    // The voided cheque is shown as such and never printed again.
    ASSERT_TRUE(form->showCheque("50336019"));
    EXPECT_EQ(form->stateText(), "作废(金额写错)");
    printShown();
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已作废,不能打印!"});
    EXPECT_EQ(runner.prints, 1);
    form->amountTyped(1);
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已作废,不能修改!"});
}

// 作废并重开 voids the printed cheque only as the operator read it: another
// seat that changed its note or voided it while the reason was typed leaves
// it unvoided by this seat, shown as stored, with no new cheque open.
TEST_P(ChequeLife, AReissueVoidsThePrintedChequeOnlyAsItWasRead)
{
    printShown();
    data::TData otherData(database->address());
    RecordingUi otherUi;
    ChequeController otherSeat(otherUi, [this] { return now; });
    otherSeat.attachData(otherData);
    otherSeat.show();
    const struct {
        const char* what;
        std::function<void()> whileTyped;
        std::string said;
        std::string stateShown;
    } cases[] = {
        {"its note changed", [&] {
             ASSERT_TRUE(otherSeat.showCheque("50336019"));
             otherSeat.noteTyped("已寄出");
             otherUi.answers = {Answer::Yes};
             ASSERT_TRUE(otherSeat.save());
         }, "支票“50336019”已被其他操作员修改(附加信息 (空) 改为 已寄出),现已重新读取,未作废!请核对后再作废。", "逾期"},
        {"voided", [&] {
             data::voidStoredCheque(otherData.ADO1, {"50336019", "重复开具", "2026-12-10 09:40:00", "王会计"});
         }, "支票“50336019”已经作废!", "作废(重复开具)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(form->showCheque("50336019"));
        form->amountTyped(12345.67);
        ui.meanwhile = c.whileTyped;
        ui.answers = {Answer::Yes};
        ui.inputs = {std::string("金额写错")};
        ui.shown.clear();
        EXPECT_FALSE(form->save());
        const std::vector<std::string> said = messages();
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[1], c.said);
        EXPECT_FALSE(form->adding());
        EXPECT_EQ(form->chequeNumber(), "50336019");
        EXPECT_EQ(form->amount(), 19850);
        EXPECT_EQ(form->stateText(), c.stateShown);
        EXPECT_FALSE(form->hasUnsavedChanges());
        EXPECT_EQ(storedAmount("50336019"), "19,850.00");
        EXPECT_EQ(storedAmount("50336001"), "(none)");
        EXPECT_NE(data::chequeStatus(data->ADO1, "50336019").voidReason, "金额写错");
    }
}

TEST_P(ChequeLife, APaidChequeIsNeitherChangedNorVoidedButItsNoteIs)
{
    printShown();
    ASSERT_EQ(runner.prints, 1);
    // The bank's statement paid it: the money has left the account.
    data->ADO1.execute("INSERT INTO statement_line (line_id, bank_dh, line_key, booked_on, debit_fen, imported_at, "
                       "operator_name, cheque_number) VALUES (1, 5, 'k1', '2026-12-08 00:00:00', 1985000, "
                       "'2026-12-09 11:00:00', 'admin', '50336019')");
    form->refresh();
    EXPECT_EQ(form->stateText(), "已兑付(2026-12-08)");

    // A locked field changed: refused, and no void and reissue offered.
    form->amountTyped(12345.67);
    form->purposeTyped("工资");
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(form->save());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已兑付,用途、金额不能再修改,也不能作废!"});
    EXPECT_TRUE(ui.asked.empty());
    // So does the save's own check inside its transaction (paid after the window read it).
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(form->datasave());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已兑付,用途、金额不能再修改,也不能作废!"});
    EXPECT_TRUE(ui.asked.empty());
    ui.answers = {Answer::No};
    form->refresh();
    ui.shown.clear();

    // 作废 is refused before a reason is asked for.
    ui.answers = {Answer::Yes};
    ui.inputs = {std::string("想作废")};
    EXPECT_FALSE(form->voidShown());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336019”已于 2026-12-08 兑付,不能作废!"});
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336019").state, data::ChequeState::Paid);
    EXPECT_EQ(storedAmount("50336019"), "19,850.00");
    EXPECT_TRUE(history("50336019").empty());

    // The stub's note is the drawer's and is still corrected.
    form->noteTyped("三月房租");
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->save());
    ASSERT_EQ(history("50336019").size(), 1u);
}

TEST_P(ChequeLife, EveryChangeLeavesExactlyItsHistoryRows)
{
    // A new cheque: one row with every field.
    startNewCheque();
    ASSERT_TRUE(form->save());
    std::vector<data::HistoryEntry> h = history("50336001");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].action, data::historyaction::kCreated);
    EXPECT_EQ(h[0].changedAt, "2026-12-10 09:30:00");
    EXPECT_EQ(h[0].changes[0], (data::FieldChange{"支票号码", "", "50336001"}));
    EXPECT_EQ(h[0].changes[1], (data::FieldChange{"出票日期", "", "2026-12-10"}));
    // An update of the unprinted cheque: the fields changed only, its number's too.
    form->purposeTyped("房租");
    form->chequeNumberTyped("50336002");
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->save());
    h = history("50336002");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].action, data::historyaction::kUpdated);
    EXPECT_EQ(h[1].changes, (std::vector<data::FieldChange>{{"支票号码", "50336001", "50336002"}, {"用途", "工资", "房租"}}));
    // Saving nothing changes nothing.
    EXPECT_FALSE(form->save());
    // A void from the window: a reason asked, then a question.
    ui.inputs = {std::string("重复开具")};
    ui.answers = {Answer::No};
    EXPECT_FALSE(form->voidShown());
    EXPECT_EQ(history("50336002").size(), 2u);
    ui.inputs = {std::string("重复开具")};
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->voidShown());
    h = history("50336002");
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2].action, data::historyaction::kVoided);
    EXPECT_EQ(h[2].changes, (std::vector<data::FieldChange>{{"状态", "未打印", "作废"}}));
    EXPECT_EQ(form->stateText(), "作废(重复开具)");
    EXPECT_EQ(form->shownHistory().size(), 3u);
    // Voided: never voided again, never printed.
    ui.inputs = {std::string("再次")};
    EXPECT_FALSE(form->voidShown());
    EXPECT_EQ(messages().back(), "支票“50336002”已经作废!");
    // A failed save leaves no row: a payee not listed, with no payee list.
    startNewCheque();
    form->setPayee("无此单位");
    EXPECT_FALSE(form->save());
    EXPECT_TRUE(history("50336003").empty());
    // Every row in order, numbered on.
    data::Statement count = data->ADO1.prepare("SELECT count(*), max(history_id) FROM cheque_history");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.value(0).toInteger(), 3);
    EXPECT_EQ(count.value(1).toInteger(), 3);
}

// What is recorded as the operator's carries the name he has now: renamed
// in the operator window (by himself), the very next change is recorded
// under the new name, never under the one typed at the login, which no
// operator has any more; renamed from another seat, the next change after
// that seat stored it.
TEST_P(ChequeLife, RecordsCarryTheOperatorsNameAsHisRowHoldsItNow)
{
    const auto lastOperator = [this](const std::string& number) { return history(number).back().operatorName; };
    startNewCheque();
    ASSERT_TRUE(form->save());
    EXPECT_EQ(lastOperator("50336001"), "admin");

    ListController operators(data->users, ui, operatorRules(*data));
    ASSERT_TRUE(operators.first());
    ASSERT_TRUE(operators.edit());
    data->users.setValue("user_name", Value("张出纳"));
    ASSERT_TRUE(operators.post());
    ui.inputs = {std::string("重复开具")};
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->voidShown());
    EXPECT_EQ(history("50336001").back().action, data::historyaction::kVoided);
    EXPECT_EQ(lastOperator("50336001"), "张出纳");

    database->run({"UPDATE admin SET user_name = '张会计' WHERE user_name = '张出纳'"});
    startNewCheque();
    ASSERT_TRUE(form->save());
    EXPECT_EQ(lastOperator("50336002"), "张会计");
    EXPECT_TRUE(ui.errors.empty());
}

// 历史 shows the cheque's own rows, under whatever numbers it had: a reissued
// cheque renumbered keeps its 重开 row, and the new cheque the book numbers
// with the number given up shows only its own.
TEST_P(ChequeLife, TheHistoryShownIsTheChequesOwnUnderEveryNumberItHad)
{
    const auto actions = [](const std::vector<data::HistoryEntry>& entries) {
        std::vector<std::string> done;
        for (const data::HistoryEntry& e : entries) done.push_back(fmt::format("{} {}", e.chequeNumber, e.action));
        return done;
    };
    printShown();
    form->amountTyped(3100);
    ui.answers = {Answer::Yes};
    ui.inputs = {std::string("金额写错")};
    EXPECT_FALSE(form->save());
    ASSERT_EQ(form->chequeNumber(), "50336001");
    ASSERT_TRUE(form->save());
    form->chequeNumberTyped("50336002");
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(form->save());
    const std::vector<std::string> reissued{"50336001 重开", "50336002 修改"};
    EXPECT_EQ(actions(form->shownHistory()), reissued);

    startNewCheque();
    form->amountTyped(777);
    ASSERT_EQ(form->chequeNumber(), "50336001");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(actions(form->shownHistory()), std::vector<std::string>{"50336001 新增"});
    EXPECT_EQ(actions(history("50336001")), std::vector<std::string>{"50336001 新增"});
    ASSERT_TRUE(form->showCheque("50336002"));
    EXPECT_EQ(actions(form->shownHistory()), reissued);
}

// The state shown follows the presentment period: 已打印, 将逾期 from day 8
// to day 10 (the last day), 逾期 after it.
TEST_P(ChequeLife, TheStateShownFollowsThePresentmentPeriod)
{
    startNewCheque();
    form->dateTyped(encodeDate(2026, 12, 1));
    ASSERT_TRUE(form->save());
    EXPECT_EQ(form->stateText(), "未打印");
    printShown();
    ASSERT_EQ(runner.prints, 1);
    const struct {
        int day;
        const char* state;
    } days[] = {{8, "已打印"}, {9, "将逾期"}, {11, "将逾期"}, {12, "逾期"}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        now = encodeDate(2026, 12, d.day);
        form->refresh();
        EXPECT_EQ(form->stateText(), d.state);
    }
}

// The seat that shows a cheque another seat voided since: a change refused
// says who voided it, and the cheque is shown as stored, voided, the change
// and the status bar's word of an earlier save given up. Told by 保存 and by
// the save that moving on offers alike.
TEST_P(ChequeLife, AChangeToAChequeAnotherSeatVoidedShowsItAsStored)
{
    data::TData otherSeat(database->address());
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> questions;
    } cases[] = {
        {"保存", [this] { EXPECT_FALSE(form->save()); }, {}},
        {"◀, 是 to saving the change", [this] {
             ui.answers = {Answer::Yes};
             form->navigate(ChequeController::Move::Prior);
         }, {chequetext::kSaveChangesQuestion}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startNewCheque();
        ASSERT_TRUE(form->save());
        const std::string number = form->chequeNumber();
        ASSERT_EQ(form->status(), fmt::format("支票“{}”已保存", number));
        ASSERT_EQ(form->stateText(), "未打印");
        data::voidStoredCheque(otherSeat.ADO1, {number, "重复开具", "2026-12-10 09:40:00", "王会计"});
        form->amountTyped(4000);
        ui.shown.clear();
        c.act();
        std::vector<std::string> expected = c.questions;
        expected.push_back(fmt::format("支票“{}”已被其他操作员作废,不能修改!您的修改未保存,现已重新读取。", number));
        EXPECT_EQ(messages(), expected);
        EXPECT_EQ(form->chequeNumber(), number);
        EXPECT_EQ(form->stateText(), "作废(重复开具)");
        EXPECT_EQ(form->amount(), 3200.5);
        EXPECT_EQ(form->status(), "");
        EXPECT_FALSE(form->hasUnsavedChanges());
        EXPECT_EQ(storedAmount(number), "3,200.50");
    }
}

// 作废 voids the cheque as the operator saw it: one another seat changed
// since it was read, before 作废 or while the reason was typed, has the
// change named, is read again and is not voided; 作废 once more asks again.
TEST_P(ChequeLife, AVoidOfAChequeAnotherSeatChangedSinceItWasReadIsNotMade)
{
    data::TData otherData(database->address());
    RecordingUi otherUi;
    ChequeController otherSeat(otherUi, [this] { return now; });
    otherSeat.attachData(otherData);
    otherSeat.show();
    ASSERT_TRUE(otherSeat.showCheque("50336019"));
    const auto saving = [&](std::function<void()> change) {
        return [&otherSeat, &otherUi, change] {
            change();
            otherUi.answers = {Answer::Yes};
            ASSERT_TRUE(otherSeat.save());
        };
    };
    const std::string question = "支票“50336019”作废后不能恢复,也不能再打印。确定作废吗?";
    const struct {
        const char* what;
        std::function<void()> before, whileTyped;
        std::vector<std::string> questions;
        const char* changed;
        double amountShown;
    } cases[] = {
        {"its amount, while the reason is typed", {}, saving([&] { otherSeat.amountTyped(12345); }), {question},
         "金额 19,850.00 改为 12,345.00", 12345},
        {"its date, before 作废", saving([&] { otherSeat.dateTyped(encodeDate(2026, 12, 9)); }), {}, {},
         "出票日期 2008-06-03 改为 2026-12-09", 12345},
        {"its number, while the reason is typed", {}, saving([&] { otherSeat.chequeNumberTyped("50336020"); }),
         {question}, "支票号码 50336019 改为 50336020", 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        ui.meanwhile = c.whileTyped;
        ui.shown.clear();
        ui.inputs = {std::string("收款人拒收")};
        ui.answers = {Answer::Yes};
        EXPECT_FALSE(form->voidShown());
        std::vector<std::string> expected = c.questions;
        expected.push_back(fmt::format("支票“50336019”已被其他操作员修改({}),现已重新读取,未作废!请核对后再作废。", c.changed));
        EXPECT_EQ(messages(), expected);
        EXPECT_EQ(form->amount(), c.amountShown);
        EXPECT_EQ(form->chequeNumber(), otherSeat.chequeNumber());
        EXPECT_EQ(data::chequeStatus(data->ADO1, otherSeat.chequeNumber()).state, data::ChequeState::Unprinted);
        EXPECT_TRUE(history(otherSeat.chequeNumber()).empty() ||
                    history(otherSeat.chequeNumber()).back().action != data::historyaction::kVoided);
        ui.meanwhile = {};
    }
    // Asked again on what is shown now, it is voided.
    ui.inputs = {std::string("收款人拒收")};
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(form->voidShown());
    EXPECT_EQ(messages(), std::vector<std::string>{"支票“50336020”作废后不能恢复,也不能再打印。确定作废吗?"});
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336020").voidReason, "收款人拒收");
}

// A changed payee of a printed cheque is refused by its lock before it is
// offered to the payee list, whichever step settles the change: nothing is
// stored, the list included.
TEST_P(ChequeLife, ThePrintedChequesLockComesBeforeAnyOfferToAddToAList)
{
    ReferenceLists lists(*data, ui);
    form->setReferenceLists(&lists);
    printShown();
    ASSERT_EQ(runner.prints, 1);
    // 是 to saving the change where it is asked; 否 to 作废并重开.
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<Answer> answers;
    } steps[] = {
        {"◀", [this] { form->navigate(ChequeController::Move::Prior); }, {Answer::Yes, Answer::No}},
        {"增加", [this] { form->newCheque(); }, {Answer::Yes, Answer::No}},
        {"F5", [this] { form->refresh(); }, {Answer::Yes, Answer::No}},
        {"保存", [this] { form->save(); }, {Answer::No}},
    };
    const std::string locked = "支票“50336019”已打印,收款单位不能再修改!\n如需更正,请将此支票作废并重开一张:原支票作废并"
                               "记录原因,新支票取支票簿中下一个空白号码,出票日期为今天,其余内容与修改后相同。\n是否现在作废并重开?";
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        form->setPayee("篡改公司");
        ui.shown.clear();
        ui.answers.assign(s.answers.begin(), s.answers.end());
        s.step();
        const std::vector<std::string> shown = messages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), locked);
        for (const std::string& m : shown) EXPECT_EQ(m.find("是否先将它增加到收款单位列表"), std::string::npos) << m;
        EXPECT_EQ(form->chequeNumber(), "50336019");
        EXPECT_FALSE(form->adding());
    }
    data::Statement payee = data->ADO1.prepare("SELECT count(*) FROM skdw WHERE skdw = '篡改公司'");
    ASSERT_TRUE(payee.step());
    EXPECT_EQ(payee.value(0).toInteger(), 0);
    EXPECT_TRUE(history("50336019").empty());
    EXPECT_EQ(data::chequeStatus(data->ADO1, "50336019").state, data::ChequeState::Printed);
}

// 打印进账单 on a new cheque checks what the slip needs before it stores the
// cheque: a slip that cannot print leaves the cheque new and unstored.
TEST_P(ChequeLife, ADepositSlipThatCannotPrintStoresNothing)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* type;
        std::string refusal;
    } cases[] = {
        {"a cash cheque", [] {}, "现金", formtext::kSlipForCash},
        {"a payee without account and bank", [] {}, "转帐",
         "收款单位“北京瑞丰科技有限公司”没有账号和开户银行,不能打印进账单!请在“收款单位”中填写。"},
        {"a unit without a name",
         [this] {
             data->ADO1.execute("UPDATE skdw SET dw_zh = '6222020200112345678', dw_yh = '工商银行北京中关村支行' "
                                "WHERE skdw = '北京瑞丰科技有限公司'");
             data->ADO1.execute("UPDATE USE_DW SET uses_dwmc = ''");
             data->rereadLists();
             data->SYDW.close();
             data->SYDW.open();
         },
         "转帐", formtext::kSlipUnitMissing},
        {"no slip template",
         [this] {
             data->ADO1.execute("UPDATE USE_DW SET uses_dwmc = '北京瑞丰科技有限公司'");
             data->SYDW.close();
             data->SYDW.open();
             runner.loads = ReportRunner::Load::Missing;
         },
         "转帐", "找不到其他的进账单模板文件“deposit4.frf”,未打印!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        startNewCheque("招商银行北京分行营业部", c.type);
        if (form->chequeNumber().empty()) form->chequeNumberTyped("60000009");   // the account keeps no cash book
        const std::string number = form->chequeNumber();
        ui.shown.clear();
        ui.answers = {Answer::Yes, Answer::Yes};
        form->printDepositSlip();
        EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
        EXPECT_TRUE(form->adding());
        EXPECT_EQ(form->stateText(), "未保存");
        EXPECT_EQ(storedAmount(number), "(none)");
        EXPECT_EQ(runner.prints, 0);
        ui.answers = {Answer::Yes};
        ASSERT_TRUE(form->cancelNew());
    }
    EXPECT_TRUE(data::readPrints(data->ADO1).empty());
}

// 作废 and 历史 act on a stored cheque: while a new cheque or a reissued one is
// entered they are disabled, and called all the same they say why.
TEST_P(ChequeLife, ANewChequeHasNoVoidAndNoHistoryAndSaysSo)
{
    ASSERT_TRUE(form->voidEnabled());
    ASSERT_TRUE(form->historyEnabled());
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"增加", [this] { startNewCheque(); }},
        {"作废并重开", [this] {
             printShown();
             form->amountTyped(3100);
             ui.answers = {Answer::Yes};
             ui.inputs = {std::string("金额写错")};
             EXPECT_FALSE(form->save());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(form->adding());
        EXPECT_FALSE(form->voidEnabled());
        EXPECT_FALSE(form->historyEnabled());
        ui.shown.clear();
        ui.inputs = {std::string("不要了")};
        ui.answers = {Answer::Yes, Answer::Yes};
        EXPECT_FALSE(form->voidShown());
        EXPECT_TRUE(form->shownHistory().empty());
        EXPECT_EQ(messages(), (std::vector<std::string>{"当前支票尚未保存,不能作废!", "当前支票尚未保存,还没有修改历史!"}));
        EXPECT_TRUE(form->adding());
        // Giving it up is asked with 否 the answer Enter gives.
        ui.answers = {Answer::No};
        EXPECT_FALSE(form->cancelNew());
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back().text, chequetext::kGiveUpNewQuestion);
        EXPECT_EQ(ui.shown.back().buttons, ui::Buttons::YesNoDefaultNo);
        EXPECT_TRUE(form->adding());
        ui.answers = {Answer::Yes};
        ASSERT_TRUE(form->cancelNew());
        EXPECT_TRUE(form->voidEnabled());
        EXPECT_TRUE(form->historyEnabled());
    }
}

// 作废并重开 for an account without cheque books cannot take a blank number:
// the status bar says the number is to be typed.
TEST_P(ChequeLife, AReissueWithoutABlankNumberAsksForOneInTheStatusBar)
{
    startNewCheque("工商银行北京海淀支行");
    form->chequeNumberTyped("60000002");
    ASSERT_TRUE(form->save());
    printShown();
    ASSERT_EQ(runner.prints, 1);
    form->amountTyped(3100);
    ui.answers = {Answer::Yes};
    ui.inputs = {std::string("金额写错")};
    EXPECT_FALSE(form->save());
    ASSERT_TRUE(form->adding());
    EXPECT_EQ(form->chequeNumber(), "");
    EXPECT_EQ(form->status(), "支票“60000002”已作废,重开的新支票出票日期为今天(2026-12-10);"
                              "该帐号的支票簿中没有空白号码,请输入支票号码后保存");
    form->chequeNumberTyped("60000003");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(storedAmount("60000003"), "3,100.00");
}

INSTANTIATE_TEST_SUITE_P(Engines, ChequeLife, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
