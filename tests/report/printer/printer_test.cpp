// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The printer wrapper: paper table, virtual printer, device rules through a
// recording backend, page-level ApplyPaper and the report's printer choice.

#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"
#include "report/printer/recording_printer.h"

#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace pemvora::report {
namespace {

// The paper table has 67 rows with unique ids, and ids 48 and 49 are left out, so the ids do not
// form a contiguous run. Sizes are the millimetre sizes times ten: A4 210 x 297 mm is 2100 x 2970.
TEST(PaperTable, HoldsTheSixtySevenRowsAsDisplayed)
{
    const auto table = paperTable();
    ASSERT_EQ(table.size(), 67u);
    EXPECT_EQ(table.front().name, "Letter, 8 1/2 x 11\"");
    EXPECT_EQ(table.back().id, kCustomPaper);
    EXPECT_EQ(table.back().name, "Custom");
    std::set<int> ids;
    for (const PaperInfo& p : table) ids.insert(p.id);
    EXPECT_EQ(ids.size(), 67u);
    EXPECT_EQ(ids.count(48) + ids.count(49), 0u);
    struct Row {
        int id;
        std::string_view name;
        int width, height;
    };
    // The spot rows include envelopes that are wider than they are tall (B6 is 1760 x 1250) and a
    // transverse size. Names are compared byte for byte, so their double spaces are part of what
    // is checked.
    for (const Row& r : {Row{9, "A4 210 x 297 mm", 2100, 2970}, Row{20, "#10 Envelope, 4 1/8  x 9 1/2\"", 1048, 2413},
                         Row{29, "C3 Envelope,  324 x 458 mm", 3240, 4580}, Row{35, "B6 Envelope,  176 x 125 mm", 1760, 1250},
                         Row{68, "A3 Extra Transverse 322 x 445 mm", 3220, 4450}}) {
        const PaperInfo* p = findPaper(r.id);
        ASSERT_NE(p, nullptr) << r.id;
        EXPECT_EQ(p->name, r.name);
        EXPECT_EQ(p->width, r.width);
        EXPECT_EQ(p->height, r.height);
    }
    // roundEven sends an exact half to the even neighbour, and the negative case shows it does not
    // round away from zero.
    EXPECT_EQ(roundEven(2.5), 2);
    EXPECT_EQ(roundEven(3.5), 4);
    EXPECT_EQ(roundEven(-2.5), -2);
    // This is the same rate the page tests use, where 2100 tenths become 758 design pixels: 50 *
    // 758 / 2100 = 18.05, so 18.
    EXPECT_EQ(tenthsToDesignPixels(50), 18);
}

// With no devices, the virtual printer is the only entry. Its held paper starts as unknown, while
// new pages get A4. A4 is at index 8. The unknown id 1234 maps to 66, the last (custom) row. Every
// bin id maps to index 0.
TEST(VirtualPrinter, IsTheOnlyPrinterWithoutDevices)
{
    PrintingContext ctx(std::make_unique<VirtualPrinterBackend>());
    const TfrPrinter& p = ctx.printer();
    EXPECT_EQ(p.PrinterNames, std::vector<std::string>{"Virtual printer"});
    EXPECT_EQ(p.PrinterIndex, 0);
    EXPECT_EQ(p.VirtualPrinterIndex, 0);
    EXPECT_EQ(p.PaperSize, kUnknownPaper);
    EXPECT_EQ(ctx.defaultPaperSize(), kUnknownPaper);
    EXPECT_EQ(ctx.newPagePaperSize(), kA4);
    EXPECT_EQ(p.PaperCount, 67);
    EXPECT_EQ(p.PaperIndexOf(9), 8);
    EXPECT_EQ(p.PaperIndexOf(1234), 66);
    EXPECT_EQ(p.BinIndexOf(kDefaultBin), 0);
    EXPECT_EQ(p.BinIndexOf(5), 0);
}

// The cases cover A4 portrait, A4 landscape (tenths and metrics both swap), a custom 2000 x 1000
// size kept as given, and table paper 11, which ignores the 5 x 5 it is passed and takes its table
// size. Each margin is 18 design pixels, so the print area is the paper minus 36, as in 758 - 36 =
// 722.
TEST(VirtualPrinter, PagesTakeTheTablePaperOrTheirCustomSize)
{
    struct Case {
        int size, width, height, orientation;
        int heldSize, heldWidth, heldHeight;
        TfrPageMetrics metrics;   // design-pixel fields only
    };
    auto designMetrics = [](int pw, int ph, int ox, int oy, int w, int h) {
        TfrPageMetrics m;
        m.PaperWidth = pw, m.PaperHeight = ph, m.OffsetX = ox, m.OffsetY = oy, m.PrintWidth = w, m.PrintHeight = h;
        return m;
    };
    const Case cases[] = {
        {9, 0, 0, 0, 9, 2100, 2970, designMetrics(758, 1071, 18, 18, 722, 1035)},
        {9, 0, 0, 1, 9, 2970, 2100, designMetrics(1071, 758, 18, 18, 1035, 722)},
        {256, 2000, 1000, 0, 256, 2000, 1000, designMetrics(721, 361, 18, 18, 685, 325)},
        {11, 5, 5, 0, 11, 1480, 2100, designMetrics(534, 758, 18, 18, 498, 722)},
    };
    for (const Case& k : cases) {
        PrintingContext ctx(std::make_unique<VirtualPrinterBackend>());
        PagePaper page;
        // The bin is preset to 7 so that the check below proves ApplyPaper overwrote it.
        page.bin = 7;
        ApplyPaper(ctx.printer(), page, k.size, k.width, k.height, k.orientation, kDefaultBin);
        EXPECT_EQ(page.size, k.heldSize) << k.size;
        EXPECT_EQ(page.width, k.heldWidth) << k.size;
        EXPECT_EQ(page.height, k.heldHeight) << k.size;
        EXPECT_EQ(page.orientation, k.orientation);
        EXPECT_EQ(page.bin, kDefaultBin);
        EXPECT_EQ(page.metrics, k.metrics) << k.size;
    }
}

// A custom size counts as the same when it is within one tenth on each side (2001, or 1999 x 999),
// but not at two tenths. A change of orientation makes it differ. With the default bin held, a
// request for bin 5 still counts as the same.
TEST(VirtualPrinter, SameSettingsToleratesOneTenthOnCustomSizes)
{
    PrintingContext ctx(std::make_unique<VirtualPrinterBackend>());
    TfrPrinter& p = ctx.printer();
    p.SetPaper(kCustomPaper, 2000, 1000, 0, kDefaultBin, false);
    struct Case {
        int size, width, height, orientation, bin;
        bool same;
    };
    const Case custom[] = {
        {256, 2000, 1000, 0, -1, true},  {256, 2001, 1000, 0, -1, true},  {256, 1999, 999, 0, -1, true},
        {256, 2002, 1000, 0, -1, false}, {256, 2000, 998, 0, -1, false},  {256, 2000, 1000, 1, -1, false},
        {256, 2000, 1000, 0, 5, true},   {9, 2000, 1000, 0, -1, false},
    };
    for (const Case& k : custom)
        EXPECT_EQ(p.SameSettings(k.size, k.width, k.height, k.orientation, k.bin), k.same)
            << k.size << " " << k.width << "x" << k.height << " o" << k.orientation << " b" << k.bin;

    // For table paper the passed width and height do not matter (1 x 1 still matches). A requested
    // bin of -1 or 0xFFFF matches the held bin 3, while bin 4 does not.
    p.SetPaper(9, 0, 0, 0, 3, false);
    const Case table[] = {
        {9, 1, 1, 0, 3, true}, {9, 0, 0, 0, -1, true}, {9, 0, 0, 0, 0xFFFF, true},
        {9, 0, 0, 0, 4, false}, {9, 0, 0, 1, 3, false}, {11, 0, 0, 0, 3, false},
    };
    for (const Case& k : table)
        EXPECT_EQ(p.SameSettings(k.size, k.width, k.height, k.orientation, k.bin), k.same)
            << k.size << " o" << k.orientation << " b" << k.bin;

    // Sizes as a damaged page stores them: the two ends of the int range are
    // far apart, never within one tenth of each other.
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    p.SetPaper(kCustomPaper, most, least, 0, kDefaultBin, false);
    EXPECT_FALSE(p.SameSettings(kCustomPaper, least, least, 0, kDefaultBin));
    EXPECT_FALSE(p.SameSettings(kCustomPaper, most, most, 0, kDefaultBin));
    // Each of these is one tenth from what is held, and the comparison must not overflow at the
    // ends of the int range.
    EXPECT_TRUE(p.SameSettings(kCustomPaper, most - 1, least + 1, 0, kDefaultBin));

    // The unknown paper size makes the next SetPaper apply even for equal values.
    p.PaperWidth = 1;
    p.PaperSize = kUnknownPaper;
    p.SetPaper(9, 0, 0, 0, 3, false);
    // The width 2100 shows that A4 was read again from the table, replacing the 1 written above,
    // even though size, orientation and bin equal those of the earlier SetPaper.
    EXPECT_EQ(p.PaperWidth, 2100);
}

// This is a 600 DPI device with offsets of 50 and 60 printer pixels and bins with ids 7 and 2.
// Later tests copy it and change single fields.
FakePrinter office()
{
    FakePrinter f;
    f.name = "Office";
    f.dpi = 600;
    f.offsetX = 50;
    f.offsetY = 60;
    f.bins = {{7, "Auto"}, {2, "Lower"}};
    return f;
}

// The device comes first and the virtual printer last. Its bin list gets a "Default" entry with id
// -1 ahead of the device's own bins.
TEST(DevicePrinter, ReadsTheDeviceAndMeasuresInPrinterPixels)
{
    auto backend = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{office()});
    PrintingContext ctx(std::move(backend));
    TfrPrinter& p = ctx.printer();
    EXPECT_EQ(p.PrinterNames, (std::vector<std::string>{"Office", "Virtual printer"}));
    EXPECT_EQ(p.PrinterIndex, 0);
    EXPECT_EQ(p.VirtualPrinterIndex, 1);
    EXPECT_EQ(p.Device, "Office");
    EXPECT_EQ(ctx.defaultPaperSize(), kA4);
    EXPECT_EQ(p.PaperWidth, 2100);
    EXPECT_EQ(p.PaperHeight, 2970);
    EXPECT_EQ(p.BinNames, (std::vector<std::string>{"Default", "Auto", "Lower"}));
    EXPECT_EQ(p.BinIds, (std::vector<int>{-1, 7, 2}));
    EXPECT_EQ(p.BinIndexOf(2), 2);

