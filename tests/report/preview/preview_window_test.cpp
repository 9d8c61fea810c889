// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window as a thin view, offscreen: the buttons the report asks
// for, the zoom menu and button, keys reaching the session from any control,
// the page label, Exit, and the pages being gone once the window closes.

#include "tests/report/engine/prepared_fixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshot.h"

#include "report/engine/run_control.h"
#include "report/preview/preview_widgets.h"
#include "report/engine/printed_notice.h"
#include "report/printer/qt_printer.h"
#include "report/printer/recording_printer.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

// Three A4 pages, each with one text, and the cheque program's preview
// settings (modeless here, so that a test can drive the window).
class PreviewPages : public enginetest::PreparedFixture {
protected:
    // Three prepared A4 pages each get one text at left 40, top 500. The text numbers its page
    // from 1 while the page index i starts at 0, so "Amount on page 1" lies on page index 0.
    void SetUp() override
    {
        testsupport::testApplication();
        PreparedFixture::SetUp();
        // The recording ui takes the place of message boxes and file prompts. Tests queue answers
        // and file names in it, then read back what was shown, what file was asked for and any
        // errors reported.
        ui::installServices(&ui);
        for (int i = 0; i < 3; ++i) {
            pages.Add(*templatePage());
            auto text = printedText("Memo" + std::to_string(i), 40, 500, 200, 24,
                                    {"Amount on page " + std::to_string(i + 1)});
            pages.AppendObject(i, *text);
        }
        // PageSetup is left out of this set, and the first window test checks that its button
        // stays hidden.
        report.PreviewButtons = previewbutton::pbZoom | previewbutton::pbLoad | previewbutton::pbSave
            | previewbutton::pbPrint | previewbutton::pbFind | previewbutton::pbHelp | previewbutton::pbExit;
        // With ModifyPrepared false the editing menu items stay hidden; the editing test sets it
        // to true. The title reappears in the window caption, in the print job's title and in the
        // proposed "Cheque.pdf".
        report.ModifyPrepared = false;
        report.ModalPreview = false;
        report.Title = "Cheque";
    }
    void TearDown() override
    {
        // The ui is uninstalled before the fixture, and the ui member with it, is destroyed, so
        // nothing keeps pointing at it.
        ui::installServices(nullptr);
        PreparedFixture::TearDown();
    }

    testsupport::RecordingUi ui;
};

// Adds an open 900 x 700 window over the same pages for the tests that drive it.
class PreviewWindow : public PreviewPages {
protected:
    void SetUp() override
    {
        PreviewPages::SetUp();
        // A QPointer becomes null once the window is deleted, for instance after Escape.
        // TearDown's delete of form.data() is then a delete of a null pointer, which does nothing.
        form = new TfrPreviewForm(report);
        form->Show();
        form->resize(900, 700);
        // Lets the event loop handle the show and the resize, so sizes such as the page box width
        // are final before a test reads them.
        QTest::qWait(50);
    }
    void TearDown() override
    {
        delete form.data();
        PreviewPages::TearDown();
    }

