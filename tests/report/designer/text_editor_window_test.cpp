// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Text editor" window without a screen, opened on the cheque template's
// payee field: insertions at the caret, OK through the designer as one undo
// entry, a script that does not compile, text GBK cannot hold, restrictions.

#include "tests/report/designer/designer_form_fixture.h"

#include "platform/text/gbk.h"
#include "report/designer/designer_form.h"
#include "report/designer/designer_session.h"
#include "report/designer/designer_settings.h"
#include "report/designer/text_editing.h"
#include "report/designer/text_editor_window.h"
#include "report/data/memorydataset.h"
#include "report/model/engine_context.h"
#include "report/script/displayformat.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pemvora::report::test {
namespace {

// Runs the editor window on the fixture's designer form, whose payee field opens with the memo
// [dskdw] and no script.
class TextEditorWindowTest : public DesignerFormTest {
protected:
    // textCursor returns a copy, so the moved cursor has to be set back on the box for later
    // insertions to append at the end.
    static void caretToEnd(QPlainTextEdit* box)
    {
        QTextCursor c = box->textCursor();
        c.movePosition(QTextCursor::End);
        box->setTextCursor(c);
    }
};

TEST_F(TextEditorWindowTest, AVariableInsertedAtTheCaretIsKeptOnOkAsOneUndoEntry)
{
    DesignerDocument& doc = form->document();
    // The window opens on the payee object: its memo lines fill the text pane and, with no script
    // stored, the script pane shows the begin, blank, end skeleton.
    TextEditorWindow editor(doc, *payee);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Text editor"));
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("[dskdw]"));
    EXPECT_EQ(editor.scriptBox()->toPlainText(), QStringLiteral("begin\n  \nend"));
    for (const char* hint : {"OK", "Cancel", "Insert expression", "Insert data field", "Word wrap",
                             "Show/hide script", "Cut", "Copy", "Paste"})
        EXPECT_NE(editor.button(QString::fromLatin1(hint)), nullptr) << hint;

    caretToEnd(editor.textBox());
    // The insertion lands at the caret: "[dskdw]" is 7 characters and " [dkhh]" another 7, so the
    // caret is left at 14.
    editor.insert({" " + expressionInsertion("dkhh")});
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("[dskdw] [dkhh]"));
    EXPECT_EQ(editor.textBox()->textCursor().position(), 14);
    // A function lands with its first argument selected, to type over.
    editor.insert(functionInsertionInText("COPY", "COPY(<String>, <Position>, <Length>)/Part"));
    EXPECT_EQ(editor.textBox()->textCursor().selectedText(), QStringLiteral("<String>"));
    // Typing replaces the selected placeholder; the other two placeholders stay in the call.
    editor.textBox()->insertPlainText(QStringLiteral("[dx]"));
    // Word wrap changes only the display.
    editor.button(QStringLiteral("Word wrap"))->click();
    EXPECT_EQ(editor.textBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    const std::size_t before = doc.undoCount();
    // accept applies the text through the document as a single undo entry and closes the dialog as
    // Accepted.
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(payee->Memo, (StringList{"[dskdw] [dkhh][COPY([dx], <Position>, <Length>)]"}));
    EXPECT_TRUE(payee->ScriptLines.empty());   // the untouched skeleton is not kept
    EXPECT_EQ(doc.undoCount(), before + 1);
    ASSERT_TRUE(doc.undo());
    // Undo brings back the memo the window opened with.
    EXPECT_EQ(report.FindObject("Payee")->Memo, (StringList{"[dskdw]"}));
}

