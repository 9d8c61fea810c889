// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Printing prepared pages: the page list, copies and collation as sheets
// reach the device, a job per paper, Cancel and a printer that fails, and the
// preview's Print button with and without its dialog.

#include "tests/report/engine/prepared_fixture.h"
#include "tests/report/engine/run_fixture_window.h"
#include "tests/support/recording_ui.h"

#include "report/engine/run_control.h"
#include "report/printer/qt_printer.h"
#include "report/printer/recording_printer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemvora::report::enginetest {
namespace {

// ---------------------------------------------------------------- page list

struct PageListCase {
    // A case gives the list text, the number of prepared pages, and the page numbers the list
    // selects, counted from 1 and in ascending order.
    const char* text;
    int pageCount;
    std::vector<int> expected;
};

// An empty list selects every page, and "3-" runs to the last page. Numbers past the count are
// dropped, so "7" of 5 selects nothing and "4-9" gives 4 and 5. A reversed range and page 0 select
// nothing. Repeats are merged and sorted, so "3,1,3,2-3" gives 1, 2, 3. A bound of 2000000000 is
// cut to the 3 pages.
const PageListCase kPageLists[] = {
    {"", 5, {1, 2, 3, 4, 5}},
    {"1,3,5-12", 15, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"3-", 5, {3, 4, 5}},
    {" 1 , 2 ", 5, {1, 2}},
    {"2,4-5", 5, {2, 4, 5}},
    {"7", 5, {}},
    {"4-9", 5, {4, 5}},
    {"5-3", 5, {}},
    {"3,1,3,2-3", 5, {1, 2, 3}},
    {"0", 5, {}},
    {"1-2000000000", 3, {1, 2, 3}},
    {"", 0, {}},
};

TEST(PageList, SelectsThePagesOfTheList)
{
    for (const PageListCase& c : kPageLists)
        EXPECT_EQ(ParsePageList(c.text, c.pageCount), c.expected) << '"' << c.text << '"';
}

// The refused lists cover empty parts, a leading or doubled dash, letters, decimals, a number too
// big for int, another separator and a lone plus. An open range followed by another part, as in
// "3-,1", is refused, though "3-" alone is accepted.
TEST(PageList, RefusesPartsThatAreNoNumbers)
{
    for (const char* garbage : {"x", "1,x", "1,,2", "1,", ",1", "-2", "1-2-3", "a-3", "3-,1", "1.5",
                                "99999999999999999999", "1;2", "+"}) {
        EXPECT_THROW(ParsePageList(garbage, 5), PageListError) << '"' << garbage << '"';
    }
    // The error message quotes the part that could not be read.
    try {
        ParsePageList("1,zwei", 5);
    } catch (const PageListError& e) {
        EXPECT_NE(std::string(e.what()).find("zwei"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------- printing

FakePrinter office(bool makesCopies = true)
{
    // A 300 dpi printer with an unprintable border of 30 by 40 device pixels. makesCopies tells
    // whether the device makes copies itself or the engine has to repeat the sheets.
    FakePrinter f;
    f.name = "Office";
    f.dpi = 300;
    f.offsetX = 30;
    f.offsetY = 40;
    f.makesCopies = makesCopies;
    return f;
}

// Sizes are in tenths of a millimetre, since the PDF test reads kA5Paper back as 148 by 210 mm. 11
// is the paper id the job settings carry for it.
constexpr PaperRequest kA4Paper{};
constexpr PaperRequest kA5Paper{11, 1480, 2100, 0, kDefaultBin};

class PrintRun : public PreparedFixture {
protected:
    // Every test starts on a recording Office device. useDevice swaps the device and points device
    // at the new backend, whose job list starts empty.
    void SetUp() override
    {
        PreparedFixture::SetUp();
        useDevice(office());
    }
    void useDevice(const FakePrinter& printer)
    {
        auto backend = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{printer});
        device = backend.get();
        resetPrinting(std::move(backend));
    }
    // Prepared pages "P1", "P2", ... on the given papers.
    void preparePages(std::vector<PaperRequest> papers)
    {
        for (const PaperRequest& paper : papers) {
            templates.push_back(templatePage(paper));
            const int index = pages.Count();
            pages.Add(*templates.back());
            pages.AppendObject(index, *printedText("Memo1", 40, 50, 200, 20, {"P" + std::to_string(index + 1)}));
        }
    }
    // Per job, the page each sheet showed.
    std::vector<std::vector<std::string>> sheets() const
    {
        // For each job, lists the first text drawn on each sheet, or "(blank)" for a sheet without
        // text.
        std::vector<std::vector<std::string>> out;
        for (const auto& job : device->jobs()) {
            out.emplace_back();
            for (const auto& page : job.pages) {
                const auto texts = page.canvas->texts();
                out.back().push_back(texts.empty() ? std::string("(blank)") : texts.front().text);
            }
        }
        return out;
    }

    RecordingPrinterBackend* device = nullptr;
    std::vector<std::unique_ptr<TfrPage>> templates;
    testsupport::ScopedRecordingUi ui;
};

using Sheets = std::vector<std::vector<std::string>>;

struct CopiesCase {
    const char* name;
    bool deviceMakesCopies;
    bool collate;
    Sheets expected;
    // deviceCopies is the copy count the job asks of the device.
    int deviceCopies;
};

// When the device makes copies and collation is off, each page goes once with 2 device copies.
// Otherwise the engine repeats the sheets itself and asks for 1 copy. Collated it repeats the
// whole sequence (P1 P2 P1 P2); uncollated it repeats page by page (P1 P1 P2 P2).
const CopiesCase kCopies[] = {
    {"CollatedRepeatsTheSequence", true, true, {{"P1", "P2", "P1", "P2"}}, 1},
    {"UncollatedAsksTheDevice", true, false, {{"P1", "P2"}}, 2},
    {"UncollatedOnAFileRepeatsEachPage", false, false, {{"P1", "P1", "P2", "P2"}}, 1},
    {"CollatedOnAFile", false, true, {{"P1", "P2", "P1", "P2"}}, 1},
};

// Three pages are prepared but the list is "1-2", so P3 never reaches a sheet.
TEST_F(PrintRun, TwoCopiesOfPagesOneAndTwo)
{
    preparePages({kA4Paper, kA4Paper, kA4Paper});
    for (const CopiesCase& c : kCopies) {
        useDevice(office(c.deviceMakesCopies));
        EXPECT_TRUE(PrintPreparedReport(report, "1-2", 2, c.collate)) << c.name;
        EXPECT_EQ(sheets(), c.expected) << c.name;
        ASSERT_EQ(device->jobs().size(), 1u) << c.name;
        EXPECT_EQ(device->jobs()[0].copies, c.deviceCopies) << c.name;
        EXPECT_TRUE(device->jobs()[0].ended) << c.name;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A change of paper ends the job and starts another, so A4, A5, A4, A4 make three jobs, the last
// holding P3 and P4.
TEST_F(PrintRun, EveryChangeOfPaperBeginsANewJob)
{
    preparePages({kA4Paper, kA5Paper, kA4Paper, kA4Paper});
    report.Title = "Cheques";
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true));
    EXPECT_EQ(sheets(), (Sheets{{"P1"}, {"P2"}, {"P3", "P4"}}));
    const auto& jobs = device->jobs();
    // Each job's first sheet carries that job's paper: 11 for the A5 job and kA4 again for the
    // third.
    EXPECT_EQ(jobs[1].pages[0].settings.paperSize, 11);
    EXPECT_EQ(jobs[2].pages[0].settings.paperSize, kA4);
    // The run's later jobs are numbered: a printer writing files would name two alike.
    const QString titles[] = {"Cheques", "Cheques (2)", "Cheques (3)"};
    ASSERT_EQ(jobs.size(), std::size(titles));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(jobs[i].ended);
        EXPECT_EQ(jobs[i].title, titles[i]);
    }
}

TEST_F(PrintRun, IntoAPdfFileEveryPageStaysOnItsOwnPaper)
{
    // One report into one file: where the paper changes the job goes on with
    // the next page's paper; a new job would start the file again.
    constexpr PaperRequest kA5Landscape{11, 2100, 1480, 1, kDefaultBin};
    preparePages({kA4Paper, kA5Paper, kA5Landscape, kA4Paper});
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    resetPrinting(std::make_unique<PdfPrinterBackend>(file));
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true));

    // pdfinfo reports page sizes in points, which are turned into millimetres by 25.4 / 72. For
    // example, A4's 595.28 by 841.89 points rounds to 210 by 297. The test is skipped where
    // pdfinfo cannot start.
    QProcess info;
    info.start("pdfinfo", {"-f", "1", "-l", "9", file});
    if (!info.waitForStarted(10000)) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    info.waitForFinished(60000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    std::vector<std::pair<int, int>> millimetres;
    static const QRegularExpression size(R"re(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)re");
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        millimetres.emplace_back(qRound(m.captured(1).toDouble() * 25.4 / 72), qRound(m.captured(2).toDouble() * 25.4 / 72));
    }
    EXPECT_EQ(millimetres, (std::vector<std::pair<int, int>>{{210, 297}, {148, 210}, {210, 148}, {210, 297}}))
        << text.toStdString();
    // pdftotext reads one page at a time, showing that page n holds "P<n>".
    for (int n = 1; n <= 4; ++n) {
        QProcess read;
        read.start("pdftotext", {"-f", QString::number(n), "-l", QString::number(n), file, "-"});
        ASSERT_TRUE(read.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed().toStdString(), "P" + std::to_string(n));
    }
}

// The printer knows only A4 and a custom size, so the A5 pages go out as kCustomPaper with the A5
// width and length. Both pages stay in one job because they share a paper.
TEST_F(PrintRun, APaperThePrinterDoesNotKnowGoesAsItsSizeInOneJob)
{
    preparePages({kA5Paper, kA5Paper});
    FakePrinter a4Only = office();
    a4Only.paperIds = {kA4, kCustomPaper};
    useDevice(a4Only);
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true));
    EXPECT_EQ(sheets(), (Sheets{{"P1", "P2"}}));
    const DeviceSettings& printed = device->jobs()[0].pages[1].settings;
    EXPECT_EQ(printed.paperSize, kCustomPaper);
    EXPECT_EQ(printed.paperWidth, 1480);
    EXPECT_EQ(printed.paperLength, 2100);
}

