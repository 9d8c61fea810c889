// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The window 导入付款清单 without a screen: what its buttons settle, the
// questions it asks through the UI services, a review another seat overtook,
// and what it hands to 批量打印. (payment_import_x11 drives it on a display.)

#include "app/data/chequebook.h"
#include "app/data/listnames.h"
#include "app/windows/paymentimportwindow.h"
#include "tests/app/datafixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

std::string verdictAt(const PaymentImportWindow& w, int row) { return w.rowsTable->item(row, 1)->text().toStdString(); }
std::string numberAt(const PaymentImportWindow& w, int row) { return w.rowsTable->item(row, 2)->text().toStdString(); }

// The demo database and the window over it, 李娜 logged in on 2026-12-14,
// the 招商银行 account chosen.
class PaymentWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::testApplication();
        data::writeChequeDatabase(path, {.demo = true});
        tdata = std::make_unique<data::TData>(path);
    }
    // The 招商银行 account's book of transfer cheques from 50336001.
    void registerTheBook()
    {
        data::ChequeBook book{0, 5, data::kTransferCheque, "50336001", 50, "", "", "2026-12-01 09:00:00", "admin"};
        data::registerBook(tdata->ADO1, book);
    }
    PaymentImportWindow& window()
    {
        if (!window_) {
            window_ = std::make_unique<PaymentImportWindow>(*tdata, [] { return std::string("李娜"); }, nullptr,
                                                            [] { return encodeDateTime({2026, 12, 14}, {9, 0, 0, 0}); });
            window_->accountBox->setCurrentIndex(4);   // 招商银行北京分行营业部 110902345610801
        }
        return *window_;
    }
    // Writes the list (as bytes) into a file and reads it in the window.
    PaymentImportWindow& readList(const std::string& written, const char* name = "list.csv")
    {
        const std::string list = dir.file(name);
        std::ofstream(list, std::ios::binary) << written;
        window().fileBox->setText(QString::fromStdString(list));
        window().readFile();
        return window();
    }

    testsupport::ScopedRecordingUi ui;
    TempDir dir;
    std::string path = dir.file("banck.mdb");
    std::unique_ptr<data::TData> tdata;

private:
    std::unique_ptr<PaymentImportWindow> window_;
};

TEST_F(PaymentWindow, QuestionsAreSettledByTheOperatorAndOnlyWhatWasShownIsStored)
{
    registerTheBook();
    PaymentImportWindow& w = window();
    std::vector<std::string> printed;
    w.setBatchPrinter([&](const std::vector<std::string>& numbers) { printed = numbers; });
    readList("收款单位,金额,用途\n"
             "北京华联商厦有限公司,100,货款\n"
             "上海新客户有限公司,200,货款\n"
             "北京宏达办公设备有限公司,300,运费\n"
             "北京瑞丰科技有限公司,12.345,货款\n");
    ASSERT_EQ(w.rowsTable->rowCount(), 4);
    EXPECT_EQ(verdictAt(w, 0), "可保存");
    EXPECT_EQ(numberAt(w, 0), "50336001");
    EXPECT_EQ(verdictAt(w, 1), "待确认");
    EXPECT_EQ(verdictAt(w, 2), "待确认");
    EXPECT_EQ(verdictAt(w, 3), "不保存");

    // The new payee: 否 leaves the question, 是 settles it (added only when stored).
    w.rowsTable->selectRow(1);
    ui.answers = {ui::Answer::No};
    w.addPayee();
    EXPECT_EQ(verdictAt(w, 1), "待确认");
    ui.answers = {ui::Answer::Yes};
    w.addPayee();
    EXPECT_EQ(verdictAt(w, 1), "可保存");
    EXPECT_EQ(numberAt(w, 1), "50336002");
    EXPECT_FALSE(tdata->payeeId("上海新客户有限公司"));
    // A purpose from the list for the third row.
    w.rowsTable->selectRow(2);
    w.purposeBox->setCurrentIndex(w.purposeBox->findText(QString::fromUtf8("办公用品")));
    w.choosePurpose();
    EXPECT_EQ(verdictAt(w, 2), "可保存");

    // Another seat stores a cheque under the first number shown: 确定 stores nothing and shows the new review.
    data::Connection other;
    other.open(path, data::kDatabasePassword);
    other.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-14 00:00:00', "
                  "'50336001', 2, 5, 1, 1)");
    ui.shown.clear();
    ui.answers = {ui::Answer::Yes};   // only the ready rows
    w.store();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_THAT(ui.shown[0].text, HasSubstr("是否只保存可保存的 3 行"));
    EXPECT_THAT(ui.shown[1].text, HasSubstr("其他操作员刚保存了支票"));
    EXPECT_EQ(numberAt(w, 0), "50336002");
    EXPECT_FALSE(tdata->payeeId("上海新客户有限公司"));

    // 确定 again: stored, the refused row not exported (否), the three printed at once.
    ui.shown.clear();
    ui.answers = {ui::Answer::Yes, ui::Answer::Ok, ui::Answer::No, ui::Answer::Yes};
    w.store();
    ASSERT_EQ(ui.shown.size(), 4u);
    EXPECT_EQ(ui.shown[1].text, "已保存 3 张支票,支票号码 50336002-50336004!");
    EXPECT_THAT(ui.shown[2].text, HasSubstr("有 1 行未保存"));
    EXPECT_EQ(printed, (std::vector<std::string>{"50336002", "50336003", "50336004"}));
    EXPECT_TRUE(tdata->payeeId("上海新客户有限公司"));
    // The refused row stays, alone; 确定 once more stores nothing.
    ASSERT_EQ(w.rowsTable->rowCount(), 1);
    EXPECT_EQ(verdictAt(w, 0), "不保存");
    ui.shown.clear();
    w.store();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "清单中没有可保存的行!");
    EXPECT_TRUE(ui.errors.empty());
}

