// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque window and the reference-list windows as widgets, on a demo
// database: what they show, the Down/Up focus walk, the drop-down over the
// template cell, the picker's double click and short code.

#include "app/data/chequehistory.h"
#include "app/data/printjournal.h"
#include "app/lists/referencelists.h"
#include "app/widgets/altkeys.h"
#include "app/widgets/calculator.h"
#include "app/widgets/dosmove.h"
#include "app/widgets/navigator.h"
#include "app/widgets/numberedit.h"
#include "app/widgets/buttonedit.h"
#include "app/widgets/titlelabel.h"
#include "controls/amountgrid/currencyedit.h"
#include "controls/amountgrid/currencylabel.h"
#include <QGroupBox>
#include "app/windows/batchprintwindow.h"
#include "app/windows/historydialog.h"
#include "app/windows/tform1.h"
#include "app/windows/tform3.h"
#include "app/windows/tform4.h"
#include "app/windows/tform5.h"
#include "app/windows/tform6.h"
#include "app/windows/tform8.h"
#include "app/windows/tform9.h"
#include "tests/app/chequewindow_fixture.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/qt_application.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QTableWidget>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include "app/widgets/dateedit.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

using testsupport::typeText;

struct WindowsFixture : testsupport::ChequeWindowFixture {
    // The focus is on `w` or inside it (a combo box's edit, a composite's edit).
    static bool focusIn(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f) || f->focusProxy() == w);
    }
};

// A cheque whose many fields were changed: its history still fits the window
// as it opens, 原因 in view without a sideways scroll; the long 变更 ends in
// "…" and is read whole in its tooltip.
TEST_F(WindowsFixture, TheHistoryFitsItsWindowWithTheLongChangesInTheirTooltips)
{
    data::HistoryEntry changed;
    changed.chequeNumber = "50336019";
    changed.changedAt = "2026-12-13 10:15:07";
    changed.operatorName = "出纳";
    changed.action = data::historyaction::kUpdated;
    changed.changes = {{"收款单位", "北京瑞丰科技有限公司第一分公司", "上海浦东新区张江高科技园区某某信息技术有限公司"},
                       {"金额", "1,200.00", "12,000.00"},
                       {"出票日期", "2026-12-01", "2026-12-13"},
                       {"用途", "办公用品", "会议费及差旅费报销"}};
    changed.reason = "收款单位名称写错";
    app::HistoryDialog dialog("50336019", {changed});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* table = dialog.table;
    const int viewport = table->viewport()->width();
    const QFontMetrics metrics(table->font());
    const int reason = 5, changes = 4;
    EXPECT_LE(table->columnViewportPosition(reason) + table->columnWidth(reason), viewport);
    EXPECT_GE(table->columnWidth(reason), metrics.horizontalAdvance(QString::fromUtf8("收款单位名称写错")));
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    const QString whole = QString::fromStdString(data::describeChanges(changed));
    EXPECT_GT(metrics.horizontalAdvance(whole), table->columnWidth(changes));   // shown cut short
    EXPECT_EQ(table->item(0, changes)->text(), whole);
    EXPECT_EQ(table->item(0, changes)->toolTip(), whole);
    for (int column = 0; column < changes; ++column)   // the short columns whole
        EXPECT_GE(table->columnWidth(column), metrics.horizontalAdvance(table->item(0, column)->text())) << column;
}

TEST_F(WindowsFixture, ChequeWindowShowsTheLastDemoCheque)
{
    showActive(*form);
    EXPECT_EQ(form->windowTitle(), "Pemvora V2.0");
    EXPECT_EQ(form->czphm->text(), "50336019");
    EXPECT_EQ(form->czplx->currentText(), u("转帐"));
    EXPECT_EQ(form->cyh->currentText(), u("招商银行北京分行营业部"));
    EXPECT_EQ(form->czh->currentText(), "110902345610801");
    EXPECT_EQ(form->cyt->currentText(), u("货款"));
    EXPECT_EQ(form->cdw->text(), u("北京顺通货运有限公司"));
    EXPECT_EQ(form->rxdbj->edit()->text(), "19850");
    EXPECT_EQ(form->csj->date(), QDate(2008, 6, 3));
    EXPECT_EQ(form->cdx->text(), u("壹万玖仟捌佰伍拾元整"));
    EXPECT_EQ(form->sj->text(), u("贰零零捌 年 零陆 月 零叁 日"));
    EXPECT_EQ(form->Label12->text(), u("零陆"));
    EXPECT_EQ(form->snccy->value().toString(), "19850");
    EXPECT_EQ(form->sncCurrencyEdit1->value().toString(), "19850");
    EXPECT_EQ(form->cyh->count(), 5);
    EXPECT_EQ(form->cyt->count(), 6);
    EXPECT_EQ(form->statusBar()->height(), 25);
}

TEST_F(WindowsFixture, ChequeWindowLayoutAndToolbar)
{
    showActive(*form);
    // Wider than the old program's 704 for whole bank names and account numbers,
    // and for the buttons of a cheque's life and of the newer forms.
    EXPECT_EQ(form->centralWidget()->size(), QSize(880, 344));
    struct Place {
        QWidget* widget;
        QRect rect;
    };
    const Place places[] = {
        {form->ToolBar1, {0, 0, 880, 52}},          {form->czplx, {79, 100, 81, 21}},
        {form->csj, {79, 145, 81, 21}},             {form->rxdbj, {79, 193, 81, 21}},
        {form->cms, {8, 237, 154, 44}},             {form->DBN1, {9, 308, 168, 26}},
        {form->cdw, {238, 137, 249, 21}},           {form->cdx, {230, 193, 397, 21}},
        {form->sncCurrencyLabel1, {634, 178, 144, 25}}, {form->snccy, {634, 202, 144, 23}},
        {form->cyt, {226, 252, 197, 21}},           {form->czphm, {573, 102, 206, 21}},
        {form->cyh, {573, 124, 206, 21}},           {form->czh, {573, 146, 206, 21}},
        {form->BitBtn1, {217, 307, 58, 27}},        {form->BitBtn2, {285, 307, 58, 27}},
        {form->BitBtn3, {353, 307, 58, 27}},        {form->BitBtn4, {423, 307, 82, 27}},
        {form->BitBtn5, {515, 307, 82, 27}},        {form->BitBtn6, {607, 307, 58, 27}},
        {form->BitBtn7, {675, 307, 42, 27}},        {form->BitBtn8, {721, 307, 42, 27}},
        {form->BitBtn9, {773, 307, 92, 27}},        {form->cstate, {573, 240, 206, 21}},
        {form->czfmm, {573, 262, 206, 21}},         {form->cfjxx, {573, 284, 206, 21}},
        {form->AALabel1, {246, 63, 267, 31}},
    };
    for (const Place& p : places) EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->objectName().toStdString();
    // Each whole in the window and clear of the others (the amount grid's
    // captions and cells share their edge line).
    const auto sharesEdge = [&](const Place& a, const Place& b) {
        return (a.widget == form->sncCurrencyLabel1 && b.widget == form->snccy) ||
               (a.widget == form->snccy && b.widget == form->sncCurrencyLabel1);
    };
    for (const Place& a : places) {
        EXPECT_TRUE(form->centralWidget()->rect().contains(a.widget->geometry())) << a.widget->objectName().toStdString();
        for (const Place& b : places) {
            if (&a != &b && !sharesEdge(a, b)) {
                EXPECT_FALSE(a.widget->geometry().intersects(b.widget->geometry()))
                    << a.widget->objectName().toStdString() << " over " << b.widget->objectName().toStdString();
            }
        }
    }
    // The right column's captions stand on their boxes' lines, just left of them.
    const std::pair<const char*, QWidget*> captions[] = {
        {"支票号码:", form->czphm}, {"付款行名称:", form->cyh}, {"出票人帐号:", form->czh},
        {"状    态:", form->cstate}, {"支付密码:", form->czfmm}, {"附加信息:", form->cfjxx},
    };
    for (const auto& [text, box] : captions) {
        const QLabel* caption = nullptr;
        for (const QLabel* l : form->centralWidget()->findChildren<QLabel*>())
            if (l->text() == u(text)) caption = l;
        ASSERT_NE(caption, nullptr) << text;
        EXPECT_EQ(caption->y(), box->y()) << text;
        EXPECT_EQ(caption->geometry().right() + 4, box->x()) << text;
    }

    const std::pair<QToolButton*, std::pair<const char*, const char*>> tools[] = {
        {form->ToolButton6, {"收款单位", "新增收款单位"}}, {form->ToolButton4, {"用  途", "用途"}},
        {form->ToolButton2, {"帐号设置", "帐号设置"}},     {form->ToolButton3, {"使用单位", "使用单位信息"}},
        {form->ToolButton1, {"人员管理", "人员管理"}},     {form->ToolButton8, {"打印校准", "打印机偏移与校准页"}},
        {form->ToolButton9, {"支票登记簿", "支票登记簿"}},
        {form->ToolButton10, {"支票簿", "支票簿:领用、使用和作废的支票号码"}},
        {form->ToolButton11, {"银行对账", "用银行对账单核对已兑付和未兑付的支票"}},
        {form->ToolButton7, {"退  出", "退出"}},
    };
    int previousX = -1;
    for (const auto& [button, texts] : tools) {
        EXPECT_EQ(button->text(), u(texts.first));
        EXPECT_EQ(button->toolTip(), u(texts.second));
        EXPECT_GT(button->x(), previousX);   // left to right in this order
        previousX = button->x();
    }
    EXPECT_EQ(form->cdw->button()->toolTip(), u("选择单位"));
}

