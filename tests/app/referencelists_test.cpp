// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The reference lists: numbering of new rows, the checks before posting,
// moves that never write an unchecked row, deletion, and the payee picker.

#include "app/data/chequevoid.h"
#include "app/data/listnames.h"
#include "app/data/printjournal.h"
#include "app/lists/referencelists.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using pemvora::testsupport::RecordingUi;
using data::DatasetState;

namespace {

struct ListsFixture : ::testing::Test {
    TempDir dir;
    RecordingUi ui;
    std::unique_ptr<data::TData> data;
    std::unique_ptr<ReferenceLists> lists;

    void open(bool demo, std::initializer_list<std::string> statements = {})
    {
        const std::string path = dir.file("banck.mdb");
        data::writeChequeDatabase(path, {.demo = demo});
        runSql(path, statements);
        data = std::make_unique<data::TData>(path);
        lists = std::make_unique<ReferenceLists>(*data, ui);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.shown) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(ListsFixture, CursorsOpenOnTheirLastRow)
{
    open(true);
    EXPECT_EQ(lists->AD_bank.text("bank_name"), "招商银行北京分行营业部");
    EXPECT_EQ(lists->ad_yt.text("ytmc"), "水电费");
    EXPECT_EQ(lists->adskdw.recNo(), 1);
}

// The first row of an empty table gets id 1, the next one more; with the
// demo rows, one more than the largest id.
TEST_F(ListsFixture, NewRowsAreNumbered)
{
    struct Case {
        bool demo;
        ListController ReferenceLists::*list;
        const char* idColumn;
        const char* nameColumn;
        int id;
    };
    const Case cases[] = {
        {false, &ReferenceLists::purposes, "ytdh", "ytmc", 1},
        {false, &ReferenceLists::payees, "dw_dh", "skdw", 1},
        {false, &ReferenceLists::banks, "bank_dh", "bank_name", 1},
        {true, &ReferenceLists::banks, "bank_dh", "bank_name", 6},
        {true, &ReferenceLists::payees, "dw_dh", "skdw", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.idColumn) + (c.demo ? " demo" : " empty"));
        lists.reset();
        data.reset();
        std::filesystem::remove(dir.file("banck.mdb"));
        open(c.demo);
        ListController& list = (*lists).*(c.list);
        ASSERT_TRUE(list.insert());
        EXPECT_EQ(list.cursor().integer(c.idColumn), c.id);
        list.cursor().setValue(c.nameColumn, Value("新的一行"));
        ASSERT_TRUE(list.post());
        ASSERT_TRUE(list.insert());
        EXPECT_EQ(list.cursor().integer(c.idColumn), c.id + 1);
        list.cancel();
    }
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.errors.empty());
}