    TfrPageMetrics m;
    p.FillPageMetrics(m);
    // For A4 at 600 DPI, 210 mm is 4960.6 device pixels, so 4961, and 297 mm gives 7016. The print
    // area is the paper minus both offsets: 4961 - 100 = 4861 and 7016 - 120 = 6896. In design
    // pixels the offsets become 8 and 9, so 758 - 16 = 742 and 1071 - 18 = 1053.
    const TfrPageMetrics expected{4961, 7016, 758, 1071, 50, 60, 8, 9, 4861, 6896, 742, 1053};
    EXPECT_EQ(m, expected);
}

// The record's orientation is the page orientation plus one (portrait 0 gives 1, landscape 1 gives
// 2). Length and width go into the record exactly as the page gives them.
TEST(DevicePrinter, WritesPaperIntoTheSettingsRecord)
{
    auto owned = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{office()});
    RecordingPrinterBackend& device = *owned;
    PrintingContext ctx(std::move(owned));
    TfrPrinter& p = ctx.printer();

    // A portrait custom page: length 1000, width 2000, as given.
    PagePaper page;
    ApplyPaper(p, page, kCustomPaper, 2000, 1000, 0, kDefaultBin);
    // ASSERT stops the test here, before back() could be called on an empty list.
    ASSERT_FALSE(device.appliedSettings().empty());
    DeviceSettings s = device.appliedSettings().back();
    EXPECT_TRUE(s.has(DeviceSettings::kPaperLength) && s.has(DeviceSettings::kPaperWidth));
    EXPECT_EQ(s.paperLength, 1000);
    EXPECT_EQ(s.paperWidth, 2000);
    EXPECT_EQ(s.paperSize, kCustomPaper);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ((std::array{page.size, page.width, page.height}), (std::array{256, 2000, 1000}));

    // A landscape custom page keeps its width and height through the device,
    // and applying it again changes nothing.
    ApplyPaper(p, page, kCustomPaper, 2000, 1000, 1, kDefaultBin);
    s = device.appliedSettings().back();
    EXPECT_EQ(s.orientation, 2);
    EXPECT_EQ((std::array{page.size, page.width, page.height, page.orientation}), (std::array{256, 2000, 1000, 1}));
    // The record count is taken so the test can show that re-applying unchanged settings adds no
    // record.
    const std::size_t records = device.appliedSettings().size();
    ApplyPaper(p, page, page.size, page.width, page.height, page.orientation, page.bin);
    EXPECT_EQ(device.appliedSettings().size(), records);
    EXPECT_EQ((std::array{page.width, page.height}), (std::array{2000, 1000}));

    // A table paper clears the custom fields; a bin goes into the record.
    ApplyPaper(p, page, 11, 0, 0, 0, 2);
    s = device.appliedSettings().back();
    EXPECT_FALSE(s.has(DeviceSettings::kPaperLength) || s.has(DeviceSettings::kPaperWidth));
    EXPECT_EQ(s.paperSize, 11);
    EXPECT_EQ(s.defaultSource, 2);
    EXPECT_EQ(page.bin, 2);
    EXPECT_EQ((std::array{page.size, page.width, page.height}), (std::array{11, 1480, 2100}));
    ApplyPaper(p, page, 9, 0, 0, 0, kDefaultBin);
    EXPECT_EQ(device.appliedSettings().back().defaultSource, 2);   // the default source is left alone
    EXPECT_EQ(page.bin, kDefaultBin);
}