// With "2-" the job starts on page 2's A5 paper, so P2 and P3 need no paper change and go out in
// one job. No title is set here, so the job is called "Untitled".
TEST_F(PrintRun, AJobStartsOnThePaperOfItsFirstPage)
{
    preparePages({kA4Paper, kA5Paper, kA5Paper});
    ASSERT_TRUE(PrintPreparedReport(report, "2-", 1, true));
    EXPECT_EQ(sheets(), (Sheets{{"P2", "P3"}}));
    EXPECT_EQ(device->jobs()[0].title, "Untitled");
}

TEST_F(PrintRun, PagesAreDrawnFromThePaperEdge)
{
    preparePages({kA4Paper});
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true));
    // Memo1 lies at design (40, 50); 300 dpi over 93/1.015 design pixels per
    // inch, less the device's unprintable border of 30 x 40.
    const auto texts = device->jobs()[0].pages[0].canvas->texts();
    ASSERT_FALSE(texts.empty());
    // 93 / 1.015 is about 91.63 design pixels per inch, so scale is about 3.274. Then x is 40 ×
    // 3.274 − 30 + 2 × 3.274, about 107.5, and y is 50 × 3.274 − 40 + 3.274, about 127.0, each
    // allowed 3 device pixels either way.
    const double scale = 300 / kDesignPixelsPerInch;
    EXPECT_NEAR(texts[0].origin.x, 40 * scale - 30 + 2 * scale, 3);
    EXPECT_NEAR(texts[0].origin.y, 50 * scale - 40 + 1 * scale, 3);
    // The page's objects are released after printing, and nothing points at them.
    EXPECT_EQ(pages.Page(0).PageObjects, nullptr);
    EXPECT_EQ(engine().CurrentPage, nullptr);
}

