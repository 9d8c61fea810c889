// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The designer window without a screen: the component, the keys on the page,
// the page options dialog, the inspector, the band dialog and closing.

#include "tests/report/designer/designer_form_fixture.h"

#include "platform/ui/qtuiservices.h"
#include "report/designer/designer_dialogs.h"
#include "report/designer/designer_form.h"
#include "report/designer/designer_page.h"
#include "report/designer/object_inspector.h"
#include "report/designer/tfr_designer.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_pictures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>

namespace pemvora::report::test {
namespace {

// Each key() click goes to the form's page widget, so it takes the route a key pressed on the page
// takes.
class WindowTest : public DesignerFormTest {
protected:
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(form->pageWidget(), Qt::Key(k), m); }
};

TEST(DesignerComponent, OnlyOneMayExistAndItOpensTheDesignerForDesignReport)
{
    testsupport::testApplication();
    resetEngine();
    // Printing is reset onto a VirtualPrinterBackend before any designer or report exists.
    resetPrinting(std::make_unique<VirtualPrinterBackend>());
    // Without the component DesignReport shows nothing.
    {
        TfrReport nothing;
        // With no TfrDesigner alive, DesignReport has no designer to open and returns
        // kModalCancel.
        EXPECT_EQ(DesignReport(nothing), kModalCancel);
    }
    {
        TfrDesigner designer;
        // Constructing the component registers it as the single instance and sets
        // engine().Presenters.Designer; both are checked again after it is destroyed.
        EXPECT_EQ(TfrDesigner::instance(), &designer);
        EXPECT_TRUE(engine().Presenters.Designer);
        // The second construction must throw DesignerError; FAIL is reached only if it returns
        // normally, and the first component stays the instance.
        try {
            TfrDesigner second;
            FAIL() << "a second designer component was made";
        } catch (const DesignerError& e) {
            EXPECT_STREQ(e.what(), "You already have one TfrDesigner component");
        }
        EXPECT_EQ(TfrDesigner::instance(), &designer);

        // What DesignReport calls: the window, modal, until it is closed.
        TfrReport report;
        buildChequeTemplate(report);
        report.TemplateFileName = "/tmp/carry1.frf";
        QString caption;
        bool shown = false;
        designer.OnShow = [&] { shown = true; };
        // DesignReport blocks until the window closes, so this timer fires inside its modal loop,
        // records the visible form's title and closes it, letting the call return.
        QTimer::singleShot(200, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<TfrDesignerForm*>(w); form && form->isVisible()) {
                    caption = form->windowTitle();
                    form->close();
                }
        });
        EXPECT_EQ(DesignReport(report), kModalCancel);
        // The caption uses only the file name of TemplateFileName: "/tmp/carry1.frf" shows as
        // "carry1.frf".
        EXPECT_EQ(caption, QStringLiteral("Designer - carry1.frf"));
        EXPECT_TRUE(shown);
    }
    // Leaving the scope destroyed the component, which cleared both the instance and the
    // presenter.
    EXPECT_EQ(TfrDesigner::instance(), nullptr);
    EXPECT_FALSE(engine().Presenters.Designer);
}