// This device offers only A4, 11 and custom sizes. Paper 8 is therefore held as a custom 2970 x
// 4200, and the bin ends as -1. The paper list shrinks to the device's three entries, and paper 8
// maps to the last index, as unknown ids do on the virtual printer.
TEST(DevicePrinter, RefusedPaperFallsBackToACustomSize)
{
    FakePrinter narrow = office();
    narrow.paperIds = {9, 11, kCustomPaper};
    PrintingContext ctx(std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{narrow}));
    PagePaper page;
    ApplyPaper(ctx.printer(), page, 8, 2970, 4200, 0, 7);
    EXPECT_EQ((std::array{page.size, page.width, page.height, page.bin}), (std::array{256, 2970, 4200, -1}));
    EXPECT_EQ(ctx.printer().PaperCount, 3);
    EXPECT_EQ(ctx.printer().PaperIndexOf(8), 2);
}

// An unreadable device is passed over without an error: the virtual printer at index 1 is chosen,
// and the A4 metrics match the virtual printer's.
TEST(DevicePrinter, UnreadableDeviceQuietlyMeansTheVirtualPrinter)
{
    FakePrinter broken = office();
    broken.readable = false;
    PrintingContext ctx(std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{broken}));
    EXPECT_EQ(ctx.printer().PrinterIndex, 1);
    EXPECT_TRUE(ctx.printer().isVirtual());
    EXPECT_EQ(ctx.defaultPaperSize(), kUnknownPaper);
    PagePaper page;
    ApplyPaper(ctx.printer(), page, 9, 0, 0, 0, kDefaultBin);
    EXPECT_EQ(page.metrics.PaperWidth, 758);
}