TEST_F(TextEditorWindowTest, AScriptThatDoesNotCompileKeepsTheEditorOpenAtTheError)
{
    TextEditorWindow editor(form->document(), *payee);
    // The second line lacks its semicolon, so this script fails to compile.
    editor.scriptBox()->setPlainText(QStringLiteral("begin\n  a := 1\n  b := 2;\nend"));
    // accept checks the script first. On an error the dialog stays open, nothing is stored, and
    // the caret and the error label point at the error.
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_TRUE(payee->ScriptLines.empty());
    const std::optional<ScriptError> error = checkScript({"begin", "  a := 1", "  b := 2;", "end"});
    ASSERT_TRUE(error);
    const QTextCursor caret = editor.scriptBox()->textCursor();
    // The cursor's block number and position in block count from 0, the error's line and column
    // from 1.
    EXPECT_EQ(caret.blockNumber() + 1, error->Line);
    EXPECT_EQ(caret.positionInBlock() + 1, error->Column);
    EXPECT_TRUE(editor.errorLabel()->text().startsWith(QStringLiteral("Line %1/%2").arg(error->Line).arg(error->Column)))
        << editor.errorLabel()->text().toStdString();

    // A missing semicolon just before end still compiles, so this accept succeeds and the script
    // is stored line by line as typed.
    editor.scriptBox()->setPlainText(QStringLiteral("begin\n  a := 1;\n  b := 2\nend"));
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(payee->ScriptLines, (StringList{"begin", "  a := 1;", "  b := 2", "end"}));
}

TEST_F(TextEditorWindowTest, TextGbkCannotHoldIsRefusedWithTheCharacterNamed)
{
    TextEditorWindow editor(form->document(), *payee);
    editor.textBox()->setPlainText(QStringLiteral("收款人 한 [dskdw]"));
    // The character between the Chinese text and the field has no GBK form, so accept refuses. One
    // message is shown naming it, the memo keeps its old value and the pane keeps what was typed.
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("한"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(payee->Memo, (StringList{"[dskdw]"}));
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("收款人 한 [dskdw]"));   // nothing typed is lost

    editor.textBox()->setPlainText(QStringLiteral("收款人：[dskdw]"));
    // Once every character has a GBK form accept succeeds, and the memo holds the GBK bytes of the
    // pane rather than its UTF-8.
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(payee->Memo, (StringList{"\xCA\xD5\xBF\xEE\xC8\xCB\xA3\xBA[dskdw]"}));
}

TEST_F(TextEditorWindowTest, RestrictionsMakeTheirPaneReadOnlyAndBandsShowOnlyTheScript)
{
    // DontEditMemo locks only the text pane: insertions into it are ignored while the script pane
    // stays editable.
    payee->Restrictions = restrict::DontEditMemo;
    {
        TextEditorWindow editor(form->document(), *payee);
        EXPECT_TRUE(editor.textBox()->isReadOnly());
        EXPECT_FALSE(editor.scriptBox()->isReadOnly());
        editor.insert({"[dx]"});
        EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("[dskdw]"));
    }
    // A script locked against editing is neither checked nor rewritten, so a
    // faulty one cannot keep the text's changes from being applied.
    payee->Restrictions = restrict::DontEditScript;
    payee->ScriptLines = {"begin", "  a := 1", "  b := 2", "end"};
    // The locked script does fail the check, which would otherwise stop the accept below.
    ASSERT_TRUE(checkScript(payee->ScriptLines));
    {
        TextEditorWindow editor(form->document(), *payee);
        EXPECT_TRUE(editor.scriptBox()->isReadOnly());
        editor.textBox()->setPlainText(QStringLiteral("[dskdw] [dx]"));
        editor.accept();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(payee->Memo, (StringList{"[dskdw] [dx]"}));
        EXPECT_EQ(payee->ScriptLines, (StringList{"begin", "  a := 1", "  b := 2", "end"}));
    }
    // A band has no text to edit, so its text pane is hidden and only the script pane, holding the
    // skeleton, is offered.
    auto& band = report.Pages[0].Add<TfrBandView>();
    band.Name = "Title";
    TextEditorWindow editor(form->document(), band);
    EXPECT_TRUE(editor.textBox()->isHidden());
    EXPECT_EQ(editor.scriptBox()->toPlainText(), QStringLiteral("begin\n  \nend"));
}