TEST_F(WindowTest, KeysOnThePageRunTheCommands)
{
    form->document().selectOnly(*payee);
    // Ctrl+arrows move the selection by one pixel: Left and Top go from 72 to 73.
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(payee->Left, 73);
    EXPECT_EQ(payee->Top, 73);
    // Shift+Right grows the width by one pixel instead of moving, giving 289.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(payee->Width, 289);
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(payee->FrameWidth, 3.0f);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(payee->FrameTyp, frame::All);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(static_cast<TfrMemoView*>(payee)->Font.Style, fontstyle::Bold);
    // Ctrl+B toggles: the second press takes the bold style off again, leaving 0.
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(static_cast<TfrMemoView*>(payee)->Font.Style, 0);
    // A plain arrow walks to the nearest object: the amount below.
    key(Qt::Key_Down);
    EXPECT_EQ(form->document().singleSelected(), report.FindObject("Amount"));
    // After Delete the window title shows "Untitled", because the fixture's report has no template
    // file name.
    key(Qt::Key_Delete);
    EXPECT_EQ(report.FindObject("Amount"), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Designer - Untitled"));
    // Esc takes the selection tool again.
    form->interaction().setTool(DesignTool::Text, true);
    key(Qt::Key_Escape);
    EXPECT_EQ(form->interaction().tool(), DesignTool::Select);
}

TEST_F(WindowTest, TheMenusCarryTheirShortcutsAndTheToolbarsTheirHints)
{
    const struct {
        const char* caption;
        QKeySequence keys;
    } items[] = {
        {"&New...", QKeySequence(Qt::CTRL | Qt::Key_N)},  {"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},    {"Pre&view", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},    {"&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"C&ut", QKeySequence(Qt::CTRL | Qt::Key_X)},     {"&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},   {"&Select all", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"&Help contents", QKeySequence(Qt::Key_F1)},     {"Help &tool", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
    };
    // Captions are looked up with their '&' mnemonic, as the menus show them.
    for (const auto& item : items) {
        QAction* a = form->action(QString::fromLatin1(item.caption));
        ASSERT_NE(a, nullptr) << item.caption;
        EXPECT_EQ(a->shortcut(), item.keys) << item.caption;
    }
    // The same lookup finds toolbar actions by their hint text.
    for (const char* hint : {"New report", "Open report", "Save report", "Preview report", "Undo last action",
                             "Redo cancelled action", "Bring to front", "Send to back", "Fit to grid", "Close designer",
                             "Left align", "Width align", "Normal text / 90 degrees", "Top frame line", "No frame",
                             "Insert rectangle object", "Draw lines", "Align left edges", "Space equally, vertically"})
        EXPECT_NE(form->action(QString::fromLatin1(hint)), nullptr) << hint;
}

TEST_F(WindowTest, EveryToolbarButtonShowsAPictureAndKeepsItsHint)
{
    // With no desktop icon theme (as here) every picture comes from our own
    // drawings; a name without a drawing, or no SVG support, shows nothing.
    int buttons = 0;
    for (QToolBar* bar : form->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            // Separators, embedded widgets and the close button are not counted or checked.
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a) || a->toolTip() == QStringLiteral("Close designer"))
                continue;
            ++buttons;
            SCOPED_TRACE(a->toolTip().toStdString());
            EXPECT_FALSE(a->toolTip().isEmpty());
            // The icon is rendered at 20x20; the scan below stops at the first pixel with any
            // alpha, so only a fully transparent picture fails.
            const QImage picture = a->icon().pixmap(20, 20).toImage();
            ASSERT_FALSE(picture.isNull());
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn);
        }
    }
    // The lower bound keeps the test from passing when no toolbars or buttons are found.
    EXPECT_GE(buttons, 50);
}

TEST_F(WindowTest, PreviewRunsTheReportIntoThePreviewAndIsOffWithoutOne)
{
    QAction* preview = form->action(QStringLiteral("Preview report"));
    // A disabled QAction ignores trigger(), so neither a run nor a message can happen here.
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_NE(preview->toolTip().indexOf(QStringLiteral("not available")), -1);
    preview->trigger();   // off: nothing runs, nothing is asked
    EXPECT_TRUE(ui.shown.empty());

    // What the cheque window hands over before a run.
    for (const char* name : {"dskdw", "dx", "mm", "year", "month", "day", "dkhh", "dyhzh", "dskyt"})
        engine().Variables.SetVariable(name, Value("1"));
    TfrReport* previewed = nullptr;
    int pagesShown = 0;
    // The preview presenter is replaced to catch the report handed over and count its prepared
    // pages.
    engine().Presenters.Preview = [&](TfrReport& r, const std::string&) {
        previewed = &r;
        pagesShown = PreparedPages(r).Count();
    };
    // Selecting and moving an object refreshes the action states; the move by 4 (72 to 76) also
    // leaves an undo entry to check afterwards.
    form->document().selectOnly(*payee);   // the buttons are brought up to date
    form->document().moveSelection(4, 0);
    ASSERT_TRUE(preview->isEnabled());
    EXPECT_EQ(preview->toolTip(), QStringLiteral("Preview report"));
    preview->trigger();
    EXPECT_NE(previewed, nullptr);
    EXPECT_EQ(pagesShown, 1);
    // Google Test evaluates the streamed text only on failure, and then shown is not empty, so
    // front() is valid.
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    // The designer's objects and its undo entries are the ones it had.
    EXPECT_EQ(report.FindObject("Payee"), payee);
    EXPECT_TRUE(payee->Selected);
    // The undo entry from before the run still exists: undoing it puts Left back at 72.
    EXPECT_TRUE(form->document().undo());
    EXPECT_EQ(payee->Left, 72);
    // Reset so later code cannot call a lambda holding references to this test's locals.
    engine().Presenters.Preview = nullptr;
}