// While the job is open, SetPaper called with true leaves A4 in place. After endJob, the same
// paper called with false is applied. The second page of the job is recorded with A4.
TEST(DevicePrinter, PaperStaysWhileTheDevicePrints)
{
    auto owned = std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{office()});
    RecordingPrinterBackend& device = *owned;
    PrintingContext ctx(std::move(owned));
    TfrPrinter& p = ctx.printer();
    // The arguments are the title, two copies and collate, which the checks on the recorded job
    // confirm.
    ASSERT_TRUE(device.beginJob("cheque", 2, true));
    device.beginPage().textOut(10, 10, "1");
    p.SetPaper(11, 0, 0, 0, kDefaultBin, true);
    EXPECT_EQ(p.PaperSize, kA4);
    device.beginPage();
    device.endJob();
    p.SetPaper(11, 0, 0, 0, kDefaultBin, false);
    EXPECT_EQ(p.PaperSize, 11);
    ASSERT_EQ(device.jobs().size(), 1u);
    const auto& job = device.jobs()[0];
    EXPECT_EQ(job.copies, 2);
    EXPECT_TRUE(job.collate);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[1].settings.paperSize, kA4);
    EXPECT_EQ(job.pages[0].canvas->texts().at(0).text, "1");
}

// Only the name and DPI are set; every other FakePrinter field keeps its default.
FakePrinter named(const char* name, int dpi)
{
    FakePrinter f;
    f.name = name;
    f.dpi = dpi;
    return f;
}