    QToolButton* button(const char* name) const { return form->Commands().Button(name); }
    // Matches an item by its text exactly, mnemonic ampersand included ("&Two pages"). It returns
    // nullptr when no item has that text.
    QAction* zoomItem(const QString& text) const
    {
        for (QAction* a : form->Commands().ZoomMenu().actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // The label reads "Page n/m", with n counted from 1.
    QString pageLabel() const { return form->Area().PageLabel().text(); }

    QPointer<TfrPreviewForm> form;
};

TEST_F(PreviewWindow, TheButtonsAndMenuItemsAreThoseTheReportAsksFor)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Preview - Cheque"));
    for (const char* shown : {"Zoom", "Open", "Save", "Print", "Find", "Help", "Exit"})
        EXPECT_TRUE(button(shown)->isVisibleTo(form)) << shown;
    EXPECT_FALSE(button("PageSetup")->isVisibleTo(form));
    EXPECT_EQ(button("Open")->toolTip(), QStringLiteral("Open report"));
    EXPECT_EQ(button("Exit")->toolTip(), QStringLiteral("Close preview"));
    // The buttons show pictures (ours when the desktop has no icon theme), not words.
    for (const char* pictured : {"Open", "Save", "Print", "PageSetup", "Find", "Help", "Exit"}) {
        SCOPED_TRACE(pictured);
        EXPECT_EQ(button(pictured)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The icon is drawn at 20 x 20 and its pixels with non-zero alpha are counted. More than
        // 20 of them means a picture was actually drawn.
        const QImage picture = button(pictured)->icon().pixmap(20, 20).toImage();
        ASSERT_FALSE(picture.isNull());
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 20);
    }
    // No page editor is installed: the editing items stay hidden.
    for (const char* item : {"Edit page", "Add page", "Delete page"})
        EXPECT_FALSE(zoomItem(QString::fromLatin1(item))->isVisible()) << item;
    // A fresh engine starts at 100 %, so that item is checked and the button's caption shows it.
    EXPECT_TRUE(zoomItem("100%")->isChecked());
    EXPECT_EQ(button("Zoom")->text(), QStringLiteral("100%"));
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 1/3"));
}

// Save offers the prepared-report file only where the report allows it: a
// cheque's preview offers its PDF alone, which is journaled as a print,
// never a file that prints again unrecorded. The entry chosen is the one written.
TEST_F(PreviewWindow, SaveOffersThePreparedFileOnlyWhereTheReportAllowsIt)
{
    QTemporaryDir dir;
    // Qt's own dialog, which the test can read and answer, whatever the desktop's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // The destructor restores native dialogs even when an assertion leaves the test early, so
    // later tests are not affected by this setting.
    struct NativeAgain {
        ~NativeAgain() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); }
    } nativeAgain;
    // Each pass runs the whole Save path. With SavePrepared set, the dialog offers the report file
    // and then the PDF. Without it, only the PDF is offered.
    for (const bool prepared : {true, false}) {
        SCOPED_TRACE(prepared ? "prepared file offered" : "exports only");
        report.SavePrepared = prepared;
        const QString name = dir.filePath(prepared ? QStringLiteral("with") : QStringLiteral("without"));
        QStringList offered;
        // The click blocks inside the modal dialog's own event loop. The timer fires every 50 ms
        // in that loop and answers whichever modal dialog is active. A file dialog gets its
        // filters read, its last filter chosen and the name typed in. Any other modal dialog is
        // simply accepted.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible()) return;
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                offered = files->nameFilters();
                // The last entry, the PDF file, whatever comes before it.
                files->selectNameFilter(offered.back());
                // "fileNameEdit" is the object name of the name field in Qt's own file dialog,
                // which is why native dialogs are turned off above.
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            }
            modal->accept();   // as 保存 does; the PDF's options as they are
        });
        watch.start(50);
        button("Save")->click();
        watch.stop();
        const QStringList expected = prepared ? QStringList{"Report file (*.frp)", "PDF file (*.pdf)"}
                                              : QStringList{"PDF file (*.pdf)"};
        EXPECT_EQ(offered, expected);
        // Google Test evaluates the streamed message only when the expectation fails, so front()
        // is never called on an empty list.
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        // The name was typed without an extension, and ".pdf" is added to it.
        QFile pdf(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // "%PDF-" is the header every PDF file starts with.
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        // Even where the report file was offered, none is written, because the PDF entry was the
        // one chosen.
        EXPECT_FALSE(QFile::exists(name + QStringLiteral(".frp")));
    }
}

TEST_F(PreviewWindow, ZoomMenuItemsChangeTheScaleAndTheButtonShowsIt)
{
    zoomItem("&Two pages")->trigger();
    // The two-pages factor is (box width - 30) / (2 * paper width), taken from the page box as it
    // is laid out now.
    const int boxWidth = form->Area().PageBox().width();
    const double expected = (boxWidth - 30) / (2.0 * pages.Page(0).Paper.metrics.PaperWidth);
    EXPECT_EQ(button("Zoom")->text(), QString::fromStdString(zoomCaption(expected)));
    EXPECT_TRUE(zoomItem("&Two pages")->isChecked());
    EXPECT_FALSE(zoomItem("100%")->isChecked());
    // Tag 3 stands for two pages, and the engine keeps it as the zoom mode for the next preview.
    EXPECT_EQ(engine().PreviewZoomMode, 3);

    zoomItem("50%")->trigger();
    EXPECT_EQ(button("Zoom")->text(), QStringLiteral("50%"));
    EXPECT_TRUE(zoomItem("50%")->isChecked());
    // A percent item stores its factor, 0.5 here, as the engine's zoom.
    EXPECT_DOUBLE_EQ(engine().PreviewZoom, 0.5);
    testsupport::saveScreenshot(*form, "preview-window-50");
}

