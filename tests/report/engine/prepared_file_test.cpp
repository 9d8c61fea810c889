// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The prepared-report file: its exact bytes, a save-load-save that changes
// nothing, the layouts of older files built byte by byte, the printer it
// names, and the file operations.

#include "tests/report/engine/prepared_fixture.h"
#include "tests/report/model/template_support.h"

#include "report/printer/recording_printer.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pemvora::report::enginetest {
namespace {

using test::Bytes;

// Encodes a 4 x 3 red image as BMP into a byte array in memory and returns those bytes. The
// round-trip test compares the loaded picture with a second call, so it relies on the Qt BMP
// writer giving the same bytes for the same image each time.
std::string bitmapBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    // QImage::save writes through the buffer, so the buffer has to be open for writing first; the
    // bytes end up in `data`.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return data.toStdString();
}

// A placeable metafile header and one end record: enough bytes to carry around.
std::string metafileBytes()
{
    Bytes b;
    // The first chain writes the header and the next two write the records. The loaded picture is
    // compared with these bytes one by one, so they only need to stay the same from call to call.
    // They do not need to draw anything.
    b.i32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(1000).u16(500).u16(1440).i32(0).u16(0);
    b.u16(1).u16(9).u16(0x300).i32(3).u16(0).i32(3).u16(0);
    b.i32(3).u16(0);
    return b.s;
}

// Reads the whole file in binary mode through stream-buffer iterators. A file that cannot be
// opened gives an empty string, not an exception.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds a sample of three differently set-up pages to the shared fixture, for the round-trip test.
class PreparedFile : public PreparedFixture {
protected:
    // Three pages of different papers, margins and objects.
    void fillSample(TfrEMFPages& list)
    {
        // The A4 page gets explicit margins. The A5 page gets orientation 1 and bin 15 with
        // default margins. The custom page is built with `stretch`, so it does not use margins.
        // The unique_ptrs keep these template pages alive while Add copies their paper.
        const auto a4 = templatePage({kA4, 2100, 2970, 0, kDefaultBin}, {36, 40, 20, 30});
        const auto a5 = templatePage({11, 1480, 2100, 1, 15});
        const auto custom = templatePage({kCustomPaper, 2000, 1000, 0, kDefaultBin}, {}, true);
        // Each AppendObject names the index of the page it writes into, so every object is written
        // after its page has been added.
        list.Add(*a4);
        list.AppendObject(0, *printedText("Memo1", 30, 40, 200, 18, {"支票"}));
        TfrLineView line;
        line.Name = "Line1";
        line.PlaceAt(30, 60, 200, 0);
        list.AppendObject(0, line);
        list.Add(*a5);
        TfrPictureView picture;
        picture.Name = "Picture1";
        picture.PlaceAt(5, 5, 40, 30);
        // The picture carries real BMP bytes, so the test can later check that picture data
        // survives save and load unchanged.
        picture.Picture = {GraphicKind::Bitmap, bitmapBytes()};
        list.AppendObject(1, picture);
        list.Add(*custom);
        list.AppendObject(2, *printedText("URL1", 0, 0, 80, 16, {"next"}));
    }
};

// Builds the expected file by hand for one default template page. If the file layout changes in
// any byte, this test shows it.
TEST_F(PreparedFile, AOnePageReportHasExactlyTheseBytes)
{
    pages.Add(*templatePage());
    report.GeneratorVersion = 88;

    Bytes expected;
    // First comes a layout byte, then the packed flag (0 here; a later test sets byte 1 to mark a
    // packed file), then the printer name and the page count.
    expected.u8(25).u8(0).str("Virtual printer").i32(1);
    // reserve() marks the page block's first field, and patch(end) fills it in once the block is
    // written. The check at the end reads that field back as the file length less the generator
    // byte.
    const std::size_t end = expected.reserve();
    // The default template page's paper fields, the bin, its use-margins byte (1, because
    // templatePage was not asked to stretch) and its four zero margins.
    expected.u16(9).i32(2100).i32(2970).u8(0).i32(-1).u8(1).i32(0).i32(0).i32(0).i32(0);
    // The page's object stream, which holds only its first byte because no object was written into
    // the page.
    expected.u8(25);
    expected.patch(end);
    // The generator version set on the report comes last, after every page block.
    expected.u8(88);

    const std::string saved = pages.SaveToBytes();
    EXPECT_EQ(saved, expected.s);
    // The page block's first field is the file length less the generator byte.
    EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(saved[24])), saved.size() - 1);
}