// Every box of the cheque window with Down and Up: a box whose value the
// arrows change (a list, the date) keeps them; from any other
// control they move along the tab order, and the key that moved the focus
// changes nothing, neither in the box left nor in the one reached.
TEST_F(WindowsFixture, DownAndUpMoveOnOnlyFromControlsTheyDoNotChange)
{
    showActive(*form);
    ChequeController& c = form->controller();
    const auto values = [&] {
        return std::vector<std::string>{c.chequeType(),  c.bank(),          c.account(),
                                        c.purpose(),     c.payee(),         c.chequeNumber(),
                                        c.field("ZPJE").toText(), c.field("date").toText(),
                                        std::to_string(c.printMode())};
    };
    QWidget* const normal = form->cmsItems->button(0);
    const struct {
        const char* name;
        QWidget* from;
        Qt::Key key;
        QWidget* to;        // nullptr: the focus stays
        bool keepsTheKey;   // the control changes its value with it
    } cases[] = {
        {"type", form->czplx, Qt::Key_Down, nullptr, true},
        {"date", form->csj, Qt::Key_Down, nullptr, true},
        {"amount", form->rxdbj, Qt::Key_Down, normal, false},
        {"amount up", form->rxdbj, Qt::Key_Up, form->csj, false},
        // Side by side, Left and Right choose; like Tab, Down passes the other one.
        {"print mode", normal, Qt::Key_Down, form->cdw, false},
        {"payee", form->cdw, Qt::Key_Down, form->czphm, false},
        {"number", form->czphm, Qt::Key_Down, form->cyh, false},
        {"number up", form->czphm, Qt::Key_Up, form->cdw, false},
        {"bank", form->cyh, Qt::Key_Down, nullptr, true},
        {"bank up", form->cyh, Qt::Key_Up, nullptr, true},
        {"account", form->czh, Qt::Key_Down, nullptr, true},
        {"purpose", form->cyt, Qt::Key_Down, nullptr, true},
        {"保存", form->BitBtn2, Qt::Key_Down, form->BitBtn3, false},
        {"navigator", form->DBN1, Qt::Key_Down, form->snccy, false},
        {"amount grid", form->snccy, Qt::Key_Down, form->BitBtn4, false},
        {"amount grid up", form->snccy, Qt::Key_Up, form->DBN1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case on the last cheque as stored.
        ui.answers = {ui::Answer::No};
        c.navigate(ChequeController::Move::Last);
        ui.shown.clear();
        const std::vector<std::string> before = values();
        k.from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusIn(k.from));
        QTest::keyClick(QApplication::focusWidget(), k.key);
        EXPECT_TRUE(focusIn(k.to ? k.to : k.from)) << QApplication::focusWidget()->metaObject()->className() << " "
                                                   << QApplication::focusWidget()->objectName().toStdString();
        if (!k.keepsTheKey) {
            EXPECT_EQ(values(), before);
            EXPECT_FALSE(c.hasUnsavedChanges());
        }
        EXPECT_TRUE(ui.shown.empty());
    }
    // The lists take the arrows as lists do: the next bank, its account following.
    ui.answers = {ui::Answer::No};
    c.navigate(ChequeController::Move::First);
    form->cyh->setFocus(Qt::TabFocusReason);
    const int bank = form->cyh->findText(form->cyh->currentText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form->cyh->currentIndex(), bank + 1);
    EXPECT_EQ(c.account(), form->czh->itemText(bank + 1).toStdString());

    // Enter does not move the focus.
    form->czphm->setFocus();
    QTest::keyClick(form->czphm, Qt::Key_Return);
    EXPECT_TRUE(form->czphm->hasFocus());

    EXPECT_THROW(widgets::DosMove second(form.get()), std::logic_error);
}

TEST_F(WindowsFixture, DateBoxIsOneTabStopAndShowsATenCharacterDateWhole)
{
    showActive(*form);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);   // 增加: dated 2026-12-10
    auto* edit = form->csj->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), "2026-12-10");
    // Shown whole: the edit needs no scrolling to bring its end into view,
    // so that the start and the end are a whole text's width apart. (The
    // edit scrolls to its caret when it paints.)
    const auto caretX = [edit](int position) {
        edit->setCursorPosition(position);
        edit->repaint();
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int end = caretX(10);
    const int start = caretX(0);
    EXPECT_GE(start, 0);
    EXPECT_EQ(end - start, edit->fontMetrics().horizontalAdvance(edit->text()));
    EXPECT_LE(end, edit->width());

    // One Tab in, one Tab on; the same backwards.
    form->czplx->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn(form->csj));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn(form->rxdbj));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(focusIn(form->csj));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(focusIn(form->czplx));
}

TEST_F(WindowsFixture, NavigatorIsOneTabStopWithItsButtonsOnTheArrowKeys)
{
    showActive(*form);
    form->BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn(form->DBN1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form->snccy->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(focusIn(form->DBN1));

    // Inside it, Left and Right pick a button (first, prior, next, last,
    // not beyond either end) and Space presses it.
    data::Dataset& cheques = data->ZPJE;
    const int last = cheques.rowCount();
    ASSERT_EQ(cheques.recNo(), last);
    struct Step {
        std::vector<int> keys;
        int recNo;
    };
    const Step steps[] = {
        {{Qt::Key_Space}, 1},                                        // first
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, 2},          // next
        {{Qt::Key_Space}, 3},
        {{Qt::Key_Left, Qt::Key_Space}, 2},                          // prior
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, last},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Space}, 1},
    };
    for (const Step& step : steps) {
        for (int key : step.keys) QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        EXPECT_EQ(cheques.recNo(), step.recNo);
        EXPECT_TRUE(focusIn(form->DBN1));
    }
    EXPECT_EQ(form->czphm->text(), QString::fromStdString(cheques.text("zphm")));
    testsupport::saveScreenshot(*form, "cheque-window-navigator-focus");
}