// Keys reach the session from the page box, from a tool button and from the scroll bar alike.
// Ctrl+End goes to the last page and Ctrl+PageUp steps back one.
TEST_F(PreviewWindow, KeysWorkWhereverTheFocusIsAndEscapeCloses)
{
    QWidget& box = form->Area().PageBox();
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 3/3"));
    QTest::keyClick(button("Find"), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 2/3"));
    const int before = form->Area().VerticalBar().value();
    // Down on the bar moves the view by 10 pixels.
    QTest::keyClick(&form->Area().VerticalBar(), Qt::Key_Down);
    EXPECT_EQ(form->Area().VerticalBar().value(), before + 10);

    // Find through the session, F3 through the keyboard.
    ASSERT_TRUE(form->Session().Find("amount on", false, true));
    EXPECT_EQ(form->Session().Found()->page, 0);
    QTest::keyClick(&box, Qt::Key_F3);
    EXPECT_EQ(form->Session().Found()->page, 1);
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 2/3"));

    // Escape closes the window. The wait lets its deletion run, after which the QPointer is null
    // and the report holds no prepared pages.
    QTest::keyClick(&box, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(PreparedPages(report).Count(), 0);
}

TEST_F(PreviewWindow, ThePageButtonsAndTheBarMoveBetweenPages)
{
    auto* down = form->Area().findChild<QToolButton*>("PageDown");
    auto* up = form->Area().findChild<QToolButton*>("PageUp");
    down->click();
    down->click();
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 3/3"));
    up->click();
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 2/3"));
    // Setting the bar directly also makes the page under the top line current.
    form->Area().VerticalBar().setValue(0);
    EXPECT_EQ(pageLabel(), QStringLiteral("Page 1/3"));
}

// Where no printer is installed, Print says so and offers a PDF file: the
// pages print into it as onto a printer (what listens to prints hears it,
// the PDF file printer being the printer), and the printing state is the
// virtual printer's again after.
TEST_F(PreviewPages, WithoutAPrinterPrintOffersAPdfFile)
{
    // The factory makes PDF printer backends for this test only. Uninstall removes it at scope
    // exit, also when an assertion returns early.
    setPdfPrinterBackend([](const QString& file) { return std::make_unique<PdfPrinterBackend>(file); });
    struct Uninstall {
        ~Uninstall() { setPdfPrinterBackend(nullptr); }
    } uninstall;
    QTemporaryDir dir;
    std::vector<QString> heardOn;
    // The listener records the port of the active printing backend at the moment a print is
    // announced. The test then expects the PDF file's path there, which shows the PDF backend was
    // the printer while the pages printed.
    const ScopedPrintedListener listener(
        [&](TfrReport&) { heardOn.push_back(printing().backend().identity().port); });
    // This fixture has no window member, so the test creates its own window and deletes it at the
    // end.
    QPointer<TfrPreviewForm> form = new TfrPreviewForm(report);
    form->Show();
    QToolButton* print = form->Commands().Button("Print");
    ASSERT_TRUE(print->isEnabled());
    EXPECT_NE(print->toolTip().indexOf(QStringLiteral("PDF")), -1) << print->toolTip().toStdString();

    // The first click is answered No: the question is shown once, no file is asked for and nothing
    // is printed.
    ui.answers = {ui::Answer::No};
    print->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "No printer is installed: the pages cannot be printed.\nPrint them into a PDF file instead?");
    EXPECT_TRUE(ui.fileAsked.empty());

    const QString chosen = dir.filePath(QStringLiteral("pages"));
    // The second click answers Yes and then supplies the queued file name, which has no extension.
    ui.answers = {ui::Answer::Yes};
    ui.files = {chosen.toStdString()};
    print->click();
    ASSERT_EQ(ui.fileAsked.size(), 1u);
    // The proposed file is the report's title with ".pdf", in the home directory, and PDF is the
    // only filter.
    EXPECT_EQ(ui.fileAsked[0].proposed, QDir::home().filePath(QStringLiteral("Cheque.pdf")).toStdString());
    EXPECT_EQ(ui.fileAsked[0].filters, std::vector<std::string>{"PDF file (*.pdf)"});
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    QFile pdf(chosen + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // "/Count 3" in the PDF's page tree means all three pages were printed.
    EXPECT_TRUE(pdf.readAll().contains("/Count 3"));
    ASSERT_EQ(heardOn.size(), 1u);
    EXPECT_EQ(heardOn[0].toStdString(), pdf.fileName().toStdString());
    EXPECT_EQ(ui.shown.back().text, "The pages were printed into " + pdf.fileName().toStdString() + ".");
    // Once printing ends, the virtual printer is back, so there is still no printer installed.
    EXPECT_TRUE(noPrinterInstalled());
    delete form.data();
}

TEST_F(PreviewPages, PrintSendsThePagesShownToThePrinterAndKeepsThemShown)
{
    resetPrinting(std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{{"Office"}}));
    auto& printer = dynamic_cast<RecordingPrinterBackend&>(printing().backend());
    // With no print dialog, the click prints at once. Two collated copies of three pages send 1,
    // 2, 3, 1, 2, 3, which makes six pages in one job.
    report.ShowPrintDialog = false;   // the cheque program's setting: print at once
    report.DefaultCopies = 2;
    report.DefaultCollate = true;
    QPointer<TfrPreviewForm> form = new TfrPreviewForm(report);
    form->Show();
    form->Session().GoToPage(2);
    ASSERT_TRUE(form->Commands().Button("Print")->isEnabled());
    form->Commands().Button("Print")->click();
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(printer.jobs()[0].pages.size(), 6u);   // 1, 2, 3 twice
    EXPECT_EQ(printer.jobs()[0].title, QStringLiteral("Cheque"));
    EXPECT_EQ(form->Session().PageCount(), 3);
    // Printing keeps the current page and all three pages shown.
    EXPECT_EQ(form->Session().CurrentPage(), 2);
    delete form.data();
}

TEST_F(PreviewPages, PageEditingIsOfferedWithAPageEditorAndModifyPrepared)
{
    std::vector<int> edited;
    // The stub editor records the page index it is given and reports success. Page 2, counted from
    // 1, arrives as index 1.
    engine().PreparedPageEditor = [&](TfrReport&, int index) {
        edited.push_back(index);
        return true;
    };
    report.ModifyPrepared = true;
    // The added page takes its paper from this report page.
    report.Pages.Add();   // the paper of added pages
    QPointer<TfrPreviewForm> form = new TfrPreviewForm(report);
    form->Show();
    QMenu& menu = form->Commands().ZoomMenu();
    const auto item = [&](const char* text) {
        for (QAction* a : menu.actions())
            if (a->text() == QLatin1String(text)) return a;
        return static_cast<QAction*>(nullptr);
    };
    // Item visibility is checked while the menu is shown; the menu is hidden again before keys are
    // sent.
    form->Commands().PopupZoomMenu({0, 0}, true);
    EXPECT_TRUE(item("Edit page")->isVisible());
    menu.hide();

    form->Session().GoToPage(2);
    QTest::keyClick(&form->Area().PageBox(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(edited, (std::vector<int>{1}));

    // Deleting asks first; No keeps the page, Yes removes it and shows page 1.
    ui.answers = {ui::Answer::No, ui::Answer::Yes};
    item("Delete page")->trigger();
    EXPECT_EQ(form->Session().PageCount(), 3);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Remove this page?");
    EXPECT_EQ(ui.shown[0].caption, "Confirm");
    form->Session().GoToPage(2);
    item("Delete page")->trigger();
    EXPECT_EQ(form->Session().PageCount(), 2);
    // Deleting page 2 of 3 leaves "Page 1/2".
    EXPECT_EQ(form->Area().PageLabel().text(), QStringLiteral("Page 1/2"));

    item("Add page")->trigger();
    EXPECT_EQ(form->Session().PageCount(), 3);

    // Without ModifyPrepared nothing of it is offered.
    report.ModifyPrepared = false;
    form->Commands().PopupZoomMenu({0, 0}, true);
    EXPECT_FALSE(item("Edit page")->isVisible());
    menu.hide();
    QTest::keyClick(&form->Area().PageBox(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(edited.size(), 1u);
    delete form.data();
}

using PreviewPresenter = PreviewPages;

// With no embedded control on the report, ShowPreparedReport opens a top-level window. The test
// finds it by scanning the visible top-level widgets.
TEST_F(PreviewPresenter, ShowPreparedReportOpensTheWindowOrTheEmbeddedControl)
{
    InstallPreview();
    ShowPreparedReport(report);
    TfrPreviewForm* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrPreviewForm*>(w); f && f->isVisible()) shown = f;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Preview - Cheque"));
    EXPECT_EQ(shown->Session().PageCount(), 3);
    QPointer<TfrPreviewForm> closing = shown;
    shown->Commands().Button("Exit")->click();
    QTest::qWait(50);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(PreparedPages(report).Count(), 0);

    // A report with an embedded control shows its pages there.
    for (int i = 0; i < 2; ++i) pages.Add(*templatePage());
    QWidget host;
    // The host owns the control and deletes it when the host goes out of scope at the end of the
    // test.
    auto* control = new TfrPreview(&host);
    std::vector<int> told;
    control->OnPageChanged = [&](TfrPreview&, int page) { told.push_back(page); };
    host.resize(600, 500);
    // With report.Preview set, the same call shows the pages in the control instead of a window.
    // The control's toolbar stays hidden, and keys are fed through its commands.
    report.Preview = control;
    ShowPreparedReport(report);
    host.show();
    QTest::qWait(50);
    ASSERT_NE(control->Session(), nullptr);
    EXPECT_EQ(control->Session()->PageCount(), 2);
    EXPECT_FALSE(control->Commands()->Toolbar().isVisible());
    control->Commands()->HandleKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(control->CurrentPage(), 2);
    EXPECT_EQ(told.back(), 2);
    // Unlike closing the window, disconnecting leaves both pages on the report. Preview is cleared
    // afterwards, so the report no longer points at a control that is destroyed along with its
    // host.
    control->Disconnect();
    EXPECT_EQ(PreparedPages(report).Count(), 2);
    report.Preview = nullptr;
}

} // namespace
} // namespace pemvora::report