TEST_F(WindowTest, PageOptionsDialogReadsMillimetresAndRefusesTextThatIsNotANumber)
{
    PageOptionsDialog dialog(form->document());
    // The page is shown in millimetres while Paper.width is stored in tenths: 225 mm is 2250.
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("225"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("80"));
    dialog.widthBox()->setText(QStringLiteral("190"));
    dialog.marginBox(0)->setText(QStringLiteral("10"));
    dialog.marginBox(1)->setText(QStringLiteral("abc"));
    // A box that is not a number makes accept() show one message and keep the dialog open with
    // nothing written: the width stays 2250 and the margin 0.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);   // still open
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(report.Pages.Items(0).Paper.width, 2250);
    EXPECT_EQ(report.Pages.Items(0).Margins.Left, 0);

    // A comma is read as the decimal point. Box 0 gives the left margin and box 1 the top: 10 mm
    // is stored as 36 and 2,5 mm as 9.
    dialog.marginBox(1)->setText(QStringLiteral("2,5"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(report.Pages.Items(0).Paper.width, 1900);
    EXPECT_EQ(report.Pages.Items(0).Margins.Left, 36);
    EXPECT_EQ(report.Pages.Items(0).Margins.Top, 9);
}

TEST_F(WindowTest, TheInspectorShowsAndTakesLengthsInTheDesignersUnits)
{
    // With Units = 1, lengths show at 3.6 pixels a unit: 72 pixels reads "20.00", and "25,4" is
    // 91.44 pixels, kept as 91.
    form->document().options().Units = 1;
    form->document().selectOnly(*payee);
    ObjectInspector* inspector = form->inspector();
    inspector->refresh();
    const int row = inspector->rowOf(QStringLiteral("Left"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(inspector->item(row, 1)->text(), QStringLiteral("20.00"));   // 72 pixels
    inspector->item(row, 1)->setText(QStringLiteral("25,4"));
    EXPECT_EQ(payee->Left, 91);
    // Nothing selected: the page's properties.
    form->document().clearSelection();
    inspector->refresh();
    // With an empty selection the inspector lists the page, which has Orientation but no Name row.
    EXPECT_GE(inspector->rowOf(QStringLiteral("Orientation")), 0);
    EXPECT_LT(inspector->rowOf(QStringLiteral("Name")), 0);
}

// Every message in a real message box, as the program shows it, whose OK is
// pressed a moment later, as an operator does: whatever the designer queued
// runs in the box's event loop meanwhile.
class MessageBoxUi : public testsupport::RecordingUi {
public:
    // The previous services are kept and reinstalled by the destructor, so instances must end in
    // the reverse order they began.
    MessageBoxUi() : previous_(ui::installServices(this)) {}
    ~MessageBoxUi() override { ui::installServices(previous_); }

    ui::Answer message(const std::string& text, const std::string& caption, ui::Icon icon,
                       ui::Buttons buttons) override
    {
        shown.push_back({text, caption, icon, buttons});
        // The timer runs inside the real box's event loop and clicks OK on the active modal
        // message box; if no such box is active when it fires, it does nothing.
        QTimer::singleShot(50, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        });
        // The QtUiServices call shows the box and blocks until the timer's click closes it; only
        // then is the message counted as answered.
        const ui::Answer answer = boxes_.message(text, caption, icon, buttons);
        ++answered;
        return answer;
    }

    // Counts messages whose box has returned; the test waits on it to know the box is gone.
    std::size_t answered = 0;

private:
    ui::UiServices* previous_;
    ui::QtUiServices boxes_;
};

// A value the inspector refuses is told, and the designer goes on with the
// property as it was. Typed as the operator types it: double-click the value,
// Ctrl+A, the text, Return, OK on the message.
TEST_F(WindowTest, TheInspectorTellsWhyItRefusesAValueAndKeepsThePropertyAsItWas)
{
    struct Case {
        bool page;   // nothing selected: the page's properties
        const char* property;
        const char* typed;
        std::string message;
    };
    // Integer properties quote the text with single quotes, lengths and floats with double quotes;
    // a Name outside GBK or a duplicate name is refused too.
    const Case cases[] = {
        {false, "GapX", "abc", "'abc' is not a valid integer value"},
        {false, "GapX", "99999999999999999999", "'99999999999999999999' is out of the integer range"},
        {false, "Left", "10000000000", "\"10000000000\" is out of range"},
        {false, "Left", "99999999999999999999", "\"99999999999999999999\" is out of range"},
        {false, "FrameWidth", "-inf", "\"-inf\" is out of range"},
        {false, "Left", "abc", "\"abc\" is not a number"},
        {false, "Name", "한", "The text holds characters that a template cannot store (GBK)"},
        {false, "Name", "Amount", "An object named \"Amount\" already exists"},
        {true, "Columns", "x", "'x' is not a valid integer value"},
        {true, "Columns", "10000000000", "'10000000000' is out of the integer range"},
        {true, "LeftMargin", "1e300", "\"1e300\" is out of range"},
    };
    MessageBoxUi boxes;
    DesignerDocument& doc = form->document();
    ObjectInspector* inspector = form->inspector();
    // The form must be shown and active for the mouse clicks and key focus to reach the
    // inspector's editor.
    form->resize(1000, 700);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto typeInto = [&](int row, const QString& typed) {
        QApplication::setActiveWindow(form.get());   // again after a message box
        QTableWidgetItem* value = inspector->item(row, 1);
        inspector->scrollToItem(value);
        const QPoint at = inspector->visualItemRect(value).center();
        // The first click makes the cell current and the double-click opens its editor; if no
        // QLineEdit has focus afterwards the lambda returns false and the case fails.
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(inspector->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return false;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Text that is all ASCII is typed key by key; any other text is delivered as a committed
        // input-method string.
        if (std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.unicode() < 0x80; })) {
            QTest::keyClicks(editor, typed);
        } else {   // what an input method commits
            QInputMethodEvent composed;
            composed.setCommitString(typed);
            QApplication::sendEvent(editor, &composed);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.typed);
        if (c.page) doc.clearSelection();
        else doc.selectOnly(*payee);
        // The inspector rebuilds for the new selection through the event loop; the row lookup
        // needs that rebuild to have run.
        QCoreApplication::processEvents();   // the inspector's rebuild for the selection
        TfrObject& subject = c.page ? static_cast<TfrObject&>(doc.page()) : *payee;
        const Value before = subject.GetProperty(c.property);
        const std::size_t steps = doc.undoCount();
        const int row = inspector->rowOf(QString::fromUtf8(c.property));
        ASSERT_GE(row, 0);
        const QString shown = inspector->item(row, 1)->text();
        // The counter is read before typing, so the wait below sees exactly this case's message.
        const std::size_t answered = boxes.answered;

        ASSERT_TRUE(typeInto(row, QString::fromUtf8(c.typed)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.answered == answered + 1; }, 5000));
        EXPECT_EQ(boxes.shown.back().text, c.message);
        EXPECT_EQ(subject.GetProperty(c.property), before);
        // A refused value must add no undo step as well as leave the property unchanged.
        EXPECT_EQ(doc.undoCount(), steps);
        // The cell may get its old text back only after a later rebuild, so it is waited for
        // rather than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const int r = inspector->rowOf(QString::fromUtf8(c.property));
            return r >= 0 && inspector->item(r, 1)->text() == shown;
        }, 2000));
    }
    // The designer carries on: the next value typed is taken.
    doc.selectOnly(*payee);
    QCoreApplication::processEvents();
    ASSERT_TRUE(typeInto(inspector->rowOf(QStringLiteral("GapX")), QStringLiteral("5")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return payee->GapX == 5; }, 2000));
    // The accepted value raised no message, so there is exactly one message per case.
    EXPECT_EQ(boxes.shown.size(), std::size(cases));
}

