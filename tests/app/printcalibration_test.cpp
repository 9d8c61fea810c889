// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the window "打印校准" over printers that exist only in memory:
// the printers offered, the stored offsets shown, what the offset boxes refuse,
// and the test print of the calibration sheet on the chosen printer.

#include "app/cheque/printcalibration.h"
#include "report/printer/paper.h"
#include "report/printer/qt_printer.h"
#include "report/printer/printing_context.h"
#include "report/printer/recording_printer.h"
#include "tests/app/datafixture.h"
#include "tests/support/faulty_file_layer.h"
#include "tests/support/recording_ui.h"

#include <fmt/format.h>

#include <QDir>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

using namespace pemvora;
using app::FormFamily;
using report::PageOffset;

namespace {

struct PrintCalibrationTest : ::testing::Test {
    data::testing::TempDir dir;
    app::PrintOffsets offsets{QString::fromStdString(dir.file("offsets.ini"))};
    testsupport::RecordingUi ui;
    report::RecordingPrinterBackend* device = nullptr;
    std::unique_ptr<report::PrintingContext> printing;

    void SetUp() override
    {
        auto backend = std::make_unique<report::RecordingPrinterBackend>(
            std::vector<report::FakePrinter>{{.name = "Office", .offsetX = 50, .offsetY = 40}, {.name = "柜台"}},
            /*current=*/1);
        device = backend.get();
        printing = std::make_unique<report::PrintingContext>(std::move(backend));
    }
};

TEST_F(PrintCalibrationTest, OffersThePrintersTheSelectedOneFirstAndShowsTheirStoredOffsets)
{
    ASSERT_TRUE(offsets.setOffset("Office", FormFamily::Cash, {15, -8}));
    app::PrintCalibration logic(ui, *printing, offsets);
    EXPECT_EQ(logic.printers(), (std::vector<std::string>{"柜台", "Office"}));
    EXPECT_EQ(logic.printer(), "柜台");
    EXPECT_EQ(logic.horizontal, "0.0");
    logic.choose("Office", FormFamily::Cash);
    EXPECT_EQ(logic.horizontal, "1.5");
    EXPECT_EQ(logic.vertical, "-0.8");
    logic.choose("Office", FormFamily::Transfer);
    EXPECT_EQ(logic.horizontal, "0.0");
}

TEST_F(PrintCalibrationTest, RefusesWhatIsNoOffsetAndChangesNothing)
{
    ASSERT_TRUE(offsets.setOffset("Office", FormFamily::Transfer, {3, 4}));
    app::PrintCalibration logic(ui, *printing, offsets);
    logic.choose("Office", FormFamily::Transfer);
    const struct {
        const char* horizontal;
        const char* vertical;
        const char* named;
    } refused[] = {{"한", "0", "水平偏移"}, {"", "0", "水平偏移"}, {"20.1", "0", "水平偏移"}, {"1.55", "0", "水平偏移"},
                   {"0", "😀", "垂直偏移"}, {"0", "-20.5", "垂直偏移"}, {"0", "\xed\xa0\x80", "垂直偏移"},
                   {"0", "99999999999999999999", "垂直偏移"}};
    for (const auto& r : refused) {
        logic.horizontal = r.horizontal;
        logic.vertical = r.vertical;
        ui.shown.clear();
        EXPECT_FALSE(logic.save()) << r.horizontal << " / " << r.vertical;
        EXPECT_FALSE(logic.testPrint());
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[0].text.rfind(r.named, 0), 0u) << ui.shown[0].text;
    }
    EXPECT_EQ(offsets.offset("Office", FormFamily::Transfer), (PageOffset{3, 4}));
    EXPECT_TRUE(device->jobs().empty());
}