TEST_F(WindowsFixture, DropDownListsShowTheirLongestItemsWhole)
{
    showActive(*form);
    for (QComboBox* box : {form->cyh, form->czh, form->cyt}) {
        box->showPopup();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible());
        int widest = 0;
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex item = list->model()->index(row, 0);
            const int needed = list->sizeHintForIndex(item).width();
            widest = std::max(widest, needed);
            EXPECT_LE(list->visualRect(item).left() + needed, list->viewport()->width())
                << box->itemText(row).toStdString();
        }
        EXPECT_GT(widest, 0);
        box->hidePopup();
    }
}

// "增加" disables itself and the navigator: the focus must not fall to the
// next enabled control, the amount grid, where a click would then count as
// one on a focused control and put the caret left of the number.
TEST_F(WindowsFixture, NewChequeStartsAtTheChequeTypeAndTakesTheAmountWhereClicked)
{
    showActive(*form);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);   // 增加
    EXPECT_TRUE(focusIn(form->czplx));
    amountgrid::TsncDBCurrencyEdit* grid = form->snccy;
    const QPoint leftOfTheUnits =
        grid->contentsRect().topLeft() + QPoint(grid->model().geometry().cellLeft(2) + 3, 8);
    QTest::mouseClick(grid, Qt::LeftButton, {}, leftOfTheUnits);
    QTest::keyClicks(grid, "500");
    EXPECT_EQ(grid->value().toString(), "500");
}

// The amount grid keeps what is typed into it until it is left, and the
// navigator's buttons take no focus: a move away asks about the amount typed,
// and the save it leads to checks it and locks it as any other change.
TEST_F(WindowsFixture, AnAmountTypedIntoTheGridIsAskedAboutCheckedAndLockedBeforeAMove)
{
    showActive(*form);
    amountgrid::TsncDBCurrencyEdit* grid = form->snccy;
    QToolButton* prior = form->DBN1->button(widgets::Navigator::Button::Prior);
    QToolButton* last = form->DBN1->button(widgets::Navigator::Button::Last);
    const auto storedAmount = [&] {
        data::Statement s = data->ADO1.prepare("SELECT ZPJE FROM ZPJE WHERE zphm = '50336019'");
        return s.step() ? s.value(0).toNumber() : -1.0;
    };
    const auto typeAndMoveAway = [&](const char* keys, std::vector<ui::Answer> answers) {
        ui.shown.clear();
        ui.answers.assign(answers.begin(), answers.end());
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->contentsRect().center());
        QTest::keyClicks(grid, keys);
        QTest::mouseClick(prior, Qt::LeftButton);
        return messages();
    };
    const std::string question = chequetext::kSaveChangesQuestion;

    // Given up: asked, and nothing stored.
    EXPECT_EQ(typeAndMoveAway("5", {ui::Answer::No}), std::vector<std::string>{question});
    EXPECT_NE(form->czphm->text(), "50336019");
    EXPECT_EQ(storedAmount(), 19850);
    QTest::mouseClick(last, Qt::LeftButton);
    ASSERT_EQ(form->czphm->text(), "50336019");

    // A negative amount is refused as any amount below 1.00, and the window stays.
    EXPECT_EQ(typeAndMoveAway("-", {ui::Answer::Yes}), (std::vector<std::string>{question, chequetext::kAmountRequired}));
    EXPECT_EQ(form->czphm->text(), "50336019");
    EXPECT_EQ(storedAmount(), 19850);
    ui.answers = {ui::Answer::No};
    QTest::keyClick(form.get(), Qt::Key_F5);   // gives the change up
    ASSERT_EQ(form->rxdbj->edit()->text(), "19850");

    // Printed, the amount is locked: 是 to saving is refused with the offer
    // to void and reissue, and nothing is stored or recorded.
    std::vector<data::PrintEntry> print(1);
    print[0].chequeNumber = "50336019";
    print[0].printedAt = "2026-12-10 09:00:00";
    print[0].operatorName = "admin";
    print[0].origin = "打印";
    data::appendPrints(data->ADO1, print);
    const std::vector<std::string> shown = typeAndMoveAway("7", {ui::Answer::Yes, ui::Answer::No});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], question);
    EXPECT_NE(shown[1].find("支票“50336019”已打印,金额不能再修改!"), std::string::npos) << shown[1];
    EXPECT_EQ(form->czphm->text(), "50336019");
    EXPECT_EQ(storedAmount(), 19850);
    EXPECT_TRUE(data::readHistory(data->ADO1, "50336019").empty());
}

TEST_F(WindowsFixture, NewChequeThroughTheWindowIsStored)
{
    showActive(*form);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form->BitBtn1->isEnabled());
    EXPECT_FALSE(form->DBN1->isEnabled());
    EXPECT_EQ(form->czphm->text(), "");
    EXPECT_EQ(form->csj->date(), QDate(2026, 12, 10));

    form->czplx->setCurrentIndex(1);   // 现金
    form->cyh->setCurrentIndex(2);     // 农业银行北京丰台支行
    EXPECT_EQ(form->czh->currentText(), "11250101040012345");
    form->cyt->setCurrentIndex(2);     // 差旅费
    QTest::keyClicks(form->rxdbj->edit(), "1268.4");
    EXPECT_EQ(form->cdx->text(), u("壹仟贰佰陆拾捌元肆角整"));
    EXPECT_EQ(form->snccy->value().toString(), "1268.4");
    typeText(form->cdw->edit(), u("北京宏达办公设备有限公司"));
    QTest::keyClicks(form->czphm, "77700001");
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_TRUE(form->DBN1->isEnabled());

    // Closed and started again: the cheque is there, with its references.
    ui.answers = {ui::Answer::Yes};
    form->close();
    const std::string path = data->path();
    form.reset();
    lists.reset();
    data.reset();
    data::TData again(path);
    again.ZPJE.last();
    EXPECT_EQ(again.ZPJE.text("zphm"), "77700001");
    EXPECT_EQ(again.ZPJE.integer("lb"), 1);
    EXPECT_EQ(again.ZPJE.integer("yh_h"), 3);
    EXPECT_EQ(again.ZPJE.integer("yt_h"), 3);
    EXPECT_EQ(again.ZPJE.integer("dw_h"), 4);
    EXPECT_DOUBLE_EQ(again.ZPJE.value("ZPJE").toNumber(), 1268.4);

    // And the command-line tool lists it.
    const std::string command = std::string(PEMVORA_CLI_PATH) + " cheques --db '" + path + "'";
    std::string listing;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0);
    }
    EXPECT_NE(listing.find("77700001\t2026-12-10\t1268.40\t现金\t农业银行北京丰台支行\t差旅费\t"
                           "北京宏达办公设备有限公司\n"),
              std::string::npos)
        << listing;
}