TEST_F(TextEditorWindowTest, TheBuilderPutsTogetherVariablesAndFunctionCalls)
{
    // A name starting with a space heads a category: the dialog lists that category, holding
    // Amount, and the system variables, two rows in all.
    report.Dictionary.VarList.SetVariable(" Cheque", Value(std::string()));
    report.Dictionary.VarList.SetVariable("Amount", Value(std::string("[dx]")));
    {
        VariablesDialog variables(report);
        EXPECT_EQ(variables.windowTitle(), QStringLiteral("Variables"));
        ASSERT_EQ(variables.categories()->count(), 2);
        EXPECT_EQ(variables.categories()->item(1)->text(), QStringLiteral("System variables"));
        variables.categories()->setCurrentRow(1);
        // The system list has eight rows showing display names such as Page#, while name() gives
        // the name to insert; with no row chosen it falls back to the first, PAGE#.
        ASSERT_EQ(variables.variables()->count(), 8);
        EXPECT_EQ(variables.variables()->item(0)->text(), QStringLiteral("Page#"));
        variables.variables()->setCurrentRow(-1);
        EXPECT_EQ(variables.name(), "PAGE#");   // nothing chosen in the system list
        variables.variables()->setCurrentRow(6);
        EXPECT_EQ(variables.name(), "CURRENT#");
        variables.categories()->setCurrentRow(0);
        ASSERT_EQ(variables.variables()->count(), 1);
        variables.variables()->setCurrentRow(0);
        EXPECT_EQ(variables.name(), "Amount");
    }
    // The category chosen last is preselected next time.
    VariablesDialog again(report);
    // Row 0 was chosen last, and its category shows without the leading space of its variable
    // name.
    EXPECT_EQ(again.categories()->currentItem()->text(), QStringLiteral("Cheque"));

    // Each case types into the builder, may add a name from the Variables dialog, then checks the
    // builder's line and what expressionInsertion makes of it for the pane.
    struct Case {
        const char* typed;
        std::string chosen;   // a name given by the variables dialog, after the typed text
        const char* builder;
        const char* inserted;
    } cases[] = {
        {"dx", "", "dx", "[dx]"},
        {"", "PAGE#", "[PAGE#]", "[PAGE#]"},
        {"[a] + [b]", "", "[a] + [b]", "[[a] + [b]]"},
        {"", "Amount", "Amount", "[Amount]"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builder);
        ExpressionBuilder builder(report);
        EXPECT_EQ(builder.windowTitle(), QStringLiteral("Expression builder"));
        builder.edit()->setText(QString::fromUtf8(c.typed));
        // insertName appends the chosen name after the name rule, so PAGE# arrives bracketed and
        // Amount bare.
        if (!c.chosen.empty()) builder.insertName(c.chosen);
        EXPECT_EQ(builder.edit()->text(), QString::fromUtf8(c.builder));
        // The builder keeps what was typed as it is; brackets around the whole expression are
        // added only on insertion, and an empty expression inserts nothing.
        EXPECT_EQ(expressionInsertion(builder.expression()), c.inserted);
    }

    // A function with an argument list goes through "Function arguments"; a
    // box left empty keeps its placeholder.
    FunctionArgumentsDialog arguments("COPY", "COPY(<String>, <Position>, <Length>)/Part of a string");
    EXPECT_EQ(arguments.windowTitle(), QStringLiteral("Function arguments"));
    // One box per required argument, and COPY's description lists three.
    ASSERT_EQ(arguments.boxes().size(), 3u);
    arguments.boxes()[0]->setText(QStringLiteral("[dskdw]"));
    arguments.boxes()[1]->setText(QStringLiteral(" 1 "));
    // Box text is trimmed, and the third box, left empty, keeps its placeholder in the call.
    EXPECT_EQ(arguments.call(), "COPY([dskdw], 1, <Length>)");
    ExpressionBuilder builder(report);
    // This description has no argument list, so the name goes in bracketed by the name rule, as
    // MYFUNC# did.
    builder.insertFunction("PAGE#", "PAGE#/The page number");
    EXPECT_EQ(builder.edit()->text(), QStringLiteral("[PAGE#]"));
}

