// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// New, open, save, save as and the save question. A template that was not
// read whole is never written over its file.

#include "tests/report/designer/designer_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace pemvora::report::test {
namespace {

// Replays queued answers, in order, to both the open and the save dialog, and a queue that has run
// out answers as a cancel. `opened` counts every dialog shown, so a test can check that a save
// went through without asking.
class ScriptedDialogs : public DesignerFileDialogs {
public:
    // Consumed front to back, with one entry for each dialog the test expects; a nullopt entry is
    // an explicit cancel.
    std::deque<std::optional<std::string>> answers;
    // Every name the document proposed in a save dialog, recorded even when that dialog is then
    // cancelled.
    std::vector<std::string> proposed;
    int opened = 0;

    std::optional<std::string> openFileName(const std::string&) override { return next(); }
    std::optional<std::string> saveFileName(const std::string&, const std::string& proposal) override
    {
        proposed.push_back(proposal);
        return next();
    }

private:
    // Counts the call before looking at the queue, so a dialog cancelled because the queue ran out
    // still counts as opened.
    std::optional<std::string> next()
    {
        ++opened;
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Gives an empty string when the path cannot be opened, as with a missing file or a folder, so an
// empty result means nothing was written there.
std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Each test works in its own temporary directory, and every file dialog the document opens is
// answered from `dialogs`.
class FilesTest : public DesignerTest {
protected:
    // Installed before any test body runs, so no open or save can reach a real dialog.
    FilesTest() { doc->setFileDialogs(&dialogs); }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // A small template saved to `name` and opened in the designer.
    void openSaved(const char* name)
    {
        // Added before saving, so the file holds "Payee" at Left 100 and the reopened document
        // finds it there.
        memo("Payee", 100, 40);
        report->SaveToFile(path(name));
        ASSERT_TRUE(doc->openFile(path(name)));
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(FilesTest, SaveWritesTheOpenedFileInPlaceWithoutADialog)
{
    openSaved("carry1.frf");
    EXPECT_EQ(doc->caption(), "Designer - carry1.frf");
    doc->selectOnly(*page().FindObject("Payee"));
    // Moves Payee from 100 to 118, the value read back from the saved file below.
    doc->moveSelection(18, 0);
    EXPECT_TRUE(doc->modified());
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(dialogs.opened, 0);
    EXPECT_FALSE(doc->modified());

    TfrReport again;
    ASSERT_TRUE(again.LoadFromFile(path("carry1.frf")));
    EXPECT_EQ(again.FindObject("Payee")->Left, 118);
}

TEST_F(FilesTest, AnUntitledTemplateAsksForANameAndACancelKeepsItModified)
{
    ASSERT_TRUE(doc->newReport());
    EXPECT_EQ(doc->caption(), "Designer - Untitled");
    doc->insertObject(kind::Memo, {0, 0, 40, 20});
    // No answer is queued, so the save dialog cancels, save fails and the template stays modified.
    EXPECT_FALSE(doc->save());   // dialog cancelled
    EXPECT_TRUE(doc->modified());
    dialogs.answers.push_back(path("new"));
    ASSERT_TRUE(doc->save());
    // The answer had no extension; the document adds ".frf" to it.
    EXPECT_EQ(doc->documentName(), path("new.frf"));
    EXPECT_FALSE(readFile(path("new.frf")).empty());
}

TEST_F(FilesTest, SavingOverATemplateThatWasNotReadWholeAsksForAnotherName)
{
    // A template written by a newer version: it cannot be read.
    openSaved("good.frf");
    std::string bytes = report->SaveToBytes();
    // Overwrites only the first byte of a template that was saved correctly, so the opener reports
    // it as unsupported.
    bytes[0] = 26;
    {
        QFile f(QString::fromStdString(path("cash1.frf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // Opening still succeeds; the partial read is recorded by loadFailed and announced with a
    // message.
    ASSERT_TRUE(doc->openFile(path("cash1.frf")));
    EXPECT_TRUE(doc->loadFailed());
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, "Unsupported FRF format");

    // Save goes to "save as"; the same name is refused with a message and asked again.
    ui.shown.clear();
    // The first answer is the unreadable file's own name and is refused with a message naming it;
    // the second is taken, so two dialogs open in all.
    dialogs.answers = {path("cash1.frf"), path("cash1-fixed.frf")};
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(dialogs.opened, 2);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("cash1.frf"), std::string::npos);
    EXPECT_EQ(readFile(path("cash1.frf")), bytes);
    EXPECT_FALSE(readFile(path("cash1-fixed.frf")).empty());
    EXPECT_EQ(doc->documentName(), path("cash1-fixed.frf"));
    // From now on the new file is the document and saves in place.
    EXPECT_FALSE(doc->loadFailed());
    // Reset so the next save can be shown to need no dialog at all.
    dialogs.opened = 0;
    doc->moveSelection(1, 0);
    EXPECT_TRUE(doc->save());
    EXPECT_EQ(dialogs.opened, 0);
}

TEST_F(FilesTest, ADamagedTemplateOpenedByTheApplicationIsNotWrittenOverEither)
{
    // Bytes the loader cannot read whole; the test only checks that they survive unchanged.
    const std::string damaged = std::string("\x19\x00\x00\x00\x00\x00\x00\xFF\x01\x02", 10);
    {
        QFile f(QString::fromStdString(path("carry2.frf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged.data(), qint64(damaged.size()));
    }
    // As the cheque window does it: load, then design.
    TfrReport loaded;
    // LoadFromFile returns true but sets LoadFailed, and a designer built over that report keeps
    // the flag.
    ASSERT_TRUE(loaded.LoadFromFile(path("carry2.frf")));
    ASSERT_TRUE(loaded.LoadFailed);
    DesignerDocument design(loaded);
    design.setFileDialogs(&dialogs);
    // One cancel: the save fails, the damaged bytes stay as they were, and exactly one name was
    // proposed.
    dialogs.answers = {std::nullopt};
    EXPECT_FALSE(design.save());
    EXPECT_EQ(readFile(path("carry2.frf")), damaged);
    ASSERT_EQ(dialogs.proposed.size(), 1u);
}

TEST_F(FilesTest, TheHostsSaveHandlerGetsAnotherNameForATemplateThatWasNotReadWhole)
{
    openSaved("carry1.frf");
    std::vector<std::pair<std::string, bool>> handed;
    // The hook does the writing itself: it records each name with the save as flag and reports
    // success.
    doc->hooks().OnSaveReport = [&](TfrReport&, const std::string& name, bool saveAs) {
        handed.emplace_back(name, saveAs);
        return true;
    };
    // Read whole: the handler saves in place, no dialog.
    doc->setModified(true);
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(dialogs.opened, 0);

    // Not read whole: the dialog comes first, the file's own name is refused.
    const std::string damaged = std::string("\x19\x00\x00\x00\x00\x00\x00\xFF\x01\x02", 10);
    {
        QFile f(QString::fromStdString(path("carry2.frf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged.data(), qint64(damaged.size()));
    }
    ASSERT_TRUE(doc->openFile(path("carry2.frf")));
    ASSERT_TRUE(doc->loadFailed());
    // The file's own name is refused as before; only the accepted new name reaches the handler,
    // with saveAs true.
    dialogs.answers = {path("carry2.frf"), path("carry2-new.frf")};
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(dialogs.opened, 2);
    EXPECT_EQ(handed, (std::vector<std::pair<std::string, bool>>{{path("carry1.frf"), false},
                                                                 {path("carry2-new.frf"), true}}));
    EXPECT_EQ(readFile(path("carry2.frf")), damaged);
}

TEST_F(FilesTest, SaveAsWritesTheFormItsExtensionNamesAndOnlyATemplateBecomesTheDocument)
{
    openSaved("carry1.frf");
    report->Dictionary.VarList.SetVariable(" Cheque", Value(""));
    report->Dictionary.VarList.SetVariable("Payee", Value("[dskdw]"));
    doc->selectOnly(*page().FindObject("Payee"));
    doc->moveSelection(4, 0);
    // The file as it was before the copies; compared at the end to show that saving in other forms
    // leaves it alone.
    const std::string saved = readFile(path("carry1.frf"));

    QDir(dir.path()).mkdir("templates");
    // The .frt copy goes to this folder rather than to the one chosen in the dialog, so cheque.frt
    // appears under templates.
    doc->hooks().TemplateDir = path("templates");
    // The description the template copy asks for; a nullopt here cancels it.
    ui.inputs = {std::string("Cheque of the first bank")};
    // One answer for each saveAs call; the extension picks the form that is written.
    dialogs.answers = {path("copy.fr3"), path("words.frd"), path("cheque.frt")};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc->saveAs()) << i;
    EXPECT_NE(readFile(path("copy.fr3")).find("Payee"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("cheque.frt"))));
    TfrReport fromTemplate;
    const NewReportTemplateInfo info =
        LoadNewReportTemplateFromFile(fromTemplate, path("templates/cheque.frt"));
    EXPECT_EQ(info.Description, (StringList{"Cheque of the first bank"}));
    ASSERT_NE(fromTemplate.FindObject("Payee"), nullptr);
    // The unsaved move of 4 (100 to 104) is carried into the template copy.
    EXPECT_EQ(fromTemplate.FindObject("Payee")->Left, 104);
    // Copies in other forms leave the document, its file and its flag alone.
    EXPECT_EQ(doc->documentName(), path("carry1.frf"));
    EXPECT_TRUE(doc->modified());
    EXPECT_EQ(readFile(path("carry1.frf")), saved);

    // Opening the dictionary file merges it into the report's dictionary.
    report->Dictionary.Clear();
    // Merges into the dictionary; the document's name and layout stay as they were.
    ASSERT_TRUE(doc->openFile(path("words.frd")));
    EXPECT_TRUE(report->Dictionary.IsVariable("Payee"));
    EXPECT_EQ(doc->documentName(), path("carry1.frf"));
    EXPECT_EQ(page().FindObject("Payee")->Left, 104);

    // A cancelled description writes nothing.
    ui.inputs = {std::nullopt};
    dialogs.answers = {path("other.frt")};
    EXPECT_FALSE(doc->saveAs());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("templates/other.frt"))));
}

TEST_F(FilesTest, TheSaveQuestionOnClosing)
{
    openSaved("carry1.frf");
    ModalResult result{};
    // Nothing changed: no question.
    EXPECT_TRUE(doc->mayClose(result));
    EXPECT_TRUE(ui.shown.empty());

    doc->selectOnly(*page().FindObject("Payee"));
    doc->moveSelection(4, 0);
    // Cancel refuses to close; No closes without saving and reports Cancel; Yes saves, reports Ok
    // and clears the flag.
    ui.answers = {ui::Answer::Cancel};
    EXPECT_FALSE(doc->mayClose(result));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Save changes to carry1.frf?");
    EXPECT_EQ(ui.shown[0].caption, "Confirm");
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::YesNoCancel);

    ui.answers = {ui::Answer::No};
    EXPECT_TRUE(doc->mayClose(result));
    EXPECT_EQ(result, ModalResult::Cancel);

    ui.answers = {ui::Answer::Yes};
    EXPECT_TRUE(doc->mayClose(result));
    EXPECT_EQ(result, ModalResult::Ok);
    EXPECT_FALSE(doc->modified());
}

TEST_F(FilesTest, AFailedSaveKeepsTheTemplateModifiedAndTheWindowOpen)
{
    openSaved("carry1.frf");
    doc->selectOnly(*page().FindObject("Payee"));
    doc->moveSelection(4, 0);
    // Save as into a folder that does not exist.
    dialogs.answers = {path("missing/dir/x.frf")};
    EXPECT_FALSE(doc->saveAs());
    EXPECT_TRUE(doc->modified());
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().caption, "Error");
    ui.answers = {ui::Answer::Yes};
    QFile::remove(QString::fromStdString(path("carry1.frf")));
    // With a folder in place of the file, answering Yes to the save question fails, so closing is
    // refused.
    QDir().mkpath(QString::fromStdString(path("carry1.frf")));   // a folder where the file was
    ModalResult result{};
    EXPECT_FALSE(doc->mayClose(result));
}

} // namespace
} // namespace pemvora::report::test