// A new cheque started by mistake: Esc or 取消 gives it up (asking first when
// something was typed into it) and the cheque shown before comes back.
TEST_F(WindowsFixture, EscapeOrCancelGivesUpANewCheque)
{
    showActive(*form);
    EXPECT_FALSE(form->BitBtn6->isEnabled());
    EXPECT_EQ(form->BitBtn6->text(), u("取消"));
    const struct {
        const char* how;
        bool typed;
        std::function<void()> giveUp;
    } cases[] = {
        {"Esc, nothing typed", false, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Esc in the number box", true, [&] { QTest::keyClick(form->czphm, Qt::Key_Escape); }},
        {"取消", true, [&] { QTest::mouseClick(form->BitBtn6, Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        form->controller().navigate(ChequeController::Move::Prior);
        const QString shown = form->czphm->text();
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);   // 增加
        EXPECT_TRUE(form->BitBtn6->isEnabled());
        EXPECT_FALSE(form->DBN1->isEnabled());
        if (c.typed) {
            form->czphm->setFocus();
            QTest::keyClicks(form->czphm, "70000002");
        }
        ui.shown.clear();
        ui.answers = {ui::Answer::Yes};
        c.giveUp();
        ASSERT_EQ(ui.shown.size(), c.typed ? 1u : 0u);
        if (c.typed) {
            EXPECT_EQ(ui.shown[0].text, "新增的支票尚未保存,是否放弃?");
        }
        EXPECT_EQ(form->czphm->text(), shown);
        EXPECT_FALSE(form->controller().adding());
        EXPECT_FALSE(form->BitBtn6->isEnabled());
        EXPECT_TRUE(form->BitBtn1->isEnabled());
        EXPECT_TRUE(form->DBN1->isEnabled());
        EXPECT_NE(QApplication::focusWidget(), nullptr);
    }
    // No keeps the new cheque as typed.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->czphm->setFocus();
    QTest::keyClicks(form->czphm, "70000003");
    ui.answers = {ui::Answer::No};
    QTest::keyClick(form->czphm, Qt::Key_Escape);
    EXPECT_TRUE(form->controller().adding());
    EXPECT_EQ(form->czphm->text(), "70000003");
}

// The capital amount says what the amount box says: emptied, it is empty too.
TEST_F(WindowsFixture, EmptyingTheAmountEmptiesTheCapitalAmount)
{
    showActive(*form);
    form->rxdbj->edit()->setFocus();
    form->rxdbj->edit()->selectAll();
    QTest::keyClicks(form->rxdbj->edit(), "3");
    EXPECT_EQ(form->cdx->text(), u("叁元整"));
    QTest::keyClick(form->rxdbj->edit(), Qt::Key_Backspace);
    EXPECT_EQ(form->rxdbj->edit()->text(), "");
    EXPECT_EQ(form->cdx->text(), "");
    EXPECT_EQ(form->snccy->value().toString(), "0");
}

// 保存 says in the status bar which cheque was stored.
TEST_F(WindowsFixture, TheStatusBarSaysTheChequeWasSaved)
{
    showActive(*form);
    EXPECT_EQ(form->statusPanel1->text(), "");
    form->rxdbj->edit()->setFocus();
    form->rxdbj->edit()->selectAll();
    QTest::keyClicks(form->rxdbj->edit(), "20000");
    ui.answers = {ui::Answer::Yes};
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(form->statusPanel1->text(), u("支票“50336019”已保存"));
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);   // 增加: another cheque
    EXPECT_EQ(form->statusPanel1->text(), "");
}

// The bank's name and the account number show whole in their boxes, for every
// bank of the list; the amount grid's eleven cells are equally wide and the
// grid is closed on the right as on the left.
TEST_F(WindowsFixture, BankNamesAccountsAndAmountCellsShowWhole)
{
    showActive(*form);
    for (QComboBox* box : {form->cyh, form->czh}) {
        for (int row = 0; row < box->count(); ++row) {
            const QString text = box->itemText(row);
            box->setCurrentIndex(row);
            QLineEdit* line = box->lineEdit();
            const int room = line->width() - 4;   // the line's margins round the text
            EXPECT_LE(line->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
        }
    }
    for (QWidget* grid : {static_cast<QWidget*>(form->sncCurrencyLabel1), static_cast<QWidget*>(form->snccy)}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        const QImage image = grid->grab().toImage();
        // Along the top row inside the frame only the lines between the cells
        // and the frame itself differ from the cells' background.
        const int y = 2;
        const QColor background = image.pixelColor(image.width() / 2 + 3, y);
        std::vector<int> lines;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) lines.push_back(x);
        // Another column of pixels in the middle of a cell must not count.
        for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_GT(lines[i] - lines[i - 1], 1) << lines[i];
        ASSERT_EQ(lines.size(), 12u) << "the frame on both sides and ten lines between";
        EXPECT_EQ(lines.front(), 0);
        EXPECT_EQ(lines.back(), image.width() - 1);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i] - lines[i - 1], lines[1] - lines[0]) << "cell " << i;
    }
}

// 批量打印's date boxes take a whole date typed after Ctrl+A, as the cheque
// window's does; amounts are listed with thousands separated.
TEST_F(WindowsFixture, BatchPrintTakesWholeDatesAndListsAmountsAsMoney)
{
    BatchPrintWindow batch(*data, dir.path(), 0);
    showActive(batch);
    batch.fromEdit->setFocus();
    QTest::keyClick(batch.fromEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(batch.fromEdit, "2008-01-01");
    QTest::keyClick(batch.fromEdit, Qt::Key_Tab);
    EXPECT_EQ(batch.fromEdit->date(), QDate(2008, 1, 1));
    ASSERT_EQ(batch.table->rowCount(), 7);
    // A date that does not exist is refused, never taken as another day of
    // the range (a plain date box made 2008-02-30 into 2008-02-03).
    batch.toEdit->setFocus();
    QTest::keyClick(batch.toEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(batch.toEdit, "2008-02-30");
    QTest::keyClick(batch.toEdit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(batch.toEdit->date(), QDate(2008, 2, 3));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "日期“2008-02-30”不存在,请重新输入!");
    EXPECT_EQ(batch.table->rowCount(), 7);
    QStringList amounts;
    for (int row = 0; row < batch.table->rowCount(); ++row) amounts << batch.table->item(row, 2)->text();
    EXPECT_TRUE(amounts.contains("19,850.00")) << amounts.join(' ').toStdString();
    EXPECT_TRUE(amounts.contains("2,045.67")) << amounts.join(' ').toStdString();
}

TEST_F(WindowsFixture, BankGridLaysTheTemplateBoxOverTheFocusedCell)
{
    TForm3 banks(*lists);
    showActive(banks);
    banks.PageControl1->setCurrentWidget(banks.TabSheet2);
    QTableView* grid = banks.DBGrid1;
    grid->setFocus();
    QAbstractItemModel* model = grid->model();

    // What the user meets at a point of a cell: the box, or the grid itself.
    const auto boxCovers = [&](int row, QPoint at) {
        const QRect cell = grid->visualRect(model->index(row, 2));
        const QPoint p = cell.topLeft() + at;
        QWidget* hit = banks.childAt(grid->viewport()->mapTo(&banks, p));
        return hit && (hit == banks.dbmb || banks.dbmb->isAncestorOf(hit));
    };
    const auto coversWholeCell = [&](int row) {
        const QRect cell = grid->visualRect(model->index(row, 2));
        const int right = cell.width() - 1, bottom = cell.height() - 1;
        return boxCovers(row, {0, 0}) && boxCovers(row, {right, 0}) && boxCovers(row, {0, bottom}) &&
               boxCovers(row, {right, bottom}) && boxCovers(row, {right / 2, bottom / 2}) &&
               banks.dbmb->size() == cell.size();
    };

    grid->setCurrentIndex(model->index(1, 2));
    EXPECT_TRUE(banks.dbmb->isVisible());
    EXPECT_TRUE(coversWholeCell(1));
    EXPECT_EQ(banks.dbmb->currentText(), u("建设银行"));
    EXPECT_EQ(banks.dbmb->count(), 5);

    grid->setCurrentIndex(model->index(3, 2));
    EXPECT_TRUE(coversWholeCell(3));
    EXPECT_FALSE(boxCovers(1, {5, 5}));   // the cell it left shows again
    EXPECT_EQ(banks.dbmb->currentText(), u("信用联社"));

    grid->setCurrentIndex(model->index(3, 0));
    EXPECT_FALSE(banks.dbmb->isVisible());
}

// Flat buttons: the chosen tab sunken (dark along its top and left edges,
// light along its bottom and right), the other one a flat face with no edge
// at all; both in the window's own colour.
TEST_F(WindowsFixture, BankWindowTabsLookLikeFlatButtons)
{
    TForm3 banks(*lists);
    showActive(banks);
    QTabBar* tabs = banks.PageControl1->tabBar();
    ASSERT_EQ(tabs->count(), 2);
    const QPalette& colours = tabs->palette();
    const std::string face = colours.color(QPalette::Window).name().toStdString();
    const std::string dark = colours.color(QPalette::Dark).name().toStdString();
    const std::string light = colours.color(QPalette::Light).name().toStdString();
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        banks.PageControl1->setCurrentIndex(chosen);
        const QImage image = tabs->grab().toImage();
        const auto at = [&image](QPoint p) { return image.pixelColor(p).name().toStdString(); };
        // From each edge of the chosen tab towards its middle: the first
        // pixel that is not the face is its edge.
        const QRect sunken = tabs->tabRect(chosen);
        const auto edge = [&](QPoint from, QPoint step) {
            QPoint p = from;
            while (sunken.contains(p) && at(p) == face) p += step;
            return p;
        };
        const QPoint mid = sunken.center();
        const QPoint top = edge({mid.x(), sunken.top()}, {0, 1});
        const QPoint left = edge({sunken.left(), mid.y()}, {1, 0});
        const QPoint bottom = edge({mid.x(), sunken.bottom()}, {0, -1});
        const QPoint right = edge({sunken.right(), mid.y()}, {-1, 0});
        EXPECT_EQ(at(top), dark);
        EXPECT_EQ(at(left), dark);
        EXPECT_EQ(at(bottom), light);
        EXPECT_EQ(at(right), light);
        EXPECT_EQ(at(top + QPoint(0, 1)), face);   // inside, the face again
        // The other tab has no edge where the chosen one has its own.
        const QRect flat = tabs->tabRect(1 - chosen);
        const QPoint offset = flat.topLeft() - sunken.topLeft();
        for (const QPoint p : {top, left, bottom, right})
            EXPECT_EQ(at(p + offset), face) << p.x() << "," << p.y();
    }
    testsupport::saveScreenshot(banks, "bank-window-tabs");
}

TEST_F(WindowsFixture, BankGridRowChangeRunsTheChecksBeforePosting)
{
    TForm3 banks(*lists);
    showActive(banks);
    banks.PageControl1->setCurrentWidget(banks.TabSheet2);
    QTableView* grid = banks.DBGrid1;
    grid->setCurrentIndex(grid->model()->index(4, 0));
    ASSERT_TRUE(lists->banks.insert());
    lists->AD_bank.setValue("bank_zh", Value("6222"));   // no bank name
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "请输入银行名称和帐号!");
    EXPECT_EQ(lists->AD_bank.state(), data::DatasetState::Insert);
    QTest::qWait(10);   // the grid goes back to the pending row
    EXPECT_EQ(grid->currentIndex().row(), 5);
}

