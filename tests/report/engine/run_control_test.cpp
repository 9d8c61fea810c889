// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing under the progress window (labels, Cancel, errors, the template
// put back), the presenters of the preview and the designer, and exporting
// through a filter into a file that is replaced only by a whole export.

#include "tests/report/engine/run_fixture.h"
#include "tests/report/engine/run_fixture_window.h"
#include "tests/support/recording_ui.h"

#include "report/engine/run_control.h"
#include "report/printer/recording_printer.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace pemvora::report::enginetest {
namespace {

using namespace bandkind;

// A list: page header "H<page>", 20-pixel rows "R<line>", page footer
// "F<page>"; the band area 10..210 holds 8 rows between header and footer.
class RunControlTest : public RunFixture {
protected:
    // Builds the page frame every test shares. A 20-pixel header band sits at design y 0 and a
    // 20-pixel footer band at y 300, each with a text that prints the page number. The band area
    // runs from 10 to 210, and header and footer take 40 of its pixels, which leaves 160, or 8
    // rows of 20.
    void SetUp() override
    {
        RunFixture::SetUp();
        // band() sets Flags to 0, so OnFirstPage is set here; the tests expect "H1" to open page 1
        // just as "H<n>" opens the later pages.
        band(PageHeader, 0, 20, "PageHeader1").Flags = flag::OnFirstPage;
        text("Header", 20, 0, {"H[PAGE#]"});
        // With both flags the footer closes every page, the first and last included. The Cancel
        // test relies on this when it checks that each kept page ends with "F<n>".
        band(PageFooter, 300, 20, "PageFooter1").Flags = flag::OnFirstPage | flag::OnLastPage;
        text("Footer", 20, 300, {"F[PAGE#]"});
    }
    // Adds the master data band, whose DataSource property is the record count written as text,
    // with one "R<line>" text per record. At 8 rows a page, 3 rows make 1 page, 20 rows make 3
    // pages (8, 8 and 4) and 40 rows make 5 pages.
    void rows(int count)
    {
        TfrBandView& b = band(MasterData, 100, 20, "MasterData1");
        b.SetProperty("DataSource", std::to_string(count));
        text("Row", 20, 100, {"R[LINE#]"});
    }

    // log collects what the scripted progress windows saw once installScriptedProgress points them
    // at it. ui records the message boxes a run shows, so ui.shown stays empty in a run without
    // errors.
    ProgressLog log;
    testsupport::ScopedRecordingUi ui;
};

// A one-pass run opens the window once and puts the Title in its caption. Its label counts the
// pages, ending at page 3 of the 20-row list.
TEST_F(RunControlTest, ASinglePassRunCountsItsPagesInTheWindow)
{
    rows(20);
    installScriptedProgress(log);
    report.Title = "List";
    ASSERT_TRUE(PrepareReport(report));
    EXPECT_EQ(pageCount(), 3);
    EXPECT_EQ(log.shown, 1);
    EXPECT_EQ(log.captions, std::vector<std::string>{"Preparing report - List"});
    ASSERT_FALSE(log.labels.empty());
    EXPECT_EQ(log.labels.front(), "Processing page:  1");
    EXPECT_EQ(log.labels.back(), "Processing page:  3");
    EXPECT_TRUE(ui.shown.empty());
}

// Both passes share one window. First-pass labels read "Performing 1st pass: n", and second-pass
// labels read "n from 3" because the first pass found the total. Without a Title the caption is
// just "Preparing report".
TEST_F(RunControlTest, ATwoPassRunShowsBothPassesInOneWindow)
{
    rows(20);
    report.TwoPass = true;
    installScriptedProgress(log);
    ASSERT_TRUE(PrepareReport(report));
    EXPECT_EQ(log.shown, 1);
    EXPECT_EQ(log.captions, std::vector<std::string>{"Preparing report"});
    ASSERT_FALSE(log.labels.empty());
    EXPECT_EQ(log.labels.front(), "Performing 1st pass:  1");
    EXPECT_NE(std::find(log.labels.begin(), log.labels.end(), "Performing 1st pass:  2"), log.labels.end());
    EXPECT_EQ(log.labels.back(), "Processing page:  3 from 3");
}

// The window stays closed in both runs: first because ShowProgress is off, then because an
// OnProgress handler is set even though ShowProgress is back on. The handler receives the page
// numbers, the last being 3.
TEST_F(RunControlTest, NoWindowWithoutShowProgressOrWithAnOnProgressHandler)
{
    rows(20);
    installScriptedProgress(log);
    report.ShowProgress = false;
    ASSERT_TRUE(PrepareReport(report));
    std::vector<int> heard;
    report.ShowProgress = true;
    report.OnProgress = [&](int n) { heard.push_back(n); };
    ASSERT_TRUE(PrepareReport(report));
    EXPECT_EQ(log.shown, 0);
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 3);
}

