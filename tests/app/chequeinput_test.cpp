// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator types into the cheque window: text GBK cannot hold is
// refused in every box, the amount grid takes every amount a form takes, and
// the date box takes a whole date and refuses one that does not exist.

#include "app/lists/referencelists.h"
#include "app/widgets/buttonedit.h"
#include "app/widgets/dateedit.h"
#include "app/widgets/numberedit.h"
#include "app/windows/tform1.h"
#include "controls/amountgrid/currencyedit.h"
#include "controls/amountgrid/currencylabel.h"
#include "tests/app/chequewindow_fixture.h"
#include "tests/app/datafixture.h"
#include "tests/controls/fixed_measure.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;

namespace {

// Builds the QString from UTF-8 so the Chinese, Hangul and emoji literals in these tests reach Qt
// as the characters written, not byte by byte.
QString u(const char* s) { return QString::fromUtf8(s); }

using testsupport::typeText;

// The cheque window shown and active.
struct InputFixture : testsupport::ChequeWindowFixture {
    void SetUp() override
    {
        // The base SetUp runs first because it builds the `form` that showActive then shows and
        // activates.
        ChequeWindowFixture::SetUp();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test types
        // into a window that never got focus.
        ASSERT_NO_FATAL_FAILURE(showActive(*form));
    }
};

// Each of the six text boxes meets each of three characters outside GBK: a Hangul syllable, an
// emoji made of a surrogate pair, and a lone high surrogate. Each is tried twice, once typed after
// good text and once pasted inside good text.
TEST_F(InputFixture, TextGbkCannotHoldIsRefusedInEveryBoxWithTheCharacterNamed)
{
    ChequeController& c = form->controller();
    // Each box is paired with the controller getter for the same field, so the test checks both
    // what the box shows and what the window keeps.
    const struct {
        const char* name;
        QLineEdit* edit;
        std::function<std::string()> held;   // what the window keeps of the box
    } boxes[] = {
        {"cdw", form->cdw->edit(), [&] { return c.payee(); }},
        {"czphm", form->czphm, [&] { return c.chequeNumber(); }},
        {"czplx", form->czplx->lineEdit(), [&] { return c.chequeType(); }},
        {"cyh", form->cyh->lineEdit(), [&] { return c.bank(); }},
        {"czh", form->czh->lineEdit(), [&] { return c.account(); }},
        {"cyt", form->cyt->lineEdit(), [&] { return c.purpose(); }},
    };
    // The expected message names the character and its code point; for the lone surrogate, which
    // cannot be shown on its own, only the code point is given.
    const struct {
        QString text;
        const char* message;
        bool typedIsTold;   // a lone surrogate typed alone never reaches the box
    } hostile[] = {
        {u("한"), "字符“한”(U+D55C)不是 GBK 字符,不能输入!", true},
        {u("😀"), "字符“😀”(U+1F600)不是 GBK 字符,不能输入!", true},
        {QString(QChar(char16_t(0xD800))), "字符U+D800不是 GBK 字符,不能输入!", false},
    };
    for (const auto& box : boxes) {
        for (const auto& bad : hostile) {
            SCOPED_TRACE(std::string(box.name) + " " + bad.message);
            // Recorded messages are cleared first so that messages() reports only what this box
            // and this character caused.
            ui.shown.clear();
            box.edit->setFocus();
            // Clearing the box makes the good prefix exactly 会议费 whatever an earlier pass left
            // behind.
            box.edit->clear();
            typeText(box.edit, u("会议费"));
            typeText(box.edit, bad.text);
            // Queued events are handled before checking, so a refusal or message posted later is
            // also counted.
            QApplication::processEvents();
            EXPECT_EQ(box.edit->text(), u("会议费"));
            // The good prefix survives in both the box and the controller, so only the bad input
            // is dropped, not the text before it.
            EXPECT_EQ(box.held(), "会议费");
            EXPECT_EQ(messages(), bad.typedIsTold ? std::vector<std::string>{bad.message} : std::vector<std::string>{});

            // Pasted along with text it can hold: the whole paste is refused.
            ui.shown.clear();
            // insert() places the text at the cursor, after 会议费. The unchanged text checked below
            // shows that the holdable parts 首尔 and 公司 are dropped along with the bad character.
            box.edit->insert(u("首尔") + bad.text + u("公司"));
            QApplication::processEvents();
            EXPECT_EQ(box.edit->text(), u("会议费"));
            EXPECT_EQ(messages(), std::vector<std::string>{bad.message});
        }
    }
}

TEST_F(InputFixture, PrintingAfterTypingAnUnholdableCharacterGoesOn)
{
    // Once this aborted the program with an uncaught EncodingError.
    form->BitBtn1->click();   // 增加
    form->cyt->lineEdit()->setFocus();
    // The bad character comes in the same run of keys as good text, so the box has to split off
    // the refused part mid-input.
    typeText(form->cyt->lineEdit(), u("会议费한"));
    QApplication::processEvents();
    ui.shown.clear();
    form->BitBtn3->click();   // 打印: the save stops at the first empty box
    // Reaching this line shows that 打印 returned. The purpose field keeps only the text GBK can
    // hold.
    EXPECT_EQ(form->controller().purpose(), "会议费");
    // A message is still expected: the new cheque's other boxes are empty, so the save reports one
    // of them.
    EXPECT_FALSE(messages().empty());
}

// The cases cover an amount in the 万 range, the largest amount the form takes, and a small one.
// Example: 2045.67 is 204567 fen, which fills the last six cells (千 to 分), and the ￥ sits in the
// cell just before them, 万.
TEST_F(InputFixture, TheAmountGridHasACellForEveryPlaceOfTheForm)
{
    const struct {
        double amount;
        QString cells;   // the 11 cells from 亿 to 分, blank where empty
    } cases[] = {
        {50000000, u("￥5000000000")},
        {99999999.99, u("￥9999999999")},
        {2045.67, u("     ￥204567")},
    };
    for (const auto& c : cases) {
        // The amount goes in through the controller, and both grids are then read back from their
        // own models.
        form->controller().amountTyped(c.amount);
        // The two grids are cast to their shared base so that one loop checks both.
        for (amountgrid::TsncCustomCurrencyEdit* grid : {static_cast<amountgrid::TsncCustomCurrencyEdit*>(form->snccy),
                                                          static_cast<amountgrid::TsncCustomCurrencyEdit*>(form->sncCurrencyEdit1)}) {
            const amountgrid::EditPicture picture = grid->model().picture();
            ASSERT_EQ(picture.cells.size(), 11u);
            QString shown;
            // Empty cells become a space so that each cell keeps its position in the string.
            for (const amountgrid::EditCell& cell : picture.cells) shown += cell.text.isEmpty() ? u(" ") : cell.text;
            // Only the rightmost part is compared, as long as the trimmed expected text. For
            // 2045.67 that is the last 7 cells, ￥204567, so the blank cells to the left need no
            // exact match.
            EXPECT_EQ(shown.right(c.cells.trimmed().size()), c.cells.trimmed()) << c.amount << " " << shown.toStdString();
            EXPECT_FALSE(shown.contains(u("*"))) << shown.toStdString();
        }
    }
    // The header is laid out at the label's current size with a fixed measure, and its captions
    // must spell the eleven places from 亿 to 分 in order.
    const amountgrid::HeaderPicture header = form->sncCurrencyLabel1->header().picture(
        form->sncCurrencyLabel1->size(), amountgrid::testing::FixedMeasure());
    QString captions;
    for (const amountgrid::HeaderCaption& caption : header.captions) captions += caption.text;
    EXPECT_EQ(captions, u("亿千百十万千百十元角分"));
}

TEST_F(InputFixture, AStoredAmountTheFormCannotTakeIsShownAsStoredAndNotPrinted)
{
    // Stored by another program: the window shows it as it is; 打印 names it.
    const struct {
        const char* amount;
        const char* shown;
        const char* message;
    } cases[] = {
        {"12.345", "12.345", "票据金额“12.345”超过两位小数,支票上无法填写!"},
        {"-5", "-5", "票据金额“-5”不是正数,支票上无法填写!"},
        {"100000000.00", "100000000", chequetext::kAmountTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Dependents are dropped first: the form is attached to the lists and data, and the lists
        // were built on the data. All three are gone before the file is changed.
        form.reset();
        lists.reset();
        data.reset();
        // The amount of demo cheque 50336019 is written straight into the database, past every
        // check the window makes.
        runSql(dir.file("banck.mdb"), {std::string("UPDATE ZPJE SET ZPJE = ") + c.amount + " WHERE zphm = '50336019'"});
        // The form gets a clock that always returns 2026-12-10, so the run does not depend on
        // today's date.
        form = std::make_unique<TForm1>(nullptr, [] { return encodeDate(2026, 12, 10); });
        // The objects are rebuilt in dependency order: data, then lists reading it, then the form
        // attached to both.
        data = std::make_unique<data::TData>(dir.file("banck.mdb"));
        lists = std::make_unique<ReferenceLists>(*data, ui);
        form->attach(*data, *lists, {});
        form->show();
        // The box shows the stored value unchanged. 100000000.00 comes back as 100000000, which
        // suggests it was stored as a number.
        EXPECT_EQ(form->rxdbj->edit()->text().toStdString(), c.shown);
        ui.shown.clear();
        // 打印 refuses each case with one message that names the stored amount, or with the shared
        // too-large text.
        form->BitBtn3->click();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

// The amount box takes an amount as it is written elsewhere (separators, the
// currency sign, spaces, full-width digits) and keeps the plain number; what
// is no amount is refused, saying why, the character named as the other
// boxes name one.
TEST(AmountTyping, WrittenAmountsAreTakenAndAnythingElseIsRefusedWithTheReason)
{
    // readTypedAmount takes the text and the cursor position, and returns the kept text with the
    // cursor moved to match. Example: in ￥1,234.5 with the cursor at 8, the ￥ and the comma before
    // it are removed, so the cursor lands at 6.
    const struct {
        QString input;
        int cursor;
        QString kept;
        int keptCursor;
        const char* refusal;
    } cases[] = {
        {u("50,000,000.00"), 13, u("50000000.00"), 11, ""},
        {u("￥1,234.5"), 8, u("1234.5"), 6, ""},
        {u("¥ 2 045.67"), 2, u("2045.67"), 0, ""},
        {u("５０，０００．５"), 8, u("50000.5"), 7, ""},
        {u("99,999,999.99"), 13, u("99999999.99"), 11, ""},
        {u("0099999999.99"), 13, u("0099999999.99"), 13, ""},
        {u(""), 0, u(""), 0, ""},
        {u("12한"), 3, {}, 0, "字符“한”(U+D55C)不是数字,不能输入金额!"},
        {u("😀"), 2, {}, 0, "字符“😀”(U+1F600)不是数字,不能输入金额!"},
        {u("RMB100"), 6, {}, 0, "字符“R”(U+0052)不是数字,不能输入金额!"},
        {u("12.345"), 6, {}, 0, "金额“12.345”超过两位小数,不能输入!"},
        {u("-12"), 3, {}, 0, "字符“-”(U+002D)不是数字,不能输入金额!"},
        {u("－5"), 2, {}, 0, "字符“－”(U+FF0D)不是数字,不能输入金额!"},
        {u("100000000"), 9, {}, 0, "支票金额最多只能填写 99,999,999.99 元,不能输入“100000000”!"},
        {u("99999999999.99"), 14, {}, 0, "支票金额最多只能填写 99,999,999.99 元,不能输入“99999999999.99”!"},
        {u("1.2.3"), 5, {}, 0, "“1.2.3”不是金额,不能输入!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // In ¥ 2 045.67 with the cursor at 2, both characters before the cursor are dropped, so
        // the kept cursor is 0. 0099999999.99 is kept as typed, leading zeros included, because
        // its value is within the limit.
        const widgets::AmountTyping typed = widgets::readTypedAmount(c.input, c.cursor);
        EXPECT_EQ(typed.refusal, c.refusal);
        // A refused input leaves no kept text or cursor worth checking.
        if (!typed.refusal.empty()) continue;
        EXPECT_EQ(typed.text, c.kept);
        EXPECT_EQ(typed.cursor, c.keptCursor);
    }
}

TEST_F(InputFixture, TheAmountBoxTakesAPastedAmountAndNamesWhatItRefuses)
{
    form->BitBtn1->click();   // 增加
    QLineEdit* box = form->rxdbj->edit();
    box->setFocus();
    QApplication::clipboard()->setText(u("￥50,000,000.00"));
    // Ctrl+V goes through key events so that the box's own paste handling runs, not a plain
    // setText.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "50000000.00");
    EXPECT_DOUBLE_EQ(form->controller().amount(), 50000000);
    // The capitals box follows the accepted amount: 50000000 is 伍仟万元整.
    EXPECT_EQ(form->cdx->text(), u("伍仟万元整"));
    EXPECT_TRUE(ui.shown.empty());

    const struct {
        const char* how;
        std::function<void()> input;
        const char* message;
    } refused[] = {
        {"한 typed", [&] { typeText(box, u("한")); }, "字符“한”(U+D55C)不是数字,不能输入金额!"},
        {"a letter typed", [&] { QTest::keyClicks(box, "x"); }, "字符“x”(U+0078)不是数字,不能输入金额!"},
        {"a third decimal", [&] { QTest::keyClicks(box, "1"); }, "金额“50000000.001”超过两位小数,不能输入!"},
        {"a name pasted", [&] {
             QApplication::clipboard()->setText(u("五千万"));
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         }, "字符“五”(U+4E94)不是数字,不能输入金额!"},
        {"a minus typed", [&] { box->home(false); QTest::keyClicks(box, "-"); }, "字符“-”(U+002D)不是数字,不能输入金额!"},
        {"a minus pasted over all", [&] {
             box->selectAll();
             QApplication::clipboard()->setText(u("-5"));
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         }, "字符“-”(U+002D)不是数字,不能输入金额!"},
        {"a ninth digit", [&] { box->home(false); QTest::keyClicks(box, "1"); },
         "支票金额最多只能填写 99,999,999.99 元,不能输入“150000000.00”!"},
        {"a calculator result beyond the form", [&] {
             // showCalculator opens a popup; the popup multiplies the shown 50000000 by 3, giving
             // 150000000.
             form->rxdbj->showCalculator();
             QWidget* popup = QApplication::activePopupWidget();
             // ASSERT_NE inside a lambda returns only from the lambda. With no popup, the case
             // then fails on the missing message rather than stopping the test.
             ASSERT_NE(popup, nullptr);
             QTest::keyClicks(popup, "*3");
             QTest::keyClick(popup, Qt::Key_Return);
         }, "支票金额最多只能填写 99,999,999.99 元,不能输入“150000000”!"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.how);
        ui.shown.clear();
        // The cursor goes to the end with no selection, so typed keys append: "1" after
        // 50000000.00 makes 50000000.001. Cases that need the start call home() inside their
        // lambda, so "1" there makes 150000000.00.
        box->end(false);
        r.input();
        // Every refusal must leave the box as it was, so each case starts again from 50000000.00.
        QApplication::processEvents();
        // The box, the capitals and the digit grid keep the amount they showed.
        EXPECT_EQ(box->text(), "50000000.00");
        EXPECT_DOUBLE_EQ(form->controller().amount(), 50000000);
        EXPECT_EQ(form->cdx->text(), u("伍仟万元整"));
        // 50,000,000 yuan is 5,000,000,000 fen at 100 fen to the yuan.
        EXPECT_EQ(form->controller().amountInFen(), Fen(5'000'000'000));
        EXPECT_EQ(messages(), std::vector<std::string>{r.message});
    }
}

struct DateFixture : InputFixture {
    widgets::DateEdit* box() { return form->csj; }
    void focusDate()
    {
        box()->setFocus();
        // Key clicks go to the box regardless, so focus is asserted to make sure the checks on
        // keeping focus mean something.
        ASSERT_TRUE(box()->hasFocus());
    }
    void keys(const char* typed) { QTest::keyClicks(box(), QString::fromLatin1(typed)); }
    // The date is read back from the controller's "date" field, which is what the window stores,
    // not what the box shows.
    DateTime stored() { return form->controller().field("date").toDateTime(); }
};

TEST_F(DateFixture, AWholeDateTypedOrPastedAfterSelectingAllIsTaken)
{
    const struct {
        const char* how;
        const char* typed;
        QDate date;
    } cases[] = {
        {"typed", "2026-01-10", {2026, 1, 10}},
        {"typed", "2026/1/9", {2026, 1, 9}},
        {"typed", "20251231", {2025, 12, 31}},
        {"pasted", "2026-01-10", {2026, 1, 10}},
        {"pasted", "2024/2/29", {2024, 2, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.typed);
        // The starting date differs from every case, so input that did nothing would fail the
        // check.
        box()->setDate(QDate(2008, 6, 3));
        focusDate();
        // Ctrl+A selects the whole date so that the typed or pasted text replaces it. Typing is
        // finished with Return; a paste is taken at once.
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        if (std::string(c.how) == "typed") {
            keys(c.typed);
            QTest::keyClick(box(), Qt::Key_Return);
        } else {
            QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(box()->date(), c.date);
        EXPECT_TRUE(box()->hasFocus());
        // decodeDate splits the stored DateTime so it can be compared as a QDate.
        const DateParts d = decodeDate(stored());
        EXPECT_EQ(QDate(d.year, d.month, d.day), c.date);
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST_F(DateFixture, MinusAndSlashMoveToTheNextPartAndNeverLeaveTheBox)
{
    box()->setDate(QDate(2008, 6, 3));
    focusDate();
    // Section 0 is the year. "-" moves on to the month and "/" to the day.
    box()->setCurrentSectionIndex(0);
    keys("-");
    EXPECT_EQ(box()->currentSection(), QDateTimeEdit::MonthSection);
    keys("/");
    EXPECT_EQ(box()->currentSection(), QDateTimeEdit::DaySection);
    // At the last part, further separators keep the cursor in the day and never move focus out of
    // the box.
    keys("--//");
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(box()->currentSection(), QDateTimeEdit::DaySection);
    // Part by part: year, "-", month, "-", day.
    box()->setCurrentSectionIndex(0);
    box()->setSelectedSection(QDateTimeEdit::YearSection);
    keys("2026-01-10");
    EXPECT_EQ(box()->date(), QDate(2026, 1, 10));
    EXPECT_TRUE(box()->hasFocus());
    // 19850 is the demo cheque's amount; it is checked to show that the date keys did not reach
    // the amount box.
    EXPECT_EQ(form->rxdbj->edit()->text(), "19850");   // the amount is untouched
}

TEST_F(DateFixture, ADateThatDoesNotExistIsRefusedNotMovedToAnotherDay)
{
    const std::string refused = "日期“2008-2-30”不存在,请重新输入!";
    // Typed whole, pasted, and typed into the day of a February date.
    box()->setDate(QDate(2008, 6, 3));
    focusDate();
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    keys("2008-2-30");
    // The box keeps the date it had before. It does not carry 2008-2-30 over into March.
    EXPECT_EQ(box()->date(), QDate(2008, 6, 3));
    EXPECT_EQ(messages(), std::vector<std::string>{refused});

    ui.shown.clear();
    QApplication::clipboard()->setText("2008-2-30");
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box()->date(), QDate(2008, 6, 3));
    EXPECT_EQ(messages(), std::vector<std::string>{refused});

    ui.shown.clear();
    // Typing "30" into the day of a February date: "3" gives 2008-02-03, and the "0" would make
    // day 30, which is refused. The date stays at day 3 and the message names 2008-2-30.
    box()->setDate(QDate(2008, 2, 10));
    box()->setCurrentSectionIndex(2);
    box()->setSelectedSection(QDateTimeEdit::DaySection);
    keys("30");
    QApplication::processEvents();
    EXPECT_EQ(box()->date(), QDate(2008, 2, 3));
    EXPECT_EQ(messages(), std::vector<std::string>{refused});
    EXPECT_TRUE(box()->hasFocus());
}

TEST_F(DateFixture, EscapeOrLeavingUnfinishedKeepsTheDateBefore)
{
    box()->setDate(QDate(2008, 6, 3));
    focusDate();
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    keys("2026-0");
    // Escape drops the half-typed 2026-0. The box shows the earlier date again, in its unpadded
    // form 2008-6-3.
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(box()->date(), QDate(2008, 6, 3));
    EXPECT_EQ(box()->text(), "2008-6-3");
    QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
    keys("2026");
    // Moving focus away while 2026 is unfinished also keeps the earlier date, and shows no
    // message.
    form->czphm->setFocus();
    EXPECT_EQ(box()->date(), QDate(2008, 6, 3));
    EXPECT_EQ(box()->text(), "2008-6-3");
    EXPECT_TRUE(ui.shown.empty());
}

TEST(WholeDateTyping, PartsEndAtASeparatorOrWhenFull)
{
    const struct {
        const char* keys;
        const char* shown;
        bool complete;
    } cases[] = {
        {"2026-01-10", "2026-01-10", true}, {"20260110", "2026-01-10", true}, {"2026/1/9", "2026-1-9", true},
        {"2026.1", "2026-1", false},         {"2026-1-", "2026-1-", false},   {"2026x", "2026-", false},
        {"2026--1", "2026-1", false},
    };
    for (const auto& c : cases) {
        widgets::WholeDateTyping t;
        // Keys are fed one character at a time, as typing would deliver them.
        for (const char* k = c.keys; *k; ++k) t.type(QChar(*k));
        // A full part gets its separator by itself, so 20260110 shows as 2026-01-10. A separator
        // typed right after one adds nothing, so 2026--1 shows as 2026-1. A dot also serves as a
        // separator.
        EXPECT_EQ(t.text().toStdString(), c.shown) << c.keys;
        // parts() has a value only when year, month and day are all finished; 2026-1- still lacks
        // the day.
        EXPECT_EQ(t.parts().has_value(), c.complete) << c.keys;
    }
    // read() turns down a date with no day, and one that mixes - and / even though all three parts
    // are there.
    EXPECT_FALSE(widgets::WholeDateTyping::read("2026-1").has_value());
    EXPECT_FALSE(widgets::WholeDateTyping::read("2026-1/10").has_value());
}

} // namespace