TEST_F(WindowsFixture, PayeeTitleTogglesItsSortMarkWithoutSortingOrSelecting)
{
    TForm8 payees(*lists);
    showActive(payees);
    QTableView* grid = payees.DBGrid1;
    const int lastRow = grid->model()->rowCount() - 1;
    grid->setCurrentIndex(grid->model()->index(lastRow, 0));
    ASSERT_EQ(lists->adskdw.recNo(), lastRow + 1);
    const QModelIndexList selectedBefore = grid->selectionModel()->selectedIndexes();

    QHeaderView* title = grid->horizontalHeader();
    const Qt::SortOrder before = title->sortIndicatorOrder();
    const QString firstRow = grid->model()->index(0, 0).data().toString();
    const QPoint middle(title->sectionSize(0) / 2, title->height() / 2);
    QTest::mouseClick(title->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_NE(title->sortIndicatorOrder(), before);
    // Nothing selected or moved by the click: the current row stays the only one marked.
    EXPECT_EQ(grid->selectionModel()->selectedIndexes(), selectedBefore);
    EXPECT_EQ(grid->currentIndex().row(), lastRow);
    EXPECT_EQ(lists->adskdw.recNo(), lastRow + 1);

    QTest::mouseClick(title->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(title->sortIndicatorOrder(), before);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), firstRow);
    EXPECT_EQ(firstRow, u("北京华联商厦有限公司"));
}

// Deleting the last row, a stored one or a new one not yet posted, leaves the
// cursor on the row that now stands where it stood: the new last row.
TEST_F(WindowsFixture, DeletingTheLastRowLeavesTheCursorOnTheNewLastRow)
{
    // Rows that cheques use are never deleted: no cheque here.
    runSql(data->path(), {"DELETE FROM ZPJE"});
    for (const char* name : {"li", "wang"}) {
        data->users.append({{"user_name", Value(name)}, {"password", Value("1")}});
        data->users.post();
    }
    TForm3 banks(*lists);
    banks.PageControl1->setCurrentWidget(banks.TabSheet2);
    TForm5 purposes(*lists);
    TForm8 payees(*lists);
    TForm6 operators(*data);
    using B = widgets::Navigator::Button;
    struct Case {
        QWidget* window;
        QTableView* grid;
        data::Dataset& cursor;
        QAbstractButton* insertButton;
        QAbstractButton* deleteButton;
    };
    const Case cases[] = {
        {&banks, banks.DBGrid1, lists->AD_bank, banks.DBNavigator2->button(B::Insert),
         banks.DBNavigator2->button(B::Delete)},
        {&purposes, purposes.DBGrid1, lists->ad_yt, purposes.DBNavigator1->button(B::Insert),
         purposes.DBNavigator1->button(B::Delete)},
        {&payees, payees.DBGrid1, lists->adskdw, payees.DBNavigator1->button(B::Insert),
         payees.DBNavigator1->button(B::Delete)},
        {&operators, operators.grid, data->users, operators.BitBtn1, operators.BitBtn2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        showActive(*c.window);
        const auto expectOnLastRow = [&c](int rows, const std::string& name) {
            QTest::qWait(10);
            ASSERT_EQ(c.cursor.rowCount(), rows);
            EXPECT_EQ(c.cursor.recNo(), rows);
            EXPECT_EQ(c.cursor.value(1).toText(), name);
            EXPECT_EQ(c.grid->currentIndex().row(), rows - 1);
        };
        const int rows = c.cursor.rowCount();
        const std::string last = c.cursor.valueAt(rows - 1, 1).toText();
        const std::string secondLast = c.cursor.valueAt(rows - 2, 1).toText();

        // A new row started from the first row, then deleted.
        c.grid->setFocus();
        c.grid->setCurrentIndex(c.grid->model()->index(0, 0));
        QTest::mouseClick(c.insertButton, Qt::LeftButton);
        ASSERT_EQ(c.cursor.rowCount(), rows + 1);
        ui.answers = {ui::Answer::Ok};
        QTest::mouseClick(c.deleteButton, Qt::LeftButton);
        expectOnLastRow(rows, last);

        // The stored last row.
        ui.answers = {ui::Answer::Ok};
        QTest::mouseClick(c.deleteButton, Qt::LeftButton);
        expectOnLastRow(rows - 1, secondLast);
        c.window->hide();
    }
}

// 한, 😀 and a lone surrogate typed into any box or cell of the list windows:
// a message naming the character, nothing written into the row, no error.
TEST_F(WindowsFixture, CharactersGbkCannotHoldAreRefusedInEveryListWindow)
{
    TForm3 banks(*lists);
    TForm4 unit(*lists);
    TForm5 purposes(*lists);
    TForm8 payees(*lists);
    TForm6 operators(*data);
    struct Hostile { QString text; const char* message; };
    const Hostile hostile[] = {
        {u("会议费한"), "字符“한”(U+D55C)不是 GBK 字符,不能输入!"},
        {u("首尔公司😀"), "字符“😀”(U+1F600)不是 GBK 字符,不能输入!"},
        {u("北京") + QChar(char16_t(0xD800)), "字符U+D800不是 GBK 字符,不能输入!"},
    };
    // Grid cells: the edit a cell editor hands to the grid's model.
    struct Cell { const char* window; QTableView* grid; int column; data::Dataset& cursor; };
    const Cell cells[] = {
        {"bank", banks.DBGrid1, 1, lists->AD_bank},
        {"purpose", purposes.DBGrid1, 0, lists->ad_yt},
        {"payee name", payees.DBGrid1, 0, lists->adskdw},
        {"payee code", payees.DBGrid1, 1, lists->adskdw},
        {"operator", operators.grid, 0, data->users},
    };
    for (const Cell& c : cells) {
        for (const Hostile& h : hostile) {
            SCOPED_TRACE(std::string(c.window) + " " + h.message);
            ui.shown.clear();
            QAbstractItemModel* model = c.grid->model();
            const QModelIndex cell = model->index(0, c.column);
            const QVariant before = model->data(cell);
            EXPECT_FALSE(model->setData(cell, h.text));
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, h.message);
            EXPECT_EQ(ui.shown[0].caption, "提示");
            EXPECT_EQ(model->data(cell), before);
            EXPECT_EQ(c.cursor.state(), data::DatasetState::Browse);
        }
    }
    // Bound boxes: typed key by key, the box shows the stored text again.
    struct Box { const char* window; QWidget* window_; QLineEdit* edit; data::Dataset& cursor; const char* column; };
    const Box boxes[] = {
        {"bank name", &banks, banks.DBEdit1, lists->AD_bank, "bank_name"},
        {"account", &banks, banks.DBEdit2, lists->AD_bank, "bank_zh"},
        {"unit name", &unit, unit.DBEdit1, data->SYDW, "uses_dwmc"},
        {"unit e-mail", &unit, unit.DBEdit7, data->SYDW, "E_MAIL"},
    };
    for (const Box& b : boxes) {
        showActive(*b.window_);
        for (const Hostile& h : hostile) {
            SCOPED_TRACE(std::string(b.window) + " " + h.message);
            ui.shown.clear();
            const std::string stored = b.cursor.text(b.column);
            b.edit->setFocus();
            b.edit->end(false);
            QApplication::clipboard()->setText(h.text.right(h.text.size() - 2));   // pasted: a lone surrogate has no key
            b.edit->paste();
            QCoreApplication::processEvents();   // the message comes once the box has settled
            ASSERT_FALSE(ui.shown.empty());
            EXPECT_EQ(ui.shown.back().text, h.message);
            EXPECT_EQ(b.cursor.text(b.column), stored);
            EXPECT_EQ(b.edit->text().toStdString(), stored);
        }
        b.cursor.cancel();
        b.window_->hide();
    }
    EXPECT_TRUE(ui.errors.empty());
    // Nothing of it in the file.
    for (const char* table : {"bank", "yt", "skdw", "admin", "USE_DW"}) {
        data::Dataset rows(data->ADO1);
        rows.setSql({std::string("select * from ") + table});
        rows.open();
        for (; !rows.eof(); rows.next())
            for (int column = 0; column < rows.fieldCount(); ++column)
                for (const char* bad : {"한", "😀", "\xED\xA0\x80"})
                    EXPECT_EQ(rows.text(column).find(bad), std::string::npos) << table << ": " << rows.text(column);
    }
}