TEST_F(WindowTest, TheMemoEditorTakesLinesOfGbkTextAndKeepsTextGbkCannotHoldOpen)
{
    const StringList memo{"\xCA\xD5\xBF\xEE\xC8\xCB", "[dskdw]"};   // 收款人, then the payee
    TextLinesDialog dialog(QStringLiteral("Memo"), memo);
    // The dialog decodes the GBK bytes to Unicode for editing.
    EXPECT_EQ(dialog.editor()->toPlainText(), QStringLiteral("收款人\n[dskdw]"));

    // The emoji has no GBK form: accept() refuses, the message quotes it, and the edited text is
    // left in place.
    dialog.editor()->setPlainText(QStringLiteral("收款人：[dskdw]\n\n第三行 \U0001F600"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);   // still open, the text kept
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("\U0001F600"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(dialog.editor()->toPlainText(), QStringLiteral("收款人：[dskdw]\n\n第三行 \U0001F600"));

    dialog.editor()->setPlainText(QStringLiteral("收款人：[dskdw]\n\n第三行"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::optional<StringList> lines = dialog.lines();
    ASSERT_TRUE(lines);
    // lines() returns the text encoded back to GBK, one entry per line, with the empty middle line
    // kept.
    EXPECT_EQ(*lines, (StringList{"\xCA\xD5\xBF\xEE\xC8\xCB\xA3\xBA[dskdw]", "", "\xB5\xDA\xC8\xFD\xD0\xD0"}));

    // Given to the object as one undoable step.
    ASSERT_TRUE(form->document().setMemo(*payee, *lines));
    EXPECT_EQ(payee->Memo, *lines);
    ASSERT_TRUE(form->document().undo());
    EXPECT_EQ(payee->Memo, (StringList{"[dskdw]"}));
}

TEST_F(WindowTest, TheBandDialogOffersTheKindsInTwoColumnsAndPicksTheFirstEnabled)
{
    std::array<bool, 22> enabled{};
    enabled.fill(true);
    // With the first two kinds disabled, the preselected kind is the first enabled one, index 2.
    enabled[0] = enabled[1] = false;
    BandDialog dialog(enabled);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert new band"));
    EXPECT_EQ(dialog.chosenKind(), 2);
    const QList<QRadioButton*> buttons = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 22);
    // The buttons run in kind order, so index 5 is the master data kind.
    EXPECT_EQ(buttons[5]->text(), QStringLiteral("Master data"));
    EXPECT_FALSE(buttons[0]->isEnabled());
}

TEST_F(WindowTest, ThePageShowsTheObjectsAsTheyDrawThemselvesAndTheSelectionsHandles)
{
    TfrPage& page = report.Pages.Items(0);
    auto& band = page.Add<TfrBandView>();
    band.SetBandKind(bandkind::MasterData);
    band.Name = "MasterData1";
    band.PlaceAt(0, 200, 600, 40);
    auto& line = page.Add<TfrLineView>();
    line.PlaceAt(72, 260, 300, 0);
    line.FrameWidth = 2;
    restorePageOrder(page);
    form->document().selectOnly(*payee);
    form->resize(1000, 700);
    form->show();
    TfrDesignerPage* surface = form->pageWidget();
    const QImage shot = surface->grab().toImage();
    // The picture is saved only when testPicturePath yields a path.
    if (const auto path = testsupport::testPicturePath("designer-page.png")) shot.save(*path);

    // at() maps a design point through the page's own toWidget, so the checks do not depend on
    // zoom or scroll.
    const auto at = [&](Point p) { return QColor(shot.pixel(surface->toWidget(p))); };
    // The band is hatched, the paper outside the objects white, the line and the
    // handles black.
    int marked = 0;
    // y 225 lies inside the band (200 to 240); any non-white pixel along these 40 columns counts
    // as hatching.
    for (int x = 300; x < 340; ++x)
        if (at({x, 225}) != QColor(Qt::white)) ++marked;
    EXPECT_GT(marked, 0);
    // This point is just right of the band's 600-pixel width and below its bottom, on blank paper.
    EXPECT_EQ(at({601, 281}), QColor(Qt::white));   // between the grid dots
    // The line runs from x 72 to 372 at y 260, so x 200 is on it.
    EXPECT_EQ(at({200, 260}), QColor(Qt::black));
    // The selected object's bottom-right corner is covered by a selection handle.
    EXPECT_EQ(at({payee->Left + payee->Width, payee->Top + payee->Height}), QColor(Qt::black));
}

TEST_F(WindowTest, ClosingAModifiedTemplateAsksAndNoClosesWithCancel)
{
    form->show();
    form->document().selectOnly(*payee);
    // The move marks the template as modified, which is what makes closing ask.
    form->document().moveSelection(4, 0);
    ui.answers = {ui::Answer::Cancel};
    // A Cancel answer refuses the close after one question.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Save changes to Untitled?");
    ui.answers = {ui::Answer::No};
    // No closes without saving, and the form's result is Cancel.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->result(), ModalResult::Cancel);
}

} // namespace
} // namespace pemvora::report::test
