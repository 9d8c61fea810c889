// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows built around a list, used without a mouse: Tab leaves the list
// for the next control (it never goes round the list's cells), 批量打印 ticks
// the current row with Space and presses its buttons with Alt and a letter,
// and 支票簿 takes the count of forms as typed, its refusal the book's own.

#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/chequevoid.h"
#include "app/windows/batchprintwindow.h"
#include "app/windows/chequebookwindow.h"
#include "app/windows/historydialog.h"
#include "app/windows/registerwindow.h"
#include "app/windows/tform9.h"
#include "app/widgets/dateedit.h"
#include "tests/app/chequewindow_fixture.h"
#include "tests/app/datafixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;

namespace {

struct ListKeys : testsupport::ChequeWindowFixture {
    void registerBook(const char* first, int count)
    {
        data::ChequeBook book;
        book.bankId = 5;
        book.chequeType = data::kTransferCheque;
        book.firstNumber = first;
        book.formCount = count;
        book.registeredAt = "2026-12-01 09:00:00";
        book.registeredBy = "admin";
        data::registerBook(data->ADO1, book);
    }
};

QWidget* focused() { return QApplication::focusWidget(); }

std::string nameOf(const QWidget* w) { return w ? w->objectName().toStdString() : "(none)"; }

} // namespace

// In each window a list of several rows: Tab from the list goes to the
// control after it, Shift+Tab from there back to the list.
TEST_F(ListKeys, TabLeavesEveryListForTheNextControl)
{
    registerBook("50336001", 50);
    registerBook("77000001", 25);
    ChequeBookWindow books(*data, std::nullopt);
    BatchPrintWindow batch(*data, dir.path(), 0);
    batch.fromEdit->setDate(QDate(2008, 1, 1));
    RegisterWindow cheques(data->ADO1, [](std::int64_t, const std::string&) {});
    std::vector<data::HistoryEntry> entries(3);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].id = std::int64_t(i + 1);
        entries[i].chequeNumber = "10203301";
        entries[i].changedAt = "2026-12-13 10:15:0" + std::to_string(i);
        entries[i].operatorName = "admin";
        entries[i].action = "修改";
    }
    HistoryDialog history("10203301", entries);
    TForm9 picker(*lists, [](const std::string&) {});

    struct Case {
        const char* window;
        QWidget& shown;
        QAbstractItemView* list;
        QWidget* next;
    };
    const Case cases[] = {
        {"支票簿", books, books.books, books.account},
        {"批量打印", batch, batch.table, batch.allButton},
        {"支票登记簿", cheques, cheques.grid, cheques.monthTotalsBox},
        {"支票历史", history, history.table, history.findChild<QPushButton*>("closeButton")},
        {"选择单位", picker, picker.dwxz, picker.cjm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        showActive(c.shown);
        ASSERT_GE(c.list->model()->rowCount(), 2);
        c.list->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), c.list);
        QTest::keyClick(c.list, Qt::Key_Tab);
        EXPECT_EQ(focused(), c.next) << nameOf(focused());
        QTest::keyClick(focused(), Qt::Key_Backtab);
        EXPECT_EQ(focused(), c.list) << nameOf(focused());
        c.shown.hide();
    }
}

// 批量打印 from the keyboard: Tab walks the buttons in the order they stand,
// Space ticks the current row whichever of its cells is current, Alt and a
// letter presses a button.
TEST_F(ListKeys, BatchPrintTicksWithSpaceAndPressesItsButtonsWithAlt)
{
    BatchPrintWindow batch(*data, dir.path(), 0);
    batch.fromEdit->setDate(QDate(2008, 1, 1));
    showActive(batch);
    ASSERT_EQ(batch.table->rowCount(), 7);

    batch.allButton->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        walked.push_back(nameOf(focused()));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"BitBtn2", "BitBtn3", "BitBtn4", "ccontent", "BitBtn5", "BitBtn6"}));

    const auto ticked = [&] {
        std::vector<std::string> numbers;
        for (const BatchSelection::Row& r : batch.selection().rows())
            if (r.ticked) numbers.push_back(r.cheque.number);
        return numbers;
    };
    const std::string second = batch.table->item(1, 0)->text().toStdString();
    batch.table->setFocus(Qt::TabFocusReason);
    batch.table->setCurrentCell(1, 3);   // the type: no box to tick there
    QTest::keyClick(batch.table, Qt::Key_Space);
    EXPECT_EQ(ticked(), std::vector<std::string>{second});
    EXPECT_EQ(batch.table->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(batch.countLabel->text().toStdString(), "已选 1 张,共 7 张");
    QTest::keyClick(batch.table, Qt::Key_Space);
    EXPECT_TRUE(ticked().empty());

    // Alt and the letter, from the list. A button pressed so shows itself
    // down a moment before it acts.
    const auto altAndUntil = [&](Qt::Key letter, const std::function<bool()>& done) {
        QTest::keyClick(focused(), letter, Qt::AltModifier);
        return QTest::qWaitFor(done, 5000);
    };
    EXPECT_TRUE(altAndUntil(Qt::Key_A, [&] { return ticked().size() == 7; }));
    EXPECT_TRUE(altAndUntil(Qt::Key_N, [&] { return ticked().empty(); }));
    batch.table->setCurrentCell(3, 0);
    const std::string fourth = batch.table->item(3, 0)->text().toStdString();
    EXPECT_TRUE(altAndUntil(Qt::Key_U, [&] { return batch.selection().rows()[2].cheque.number == fourth; }));
    EXPECT_TRUE(altAndUntil(Qt::Key_D, [&] { return batch.selection().rows()[3].cheque.number == fourth; }));
    EXPECT_TRUE(altAndUntil(Qt::Key_C, [&] { return focused() == batch.contentBox; }));
    EXPECT_TRUE(altAndUntil(Qt::Key_T, [&] { return focused() == batch.toEdit; }));
    // 打印 with nothing ticked says so.
    ui.shown.clear();
    EXPECT_TRUE(altAndUntil(Qt::Key_P, [&] { return !ui.shown.empty(); }));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "请勾选要打印的支票!");
}