// Esc after a refused post gives the row up and keeps the window open; the
// next Esc closes it. Closing with a refused row keeps the window open.
TEST_F(WindowsFixture, EscGivesUpARefusedRowInTheListWindows)
{
    TForm8 payees(*lists);
    TForm6 operators(*data);
    using B = widgets::Navigator::Button;
    struct Case {
        QDialog* window;
        QTableView* grid;
        data::Dataset& cursor;
        std::function<void()> insert;
        std::function<void()> post;   // a click that tries to post the row
        const char* duplicate;
        const char* message;
    };
    const Case cases[] = {
        {&payees, payees.DBGrid1, lists->adskdw, [&] { payees.DBNavigator1->button(B::Insert)->click(); },
         [&] { payees.DBNavigator1->button(B::Post)->click(); }, "国网北京市电力公司", "单位名称重复,请重新输入!"},
        {&operators, operators.grid, data->users, [&] { operators.BitBtn1->click(); },
         [&] { operators.BitBtn1->click(); }, "admin", "用户名重复,请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.shown.clear();
        showActive(*c.window);
        const int rows = c.cursor.rowCount();
        c.insert();
        ASSERT_TRUE(c.grid->model()->setData(c.grid->model()->index(rows, 0), u(c.duplicate)));
        c.post();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.message);
        c.window->close();   // refused again: the window stays with the row
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_EQ(ui.shown.size(), 2u);
        c.grid->setFocus();
        QTest::keyClick(c.grid, Qt::Key_Escape);
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_EQ(c.cursor.rowCount(), rows);
        EXPECT_EQ(c.cursor.state(), data::DatasetState::Browse);
        QTest::keyClick(c.grid, Qt::Key_Escape);
        EXPECT_FALSE(c.window->isVisible());
    }
    data->rereadPayeesForPost();
    EXPECT_EQ(data->dwh.recordCount(), 7);
    EXPECT_TRUE(ui.errors.empty());
}

// A grid of a list window is one Tab stop: Tab leaves it for the next
// control (the navigator), where it once went round its cells for ever and
// the keyboard never reached the rest of the window. A cell being edited
// still hands Tab to the next cell, as a row is typed in.
TEST_F(WindowsFixture, TabLeavesTheListGridsAndMovesOnFromACellBeingEdited)
{
    TForm3 banks(*lists);
    banks.PageControl1->setCurrentWidget(banks.TabSheet2);
    TForm5 purposes(*lists);
    TForm8 payees(*lists);
    TForm9 picker(*lists, [](const std::string&) {});
    TForm6 operators(*data);
    struct Case {
        const char* window;
        QDialog* dialog;
        QTableView* grid;
    };
    const Case cases[] = {{"banks", &banks, banks.DBGrid1},
                          {"purposes", &purposes, purposes.DBGrid1},
                          {"payees", &payees, payees.DBGrid1},
                          {"picker", &picker, picker.dwxz},
                          {"operators", &operators, operators.grid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        showActive(*c.dialog);
        c.grid->setCurrentIndex(c.grid->model()->index(c.grid->model()->rowCount() - 1, 0));
        c.grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusIn(c.grid));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(focusIn(c.grid)) << "Tab stayed in the grid";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(focusIn(c.grid)) << "Shift+Tab did not come back to the grid";
        c.dialog->close();
    }

    // 帐号设置's form page: Tab goes down the page as it reads, the boxes,
    // 支票簿... and then the navigator below it (not the navigator first).
    TForm3 form(*lists);
    showActive(form);
    form.DBEdit1->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> walked;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, (std::vector<QWidget*>{form.DBEdit2, form.DBEdit3, form.DBComboBox1, form.ChequeBooks,
                                             form.DBNavigator1}));
    form.close();

    // In the payee grid a name being typed goes on to the short code with Tab.
    showActive(payees);
    QAbstractItemModel* model = payees.DBGrid1->model();
    payees.DBGrid1->setCurrentIndex(model->index(0, 0));
    payees.DBGrid1->setFocus();
    payees.DBGrid1->edit(model->index(0, 0));
    ASSERT_NE(payees.DBGrid1->indexWidget(model->index(0, 0)), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(payees.DBGrid1->currentIndex(), model->index(0, 1));
    EXPECT_NE(payees.DBGrid1->indexWidget(model->index(0, 1)), nullptr) << "no editor on the next cell";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    payees.close();
    EXPECT_TRUE(ui.errors.empty());
}