// A full run first counts how often the window processes events. The run is then repeated with
// Cancel pressed at each of those events in turn, and every kept page must still begin with its
// header and end with its footer.
TEST_F(RunControlTest, CancelKeepsOnlyTheFinishedPages)
{
    rows(40);
    // Pages of the whole run: 5, each with its header and footer.
    installScriptedProgress(log);
    ASSERT_TRUE(PrepareReport(report));
    ASSERT_EQ(pageCount(), 5);
    // There are more events than pages, so Cancel also lands inside a page, which is where a half
    // page could slip through.
    const int events = log.events;
    ASSERT_GT(events, 5);
    // The later Cancel comes, the more pages are kept; never a half page.
    std::vector<int> kept;
    for (int cancelAt = 1; cancelAt <= events; ++cancelAt) {
        // Resetting the log clears the event count and the cancelled flag, so each repeat counts
        // from 1 again.
        log = {};
        log.cancelAtEvent = cancelAt;
        installScriptedProgress(log);
        // Every cancelled run reports false, even one cancelled at the very last event.
        EXPECT_FALSE(PrepareReport(report)) << cancelAt;
        kept.push_back(pageCount());
        for (int i = 0; i < pageCount(); ++i) {
            const auto t = texts()[std::size_t(i)];
            ASSERT_FALSE(t.empty());
            const std::string n = std::to_string(i + 1);
            EXPECT_EQ(t.front(), "H" + n) << "cancel at " << cancelAt;
            EXPECT_EQ(t.back(), "F" + n) << "cancel at " << cancelAt << ": a page without its footer";
        }
    }
    // Cancel at the first event keeps nothing. The kept count never drops as Cancel comes later,
    // and at the third event the run is still short of all 5 pages.
    EXPECT_EQ(kept.front(), 0);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    EXPECT_LT(kept[2], 5);
}

// Pages from a first pass are not kept: Cancel at event 2, during the first of two passes, ends
// with an empty page list.
TEST_F(RunControlTest, CancelInTheFirstOfTwoPassesLeavesNoPages)
{
    rows(40);
    report.TwoPass = true;
    log.cancelAtEvent = 2;
    installScriptedProgress(log);
    EXPECT_FALSE(PrepareReport(report));
    EXPECT_EQ(pageCount(), 0);
}

// An object whose expression cannot be evaluated makes the run show one Error message that names
// the object and holds no carriage return. It also leaves no prepared pages.
TEST_F(RunControlTest, AnErrorIsShownAndLeavesNoPages)
{
    rows(20);
    text("Broken", 200, 100, {"[1 / 0 +]"});
    // PrepareReport still returns true here; the failure shows only in the message and in the
    // empty page list.
    EXPECT_TRUE(PrepareReport(report));
    EXPECT_EQ(pageCount(), 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].caption, "Error");
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    EXPECT_NE(ui.shown[0].text.find("Broken"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].text.find('\r'), std::string::npos);
}