// The checks before a reference row is posted, in their order: a name is
// required (before any duplicate check, even where an empty name is stored),
// and purpose and payee names must not be stored already, counting rows stored
// by another program since the start and rows just posted here. A refused row
// stays pending, also when the cursor tries to move away.
TEST_F(ListsFixture, PostsAreCheckedAndRefusedWithTheirMessages)
{
    open(true, {"INSERT INTO YT (ytmc, ytdh) VALUES ('', 7)"});
    struct Case {
        ListController ReferenceLists::*list;
        const char* column;
        Value name;
        const char* message;   // nullptr: the row is stored, with the id
        int id;
    };
    // Ids of stored rows: purposes and banks by count, payees after the last id.
    const Case cases[] = {
        {&ReferenceLists::purposes, "ytmc", Value::null(), "请输入用途名称!", 0},
        {&ReferenceLists::purposes, "ytmc", "", "请输入用途名称!", 0},
        {&ReferenceLists::purposes, "ytmc", "货款", "用途名称重复!", 0},
        {&ReferenceLists::purposes, "ytmc", "货款 ", "用途名称重复!", 0},   // blanks at the ends make no new name
        {&ReferenceLists::purposes, "ytmc", "货款\t运费", "用途名称中不能有制表符!", 0},
        {&ReferenceLists::purposes, "ytmc", " 运费 ", nullptr, 9},   // stored as 运费
        {&ReferenceLists::purposes, "ytmc", "运费", "用途名称重复!", 0},   // just posted
        {&ReferenceLists::purposes, "ytmc", "印花税", nullptr, 10},
        {&ReferenceLists::purposes, "ytmc", "会议费", "用途名称重复!", 0},   // stored elsewhere
        {&ReferenceLists::payees, "skdw", Value::null(), "请输入单位名称!", 0},
        {&ReferenceLists::payees, "skdw", "", "请输入单位名称!", 0},
        {&ReferenceLists::payees, "skdw", "国网北京市电力公司", "单位名称重复,请重新输入!", 0},
        {&ReferenceLists::payees, "skdw", "北京新华书店", nullptr, 9},
        {&ReferenceLists::payees, "skdw", "北京新华书店", "单位名称重复,请重新输入!", 0},
        {&ReferenceLists::payees, "skdw", "北京燕山出版社", "单位名称重复,请重新输入!", 0},   // stored elsewhere
        {&ReferenceLists::payees, "skdw", "AB\tCD\nEF", "单位名称中不能有制表符!", 0},
        {&ReferenceLists::payees, "skdw", "新单位\n第二行", "单位名称中不能有换行符!", 0},
        {&ReferenceLists::banks, "bank_name", "", "请输入银行名称和帐号!", 0},
        {&ReferenceLists::banks, "bank_name", "工商银行海淀支行", nullptr, 6},
        {&ReferenceLists::banks, "bank_name", "工商银行海淀支行", nullptr, 7},   // bank names may repeat
        {&ReferenceLists::banks, "bank_zh", "0200004909020112345", "帐号重复,请重新输入!", 0},   // a demo account
        {&ReferenceLists::banks, "bank_zh", "02000017", "帐号重复,请重新输入!", 0},   // just posted
        {&ReferenceLists::banks, "bank_zh", "02000016 ", "帐号重复,请重新输入!", 0},   // blanks at the ends make no new account
        {&ReferenceLists::banks, "bank_zh", " 02000018 ", nullptr, 8},   // stored as 02000018
    };
    runSql(data->path(), {"INSERT INTO YT (ytmc, ytdh) VALUES ('会议费', 8)",
                          "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('北京燕山出版社', 8, 'ysc')"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toText() + " -> " + (c.message ? c.message : "stored"));
        ui.shown.clear();
        ListController& list = (*lists).*(c.list);
        ASSERT_TRUE(list.insert());
        // Each bank its own account number unless the case gives one.
        if (&list == &lists->banks)
            list.cursor().setValue("bank_zh", Value("0200001" + list.cursor().text("bank_dh")));
        if (&list == &lists->banks && std::string(c.column) == "bank_zh")
            list.cursor().setValue("bank_name", Value("工商银行海淀支行"));
        list.cursor().setValue(c.column, c.name);
        const int rows = list.cursor().recordCount();
        if (!c.message) {
            const char* idColumn = &list == &lists->purposes ? "ytdh" : &list == &lists->payees ? "dw_dh" : "bank_dh";
            EXPECT_EQ(list.cursor().value(idColumn), Value(c.id));
            EXPECT_TRUE(list.post());
            EXPECT_TRUE(ui.shown.empty());
            EXPECT_EQ(list.cursor().state(), DatasetState::Browse);
            EXPECT_EQ(list.cursor().recordCount(), rows + 1);
            EXPECT_EQ(list.cursor().text(c.column), data::withoutEndBlanks(c.name.toText()));
            continue;
        }
        EXPECT_FALSE(list.post());
        EXPECT_FALSE(list.first());   // moving away does not write it either
        EXPECT_EQ(messages(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(ui.shown[0].caption, "提示");
        EXPECT_EQ(ui.shown[0].icon, ui::Icon::Information);
        EXPECT_EQ(list.cursor().state(), DatasetState::Insert);
        EXPECT_EQ(list.cursor().recordCount(), rows);
        list.cursor().cancel();
    }
    EXPECT_TRUE(ui.errors.empty());
}

// An edited row is compared with the other rows, never with itself: a payee
// whose short code alone changed, a purpose and an account written back
// unchanged, are stored; taking another row's name or account is refused.
TEST_F(ListsFixture, AnEditedRowIsNotItsOwnDuplicate)
{
    open(true);
    struct Case {
        ListController ReferenceLists::*list;
        const char* column;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {&ReferenceLists::purposes, "ytmc", "水电费", nullptr},
        {&ReferenceLists::purposes, "ytmc", "货款", "用途名称重复!"},
        {&ReferenceLists::payees, "dwjm", "hlsxyx", nullptr},
        {&ReferenceLists::payees, "skdw", "国网北京市电力公司", "单位名称重复,请重新输入!"},
        {&ReferenceLists::banks, "bank_zh", "110902345610801", nullptr},
        {&ReferenceLists::banks, "bank_zh", "0200004909020112345", "帐号重复,请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        ui.shown.clear();
        ListController& list = (*lists).*(c.list);
        list.cursor().edit();
        list.cursor().setValue(c.column, Value(c.value));
        if (!c.message) {
            EXPECT_TRUE(list.post());
            EXPECT_TRUE(ui.shown.empty());
            continue;
        }
        EXPECT_FALSE(list.post());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(list.cancel());
    }
    data->rereadLists();
    ASSERT_TRUE(data->addw.locate("dwjm", Value("hlsxyx")));
    EXPECT_EQ(data->addw.text("skdw"), "北京华联商厦有限公司");
}

// Esc after a refused post gives the row up: a refused new payee is not kept
// in the list, not posted later by a move, and an edited one shows its stored
// name again.
TEST_F(ListsFixture, CancelGivesUpARefusedRow)
{
    open(true);
    ASSERT_TRUE(lists->payees.insert());
    lists->adskdw.setValue("skdw", Value("国网北京市电力公司"));
    EXPECT_FALSE(lists->payees.post());
    EXPECT_TRUE(lists->payees.cancel());
    EXPECT_FALSE(lists->payees.pending());
    EXPECT_EQ(lists->adskdw.rowCount(), 7);
    EXPECT_TRUE(lists->payees.last());
    EXPECT_FALSE(lists->payees.cancel());   // nothing pending

    lists->ad_yt.edit();
    lists->ad_yt.setValue("ytmc", Value("货款"));
    EXPECT_FALSE(lists->purposes.post());
    EXPECT_TRUE(lists->purposes.cancel());
    EXPECT_EQ(lists->ad_yt.text("ytmc"), "水电费");
    EXPECT_TRUE(lists->purposes.first());
    EXPECT_EQ(messages(), (std::vector<std::string>{"单位名称重复,请重新输入!", "用途名称重复!"}));
    data->rereadPurposes();
    EXPECT_EQ(data->ZPYT.recordCount(), 6);
}

// A new payee posted without a short code gets its pinyin initials; one given
// by the operator is kept.
TEST_F(ListsFixture, NewPayeeWithoutACodeGetsItsPinyinInitials)
{
    open(true);
    struct Case { const char* name; const char* code; const char* stored; };
    const Case cases[] = {
        {"北京新华书店", nullptr, "bjxhsd"},
        {"ABC科技(北京)有限公司", "", "abckjbjyxgs"},
        {"北京燕山出版社", "ysc", "ysc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lists->payees.insert());
        lists->adskdw.setValue("skdw", Value(c.name));
        if (c.code) lists->adskdw.setValue("dwjm", c.code[0] ? Value(c.code) : Value::null());
        ASSERT_TRUE(lists->payees.post());
        EXPECT_EQ(lists->adskdw.text("dwjm"), c.stored);
    }
    // The picker finds a payee by its new code.
    std::string chosen;
    PayeePicker picker(*lists, ui, [&chosen](const std::string& name) { chosen = name; });
    EXPECT_TRUE(picker.shortCodeLeft("bjxhsd"));
    EXPECT_EQ(chosen, "北京新华书店");
}

// A bank needs its name only: with a name and no account number it is stored,
// numbered by the count of banks, and the cheque window's bank list finds it
// once the list is read again.
TEST_F(ListsFixture, BankWithNameAndNoAccountIsStored)
{
    struct Case { bool demo; const char* name; int id; };
    const Case cases[] = {
        {false, "工商银行海淀支行", 1},   // the first bank of an empty table
        {true, "交通银行", 6},            // after the five of the demo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        lists.reset();
        data.reset();
        std::filesystem::remove(dir.file("banck.mdb"));
        open(c.demo);
        ASSERT_TRUE(lists->banks.insert());
        EXPECT_EQ(lists->AD_bank.value("bank_dh"), Value(c.id));
        lists->AD_bank.setValue("bank_mb", Value("工商银行"));
        EXPECT_FALSE(lists->banks.post());   // no name yet
        EXPECT_EQ(messages(), std::vector<std::string>{"请输入银行名称和帐号!"});
        lists->AD_bank.setValue("bank_name", Value(c.name));
        ASSERT_TRUE(lists->banks.post());
        data->rereadBanks();
        ASSERT_TRUE(data->BANCK.locate("bank_name", Value(c.name)));
        EXPECT_EQ(data->BANCK.integer("bank_dh"), c.id);
        EXPECT_TRUE(data->BANCK.value("bank_zh").isNull());
    }
}

TEST_F(ListsFixture, UnmodifiedNewRowIsGivenUpWhenMovingAway)
{
    open(true);
    ASSERT_TRUE(lists->payees.insert());
    ASSERT_TRUE(lists->payees.first());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(lists->adskdw.recordCount(), 7);
}

TEST_F(ListsFixture, DeleteAsksFirst)
{
    open(true, {"INSERT INTO YT VALUES ('印花税', 7)"});   // no cheque uses it
    ui.answers = {ui::Answer::Cancel, ui::Answer::Ok};
    EXPECT_FALSE(lists->purposes.remove());
    EXPECT_EQ(lists->ad_yt.recordCount(), 7);
    EXPECT_TRUE(lists->purposes.remove());
    EXPECT_EQ(lists->ad_yt.recordCount(), 6);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Question);
}

// A row that stored cheques use is refused before any question, with a
// message that counts them; the row stays.
TEST_F(ListsFixture, DeletingARowThatChequesUseIsRefused)
{
    open(true);
    struct Case { ListController ReferenceLists::*list; const char* message; };
    const Case cases[] = {
        {&ReferenceLists::banks, "该帐号已被1张支票使用,不能删除!"},       // the last of the demo
        {&ReferenceLists::purposes, "该用途已被1张支票使用,不能删除!"},
        {&ReferenceLists::payees, "该收款单位已被1张支票使用,不能删除!"},   // the first payee: 北京华联商厦
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.shown.clear();
        ListController& list = (*lists).*(c.list);
        const int rows = list.cursor().recordCount();
        EXPECT_FALSE(list.remove());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.shown[0].caption, "提示");
        EXPECT_EQ(ui.shown[0].icon, ui::Icon::Information);
        EXPECT_EQ(list.cursor().recordCount(), rows);
    }
    EXPECT_TRUE(ui.errors.empty());
}

// A row of the lists that a cheque whose paper went out uses keeps what the
// cheque shows: the cheque's record would change with it, with no trace in
// its history (renaming the payee of a printed cheque once changed the payee
// the register showed for it). What the cheque does not show may change, and
// a row that only unprinted cheques use may be renamed.
TEST_F(ListsFixture, WhatAChequeOnPaperShowsOfItsListsStaysAsItWas)
{
    open(true);
    const auto idsOf = [&](const char* number) {
        data::Statement row = data->ADO1.prepare("SELECT yh_h, yt_h, dw_h FROM ZPJE WHERE zphm = ?");
        row.bind({Value(number)});
        EXPECT_TRUE(row.step());
        return std::array<Value, 3>{row.value(0), row.value(1), row.value(2)};
    };
    std::vector<data::PrintEntry> printed(1);
    printed[0].chequeNumber = "10203301";
    printed[0].printedAt = "2026-12-13 10:15:07";
    printed[0].operatorName = "admin";
    printed[0].origin = "打印";
    data::appendPrints(data->ADO1, printed);
    data::voidStoredCheque(data->ADO1, {"50336019", "金额写错", "2026-12-13 10:16:00", "admin"});
    const auto onPaper = idsOf("10203301");
    const auto voided = idsOf("50336019");

    constexpr const char* kPayeeKept =
        "该收款单位已用于1张已打印的支票(含作废、兑付),单位名称、账号和开户银行不能再修改!"
        "如需改用新的名称或账号,请增加一个收款单位。";
    constexpr const char* kAccountKept =
        "该帐号已用于1张已打印的支票(含作废、兑付),开户银行、帐号和行号不能再修改!如需改用新的帐号,请增加一个帐号。";
    // 货款: the purpose of both.
    constexpr const char* kPurposeKept =
        "该用途已用于2张已打印的支票(含作废、兑付),用途名称不能再修改!如需改用新的名称,请增加一个用途。";
    struct Case {
        ListController ReferenceLists::*list;
        const char* idColumn;
        Value id;
        const char* column;
        const char* value;
        const char* refusal;   // nothing: stored
    };
    const Case cases[] = {
        {&ReferenceLists::payees, "dw_dh", onPaper[2], "skdw", "改名后的收款单位", kPayeeKept},
        {&ReferenceLists::payees, "dw_dh", onPaper[2], "dw_zh", "6222020200112233445", kPayeeKept},
        {&ReferenceLists::payees, "dw_dh", onPaper[2], "dw_yh", "工商银行北京分行", kPayeeKept},
        {&ReferenceLists::payees, "dw_dh", onPaper[2], "dwjm", "hl", nullptr},
        {&ReferenceLists::banks, "bank_dh", onPaper[0], "bank_zh", "0200004909020199999", kAccountKept},
        {&ReferenceLists::banks, "bank_dh", onPaper[0], "bank_name", "工商银行北京分行", kAccountKept},
        {&ReferenceLists::banks, "bank_dh", onPaper[0], "bank_hh", "102100099996", kAccountKept},
        {&ReferenceLists::banks, "bank_dh", onPaper[0], "bank_mb", "建设银行", nullptr},
        {&ReferenceLists::purposes, "ytdh", onPaper[1], "ytmc", "货款(改)", kPurposeKept},
        {&ReferenceLists::payees, "dw_dh", voided[2], "skdw", "改名后的货运公司", kPayeeKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        ui.shown.clear();
        ListController& list = (*lists).*(c.list);
        ASSERT_TRUE(list.cursor().locate(c.idColumn, c.id));
        const std::string before = list.cursor().text(c.column);
        list.cursor().edit();
        list.cursor().setValue(c.column, Value(c.value));
        if (!c.refusal) {
            EXPECT_TRUE(list.post());
            EXPECT_TRUE(ui.shown.empty());
            continue;
        }
        EXPECT_FALSE(list.post());
        EXPECT_EQ(messages(), std::vector<std::string>{c.refusal});
        EXPECT_TRUE(list.cancel());
        EXPECT_EQ(list.cursor().text(c.column), before);
    }

    // A payee only unprinted cheques use (10203302, 40120086): renamed.
    ui.shown.clear();
    ListController& payees = lists->payees;
    ASSERT_TRUE(payees.cursor().locate("skdw", Value("北京瑞丰科技有限公司")));
    payees.cursor().edit();
    payees.cursor().setValue("skdw", Value("北京瑞丰科技股份有限公司"));
    EXPECT_TRUE(payees.post());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.errors.empty());
}

// Two seats on one database (a server, or a file shared in a network folder)
// show the payee list; seat B renames the third payee (国网北京市电力公司, used by
// no cheque) from what it read before seat A saved or deleted it. B's rename is
// saved only where the row still holds what B read: otherwise B is told in
// Chinese what happened, nothing of B's is written, and B's list is read again
// so that it shows what is stored.
class TwoSeatsOnOneList : public ::testing::TestWithParam<TestEngine> {};

TEST_P(TwoSeatsOnOneList, ARenameOvertakenByAnotherSeatIsRefusedAndTheListReadAgain)
{
    struct Case {
        const char* what;
        std::function<void(ReferenceLists&)> seatA;
        std::string message;       // what seat B is told; empty: B's rename is saved
        std::string storedName;    // the third row's name afterwards
        int rows;
    };
    const auto editThirdRow = [](const char* column, const char* value) {
        return [=](ReferenceLists& lists) {
            lists.adskdw.setRecNo(3);
            lists.adskdw.edit();
            lists.adskdw.setValue(column, Value(value));
            ASSERT_TRUE(lists.payees.post());
        };
    };
    const Case cases[] = {
        {"the same column renamed", editThirdRow("skdw", "国网北京电力"),
         "该收款单位已被其他操作员修改(收款单位“国网北京市电力公司”改为“国网北京电力”),您的修改未保存!",
         "国网北京电力", 7},
        // Refused too: the account would belong to one name, the name to another.
        {"an account typed where there was none", editThirdRow("dw_zh", "0200 0012 3456"),
         "该收款单位已被其他操作员修改(账号“”改为“0200 0012 3456”),您的修改未保存!",
         "国网北京市电力公司", 7},
        {"the row deleted",
         [](ReferenceLists& lists) {
             lists.adskdw.setRecNo(3);
             ASSERT_TRUE(lists.payees.remove());
         },
         "该收款单位已被其他操作员删除,您的修改未保存!", "北京宏达办公设备有限公司", 6},
        // Nothing of the row changed (its empty account and bank are still
        // empty): B's rename is saved.
        {"another row renamed", [](ReferenceLists& lists) {
             lists.adskdw.setRecNo(4);
             lists.adskdw.edit();
             lists.adskdw.setValue("skdw", Value("北京宏达办公"));
             ASSERT_TRUE(lists.payees.post());
         },
         "", "SeatB", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase database(GetParam(), {.demo = true});
        RecordingUi uiA, uiB;
        data::TData dataA(database.address(), 50), dataB(database.address(), 50);
        ReferenceLists seatA(dataA, uiA), seatB(dataB, uiB);
        seatB.adskdw.setRecNo(3);
        seatB.adskdw.edit();
        seatB.adskdw.setValue("skdw", Value("SeatB"));

        uiA.answers = {ui::Answer::Ok};   // to the question before a delete
        c.seatA(seatA);
        ASSERT_TRUE(uiA.errors.empty());
        EXPECT_EQ(seatB.payees.post(), c.message.empty());

        EXPECT_TRUE(uiB.errors.empty()) << uiB.errors.front();
        if (c.message.empty()) {
            EXPECT_TRUE(uiB.shown.empty());
        } else {
            ASSERT_EQ(uiB.shown.size(), 1u);
            EXPECT_EQ(uiB.shown[0].text, c.message);
            EXPECT_EQ(uiB.shown[0].caption, "提示");
        }
        // B's list shows what is stored (read again after a refusal; its own
        // row after a save), on the third row, browsing.
        data::TData reader(database.address());
        data::Dataset stored(reader.ADO1);
        stored.setSql({"select * from skdw"});
        stored.open();
        ASSERT_EQ(stored.recordCount(), c.rows);
        stored.setRecNo(3);
        EXPECT_EQ(stored.text("skdw"), c.storedName);
        EXPECT_EQ(seatB.adskdw.state(), DatasetState::Browse);
        ASSERT_EQ(seatB.adskdw.recordCount(), c.rows);
        EXPECT_EQ(seatB.adskdw.recNo(), 3);
        const int firstRow = c.message.empty() ? 2 : 0, lastRow = c.message.empty() ? 2 : c.rows - 1;
        for (int row = firstRow; row <= lastRow; ++row)
            for (const char* column : {"skdw", "dwjm", "dw_zh"})
                EXPECT_EQ(seatB.adskdw.valueAt(row, seatB.adskdw.fieldByName(column)).toText(),
                          stored.valueAt(row, stored.fieldByName(column)).toText())
                    << "row " << row << " " << column;
    }
}

// Seat B deletes the payee 新华书店 (the last row, used by no cheque) from what
// it read before seat A changed or deleted it. B deletes only the row it saw:
// otherwise it is told in Chinese what happened, nothing is deleted, and its
// list is read again. On a file a payee stored after the delete takes the
// deleted row's place; it is another payee (another number), never deleted
// in its stead.
TEST_P(TwoSeatsOnOneList, ADeleteOvertakenByAnotherSeatIsRefusedAndTheListReadAgain)
{
    struct Case {
        const char* what;
        std::function<void(ReferenceLists&)> seatA;
        std::string message;   // what seat B is told; empty: B's delete happens
        std::vector<std::string> lastNames;   // the names after the seventh row's, as stored afterwards
    };
    const auto onTheLastRow = [](ReferenceLists& lists) { lists.adskdw.setRecNo(8); };
    const auto deleteIt = [=](ReferenceLists& lists) {
        onTheLastRow(lists);
        ASSERT_TRUE(lists.payees.remove());
    };
    const auto addPayee = [](ReferenceLists& lists, const char* name) {
        ASSERT_TRUE(lists.payees.insert());
        lists.adskdw.setValue("skdw", Value(name));
        ASSERT_TRUE(lists.payees.post());
    };
    const Case cases[] = {
        {"the row deleted", deleteIt, "该收款单位已被其他操作员删除!", {}},
        {"the row deleted and another payee stored", [=](ReferenceLists& lists) {
             deleteIt(lists);
             addPayee(lists, "新华文轩");
         },
         "该收款单位已被其他操作员删除!", {"新华文轩"}},
        {"the row renamed", [=](ReferenceLists& lists) {
             onTheLastRow(lists);
             lists.adskdw.edit();
             lists.adskdw.setValue("skdw", Value("新华书店总店"));
             ASSERT_TRUE(lists.payees.post());
         },
         "该收款单位已被其他操作员修改(收款单位“新华书店”改为“新华书店总店”),未删除!", {"新华书店总店"}},
        {"another payee stored", [=](ReferenceLists& lists) { addPayee(lists, "新华文轩"); }, "", {"新华文轩"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase database(GetParam(), {.demo = true});
        {
            data::TData setup(database.address());
            RecordingUi quiet;
            ReferenceLists lists(setup, quiet);
            addPayee(lists, "新华书店");
        }
        RecordingUi uiA, uiB;
        data::TData dataA(database.address(), 50), dataB(database.address(), 50);
        ReferenceLists seatA(dataA, uiA), seatB(dataB, uiB);
        seatB.adskdw.setRecNo(8);

        uiA.answers = {ui::Answer::Ok};
        c.seatA(seatA);
        ASSERT_TRUE(uiA.errors.empty()) << uiA.errors.front();
        uiB.answers = {ui::Answer::Ok};
        EXPECT_EQ(seatB.payees.remove(), c.message.empty());

        EXPECT_TRUE(uiB.errors.empty()) << uiB.errors.front();
        ASSERT_EQ(uiB.shown.size(), c.message.empty() ? 1u : 2u);   // the question, then what happened
        if (!c.message.empty()) {
            EXPECT_EQ(uiB.shown[1].text, c.message);
            EXPECT_EQ(uiB.shown[1].caption, "提示");
        }
        // The seven payees before stay; B's list shows what is stored.
        data::TData reader(database.address());
        data::Dataset stored(reader.ADO1);
        stored.setSql({"select * from skdw"});
        stored.open();
        ASSERT_EQ(stored.recordCount(), 7 + int(c.lastNames.size()));
        for (std::size_t i = 0; i < c.lastNames.size(); ++i)
            EXPECT_EQ(stored.valueAt(7 + int(i), stored.fieldByName("skdw")).toText(), c.lastNames[i]);
        EXPECT_EQ(seatB.adskdw.state(), DatasetState::Browse);
        if (c.message.empty()) {   // B's list without the row B deleted
            EXPECT_EQ(seatB.adskdw.recordCount(), 7);
            continue;
        }
        ASSERT_EQ(seatB.adskdw.recordCount(), stored.recordCount());
        for (int row = 0; row < stored.recordCount(); ++row)
            EXPECT_EQ(seatB.adskdw.valueAt(row, seatB.adskdw.fieldByName("skdw")).toText(),
                      stored.valueAt(row, stored.fieldByName("skdw")).toText())
                << "row " << row;
    }
}

// The user-unit window saves its one row as the lists do: not over what
// another seat saved or deleted since, in Chinese, naming what changed.
TEST_P(TwoSeatsOnOneList, AUserUnitSaveOvertakenByAnotherSeatIsRefusedAndReadAgain)
{
    struct Case {
        const char* what;
        const char* seatA;      // a statement of another seat
        std::string message;    // empty: B's change is saved
        std::string storedName;
    };
    const Case cases[] = {
        {"the unit renamed", "UPDATE USE_DW SET uses_dwmc = '北京瑞丰科技股份有限公司'",
         "该使用单位信息已被其他操作员修改(单位名称“北京瑞丰科技有限公司”改为“北京瑞丰科技股份有限公司”),您的修改未保存!",
         "北京瑞丰科技股份有限公司"},
        {"the row deleted", "DELETE FROM USE_DW", "该使用单位信息已被其他操作员删除,您的修改未保存!", ""},
        {"nothing changed", "UPDATE USE_DW SET uses_lxr = uses_lxr", "", "北京瑞丰科技有限公司"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase database(GetParam(), {.demo = true});
        RecordingUi ui;
        data::TData seatB(database.address(), 50);
        ReferenceLists lists(seatB, ui);
        seatB.SYDW.edit();
        seatB.SYDW.setValue("uses_lxr", Value("张伟"));
        data::TData(database.address()).ADO1.execute(c.seatA);

        EXPECT_EQ(lists.saveUserUnit(), c.message.empty());
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        if (c.message.empty()) {
            EXPECT_TRUE(ui.shown.empty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, c.message);
            EXPECT_EQ(ui.shown[0].caption, "提示");
        }
        // The window shows what is stored.
        data::TData reader(database.address());
        EXPECT_EQ(reader.SYDW.text("uses_dwmc"), c.storedName);
        EXPECT_EQ(reader.SYDW.text("uses_lxr"), c.message.empty() ? "张伟" : c.storedName.empty() ? "" : "李娜");
        EXPECT_EQ(seatB.SYDW.state(), DatasetState::Browse);
        EXPECT_EQ(seatB.SYDW.text("uses_dwmc"), c.storedName);
        EXPECT_EQ(seatB.SYDW.text("uses_lxr"), reader.SYDW.text("uses_lxr"));
    }
}

// Two seats add a row of the same new name at the same moment: seat B's
// post comes after seat A's check found the name free and before A's row is
// written. B waits for A (and, with the short wait these seats have, gives
// up with an error): the name is stored once. Checked outside the post's
// transaction, both posts went through and the list held the name twice.
TEST_P(TwoSeatsOnOneList, ANameCheckedFreeStaysFreeUntilTheRowIsWritten)
{
    struct Case {
        const char* list;
        const char* column;
        data::Dataset ReferenceLists::*cursor;   // nullptr: the operators (TData::users)
        std::function<std::optional<std::string>(data::TData&, data::Dataset&)> check;
    };
    const Case cases[] = {
        {"payees", "skdw", &ReferenceLists::adskdw,
         [](data::TData& d, data::Dataset& c) { return d.checkPayeeBeforePost(c.value("skdw"), c.rowid()); }},
        {"purposes", "ytmc", &ReferenceLists::ad_yt,
         [](data::TData& d, data::Dataset& c) { return d.checkPurposeBeforePost(c.value("ytmc"), c.rowid()); }},
        {"operators", "user_name", nullptr,
         [](data::TData& d, data::Dataset& c) { return d.checkOperatorBeforePost(c.value("user_name"), c.rowid()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TestDatabase database(GetParam(), {.demo = true});
        RecordingUi uiA, uiB;
        data::TData dataA(database.address(), 50), dataB(database.address(), 50);
        ReferenceLists listsA(dataA, uiA), listsB(dataB, uiB);
        const auto cursorOf = [&](data::TData& d, ReferenceLists& lists) -> data::Dataset& {
            return c.cursor ? lists.*c.cursor : d.users;
        };
        const auto rules = [&](data::TData& d, std::function<void()> afterCheck) {
            ListController::Rules r;
            r.checkBeforePost = [&d, &c, afterCheck](data::Dataset& cursor) {
                auto refusal = c.check(d, cursor);
                if (!refusal && afterCheck) afterCheck();
                return refusal;
            };
            return r;
        };
        ListController seatB(cursorOf(dataB, listsB), uiB, rules(dataB, {}));
        bool seatBPosted = false;
        ListController seatA(cursorOf(dataA, listsA), uiA, rules(dataA, [&] {
                                 if (std::exchange(seatBPosted, true)) return;
                                 data::Dataset& b = cursorOf(dataB, listsB);
                                 b.append();
                                 b.setValue(c.column, Value("同名新增"));
                                 EXPECT_FALSE(seatB.post());
                             }));
        data::Dataset& a = cursorOf(dataA, listsA);
        a.append();
        a.setValue(c.column, Value("同名新增"));
        EXPECT_TRUE(seatA.post());
        ASSERT_TRUE(seatBPosted);
        EXPECT_EQ(uiB.errors.size(), 1u);
        EXPECT_TRUE(uiA.errors.empty()) << uiA.errors.front();

        data::TData reader(database.address());
        data::Statement count = reader.ADO1.prepare(
            fmt::format("SELECT count(*) FROM {} WHERE {} = ?", cursorOf(dataA, listsA).tableName(), c.column));
        count.bind({Value("同名新增")});
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoSeatsOnOneList, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST_F(ListsFixture, UserUnitIsSavedAndStartedWhenMissing)
{
    open(false);
    data->SYDW.edit();   // the window's boxes start the row
    data->SYDW.setValue("uses_dwmc", Value("测试单位"));
    ASSERT_TRUE(lists->saveUserUnit());
    data::TData again(data->path());
    EXPECT_EQ(again.SYDW.text("uses_dwmc"), "测试单位");
}

// The user unit is saved only with its name and with every box one line: a
// refusal names the box and the character, and nothing is stored.
TEST_F(ListsFixture, UserUnitNeedsItsNameAndNoLineBreakInAnyBox)
{
    open(true);
    const struct {
        const char* column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"uses_dwmc", "", "请输入单位名称!"},
        {"uses_dwmc", "   ", "请输入单位名称!"},
        {"uses_dwmc", "\u3000", "请输入单位名称!"},
        {"uses_dwmc", "北京瑞丰\n科技有限公司", "单位名称中不能有换行符!"},
        {"uses_addrs", "北京市\n海淀区", "单位地址中不能有换行符!"},
        {"uses_lxr", "李\t娜", "联系人中不能有制表符!"},
        {"E_MAIL", "caiwu@ruifeng-tech.com.cn\r\n", "EMAIL地址中不能有回车符!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ui.shown.clear();
        data->SYDW.edit();
        data->SYDW.setValue(c.column, Value(c.typed));
        EXPECT_FALSE(lists->saveUserUnit());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(ui.errors.empty());
        data::TData again(data->path());
        EXPECT_EQ(again.SYDW.text("uses_dwmc"), "北京瑞丰科技有限公司");
        EXPECT_NE(again.SYDW.text(c.column), c.typed);
        data->SYDW.cancel();
    }
    // A name with the other boxes one line each is saved.
    ui.shown.clear();
    data->SYDW.edit();
    data->SYDW.setValue("uses_addrs", Value("北京市海淀区"));
    EXPECT_TRUE(lists->saveUserUnit());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(data::TData(data->path()).SYDW.text("uses_addrs"), "北京市海淀区");
}

struct PickerFixture : ListsFixture {
    std::vector<std::string> chosen;
    std::unique_ptr<PayeePicker> picker;
    void SetUp() override
    {
        open(true, {"UPDATE skdw SET dwjm = NULL WHERE dw_dh = 3"});
        picker = std::make_unique<PayeePicker>(*lists, ui,
                                               [this](const std::string& name) { chosen.push_back(name); });
    }
};

TEST_F(PickerFixture, ShortCodeFoundChoosesThePayee)
{
    EXPECT_TRUE(picker->shortCodeLeft("hdbg"));
    EXPECT_EQ(messages(), std::vector<std::string>{"是该单位吗!"});
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(chosen, std::vector<std::string>{"北京宏达办公设备有限公司"});
}

TEST_F(PickerFixture, ShortCodeNotFoundKeepsThePickerOpen)
{
    for (const char* code : {"nope", "", "HDBG", "hdb"}) {
        SCOPED_TRACE(code);
        ui.shown.clear();
        EXPECT_FALSE(picker->shortCodeLeft(code));
        EXPECT_EQ(messages(), std::vector<std::string>{"请增加新单位!"});
    }
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PickerFixture, ConfirmTakesTheCurrentRow)
{
    lists->adskdw.setRecNo(5);
    EXPECT_TRUE(picker->confirm());
    EXPECT_EQ(chosen, std::vector<std::string>{"中关村科技园物业管理有限公司"});
    EXPECT_TRUE(ui.shown.empty());
}

// Rows another seat or the payment import stored after the lists were read
// are in the picker when it opens again, and in the windows when they open;
// each cursor stays on its row, and a row being typed is left as it is.
TEST_F(PickerFixture, RowsStoredSinceAreReadWhenTheListsOpenAgain)
{
    lists->adskdw.setRecNo(5);
    lists->ad_yt.edit();
    lists->ad_yt.setValue("ytmc", Value("正在输入"));
    data::TData otherSeat(data->path());
    otherSeat.ADO1.execute("INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('新华书店', 8, 'xhsd')");
    otherSeat.ADO1.execute("INSERT INTO BANK (bank_name, bank_zh, bank_dh) VALUES ('邮储银行', '6221', 6)");
    otherSeat.ADO1.execute("INSERT INTO YT (ytmc, ytdh) VALUES ('会费', 99)");

    picker->opened();
    EXPECT_EQ(lists->adskdw.recordCount(), 8);
    EXPECT_EQ(lists->adskdw.text("skdw"), "中关村科技园物业管理有限公司");
    EXPECT_TRUE(lists->adskdw.locate("skdw", Value("新华书店")));
    EXPECT_TRUE(picker->confirm());
    EXPECT_EQ(chosen.back(), "新华书店");
    EXPECT_TRUE(lists->AD_bank.locate("bank_name", Value("邮储银行")));
    EXPECT_EQ(lists->ad_yt.state(), DatasetState::Edit);
    EXPECT_EQ(lists->ad_yt.text("ytmc"), "正在输入");
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