// + pressed on a navigator from the keyboard leaves the operator where the
// new row is typed: its first cell in the grid, or the form's first box. The
// focus once stayed on the navigator, and what was typed next went nowhere.
TEST_F(WindowsFixture, ThePlusOfANavigatorTakesTheFocusToTheNewRow)
{
    TForm3 banksForm(*lists);
    TForm3 banksGrid(*lists);
    banksGrid.PageControl1->setCurrentWidget(banksGrid.TabSheet2);
    TForm5 purposes(*lists);
    TForm8 payees(*lists);
    struct Case {
        const char* window;
        QDialog* dialog;
        widgets::Navigator* navigator;
        QWidget* typeInto;
        QTableView* grid;   // the grid showing the rows, if the new row is typed there
    };
    const Case cases[] = {
        {"banks, form", &banksForm, banksForm.DBNavigator1, banksForm.DBEdit1, nullptr},
        {"banks, grid", &banksGrid, banksGrid.DBNavigator2, banksGrid.DBGrid1, banksGrid.DBGrid1},
        {"purposes", &purposes, purposes.DBNavigator1, purposes.DBGrid1, purposes.DBGrid1},
        {"payees", &payees, payees.DBNavigator1, payees.DBGrid1, payees.DBGrid1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        showActive(*c.dialog);
        if (c.grid) {
            const QAbstractItemModel* model = c.grid->model();
            c.grid->setCurrentIndex(model->index(0, model->columnCount() - 1));
        }
        c.navigator->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusIn(c.navigator));
        while (c.navigator->markedButton() != widgets::Navigator::Button::Insert)
            QTest::keyClick(c.navigator, Qt::Key_Right);
        QTest::keyClick(c.navigator, Qt::Key_Space);
        EXPECT_TRUE(focusIn(c.typeInto)) << "the focus is on "
                                         << QApplication::focusWidget()->metaObject()->className();
        if (c.grid) {
            const QModelIndex current = c.grid->currentIndex();
            EXPECT_EQ(current.column(), 0);
            EXPECT_EQ(current.data().toString(), QString()) << "not the new row";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);   // the new row given up
        c.dialog->close();
    }
    EXPECT_TRUE(ui.errors.empty());
}

// A cell still being edited when a navigator button is clicked, or when the
// window closes, is the row's: the row is checked and stored with what the
// cell holds (the buttons take no focus, so the editor is still open then).
TEST_F(WindowsFixture, ACellStillBeingEditedIsTakenBeforeTheNavigatorOrTheClosing)
{
    TForm3 banks(*lists);
    banks.PageControl1->setCurrentWidget(banks.TabSheet2);
    TForm5 purposes(*lists);
    TForm8 payees(*lists);
    TForm6 operators(*data);
    using B = widgets::Navigator::Button;
    const auto clickOn = [](widgets::Navigator* nav, B b) {
        return [nav, b] { QTest::mouseClick(nav->button(b), Qt::LeftButton); };
    };
    struct Case {
        const char* what;
        QDialog* window;
        QTableView* grid;
        std::function<void()> insert;
        int column;                  // the cell typed into, left open
        QString typed;
        std::function<void()> act;   // what comes while the cell is still open
        const char* sql;             // the stored rows holding what was typed
        QString otherCell = {};      // column 0 of a bank row, set before
    };
    const Case cases[] = {
        {"payee, √", &payees, payees.DBGrid1, clickOn(payees.DBNavigator1, B::Insert), 0, u("北京新华书店"),
         clickOn(payees.DBNavigator1, B::Post), "SELECT count(*) FROM skdw WHERE skdw = '北京新华书店'"},
        {"payee, ▶|", &payees, payees.DBGrid1, clickOn(payees.DBNavigator1, B::Insert), 0, u("上海大众出租汽车公司"),
         clickOn(payees.DBNavigator1, B::Last), "SELECT count(*) FROM skdw WHERE skdw = '上海大众出租汽车公司'"},
        {"payee, closed", &payees, payees.DBGrid1, clickOn(payees.DBNavigator1, B::Insert), 0, u("天津港务局"),
         [&] { payees.close(); }, "SELECT count(*) FROM skdw WHERE skdw = '天津港务局'"},
        {"purpose, √", &purposes, purposes.DBGrid1, clickOn(purposes.DBNavigator1, B::Insert), 0, u("设备维修费"),
         clickOn(purposes.DBNavigator1, B::Post), "SELECT count(*) FROM yt WHERE ytmc = '设备维修费'"},
        {"bank, √", &banks, banks.DBGrid1, clickOn(banks.DBNavigator2, B::Insert), 1, u("0200049519200112233"),
         clickOn(banks.DBNavigator2, B::Post),
         "SELECT count(*) FROM bank WHERE bank_zh = '0200049519200112233' AND bank_name = '工商银行北京海淀支行'",
         u("工商银行北京海淀支行")},
        {"operator, closed", &operators, operators.grid, [&] { QTest::mouseClick(operators.BitBtn1, Qt::LeftButton); },
         0, u("zhang"), [&] { operators.close(); }, "SELECT count(*) FROM admin WHERE user_name = 'zhang'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.shown.clear();
        showActive(*c.window);
        c.grid->setFocus();
        c.insert();
        QAbstractItemModel* model = c.grid->model();
        const int row = c.grid->currentIndex().row();
        ASSERT_EQ(row, model->rowCount() - 1);
        if (!c.otherCell.isEmpty()) { ASSERT_TRUE(model->setData(model->index(row, 0), c.otherCell)); }
        const QModelIndex cell = model->index(row, c.column);
        c.grid->setCurrentIndex(cell);
        c.grid->edit(cell);
        QWidget* editor = c.grid->indexWidget(cell);
        ASSERT_NE(editor, nullptr);
        typeText(editor, c.typed);
        c.act();
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        EXPECT_EQ(c.grid->indexWidget(cell), nullptr);
        data::Dataset stored(data->ADO1);
        stored.setSql({c.sql});
        stored.open();
        EXPECT_EQ(stored.value(0).toText(), "1");
        c.window->hide();
    }
    EXPECT_TRUE(ui.errors.empty());
}

// Payee names show whole in the payee window and the picker: every demo name
// and the longest a form takes (18 characters), in columns that lie within
// the windows; the tip of a cell holds its whole text.
TEST_F(WindowsFixture, PayeeNamesShowWholeInThePayeeWindowAndThePicker)
{
    TForm8 payees(*lists);
    TForm9 picker(*lists, [](const std::string&) {});
    for (QTableView* grid : {payees.DBGrid1, picker.dwxz}) {
        QWidget* window = grid->window();
        SCOPED_TRACE(window->objectName().toStdString());
        showActive(*window);
        QAbstractItemModel* model = grid->model();
        const QFontMetrics metrics = grid->fontMetrics();
        QStringList names = {QString(18, QChar(0x56FD))};
        for (int row = 0; row < model->rowCount(); ++row) names << model->data(model->index(row, 0)).toString();
        for (const QString& name : names)
            EXPECT_LE(metrics.horizontalAdvance(name) + 6, grid->columnWidth(0)) << name.toStdString();
        int columns = 0;
        for (int c = 0; c < model->columnCount(); ++c) columns += grid->columnWidth(c);
        EXPECT_LE(columns, grid->viewport()->width());
        EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole), model->data(model->index(1, 0)));
        window->hide();
    }
}

// The payee window shows the short code beside the name, and a code typed
// there is what the picker finds.
TEST_F(WindowsFixture, PayeeWindowShowsAndEditsTheShortCode)
{
    TForm8 payees(*lists);
    showActive(payees);
    QAbstractItemModel* model = payees.DBGrid1->model();
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u("简码"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), u("账号"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), u("开户银行"));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "hlsx");
    EXPECT_TRUE(model->setData(model->index(0, 1), "hl"));
    // The account and bank the deposit slip needs.
    EXPECT_TRUE(model->setData(model->index(0, 2), "6222020200112345678"));
    EXPECT_TRUE(model->setData(model->index(0, 3), u("工商银行北京中关村支行")));
    payees.close();
    EXPECT_FALSE(payees.isVisible());
    EXPECT_TRUE(ui.shown.empty());
    data->rereadLists();
    ASSERT_TRUE(data->addw.locate("dwjm", Value("hl")));
    EXPECT_EQ(data->addw.text("skdw"), "北京华联商厦有限公司");
    EXPECT_EQ(data->addw.text("dw_zh"), "6222020200112345678");
    EXPECT_EQ(data->addw.text("dw_yh"), "工商银行北京中关村支行");
}