TEST_F(TextEditorWindowTest, TheFormatDialogReadsAndPacksTheDisplayFormat)
{
    // The dialog reads the packed value back into its lists and spin box; a preset kind leaves the
    // custom box disabled, and format() packs the same value again.
    const std::uint32_t thousands = DisplayFormat{category::Number, 3, 2, ','}.pack();
    DisplayFormatDialog dialog(thousands, "");
    EXPECT_EQ(dialog.categories()->currentItem()->text(), QStringLiteral("Number"));
    EXPECT_EQ(dialog.kinds()->currentItem()->text(), QStringLiteral("1 234,50"));
    EXPECT_EQ(dialog.decimals()->value(), 2);
    EXPECT_FALSE(dialog.custom()->isEnabled());
    EXPECT_EQ(dialog.format(), thousands);

    // Category rows follow the category constants; Date offers five kinds, and choosing
    // kCustomKind enables the custom box.
    dialog.categories()->setCurrentRow(category::Date);
    EXPECT_EQ(dialog.kinds()->count(), 5);
    dialog.kinds()->setCurrentRow(kCustomKind);
    ASSERT_TRUE(dialog.custom()->isEnabled());
    dialog.custom()->setText(QStringLiteral("yyyy年mm月dd日"));
    // The custom text typed in the box comes back from formatText in GBK, while the category and
    // kind pack into the format value.
    EXPECT_EQ(DisplayFormat::unpack(dialog.format()).category, category::Date);
    EXPECT_EQ(DisplayFormat::unpack(dialog.format()).kind, kCustomKind);
    EXPECT_EQ(dialog.formatText(), "yyyy\xC4\xEAmm\xD4\xC2" "dd\xC8\xD5");

    // Applied as one undo entry of its own.
    DesignerDocument& doc = form->document();
    const std::uint32_t before = payee->DisplayFormat;
    // setDisplayFormat returns true and adds one undo entry when something changes, and false for
    // the values already set; undo restores both the packed format and its empty text.
    ASSERT_TRUE(doc.setDisplayFormat(*payee, dialog.format(), dialog.formatText()));
    EXPECT_EQ(payee->DisplayFormatText, dialog.formatText());
    EXPECT_FALSE(doc.setDisplayFormat(*payee, dialog.format(), dialog.formatText()));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(report.FindObject("Payee")->DisplayFormat, before);
    EXPECT_TRUE(report.FindObject("Payee")->DisplayFormatText.empty());
}

TEST_F(TextEditorWindowTest, TheHighlightDialogKeepsTheConditionStyleAndColours)
{
    auto& field = static_cast<TfrMemoView&>(*payee);
    TfrHighlight start;
    start.FontStyle = fontstyle::Bold | fontstyle::Underline;
    start.FontColor = rgb(255, 0, 0);
    // The dialog opens on the given highlight with an empty condition, and reading it back
    // untouched gives an equal value.
    HighlightDialog dialog(start, "", nullptr);
    EXPECT_TRUE(dialog.styleBox(fontstyle::Bold)->isChecked());
    EXPECT_TRUE(dialog.styleBox(fontstyle::Underline)->isChecked());
    EXPECT_FALSE(dialog.styleBox(fontstyle::Italic)->isChecked());
    EXPECT_EQ(dialog.highlight(), start);

    dialog.styleBox(fontstyle::Bold)->setChecked(false);
    dialog.styleBox(fontstyle::StrikeOut)->setChecked(true);
    // The condition is trimmed and turned into GBK; each style box sets or clears its own bit, and
    // the colour is kept.
    dialog.conditionBox()->setText(QStringLiteral(" [dx] <> '零' "));
    const TfrHighlight chosen = dialog.highlight();
    EXPECT_EQ(chosen.FontStyle, fontstyle::Underline | fontstyle::StrikeOut);
    EXPECT_EQ(chosen.FontColor, rgb(255, 0, 0));
    EXPECT_EQ(dialog.condition(), "[dx] <> '\xC1\xE3'");

    DesignerDocument& doc = form->document();
    // setHighlight stores the style and the condition together as one undo entry, and undo leaves
    // the condition empty again.
    ASSERT_TRUE(doc.setHighlight(field, chosen, dialog.condition()));
    EXPECT_EQ(field.Highlight, chosen);
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(static_cast<TfrMemoView*>(report.FindObject("Payee"))->HighlightCondition.empty());
}