// Names match regardless of case. An unknown name leaves the selection alone but is still stored
// in the report. With PrintToDefault set, naming Office stores the name but keeps the virtual
// printer selected.
TEST(ReportPrinter, SelectByNameIgnoresCaseAndMissingNames)
{
    PrintingContext ctx(std::make_unique<RecordingPrinterBackend>(
        std::vector<FakePrinter>{named("Office", 600), named("Cheque", 300)}));
    TfrPrinter& p = ctx.printer();
    ReportPrinter report;
    SelectPrinterByName(p, report, "cheque");
    EXPECT_EQ(p.PrinterIndex, 1);
    EXPECT_EQ(p.Device, "Cheque");
    EXPECT_EQ(report.PrinterName, "cheque");
    SelectPrinterByName(p, report, "Not installed");
    EXPECT_EQ(p.PrinterIndex, 1);
    EXPECT_EQ(report.PrinterName, "Not installed");
    SelectPrinterByName(p, report, "VIRTUAL PRINTER");
    EXPECT_TRUE(p.isVirtual());
    report.PrintToDefault = true;
    SelectPrinterByName(p, report, "Office");
    EXPECT_TRUE(p.isVirtual());
    EXPECT_EQ(report.PrinterName, "Office");
}

// 한국 and 한글 are both "??" as engine text: each keeps its own name, by
// which it is found, and "??" (what a template would have kept) names neither.
TEST(ReportPrinter, NamesGbkCannotHoldAreKeptWholeAndNotChosenByTheirEngineText)
{
    // current=1 starts the context with the second device selected.
    PrintingContext ctx(std::make_unique<RecordingPrinterBackend>(
        std::vector<FakePrinter>{named("한국", 600), named("한글", 300), named("Office", 600)}, /*current=*/1));
    TfrPrinter& p = ctx.printer();
    EXPECT_EQ(p.PrinterNames, (std::vector<std::string>{"??", "??", "Office", "Virtual printer"}));
    EXPECT_EQ(p.PlatformNames, (std::vector<QString>{"한국", "한글", "Office", "Virtual printer"}));
    EXPECT_EQ(p.SelectedPlatformName(), QString("한글"));
    const struct {
        const char* name;
        int index;
    } lookups[] = {{"한국", 0}, {"한글", 1}, {"office", 2}, {"Virtual printer", 3}, {"??", -1}, {"한", -1}, {"", -1}};
    for (const auto& l : lookups) EXPECT_EQ(p.IndexOfPlatformName(QString::fromUtf8(l.name)), l.index) << l.name;
    EXPECT_FALSE(p.NamedByEngineText(0));
    EXPECT_TRUE(p.NamedByEngineText(2));

    ReportPrinter report;
    SelectPrinterByName(p, report, "??");
    EXPECT_EQ(p.PrinterIndex, 1) << "\"??\" chose another printer";
    SelectPrinterByName(p, report, "office");
    EXPECT_EQ(p.PrinterIndex, 2);
    EXPECT_EQ(p.SelectedPlatformName(), QString("Office"));
}