// What the table shows of a cell: one line, each control character visible.
TEST(PaymentImportWindow, ControlCharactersAreShownOnOneLine)
{
    const struct {
        const char* written;
        const char* shown;
    } cases[] = {
        {"北京华联\n商厦", "北京华联↵商厦"},
        {"北京华联\r\n商厦\r", "北京华联↵商厦↵"},   // \r\n is one line break
        {"a\u2028b\u2029", "a↵b↵"},
        {"\t货款\x07\x7f\u0085", "→货款[U+0007][U+007F][U+0085]"},
        {"한😀 \xff\xc2", "한😀 \xff\xc2"},           // no control character, bytes that are not UTF-8 kept
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(data::withControlCharactersShown(c.written), c.shown) << c.written;
}

// A payee with a line break inside a quoted CSV cell is refused; the table
// shows it and its reasons on one line, and the rows exported keep it as written.
TEST_F(PaymentWindow, ARefusedCellWithALineBreakKeepsTheTableRowWhole)
{
    PaymentImportWindow& w = readList("收款单位,金额,用途,附加信息\r\n"
                                      "\"北京华联\r\n商厦\",100,货款,\"第一批\t尾款\"\r\n");
    ASSERT_EQ(w.rowsTable->rowCount(), 1);
    EXPECT_EQ(verdictAt(w, 0), "不保存");
    const auto cell = [&](int column) { return w.rowsTable->item(0, column)->text().toStdString(); };
    EXPECT_EQ(cell(3), "北京华联↵商厦");
    EXPECT_EQ(cell(7), "第一批→尾款");
    EXPECT_THAT(cell(8), HasSubstr("收款单位“北京华联↵商厦”不在收款单位列表中"));
    EXPECT_THAT(cell(8), HasSubstr("收款单位中有回车符"));
    for (int column = 0; column < w.rowsTable->columnCount(); ++column)
        EXPECT_FALSE(w.rowsTable->item(0, column)->text().contains(QRegularExpression("[\\r\\n\\t]")))
            << column;

    const std::string exported = dir.file("refused.csv");
    ui.files = {exported};
    w.exportRows();
    std::ifstream in(exported, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(written, HasSubstr("北京华联\r\n商厦"));
    EXPECT_THAT(written, HasSubstr("第一批\t尾款"));
    EXPECT_TRUE(ui.errors.empty());
}

// A CSV list that cannot be read is named as what it is: an empty file, a
// list without the columns or without rows (a CSV file has no worksheet).
TEST_F(PaymentWindow, AnEmptyOrRowlessCsvListIsNamedAsItIs)
{
    PaymentImportWindow& w = window();
    const struct {
        const char* file;
        const char* written;
        const char* message;   // {0}: the file
    } cases[] = {
        {"empty.csv", "", "文件“{0}”是空文件!"},
        {"header.csv", "收款单位,金额,用途\n", "清单“{0}”中没有付款行!"},
        {"other.csv", "名称,数量\n北京华联商厦有限公司,100\n", "清单“{0}”中找不到收款单位列和金额列!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string list = dir.file(c.file);
        ui.shown.clear();
        readList(c.written, c.file);
        ASSERT_EQ(ui.shown.size(), 1u);
        std::string expected = c.message;
        expected.replace(expected.find("{0}"), 3, list);
        EXPECT_EQ(ui.shown[0].text, expected);
        EXPECT_EQ(ui.shown[0].caption, "提示");
        EXPECT_EQ(w.rowsTable->rowCount(), 0);
    }
    EXPECT_TRUE(ui.errors.empty());
}

// A row that is not stored offers no payee to add: its payee's name could
// not be listed (a line break, a character GBK cannot hold), and nothing
// would be stored with it.
TEST_F(PaymentWindow, ARowNotStoredOffersNoPayeeToAdd)
{
    registerTheBook();
    PaymentImportWindow& w = readList("收款单位,金额,用途\n"
                                      "\"北京华联\n商厦\",100,货款\n"
                                      "北京华联商厦😀,200,货款\n"
                                      "上海新客户有限公司,300,货款\n");
    ASSERT_EQ(w.rowsTable->rowCount(), 3);
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(verdictAt(w, row), "不保存");
        w.rowsTable->selectRow(row);
        EXPECT_FALSE(w.addPayeeButton->isEnabled());
        ui.shown.clear();
        ui.answers = {ui::Answer::Yes};
        w.addPayee();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "这一行不保存,不必增加它的收款单位!");
        EXPECT_EQ(verdictAt(w, row), "不保存");
    }
    // A row only asked about still offers its new payee.
    EXPECT_EQ(verdictAt(w, 2), "待确认");
    w.rowsTable->selectRow(2);
    EXPECT_TRUE(w.addPayeeButton->isEnabled());
    EXPECT_TRUE(ui.errors.empty());
}

// A new payee is added with the bank and account its rows give: rows that
// give two are refused, saying so in the table, and offer no payee to add; a
// row that gives them after one that does not fills them in. The 日期 column
// shows the row's date, the window's 出票日期 for a row without one, and a
// date that cannot be read as written.
TEST_F(PaymentWindow, RowsThatGiveANewPayeeTwoAccountsAreRefusedAndDatesShowAsWritten)
{
    registerTheBook();
    PaymentImportWindow& w = readList("收款单位,金额,用途,开户银行,账号,日期\n"
                                      "测试单位有限公司,1,货款,工商银行A,111,\n"
                                      "测试单位有限公司,2,货款,建设银行B,222,\n"
                                      "测试单位(北京)有限公司,3,货款,,,2026-12-20\n"
                                      "测试单位(北京)有限公司,4,货款,农业银行,333,2026-02-30\n"
                                      "测试单位(北京)有限公司,5,货款,,,\n");
    ASSERT_EQ(w.rowsTable->rowCount(), 5);
    const auto cell = [&](int row, int column) { return w.rowsTable->item(row, column)->text().toStdString(); };
    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(verdictAt(w, row), "不保存");
        EXPECT_THAT(cell(row, 8), HasSubstr("新收款单位“测试单位有限公司”的开户银行第 2 行是“工商银行A”,第 3 行是"
                                            "“建设银行B”,无法确定增加哪一个,请在清单中改成一致"));
        w.rowsTable->selectRow(row);
        EXPECT_FALSE(w.addPayeeButton->isEnabled());
    }
    EXPECT_EQ(cell(2, 6), "2026-12-20");
    EXPECT_EQ(cell(3, 6), "2026-02-30");
    EXPECT_EQ(cell(4, 6), "2026-12-14");
    EXPECT_EQ(verdictAt(w, 3), "不保存");

    w.rowsTable->selectRow(2);
    ui.answers = {ui::Answer::Yes};
    w.addPayee();
    ASSERT_EQ(verdictAt(w, 2), "可保存");
    ASSERT_EQ(verdictAt(w, 4), "可保存");
    ui.answers = {ui::Answer::Yes, ui::Answer::Ok, ui::Answer::No, ui::Answer::No};
    w.store();
    const std::optional<int> added = tdata->payeeId("测试单位(北京)有限公司");
    ASSERT_TRUE(added);
    data::Statement s = tdata->ADO1.prepare("SELECT dw_yh, dw_zh FROM skdw WHERE dw_dh = ?");
    s.bind({Value(*added)});
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toText(), "农业银行");
    EXPECT_EQ(s.value(1).toText(), "333");
    EXPECT_FALSE(tdata->payeeId("测试单位有限公司"));
    EXPECT_TRUE(ui.errors.empty());
}

} // namespace