// Saving, loading into a second report and saving again must give the same bytes. Paper, margins,
// metrics and streams must match page by page.
TEST_F(PreparedFile, PagesOfDifferentPapersSaveLoadAndSaveAgainUnchanged)
{
    fillSample(pages);
    report.GeneratorVersion = 91;
    const std::string first = pages.SaveToBytes();

    // A separate report is used so that loading cannot disturb the pages it is compared against.
    TfrReport other;
    TfrEMFPages& loaded = PreparedPages(other);
    loaded.LoadFromBytes(first);
    EXPECT_EQ(loaded.SaveToBytes(), first);
    EXPECT_EQ(other.GeneratorVersion, 91);
    EXPECT_EQ(other.Printer.PrinterName, "Virtual printer");

    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TfrPreparedPage& a = pages.Page(i);
        const TfrPreparedPage& b = loaded.Page(i);
        EXPECT_EQ(b.Paper.size, a.Paper.size) << i;
        EXPECT_EQ(b.Paper.width, a.Paper.width) << i;
        EXPECT_EQ(b.Paper.height, a.Paper.height) << i;
        EXPECT_EQ(b.Paper.orientation, a.Paper.orientation) << i;
        EXPECT_EQ(b.Paper.bin, a.Paper.bin) << i;
        EXPECT_EQ(b.UseMargins, a.UseMargins) << i;
        EXPECT_EQ(b.Paper.metrics, a.Paper.metrics) << i;   // recomputed on loading
        EXPECT_EQ(b.Stream.data(), a.Stream.data()) << i;
    }
    EXPECT_EQ(loaded.Page(0).Margins.Left, 36);
    EXPECT_EQ(loaded.Page(1).Paper.bin, 15);
    // 721 is the custom paper's width of 2000 in design pixels. The same conversion turns A4's
    // 2970 into 1071 in the page-list tests.
    EXPECT_EQ(loaded.Page(2).Paper.metrics.PaperWidth, 721);
    // A loaded page has only its stream; its objects exist after LoadPageObjects builds them.
    loaded.LoadPageObjects(1);
    const auto* picture = dynamic_cast<TfrPictureView*>(loaded.Page(1).PageObjects->PageObjects.at(0).get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Picture.Data, bitmapBytes());
}

// Builds an older file: no layout byte, a string without a length prefix, and pages without bin or
// margin fields.
TEST_F(PreparedFile, AFileOfVersion23OrOlderHasNoVersionByteBinOrMargins)
{
    Bytes old;
    old.u8(0).cstr("Virtual printer").i32(2);   // flag, printer name as the older strings are
    std::size_t end = old.reserve();
    // Size, width, height, orientation, a use-margins byte and the object stream. The loader has
    // to supply the missing bin (kDefaultBin) and zero margins itself.
    old.u16(11).i32(1480).i32(2100).u8(0).u8(0).u8(25);
    old.patch(end);
    end = old.reserve();
    old.u16(9).i32(2100).i32(2970).u8(1).u8(1).u8(25);
    old.patch(end);
    // The generator byte still closes the older layout.
    old.u8(88);

    pages.LoadFromBytes(old.s);
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(pages.Page(0).Paper.size, 11);
    EXPECT_EQ(pages.Page(0).Paper.bin, kDefaultBin);
    EXPECT_FALSE(pages.Page(0).UseMargins);
    EXPECT_EQ(pages.Page(1).Paper.orientation, 1);
    EXPECT_EQ(pages.Page(1).Paper.bin, kDefaultBin);
    EXPECT_TRUE(pages.Page(1).UseMargins);
    for (int i = 0; i < 2; ++i) {
        const PageMargins& m = pages.Page(i).Margins;
        EXPECT_EQ(m.Left + m.Top + m.Right + m.Bottom, 0);
    }
}

// In the older layout a page carries a metafile instead of an object stream. Loading must turn it
// into a single picture object that covers the whole page.
TEST_F(PreparedFile, TheOlderPictureLayoutBecomesOnePictureOverEachPage)
{
    const std::string metafile = metafileBytes();
    Bytes old;
    // A string list whose first line names the printer (the older encoding:
    // lines end with 13, the list with 0).
    old.raw("Virtual printer").u8(13).raw("second line").u8(0);
    old.i32(2);
    std::size_t end = old.reserve();
    // Paper fields, orientation and use-margins byte, then the metafile bytes where the object
    // stream would be in the current layout.
    old.u16(9).i32(2100).i32(2970).u8(0).u8(1).raw(metafile);
    old.patch(end);
    end = old.reserve();
    old.u16(kCustomPaper).i32(2000).i32(1000).u8(0).u8(0);   // a page without a picture
    old.patch(end);

    pages.LoadFromBytes(old.s);
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(report.Printer.PrinterName, "Virtual printer");
    const TfrPreparedPage& first = pages.Page(0);
    EXPECT_EQ(first.Paper.size, kA4);
    EXPECT_EQ(first.Paper.bin, kDefaultBin);
    EXPECT_TRUE(first.UseMargins);
    EXPECT_FALSE(pages.Page(1).UseMargins);

    pages.LoadPageObjects(0);
    ASSERT_EQ(first.PageObjects->ObjectCount(), 1);
    const auto* picture = dynamic_cast<TfrPictureView*>(first.PageObjects->PageObjects[0].get());
    ASSERT_NE(picture, nullptr);
    // The picture sits at the origin and is as large as the page's paper metrics.
    EXPECT_EQ(picture->Left, 0);
    EXPECT_EQ(picture->Top, 0);
    EXPECT_EQ(picture->Width, 758);     // A4 in design pixels
    EXPECT_EQ(picture->Height, 1071);
    EXPECT_EQ(picture->Picture.Kind, GraphicKind::Metafile);
    EXPECT_EQ(picture->Picture.Data, metafile);

    pages.LoadPageObjects(1);
    const auto* blank = dynamic_cast<TfrPictureView*>(pages.Page(1).PageObjects->PageObjects.at(0).get());
    ASSERT_NE(blank, nullptr);
    // A page without metafile bytes still gets a picture: empty, sized to the custom paper's
    // 721-pixel width.
    EXPECT_EQ(blank->Width, 721);
    EXPECT_TRUE(blank->Picture.IsEmpty());

    // Saved again, it is a file of the current layout with the same pages.
    TfrReport other;
    // Loading the re-saved file must give the first page the same stream, so the converted picture
    // is stored in the current layout.
    PreparedPages(other).LoadFromBytes(pages.SaveToBytes());
    EXPECT_EQ(PreparedPages(other).Page(0).Stream.data(), first.Stream.data());
}