TEST_F(PrintCalibrationTest, SavesTheTypedOffsetsAndPrintsTheSheetOnTheChosenPrinterKeepingTheSelectedOne)
{
    app::PrintCalibration logic(ui, *printing, offsets);
    logic.choose("Office", FormFamily::Cash);
    logic.horizontal = "-2.0";
    logic.vertical = " +0.5 ";
    ASSERT_TRUE(logic.testPrint());
    // The status line says what was done, and with what.
    EXPECT_EQ(logic.status(), "现金支票校准页已送往打印机“Office”(水平偏移 -2.0 毫米,垂直偏移 0.5 毫米)。");
    ASSERT_TRUE(logic.save());
    EXPECT_EQ(logic.status(), "已保存打印机“Office”的现金支票偏移:水平 -2.0 毫米,垂直 0.5 毫米。");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(offsets.offset("Office", FormFamily::Cash), (PageOffset{-20, 5}));
    EXPECT_EQ(offsets.offset("柜台", FormFamily::Cash), (PageOffset{}));

    ASSERT_EQ(device->jobs().size(), 1u);
    const auto& job = device->jobs()[0];
    EXPECT_EQ(job.printer, QString("Office"));
    EXPECT_EQ(job.title.toStdString(), "现金支票校准页");
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.pages[0].settings.paperSize, report::kCustomPaper);
    EXPECT_EQ(job.pages[0].settings.paperWidth, 2250);
    EXPECT_EQ(job.pages[0].settings.paperLength, 800);
    // 28 boxes of 4 sides (the cash form's 22 and the newer forms' 密码, 行号 and
    // the stub's date in figures and note), 224 + 79 ruler ticks, 4 crosses of 2 strokes.
    EXPECT_EQ(job.pages[0].canvas->lines().size(), 28u * 4 + 224 + 79 + 4 * 2);
    EXPECT_EQ(printing->printer().PrinterIndex, 1) << "cheques still print on the printer selected before";
}

// A sheet the printer fails to print is said, and the status line no longer
// shows the sheet printed before as sent.
TEST_F(PrintCalibrationTest, ASheetThatFailsToPrintLeavesNoSuccessOnTheStatusLine)
{
    report::PrintingContext failing(std::make_unique<report::RecordingPrinterBackend>(
        std::vector<report::FakePrinter>{{.name = "Office"}, {.name = "坏", .failAfterPages = 0}}));
    app::PrintCalibration logic(ui, failing, offsets);
    logic.choose("Office", FormFamily::Cash);
    ASSERT_TRUE(logic.testPrint());
    ASSERT_EQ(logic.status(), "现金支票校准页已送往打印机“Office”(水平偏移 0.0 毫米,垂直偏移 0.0 毫米)。");
    logic.choose("坏", FormFamily::Cash);
    EXPECT_FALSE(logic.testPrint());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind("校准页打印失败：", 0), 0u) << ui.shown[0].text;
    EXPECT_EQ(logic.status(), ui.shown[0].text);
}

// Printers whose names GBK cannot hold are offered, stored and printed on by
// their own names, which is what a cheque's print looks its offset up by:
// 한국 and 한글 (both "??" as engine text) keep their own offsets.
TEST_F(PrintCalibrationTest, PrintersAreNamedWholeThoughGbkCannotHoldThem)
{
    auto backend = std::make_unique<report::RecordingPrinterBackend>(
        std::vector<report::FakePrinter>{{.name = "한국"}, {.name = "한글"}, {.name = "Office"}}, /*current=*/1);
    device = backend.get();
    printing = std::make_unique<report::PrintingContext>(std::move(backend));
    app::PrintCalibration logic(ui, *printing, offsets);
    EXPECT_EQ(logic.printers(), (std::vector<std::string>{"한글", "한국", "Office"}));

    const struct {
        const char* printer;
        const char* horizontal;
        const char* vertical;
        PageOffset stored;
    } typed[] = {{"한국", "2.0", "1.0", {20, 10}}, {"한글", "-1.0", "0.5", {-10, 5}}};
    for (const auto& t : typed) {
        logic.choose(t.printer, FormFamily::Transfer);
        EXPECT_EQ(logic.horizontal, "0.0") << t.printer << " shows another printer's offset";
        logic.horizontal = t.horizontal;
        logic.vertical = t.vertical;
        ASSERT_TRUE(logic.save()) << t.printer;
        ASSERT_TRUE(logic.testPrint()) << t.printer;
        EXPECT_EQ(logic.status(), fmt::format("转帐支票校准页已送往打印机“{}”(水平偏移 {} 毫米,垂直偏移 {} 毫米)。",
                                              t.printer, app::formatOffset(t.stored.x), app::formatOffset(t.stored.y)));
    }
    EXPECT_TRUE(ui.shown.empty());
    ASSERT_EQ(device->jobs().size(), 2u);
    for (std::size_t i = 0; i < std::size(typed); ++i) {
        // The job went to the printer chosen, and its own name finds what was stored.
        EXPECT_EQ(device->jobs()[i].printer, QString::fromUtf8(typed[i].printer));
        EXPECT_EQ(offsets.offset(device->jobs()[i].printer.toStdString(), FormFamily::Transfer), typed[i].stored);
    }
    EXPECT_EQ(offsets.offset("??", FormFamily::Transfer), (PageOffset{}));
    logic.choose("한국", FormFamily::Transfer);
    EXPECT_EQ(logic.horizontal, "2.0");
    EXPECT_EQ(printing->printer().PrinterIndex, 1) << "cheques still print on the printer selected before";
}