// Odd and Even go by page number: all 5 pages give P1, P3, P5, and "2-5" with Even gives P2 and
// P4. Each call makes a job of its own.
TEST_F(PrintRun, OddAndEvenPages)
{
    preparePages({kA4Paper, kA4Paper, kA4Paper, kA4Paper, kA4Paper});
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true, printpages::Odd));
    ASSERT_TRUE(PrintPreparedReport(report, "2-5", 1, true, printpages::Even));
    EXPECT_EQ(sheets(), (Sheets{{"P1", "P3", "P5"}, {"P2", "P4"}}));
}

// "7" of 3 pages selects nothing, and "1-x" cannot be read. Both return false without opening a
// job, and each shows one message: the first says nothing was printed, the second quotes the list.
TEST_F(PrintRun, AListThatSelectsNothingSaysSoAndPrintsNothing)
{
    preparePages({kA4Paper, kA4Paper, kA4Paper});
    EXPECT_FALSE(PrintPreparedReport(report, "7", 1, true));
    EXPECT_FALSE(PrintPreparedReport(report, "1-x", 1, true));
    EXPECT_TRUE(device->jobs().empty());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[0].text.find("nothing was printed"), std::string::npos) << ui.shown[0].text;
    EXPECT_NE(ui.shown[1].text.find("1-x"), std::string::npos) << ui.shown[1].text;
}