// The header's script changes the footer's text and position while pages are made, and page 1
// shows the change. Afterwards the template's footer is back to "F[PAGE#]" at left 20. The
// fixture's template file name and the XmlExport setting survive, with no load failure and no
// message.
TEST_F(RunControlTest, WhatAScriptChangedIsGoneAfterTheRun)
{
    rows(3);
    TfrMemoView& header = dynamic_cast<TfrMemoView&>(*report.FindObject("Header"));
    header.ScriptLines = {"Footer.Memo := 'changed'; Footer.Left := 77;"};
    report.XmlExport = true;   // a save in the other form must not spoil the copy
    ASSERT_TRUE(PrepareReport(report));
    EXPECT_TRUE(report.XmlExport);
    EXPECT_FALSE(report.LoadFailed);
    EXPECT_TRUE(ui.shown.empty());
    // The footer prints last on the page, so the last text of page 1 is the one the script wrote.
    EXPECT_EQ(texts()[0].back(), "changed");
    TfrView* footer = report.FindObject("Footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->Memo, StringList{"F[PAGE#]"});
    EXPECT_EQ(footer->Left, 20);
    EXPECT_EQ(report.TemplateFileName, "/reports/list.frf");
}

// Office sits at index 0 and Lab at index 1, and OnBeginDoc counts preparations. Choosing Lab with
// RebuildPrinter off prints the existing pages. Choosing Office with RebuildPrinter on prepares
// the report again before its one-page job.
TEST_F(RunControlTest, AnotherPrinterChosenForPrintingPreparesTheReportAgainWhenAsked)
{
    rows(3);
    FakePrinter office, lab;
    office.name = "Office";
    lab.name = "Lab";
    auto backend = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{office, lab});
    // The reference is taken before ownership moves into the printing context, so the recorded
    // jobs can still be read afterwards.
    RecordingPrinterBackend& device = *backend;
    resetPrinting(std::move(backend));
    int runs = 0;
    report.OnBeginDoc = [&] { ++runs; };
    ASSERT_TRUE(PrepareReport(report));

    ScriptedPrintDialog dialog;
    // A default PrintChoice accepts the dialog's defaults; selectPrinter switches the current
    // printer while the dialog runs.
    dialog.answer = PrintChoice{};
    dialog.selectPrinter = 1;
    ASSERT_TRUE(PrintFromPreview(report, 1, dialog));
    EXPECT_EQ(runs, 1) << "RebuildPrinter is off";
    report.RebuildPrinter = true;
    dialog.selectPrinter = 0;
    ASSERT_TRUE(PrintFromPreview(report, 1, dialog));
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(device.jobs().size(), 2u);
    EXPECT_EQ(device.jobs()[0].printer, "Lab");
    EXPECT_EQ(device.jobs()[1].printer, "Office");
    EXPECT_EQ(device.jobs()[1].pages.size(), 1u);
}

// ShowReport throws NoPresenterError while no Preview presenter is set. Once one is set, it
// receives the report and a caption of "Preview - " plus the Title, here with 1 page.
TEST_F(RunControlTest, ShowReportHandsThePagesToThePreview)
{
    rows(3);
    report.Title = "Cheque";
    EXPECT_THROW(ShowReport(report), NoPresenterError);

    std::vector<std::string> shown;
    engine().Presenters.Preview = [&](TfrReport& r, const std::string& caption) {
        EXPECT_EQ(&r, &report);
        shown.push_back(caption + " " + std::to_string(PreparedPages(r).Count()));
    };
    ShowReport(report);
    EXPECT_EQ(shown, std::vector<std::string>{"Preview - Cheque 1"});

    // Nothing to show: the preview is not opened.
    PreparedPages(report).Clear();
    ShowPreparedReport(report);
    EXPECT_EQ(shown.size(), 1u);
}

// With no Designer presenter, DesignReport returns kModalCancel and the report still has one page.
// With a presenter, DesignReport returns the presenter's own result.
TEST_F(RunControlTest, DesignReportWithoutADesignerIsCancel)
{
    TfrReport empty;
    EXPECT_EQ(DesignReport(empty), kModalCancel);
    EXPECT_EQ(empty.Pages.Count(), 1);
    int opened = 0;
    engine().Presenters.Designer = [&](TfrReport& r) {
        ++opened;
        EXPECT_EQ(&r, &report);
        return kModalOk;
    };
    EXPECT_EQ(DesignReport(report), kModalOk);
    EXPECT_EQ(opened, 1);
}

// ---------------------------------------------------------------- export

// Logs every call; writes one line per call into the stream.
class LoggingFilter : public TfrExportFilter {
public:
    // calls lists each filter call in order, and confirm is what ConfirmExport answers. failOnPage
    // is the page index, counted from 0, whose start throws; -1 matches no page.
    std::vector<std::string> calls;
    int confirm = kModalOk;
    int failOnPage = -1;

    std::string Extension() const override { return ".log"; }
    std::string Description() const override { return "Call log"; }
    int ConfirmExport() override
    {
        log("confirm");
        return confirm;
    }
    void StartExport() override { log("start"); }
    void FinishExport() override { log("finish"); }
    void StartExportPage(const ExportPageInfo& page) override
    {
        // The throw comes before logging, so a failing page leaves no "page" entry and no line in
        // the stream.
        if (page.Index == failOnPage) throw std::runtime_error("the disk is full");
        log("page " + std::to_string(page.Index));
    }
    void FinishExportPage() override { log("end page"); }
    void ExportObject(int x, int y, TfrView& object) override
    {
        log("object " + object.Name + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void ExportTextLine(const Rect&, int, int, const std::string& text, std::uint16_t frameLines,
                        TfrView&) override
    {
        // frameLines is logged as its number, so a test can read which frame sides each text line
        // got.
        log("line " + text + " " + std::to_string(frameLines));
    }

private:
    // Writes to Stream only while one is set. The export test expects "confirm" to be missing from
    // the file and the stream to be null again after the export.
    void log(const std::string& call)
    {
        calls.push_back(call);
        if (Stream) Stream->write((call + "\n").c_str());
    }
};

class ExportTest : public RunControlTest {
protected:
    // Each export test starts from a prepared 3-row report, which fits on one page, and a target
    // "out.log" in a fresh temporary directory.
    void SetUp() override
    {
        RunControlTest::SetUp();
        rows(3);
        ASSERT_TRUE(PrepareReport(report));
        ASSERT_EQ(pageCount(), 1);
        target = dir.path().toStdString() + "/out.log";
    }
    std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An earlier "old" file lets the refusal, failure and Cancel tests see that only a whole
    // export replaces the target.
    void writeOld() { std::ofstream(target) << "old"; }
    // True only if out.log is the sole file in the directory, meaning no temporary file was left
    // beside it.
    bool onlyTargetInDir() { return QDir(dir.path()).entryList(QDir::Files) == QStringList{"out.log"}; }

    QTemporaryDir dir;
    std::string target;
    LoggingFilter filter;
};

// OnBeforeExport gets the target with go already true, and OnAfterExport gets the same name. The
// header lands at y 10, the top of the band area. The rows follow the 20-pixel header at 30, 50
// and 70. The footer sits at 190, 20 pixels above the bottom at 210. Frame 0 means no frame.
TEST_F(ExportTest, EveryObjectAndLineGoesToTheFilterInOrder)
{
    std::vector<std::string> events;
    filter.OnBeforeExport = [&](std::string& name, bool& go) {
        events.push_back("before " + name);
        EXPECT_TRUE(go);
    };
    filter.OnAfterExport = [&](const std::string& name) { events.push_back("after " + name); };
    ASSERT_TRUE(ExportPreparedPages(report, filter, target));
    EXPECT_EQ(events, (std::vector<std::string>{"before " + target, "after " + target}));
    const std::vector<std::string> expected = {
        "confirm", "start", "page 0",
        "object Header 20,10", "line H1 0",
        "object Row 20,30", "line R1 0", "object Row 20,50", "line R2 0", "object Row 20,70", "line R3 0",
        "object Footer 20,190", "line F1 0",
        "end page", "finish"};
    EXPECT_EQ(filter.calls, expected);
    std::string written;
    // The file holds every call except "confirm", one per line.
    for (std::size_t i = 1; i < expected.size(); ++i) written += expected[i] + "\n";
    EXPECT_EQ(read(target), written);
    // After the export the filter is detached from the report and its stream is cleared. The
    // page's objects are released, and the engine has no current page.
    EXPECT_EQ(report.ActiveExportFilter, nullptr);
    EXPECT_EQ(filter.Stream, nullptr);
    EXPECT_TRUE(onlyTargetInDir());
    EXPECT_EQ(PreparedPages(report).Page(0).PageObjects, nullptr);
    EXPECT_EQ(engine().CurrentPage, nullptr);
}

// A name changed in OnBeforeExport is the one written and the one OnAfterExport receives; nothing
// is created under the first name.
TEST_F(ExportTest, TheBeforeHandlerMayRenameTheFile)
{
    const std::string renamed = dir.path().toStdString() + "/renamed.log";
    filter.OnBeforeExport = [&](std::string& name, bool&) { name = renamed; };
    std::string after;
    filter.OnAfterExport = [&](const std::string& name) { after = name; };
    ASSERT_TRUE(ExportPreparedPages(report, filter, target));
    EXPECT_EQ(after, renamed);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(renamed)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
}

// There are two ways to refuse. Setting go to false stops the export before any filter call, while
// a ConfirmExport of kModalCancel stops it after that one call. Neither calls OnAfterExport or
// touches the old file.
TEST_F(ExportTest, ARefusalWritesNothing)
{
    writeOld();
    bool afterCalled = false;
    filter.OnAfterExport = [&](const std::string&) { afterCalled = true; };

    filter.OnBeforeExport = [](std::string&, bool& go) { go = false; };
    EXPECT_FALSE(ExportPreparedPages(report, filter, target));
    EXPECT_TRUE(filter.calls.empty());

    filter.OnBeforeExport = nullptr;
    filter.confirm = kModalCancel;
    EXPECT_FALSE(ExportPreparedPages(report, filter, target));
    EXPECT_EQ(filter.calls, std::vector<std::string>{"confirm"});

    EXPECT_FALSE(afterCalled);
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(onlyTargetInDir());
    EXPECT_EQ(report.ActiveExportFilter, nullptr);
}

// The exception thrown on page 0 comes out of ExportPreparedPages. The old file stays, no partial
// file remains and the filter is detached.
TEST_F(ExportTest, AFailedExportLeavesTheOldFile)
{
    writeOld();
    filter.failOnPage = 0;
    bool afterCalled = false;
    filter.OnAfterExport = [&](const std::string&) { afterCalled = true; };
    EXPECT_THROW(ExportPreparedPages(report, filter, target), std::runtime_error);
    EXPECT_FALSE(afterCalled);
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(onlyTargetInDir());
    EXPECT_EQ(report.ActiveExportFilter, nullptr);
}

// Cancel at the first event makes the export return false with the old file intact. The label
// shows page 1 alone first, then "1 from 1".
TEST_F(ExportTest, CancelInTheProgressWindowLeavesTheOldFile)
{
    writeOld();
    log.cancelAtEvent = 1;
    installScriptedProgress(log);
    EXPECT_FALSE(ExportPreparedPages(report, filter, target));
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(log.labels, (std::vector<std::string>{"Processing page:  1", "Processing page:  1 from 1"}));
}

// A target in a directory that does not exist raises ExportError, and the filter is still
// detached.
TEST_F(ExportTest, AFileThatCannotBeWrittenIsAnError)
{
    EXPECT_THROW(ExportPreparedPages(report, filter, dir.path().toStdString() + "/missing/out.log"), ExportError);
    EXPECT_EQ(report.ActiveExportFilter, nullptr);
}

// Builds the prepared page by hand: one page from a default template, holding one framed text of
// three lines.
TEST_F(ExportTest, ATextOfSeveralLinesSharesItsFrame)
{
    TfrPage pageTemplate(PaperRequest{});
    TfrEMFPages& pages = PreparedPages(report);
    pages.Clear();
    pages.Add(pageTemplate);
    TfrMemoView framed;
    framed.Name = "Framed";
    framed.PlaceAt(10, 10, 200, 60);
    framed.FrameTyp = frame::All;
    framed.WorkLines = {"one", "two", "three"};
    pages.AppendObject(0, framed);
    ASSERT_TRUE(ExportPreparedPages(report, filter, target));
    // The three text lines follow the object's call. The first line gets top, left and right, 8 +
    // 4 + 1 = 13. The middle line gets left and right, 4 + 1 = 5. The last line gets bottom, left
    // and right, 2 + 4 + 1 = 7.
    const auto first = std::find(filter.calls.begin(), filter.calls.end(), "object Framed 10,10");
    ASSERT_NE(first, filter.calls.end());
    // Right, bottom, left, top = 1, 2, 4, 8.
    EXPECT_EQ(std::vector<std::string>(first + 1, first + 4),
              (std::vector<std::string>{"line one 13", "line two 5", "line three 7"}));
}

} // namespace
} // namespace pemvora::report::enginetest