// The bank window takes the account's 行号: 12 digits or nothing.
TEST_F(WindowsFixture, BankWindowTakesTwelveDigitBankCodesOnly)
{
    TForm3 banks(*lists);
    showActive(banks);
    EXPECT_EQ(banks.DBEdit3->maxLength(), 12);
    const struct {
        const char* typed;
        const char* refusal;   // empty: stored
    } cases[] = {
        {"10210000012", "行号应为12位数字,现在是11位!"},
        {"10210000012A", "行号只能是数字0-9,“A”(U+0041)不是!"},
        {"102100000123", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.shown.clear();
        lists->AD_bank.first();
        banks.DBEdit3->setFocus();
        banks.DBEdit3->selectAll();
        QTest::keyClick(banks.DBEdit3, Qt::Key_Delete);
        QTest::keyClicks(banks.DBEdit3, c.typed);
        lists->banks.settle();
        if (*c.refusal) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, c.refusal);
            lists->banks.cancel();
        } else {
            EXPECT_TRUE(ui.shown.empty());
            data->rereadBanks();
            EXPECT_EQ(data->BANCK.text("bank_hh"), c.typed);
        }
    }
}

// Without a mouse: Alt and a digit press the toolbar's buttons left to
// right (they take no focus), F4 or Alt+Down in the payee box opens the
// picker, and Return in the picker chooses the row the arrows went to.
TEST_F(WindowsFixture, TheToolbarAndThePayeePickerAnswerTheKeyboard)
{
    showActive(*form);
    // A window a button opens is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != form.get()) modal->close();
    });
    closer.start(20);
    QToolButton* const buttons[] = {form->ToolButton6, form->ToolButton4,  form->ToolButton2, form->ToolButton3,
                                    form->ToolButton1, form->ToolButton8,  form->ToolButton9, form->ToolButton10,
                                    form->ToolButton11, form->ToolButton12};
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                              Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        SCOPED_TRACE(buttons[i]->text().toStdString());
        QSignalSpy pressed(buttons[i], &QToolButton::clicked);
        showActive(*form);
        QTest::keyClick(form->cdw->edit(), digits[i], Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 1; }, 2000));
    }
    closer.stop();

    // The window moves the focus with Down: Alt+Down is the box's own.
    QSignalSpy picked(form->cdw, &widgets::ButtonEdit::buttonClicked);
    showActive(*form);
    form->cdw->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->cdw->edit());
    QTest::keyClick(form->cdw->edit(), Qt::Key_F4);
    QTest::keyClick(form->cdw->edit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(picked.count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form->cdw->edit()) << "Alt+Down moved on";

    // 打印进账单's menu (修改进账单模板) opens from the button with the keys
    // that open a drop-down; its arrow takes no focus.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } menuKeys[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                    {"F4", Qt::Key_F4, Qt::NoModifier},
                    {"Menu", Qt::Key_Menu, Qt::NoModifier}};
    showActive(*form);
    for (const auto& k : menuKeys) {
        SCOPED_TRACE(k.name);
        QApplication::setActiveWindow(form.get());   // the menu that closed had it
        form->BitBtn9->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), form->BitBtn9);
        bool opened = false;
        QTimer::singleShot(50, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            opened = popup && popup == form->BitBtn9->menu();
            if (popup) popup->close();
        });
        QTest::keyClick(form->BitBtn9, k.key, k.modifiers);
        QTest::qWait(100);
        EXPECT_TRUE(opened);
    }

    TForm9 picker(*lists, [this](const std::string& name) { form->controller().setPayee(name); });
    showActive(picker);
    picker.dwxz->setFocus();
    picker.dwxz->setCurrentIndex(picker.dwxz->model()->index(0, 0));
    QTest::keyClick(picker.dwxz, Qt::Key_Down);
    QTest::keyClick(picker.dwxz, Qt::Key_Down);
    QTest::keyClick(picker.dwxz, Qt::Key_Return);
    EXPECT_EQ(form->cdw->text(), u("国网北京市电力公司"));
    EXPECT_FALSE(picker.isVisible());
}

// Alt and a letter that no button takes (a disabled button's, or nobody's)
// types nothing into the box that has the focus; Qt once handed it on, and
// Alt+P over a disabled button put a "p" into the file name being typed. An
// enabled button's letter still presses it, a plain letter is still typed.
TEST_F(WindowsFixture, AnAltLetterNoButtonTakesTypesNothing)
{
    widgets::keepAltKeysOutOfTextBoxes();
    QDialog dialog;
    auto* line = new QLineEdit(u("hostile.csv"), &dialog);
    auto* spin = new QSpinBox(&dialog);
    spin->setRange(0, 99999);
    spin->setValue(25);
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    combo->setEditText(u("用途"));
    auto* text = new QPlainTextEdit(u("备注"), &dialog);
    auto* disabled = new QPushButton(u("增加收款单位(&P)"), &dialog);
    disabled->setEnabled(false);
    auto* open = new QPushButton(u("打开(&O)"), &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{line, spin, combo, text, disabled, open}) layout->addWidget(w);
    QSignalSpy opened(open, &QPushButton::clicked);
    showActive(dialog);

    struct Case {
        const char* control;
        QWidget* focus;
        std::function<QString()> text;
    };
    const Case cases[] = {
        {"edit box", line, [&] { return line->text(); }},
        {"spin box", spin, [&] { return spin->text(); }},
        {"editable list", combo, [&] { return combo->currentText(); }},
        {"text editor", text, [&] { return text->toPlainText(); }},
        {"the cheque window's payee box", form->cdw->edit(), [&] { return form->cdw->text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* window = c.focus->window();
        showActive(*window);
        c.focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(c.focus)) edit->end(false);
        const std::string before = c.text().toStdString();
        for (char letter : {'p', 'q', '7'}) QTest::keyClick(c.focus, letter, Qt::AltModifier);
        EXPECT_EQ(c.text().toStdString(), before);
        QTest::keyClick(c.focus, '1');
        EXPECT_NE(c.text().toStdString(), before) << "a plain key was not typed";
    }
    showActive(dialog);
    line->setFocus();
    QTest::keyClick(line, 'o', Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 2000));   // pressed as if clicked
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(WindowsFixture, PickerDoubleClickAndShortCodeFillThePayeeBox)
{
    TForm9 picker(*lists, [this](const std::string& name) { form->controller().setPayee(name); });
    showActive(picker);
    QTableView* grid = picker.dwxz;
    const QRect row = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(form->cdw->text(), u("国网北京市电力公司"));
    EXPECT_FALSE(picker.isVisible());

    showActive(picker);
    picker.cjm->setFocus();
    QTest::keyClicks(picker.cjm, "nothing");
    QTest::keyClick(picker.cjm, Qt::Key_Tab);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "请增加新单位!");
    EXPECT_TRUE(picker.isVisible());

    picker.cjm->setFocus();
    picker.cjm->setText("wygl");
    QTest::keyClick(picker.cjm, Qt::Key_Tab);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "是该单位吗!");
    EXPECT_EQ(form->cdw->text(), u("中关村科技园物业管理有限公司"));
    EXPECT_FALSE(picker.isVisible());
}

TEST(Calculator, KeysAreEvaluatedLeftToRight)
{
    struct Case {
        double start;
        const char* keys;
        const char* display;
    };
    const Case cases[] = {
        {0, "12+3=", "15"},     {0, "2+3*4=", "20"},  {100, "*1.5=", "150"}, {0, "7/0=", "Error"},
        {0, "1.2.5", "1.25"},   {0, "123<<", "1"},    {8, "C", "0"},        {2045.6, "+0.07=", "2045.67"},
    };
    for (const Case& c : cases) {
        widgets::Calculator calc(c.start);
        for (const char* k = c.keys; *k; ++k) calc.press(*k);
        EXPECT_EQ(calc.display(), c.display) << c.keys;
    }
}

} // namespace