// Picky offers only paper 11 and no custom sizes. SwitchPrinter re-applies every page on the new
// printer: A4 at 300 DPI is 2480.3, so 2480 device pixels.
TEST(ReportPrinter, SwitchReappliesEveryPageOrGoesBack)
{
    FakePrinter picky = named("Picky", 300);
    picky.paperIds = {11};
    picky.customSizes = false;
    PrintingContext ctx(std::make_unique<RecordingPrinterBackend>(
        std::vector<FakePrinter>{named("Office", 600), named("Cheque", 300), picky}));
    TfrPrinter& p = ctx.printer();
    ReportPrinter report;
    PagePaper a4, cheque;
    ApplyPaper(p, a4, 9, 0, 0, 0, kDefaultBin);
    ApplyPaper(p, cheque, kCustomPaper, 1750, 800, 0, kDefaultBin);
    std::vector<PagePaper*> pages{&a4, &cheque};
    std::vector<std::pair<std::string, std::string>> messages;
    // Each (text, caption) pair shown is kept, so the tests can count the error messages.
    auto showError = [&](const std::string& text, const std::string& caption) { messages.emplace_back(text, caption); };

    EXPECT_TRUE(SwitchPrinter(p, report, pages, 0, 1, showError));
    EXPECT_EQ(report.PrinterName, "Cheque");
    EXPECT_EQ(a4.metrics.DevPaperWidth, 2480);   // re-measured at 300 DPI
    EXPECT_EQ((std::array{cheque.size, cheque.width, cheque.height}), (std::array{256, 1750, 800}));
    EXPECT_TRUE(messages.empty());

    // Neither A4 nor a custom size: the switch fails and the old printer returns.
    EXPECT_FALSE(SwitchPrinter(p, report, pages, 1, 2, showError));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"Printer selected is not valid", "Error"}));
    EXPECT_EQ(p.PrinterIndex, 1);
    EXPECT_EQ(report.PrinterName, "Cheque");
    EXPECT_EQ(a4.size, kA4);
    EXPECT_EQ(a4.metrics.DevPaperWidth, 2480);

    EXPECT_FALSE(SwitchPrinter(p, report, pages, 1, 99, showError));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(p.PrinterIndex, 1);
}

// The vector is static inside a function so that the capture-free lambda given to
// qInstallMessageHandler can reach it.
std::vector<QString>& qtMessages()
{
    static std::vector<QString> messages;
    return messages;
}

// This test runs only on machines without printers. Qt messages are captured only while
// resetPrinting builds the system backend, and the earlier handler is restored before the checks.
TEST(PrintingContext, NoInstalledPrinterQuietlyMeansTheVirtualPrinter)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
    qtMessages().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { qtMessages().push_back(m); });
    resetPrinting(makeSystemPrinterBackend());
    qInstallMessageHandler(previous);
    EXPECT_EQ(printing().printer().PrinterNames, std::vector<std::string>{"Virtual printer"});
    EXPECT_TRUE(printing().printer().isVirtual());
    // The text after << is built only when the check fails, so front() is read only when there is
    // a message.
    EXPECT_TRUE(qtMessages().empty()) << qtMessages().front().toStdString();
}

// resetPrinting replaces the shared context entirely: the earlier selection of index 1 and the
// device list do not survive it.
TEST(PrintingContext, ResetStartsAfreshOverAnotherBackend)
{
    resetPrinting(std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{named("Office", 600)}));
    EXPECT_EQ(printing().printer().PrinterNames.size(), 2u);
    printing().printer().SelectPrinter(1);
    resetPrinting(std::make_unique<VirtualPrinterBackend>());
    EXPECT_EQ(printing().printer().PrinterNames, std::vector<std::string>{"Virtual printer"});
    EXPECT_EQ(printing().printer().PaperSize, kUnknownPaper);
}

// A null backend makes resetPrinting use the factory set by setDefaultPrinterBackend. Once the
// factory is cleared with nullptr, only the virtual printer remains. This leaves the shared state
// as plain as it was before the test.
TEST(PrintingContext, ResetWithoutBackendStartsOverTheProgramsDefault)
{
    setDefaultPrinterBackend(
        [] { return std::make_unique<RecordingPrinterBackend>(std::vector<FakePrinter>{named("Office", 600)}); });
    resetPrinting(nullptr);
    EXPECT_EQ(printing().printer().PrinterNames, (std::vector<std::string>{"Office", "Virtual printer"}));
    setDefaultPrinterBackend(nullptr);
    resetPrinting(nullptr);
    EXPECT_EQ(printing().printer().PrinterNames, std::vector<std::string>{"Virtual printer"});
}

} // namespace
} // namespace pemvora::report