TEST_F(TextEditorWindowTest, PaneFontsComeFromTheDesignerSettingsAndTheSplitterIsWrittenBack)
{
    // The designer's settings group is prepared by hand; SplitterPos is removed so that finding it
    // afterwards shows the window wrote it.
    QSettings store(QStringLiteral("Vorlentrix"), settingsApplicationTitle());
    store.beginGroup(QStringLiteral("Form/TfrDesignerForm"));
    store.remove(QStringLiteral("SplitterPos"));
    store.setValue("ScriptFontName", QStringLiteral("DejaVu Sans Mono"));
    store.setValue("ScriptFontSize", 14);
    store.setValue("TextFontName", QStringLiteral("DejaVu Serif"));
    store.setValue("TextFontSize", 12);
    // With UseDefaultFont set, the TextFont keys are not used; the script pane takes its
    // ScriptFont keys either way.
    store.setValue("UseDefaultFont", true);
    store.sync();
    {
        // A text object's own font name at 10 points.
        TextEditorWindow editor(form->document(), *payee);
        EXPECT_EQ(editor.textBox()->font().family(),
                  text::toQString(static_cast<TfrMemoView*>(payee)->Font.Name));
        EXPECT_EQ(editor.textBox()->font().pointSize(), 10);
        EXPECT_EQ(editor.scriptBox()->font().family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(editor.scriptBox()->font().pointSize(), 14);
        // Closing with reject still writes the splitter position, checked below.
        editor.reject();
    }
    store.sync();
    EXPECT_TRUE(store.contains(QStringLiteral("SplitterPos")));

    // With UseDefaultFont cleared, the text pane takes the TextFont keys.
    store.setValue("UseDefaultFont", false);
    store.sync();
    TextEditorWindow editor(form->document(), *payee);
    EXPECT_EQ(editor.textBox()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(editor.textBox()->font().pointSize(), 12);
    // The keys are removed again so that later tests do not open with these fonts.
    for (const char* key : {"ScriptFontName", "ScriptFontSize", "TextFontName", "TextFontSize", "UseDefaultFont"})
        store.remove(QString::fromLatin1(key));
}

TEST_F(TextEditorWindowTest, TheDataFieldDialogGivesTheChosenFieldOfANamedDataSet)
{
    // The data set goes into a container made the report's owner, where the data field dialog
    // finds its named sources.
    ComponentContainer window("Form1");
    MemoryDataSet cheques("Cheques", {{"skdw"}, {"je", FieldKind::Float}});
    window.add(&cheques);
    report.Owner = &window;

    TextEditorWindow editor(form->document(), *payee);
    caretToEnd(editor.textBox());
    QString listed;
    // insertDataField shows the dialog modally and blocks, so the choice is made from a zero timer
    // that fires inside the dialog's event loop: it reads the preselected source and picks the
    // first field, skdw.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DataFieldDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        listed = dialog->sources()->currentItem() ? dialog->sources()->currentItem()->text() : QString();
        dialog->fields()->setCurrentRow(0);
        dialog->accept();
    });
    editor.insertDataField();
    EXPECT_EQ(listed, QStringLiteral("Cheques"));
    // The field is inserted at the caret, after the existing memo, and the caret is left at the
    // end of the text.
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("[dskdw][Cheques.\"skdw\"]"));
    EXPECT_EQ(editor.textBox()->textCursor().position(), editor.textBox()->toPlainText().size());
    EXPECT_EQ(designerSession().TextEditor.DataSet, "Cheques");   // preselected next time
    // The owner is cleared because it points at the local container, which is gone once the test
    // returns.
    report.Owner = nullptr;
}

TEST_F(TextEditorWindowTest, InsertInTheTextBoxOpensTheDataFieldDialog)
{
    TextEditorWindow editor(form->document(), *payee);
    QString opened;
    // A zero timer records the title of the modal dialog the key opens and rejects it, so the key
    // press returns and nothing is inserted.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    QTest::keyClick(editor.textBox(), Qt::Key_Insert);
    EXPECT_EQ(opened, QStringLiteral("Insert data field"));
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("[dskdw]"));   // nothing chosen, nothing inserted
}

} // namespace
} // namespace pemvora::report::test