// The count of forms reaches the book's own check as typed: 0 and 100000 are
// refused with its message and nothing is registered, never stored as another
// count; on both engines.
class ChequeBookCount : public ::testing::TestWithParam<TestEngine> {};

TEST_P(ChequeBookCount, IsTakenAsTypedAndRefusedByTheBooksOwnCheck)
{
    testsupport::testApplication();
    TestDatabase database(GetParam(), data::DatabaseFileOptions{.demo = true});
    data::TData data(database.address());
    ASSERT_TRUE(data.login("admin", "579"));
    testsupport::ScopedRecordingUi ui;
    ChequeBookWindow window(data, 5);
    window.show();

    struct Case {
        const char* typed;
        const char* refusal;   // nothing: stored with this count
        int stored;
    };
    const Case cases[] = {
        {"0", "支票张数应为 1 至 100 张,现在是 0 张!", 0},
        {"100000", "支票张数应为 1 至 100 张,现在是 100000 张!", 0},
        {"101", "支票张数应为 1 至 100 张,现在是 101 张!", 0},
        {"", "支票张数应为 1 至 100 张,现在是 0 张!", 0},
        {"100", nullptr, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.shown.clear();
        window.firstNumber->setText("60000001");
        window.count->setFocus();
        QTest::keyClick(window.count, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.count, Qt::Key_Delete);
        QTest::keyClicks(window.count, c.typed);
        QTest::mouseClick(window.registerButton, Qt::LeftButton);
        const std::vector<data::ChequeBook> books = data::readBooks(data.ADO1);
        if (c.refusal) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, c.refusal);
            EXPECT_TRUE(books.empty());
        } else {
            EXPECT_TRUE(ui.shown.empty());
            ASSERT_EQ(books.size(), 1u);
            EXPECT_EQ(books[0].formCount, c.stored);
        }
    }
}

// 作废空白支票 checks the number before it asks a reason: one no blank form
// has is refused at once, with why; a blank form's number is voided.
TEST_P(ChequeBookCount, AVoidOfABlankChecksTheNumberBeforeAskingTheReason)
{
    testsupport::testApplication();
    TestDatabase database(GetParam(), data::DatabaseFileOptions{.demo = true});
    data::TData data(database.address());
    ASSERT_TRUE(data.login("admin", "579"));
    data::ChequeBook book;
    book.bankId = 5;
    book.chequeType = data::kTransferCheque;
    book.firstNumber = "50336001";
    book.formCount = 50;
    book.registeredAt = "2026-12-01 09:00:00";
    book.registeredBy = "admin";
    data::registerBook(data.ADO1, book);
    data::voidBlankForm(data.ADO1, {"50336002", "卡纸", "2026-12-10 09:00:00", "admin"});
    testsupport::ScopedRecordingUi ui;
    ChequeBookWindow window(data, 5);
    window.show();
    const struct {
        const char* number;
        const char* refusal;   // nothing: voided
    } cases[] = {
        {"50336019", "号码“50336019”已有支票,请作废该支票,而不是空白支票!"},
        {"60000001", "号码“60000001”不在任何支票簿中,请先登记支票簿!"},
        {"50336002", "号码“50336002”已经作废!"},
        {"50336003", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ui.shown.clear();
        ui.asked.clear();
        ui.inputs = {std::string(c.number), std::string("卡纸")};
        QTest::mouseClick(window.voidBlankButton, Qt::LeftButton);
        if (c.refusal) {
            EXPECT_EQ(ui.asked.size(), 1u);
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, c.refusal);
        } else {
            EXPECT_EQ(ui.asked.size(), 2u);
            EXPECT_TRUE(ui.shown.empty());
            EXPECT_EQ(data::chequeStatus(data.ADO1, c.number).state, data::ChequeState::Voided);
        }
    }
    EXPECT_EQ(data::chequeStatus(data.ADO1, "50336019").state, data::ChequeState::Unprinted);
}

INSTANTIATE_TEST_SUITE_P(Engines, ChequeBookCount, ::testing::ValuesIn(enginesUnderTest()), engineName);