// failAfterPages 1 makes the device fail after its first page. The job is aborted, the run returns
// false, and the Error message names the printer in quotes.
TEST_F(PrintRun, APrinterThatFailsInTheJobIsNamedAndTheJobAborted)
{
    FakePrinter failing = office();
    failing.failAfterPages = 1;
    useDevice(failing);
    preparePages({kA4Paper, kA4Paper, kA4Paper});
    EXPECT_FALSE(PrintPreparedReport(report, "", 1, true));
    ASSERT_EQ(device->jobs().size(), 1u);
    EXPECT_TRUE(device->jobs()[0].aborted);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].caption, "Error");
    EXPECT_NE(ui.shown[0].text.find("\"Office\""), std::string::npos) << ui.shown[0].text;
}

// The printer list is read again when the pages go out: the printer chosen
// is found by its own name, not by an engine text two printers share.
TEST_F(PrintRun, PrintsOnThePrinterChosenWhenAnotherSharesItsEngineText)
{
    // The two printers differ only in name, and the second is current; the job must land on that
    // one.
    FakePrinter korea = office(), hangul = office();
    korea.name = "한국";
    hangul.name = "한글";
    auto backend = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{korea, hangul}, /*current=*/1);
    device = backend.get();
    resetPrinting(std::move(backend));
    preparePages({kA4Paper});
    ASSERT_TRUE(PrintPreparedReport(report, "", 1, true));
    ASSERT_EQ(device->jobs().size(), 1u);
    EXPECT_EQ(device->jobs()[0].printer, QString("한글"));
}

// The virtual printer opens no job. The run returns false with a message that mentions it.
TEST_F(PrintRun, TheVirtualPrinterPrintsNothingAndSaysWhy)
{
    resetPrinting(std::make_unique<VirtualPrinterBackend>());
    preparePages({kA4Paper});
    EXPECT_FALSE(PrintPreparedReport(report, "", 1, true));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("Virtual printer"), std::string::npos) << ui.shown[0].text;
}

// Cancel at the second event aborts the job after two sheets. While printing, the window keeps the
// "Preparing report" caption with the Title. Its label first reads "Printing page:" with no
// number, then counts the pages.
TEST_F(PrintRun, CancelAbortsTheJob)
{
    ProgressLog log;
    log.cancelAtEvent = 2;
    installScriptedProgress(log);
    report.Title = "Run";
    preparePages({kA4Paper, kA4Paper, kA4Paper, kA4Paper});
    EXPECT_FALSE(PrintPreparedReport(report, "", 1, true));
    ASSERT_EQ(device->jobs().size(), 1u);
    EXPECT_TRUE(device->jobs()[0].aborted);
    EXPECT_EQ(device->jobs()[0].pages.size(), 2u);
    EXPECT_EQ(log.captions, std::vector<std::string>{"Preparing report - Run"});
    EXPECT_EQ(log.labels, (std::vector<std::string>{"Printing page:", "Printing page:  1", "Printing page:  2"}));
    EXPECT_TRUE(ui.shown.empty());
}

// With ShowPrintDialog off, the dialog never runs and the report's defaults apply. Two uncollated
// copies on a device that makes copies send each page once, with a job asking for 2.
TEST_F(PrintRun, PrintButtonWithoutDialogUsesTheReportsDefaults)
{
    preparePages({kA4Paper, kA4Paper});
    report.ShowPrintDialog = false;
    report.DefaultCopies = 2;
    report.DefaultCollate = false;
    ScriptedPrintDialog dialog;
    ASSERT_TRUE(PrintFromPreview(report, 1, dialog));
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_EQ(sheets(), (Sheets{{"P1", "P2"}}));
    EXPECT_EQ(device->jobs()[0].copies, 2);
}

// An empty answer is a Cancel and prints nothing. The choice of pages 2-3, 2 copies, collated,
// repeats the sequence P2 P3 within one job.
TEST_F(PrintRun, PrintButtonTakesTheDialogsChoiceAndACancelPrintsNothing)
{
    preparePages({kA4Paper, kA4Paper, kA4Paper});
    ScriptedPrintDialog dialog;
    EXPECT_FALSE(PrintFromPreview(report, 1, dialog));
    EXPECT_TRUE(device->jobs().empty());
    dialog.answer = PrintChoice{"2-3", 2, true, printpages::All};
    ASSERT_TRUE(PrintFromPreview(report, 1, dialog));
    EXPECT_EQ(sheets(), (Sheets{{"P2", "P3", "P2", "P3"}}));
}

} // namespace
} // namespace pemvora::report::enginetest