// Marks a saved file as packed. With no compressor to unpack the pages, loading keeps each page's
// paper but drops its objects.
TEST_F(PreparedFile, CompressedPagesComeOutEmptyWithoutACompressor)
{
    pages.Add(*templatePage({11, 1480, 2100, 0, kDefaultBin}));
    pages.AppendObject(0, *printedText("Memo1", 1, 1, 10, 10, {"packed"}));
    std::string bytes = pages.SaveToBytes();
    bytes[1] = 1;   // the flag of a packed file

    TfrReport other;
    TfrEMFPages& loaded = PreparedPages(other);
    loaded.LoadFromBytes(bytes);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Page(0).Paper.size, 11);
    // Memo1 is gone: the page is left with just the one-byte stream of an empty page.
    EXPECT_EQ(loaded.Page(0).Stream.data(), std::string(1, '\x19'));
}

TEST_F(PreparedFile, TheFileSelectsThePrinterItNamesUnlessTheReportKeepsTheDefault)
{
    FakePrinter office, cheques;
    office.name = "Office";
    cheques.name = "Cheques";
    // A backend with two printers, Office at index 0 selected at the start.
    resetPrinting(std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{office, cheques}, 0));
    pages.Add(*templatePage());
    TfrPrinter& printer = printing().printer();
    // Saving while Cheques is selected writes its name into the file. Switching back to index 0
    // afterwards makes the effect of each load visible.
    printer.SelectPrinter(1);
    const std::string onCheques = pages.SaveToBytes();
    printer.SelectPrinter(0);

    // With PrintToDefault set, loading records the file's printer name but leaves the selected
    // printer alone.
    report.Printer.PrintToDefault = true;
    pages.LoadFromBytes(onCheques);
    EXPECT_EQ(printer.PrinterIndex, 0);
    EXPECT_EQ(report.Printer.PrinterName, "Cheques");

    // Without PrintToDefault, loading selects the printer the file names, looked up by name.
    report.Printer.PrintToDefault = false;
    pages.LoadFromBytes(onCheques);
    EXPECT_EQ(printer.PrinterIndex, 1);
}

TEST_F(PreparedFile, SavingReplacesTheFileWholeAndLoadingMarksThePagesAsNotRebuildable)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("run.frp").toStdString();
    {
        // The old file is longer than the new one, so a save that wrote over it without truncating
        // would leave trailing bytes and fail the equality check below.
        std::ofstream old(path, std::ios::binary);
        old << "an older file, longer than the new one will be..............................................";
    }
    pages.Add(*templatePage());
    SavePreparedReport(report, path);
    EXPECT_EQ(readFile(path), pages.SaveToBytes());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);   // no temporary file left behind

    // CanRebuild is set first, so the false read afterwards can only come from loading.
    report.CanRebuild = true;
    LoadPreparedReport(report, path);
    EXPECT_FALSE(report.CanRebuild);
    EXPECT_EQ(pages.Count(), 1);

    // A save into a directory that does not exist raises PreparedReportError.
    EXPECT_THROW(SavePreparedReport(report, dir.filePath("missing/run.frp").toStdString()), PreparedReportError);
    try {
        LoadPreparedReport(report, dir.filePath("absent.frp").toStdString());
        ADD_FAILURE() << "a missing file loaded";
    } catch (const PreparedReportError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos) << e.what();
    }
    // The failed load left the one page already loaded in place.
    EXPECT_EQ(pages.Count(), 1);
}

} // namespace
} // namespace pemvora::report::enginetest