// Without a printer there is nothing to calibrate: the window says so, and
// the test print offers the sheet as a PDF file (here a printer in memory
// stands for the PDF file printer).
TEST_F(PrintCalibrationTest, WithoutPrintersTheTestPrintOffersAPdfFile)
{
    // What went into the "PDF file", noted as its printer goes with the print.
    struct Printed {
        std::string file, title;
        bool ended = false;
        std::size_t pages = 0, lines = 0;
    };
    std::vector<Printed> pdfFiles;
    struct PdfFile : report::RecordingPrinterBackend {
        PdfFile(std::vector<Printed>& into, const QString& file)
            : RecordingPrinterBackend({{.name = "PDF file"}}, 0), into(into), file(file.toStdString()) {}
        ~PdfFile() override
        {
            for (const Job& job : jobs())
                into.push_back({file, job.title.toStdString(), job.ended, job.pages.size(),
                                job.pages.empty() ? 0 : job.pages[0].canvas->lines().size()});
        }
        std::vector<Printed>& into;
        std::string file;
    };
    report::setPdfPrinterBackend([&](const QString& file) { return std::make_unique<PdfFile>(pdfFiles, file); });
    struct Uninstall {
        ~Uninstall() { report::setPdfPrinterBackend(nullptr); }
    } uninstall;
    report::PrintingContext none(std::make_unique<report::VirtualPrinterBackend>());
    app::PrintCalibration logic(ui, none, offsets);
    EXPECT_TRUE(logic.printers().empty());
    EXPECT_EQ(logic.status(), "没有安装打印机:测试打印把校准页打印到 PDF 文件。");
    EXPECT_FALSE(logic.save());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "没有可校准的打印机");

    // Declined: nothing asked further, nothing printed.
    ui.answers = {ui::Answer::No};
    EXPECT_FALSE(logic.testPrint());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "没有安装打印机,转帐支票校准页无法打印。\n是否改为打印到 PDF 文件?");
    EXPECT_TRUE(ui.fileAsked.empty());
    EXPECT_TRUE(pdfFiles.empty());

    // Taken: the file is asked for (in the home folder), the sheet of the
    // family chosen printed into it, and the status line names it.
    logic.choose({}, FormFamily::Cash);
    ui.answers = {ui::Answer::Yes};
    ui.files = {dir.file("sheet")};
    ASSERT_TRUE(logic.testPrint());
    ASSERT_EQ(ui.fileAsked.size(), 1u);
    EXPECT_EQ(ui.fileAsked[0].filters, std::vector<std::string>{"PDF 文件 (*.pdf)"});
    EXPECT_EQ(ui.fileAsked[0].proposed, QDir::home().filePath(QString::fromUtf8("现金支票校准页.pdf")).toStdString());
    ASSERT_EQ(pdfFiles.size(), 1u);
    EXPECT_EQ(pdfFiles[0].file, dir.file("sheet.pdf"));
    EXPECT_EQ(pdfFiles[0].title, "现金支票校准页");
    EXPECT_TRUE(pdfFiles[0].ended);
    EXPECT_EQ(pdfFiles[0].pages, 1u);
    EXPECT_EQ(pdfFiles[0].lines, 28u * 4 + 224 + 79 + 4 * 2);
    EXPECT_EQ(logic.status(), "现金支票校准页已打印到 " + dir.file("sheet.pdf") + "。");
    EXPECT_TRUE(none.printer().isVirtual());
}

// The test print into a PDF file the disk has no room for says so in the
// operator's words, naming the file as chosen, and leaves no file.
TEST_F(PrintCalibrationTest, APdfFileTheDiskHasNoRoomForIsSaidInChinese)
{
    report::setPdfPrinterBackend([](const QString& file) { return std::make_unique<report::PdfPrinterBackend>(file); });
    struct Uninstall {
        ~Uninstall() { report::setPdfPrinterBackend(nullptr); }
    } uninstall;
    report::PrintingContext none(std::make_unique<report::VirtualPrinterBackend>());
    app::PrintCalibration logic(ui, none, offsets);
    const std::string full = dir.file("满.pdf");
    file::test::FaultyFileLayer disk(file::test::FileCall::Sync, 1, ENOSPC);
    const file::ScopedFileLayer faulty(disk);
    ui.answers = {ui::Answer::Yes};
    ui.files = {full};
    EXPECT_FALSE(logic.testPrint());
    EXPECT_TRUE(disk.failed());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "校准页打印失败：磁盘空间不足,无法写入“" + full + "”!");
    EXPECT_FALSE(std::filesystem::exists(full));
}

} // namespace
