// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-built streams of the older versions and of the cases a writer of this
// system never produces: generated names, WordWrap for version 21, the older
// page layout, dialog fields, class-name mappings, unknown classes, damaged
// records, refused versions.

#include "tests/report/model/template_old_sample.h"
#include "tests/report/model/template_support.h"

#include "report/model/memo.h"
#include "report/model/objects.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

namespace pemvora::report::test {
namespace {

class OlderTemplates : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    RecordingUi ui;
};

TEST_F(OlderTemplates, Version22And21ReadWithGeneratedNamesAndTheOlderLayouts)
{
    for (int version : {22, 21}) {
        SCOPED_TRACE(version);
        TfrReport report;
        report.LoadFromBytes(oldTemplate(version), TemplateOrigin::Memory);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
        EXPECT_FALSE(report.LoadFailed);
        EXPECT_EQ(report.LoadedVersion, version);
        EXPECT_TRUE(report.TwoPass);
        EXPECT_EQ(report.Printer.PrinterName, "Virtual printer");
        ASSERT_EQ(report.Pages.Count(), 1);
        const TfrPage& page = report.Pages.Items(0);
        EXPECT_EQ(page.Name, "Page1");
        EXPECT_EQ(page.Paper.bin, -1);
        EXPECT_EQ(page.Paper.orientation, 1);
        EXPECT_EQ(std::tie(page.Margins.Left, page.Margins.Bottom), std::make_tuple(10, 40));
        EXPECT_TRUE(page.PrintToPrevPage);
        EXPECT_FALSE(page.MarginsInUse);
        EXPECT_EQ(std::tie(page.Columns, page.ColumnGap), std::make_tuple(2, 15));
        EXPECT_EQ(page.Type, pagetype::Report);
        EXPECT_EQ(page.Caption, "Form");

        ASSERT_EQ(page.ObjectCount(), 3);
        const auto& first = dynamic_cast<const TfrMemoView&>(*page.PageObjects[0]);
        const auto& second = dynamic_cast<const TfrMemoView&>(*page.PageObjects[1]);
        EXPECT_EQ(first.Name, "Memo1");
        EXPECT_EQ(second.Name, "Memo2");
        EXPECT_EQ(page.PageObjects[2]->Name, "Band1");
        EXPECT_EQ(first.Memo, (StringList{"[dx]", "\xB4\xF3\xD0\xB4"}));
        EXPECT_TRUE(second.Memo.empty());
        const std::uint16_t wrap = version == 21 ? flag::WordWrap : 0;
        EXPECT_EQ(first.Flags, flag::Stretched | wrap);
        EXPECT_EQ(second.Flags, wrap);
        EXPECT_EQ(page.PageObjects[2]->Flags, flag::OnFirstPage);   // bands are not wrapped
        EXPECT_EQ(first.FrameWidth, 2.0f);
        EXPECT_EQ(first.FrameStyle, 1);
        EXPECT_EQ(first.Font.Name, "Arial");
        EXPECT_EQ(first.Font.Charset, kEngineDefaultCharset);        // stored 134
        EXPECT_EQ(first.Alignment, textalign::Right);
        EXPECT_EQ(first.HighlightCondition, "a > 1");
        EXPECT_EQ(first.LineSpacing, 2);                              // not stored yet
        EXPECT_EQ(first.RecordVersionMajor, 0);
        EXPECT_TRUE(first.Visible);
        EXPECT_EQ(first.GapX, 2);

        // The variables take the values of the entry table; names of the
        // older convention are turned round; the entry table is not kept.
        const TfrVariables& vars = report.Dictionary.VarList;
        ASSERT_EQ(vars.Count(), 4);
        EXPECT_EQ(vars.NameAt(0), " Cheque");
        EXPECT_EQ(vars.NameAt(1), "Sum");
        EXPECT_EQ(vars.ValueAt(1).toText(), "1+2");
        EXPECT_EQ(vars.ValueAt(2).toText(), "Table1.\"Amount\"");
        EXPECT_EQ(vars.ValueAt(3).toText(), "DATE");
        EXPECT_EQ(report.Dictionary.AliasList.Count(), 0);
    }
}

// ---- version 23 to 25 pieces ----

void page25(Bytes& b, bool marker, int type, int border, int position, const StringList& script = {})
{
    b.u8(0xFF);
    if (marker) b.i32(-1);
    b.i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0).i32(3).u16(0).u16(0xFFFF).i32(1).i32(0);
    b.u8(type).str("P").u8(border).str("Caption").i32(0x0F).i32(1).i32(2).i32(3).i32(4).u8(position);
    if (marker) b.list(script);
}

void common25(Bytes& b, std::string_view name, int minor = 0)
{
    b.str(name).u8(2).u8(minor);
    b.i32(1).i32(2).i32(3).i32(4).u16(3).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
    b.i32(0).str("").list({"text"}).list({}).u16(0xFFFF).u16(0).str("").i32(2).i32(1).u8(0);
}

void memoPart(Bytes& b, bool spacing)
{
    b.str("Arial").i32(10).u16(0).i32(0).i32(0).u16(1).u16(2).i32(0).i32(0xFFFFFF).str("");
    if (spacing) b.i32(4).i32(1);
}

void memoEntry25(Bytes& b, std::string_view name)
{
    b.u8(kind::Memo).u8(0);
    const std::size_t end = b.reserve();
    common25(b, name);
    memoPart(b, true);
    b.patch(end);
}

std::string withTrailer(Bytes b)
{
    b.u8(0xFC);
    plainTrailer(b);
    return b.s;
}

TEST_F(OlderTemplates, DialogPagesMapTheirStoredBorderAndPosition)
{
    struct Case {
        int storedBorder, border, storedPosition, position;
    } cases[] = {{0, 3, 0, 0}, {1, 2, 1, 4}, {2, 2, 4, 4}, {3, 3, 2, 4}, {5, 5, 0, 0}};
    Bytes b;
    b.u8(25).u16(0).u16(0).str("");
    for (const Case& c : cases) page25(b, true, pagetype::Dialog, c.storedBorder, c.storedPosition, {"x := 1;"});
    TfrReport report;
    report.LoadFromBytes(withTrailer(b), TemplateOrigin::Memory);
    ASSERT_TRUE(ui.shown.empty());
    ASSERT_EQ(report.Pages.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const TfrPage& p = report.Pages.Items(i);
        EXPECT_EQ(p.Type, pagetype::Dialog);
        EXPECT_EQ(p.BorderStyle, cases[i].border) << i;
        EXPECT_EQ(p.Position, cases[i].position) << i;
        EXPECT_EQ(p.ScriptLines, StringList{"x := 1;"});
        EXPECT_EQ(p.Paper.size, 9);
        EXPECT_EQ(std::tie(p.Left, p.Top, p.Width, p.Height), std::make_tuple(1, 2, 3, 4));
    }
}

TEST_F(OlderTemplates, APageWithoutTheMarkerHasNoScriptList)
{
    Bytes b;
    b.u8(25).u16(0).u16(0).str("");
    page25(b, false, pagetype::Report, 3, 4);
    memoEntry25(b, "Memo1");             // read right after the page: no list was expected
    TfrReport report;
    report.LoadFromBytes(withTrailer(b), TemplateOrigin::Memory);
    ASSERT_TRUE(ui.shown.empty());
    ASSERT_EQ(report.Pages.Count(), 1);
    EXPECT_EQ(report.Pages.Items(0).Paper.size, 9);
    EXPECT_TRUE(report.Pages.Items(0).ScriptLines.empty());
    ASSERT_EQ(report.Pages.Items(0).ObjectCount(), 1);
    EXPECT_EQ(report.Pages.Items(0).PageObjects[0]->Name, "Memo1");
}

TEST_F(OlderTemplates, FramedMemoBecomesATextObjectAndItsEightBytesAreSkipped)
{
    // Version 23: names and scripts, no end positions, so the 8 bytes must be
    // skipped for the next entry to be found.
    auto common23 = [](Bytes& b, std::string_view name) {
        b.str(name).i32(1).i32(2).i32(3).i32(4).u16(1).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
        b.i32(0).str("").list({"framed"}).list({"s"}).u16(0);
    };
    Bytes b;
    b.u8(23).u16(0).u16(0).str("");
    b.u8(0xFF).i32(-1).i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0);
    b.u16(0).u16(0xFFFF).i32(1).i32(0);
    b.u8(kind::PlugIn).str("TfrFramedMemoView").u8(0);
    common23(b, "Framed1");
    memoPart(b, false);
    b.raw("12345678");
    b.u8(kind::Line).u8(0);
    common23(b, "Line1");
    TfrReport report;
    report.LoadFromBytes(withTrailer(b), TemplateOrigin::Memory);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    const TfrPage& page = report.Pages.Items(0);
    EXPECT_EQ(page.Name, "Page1");
    ASSERT_EQ(page.ObjectCount(), 2);
    const auto* memo = dynamic_cast<const TfrMemoView*>(page.PageObjects[0].get());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->ObjectKind, kind::Memo);
    EXPECT_EQ(memo->Name, "Framed1");
    EXPECT_EQ(memo->Memo, StringList{"framed"});
    EXPECT_FALSE(memo->Visible);
    EXPECT_EQ(memo->Font.Charset, 1);
    EXPECT_EQ(page.PageObjects[1]->Name, "Line1");
    EXPECT_NE(dynamic_cast<const TfrLineView*>(page.PageObjects[1].get()), nullptr);
}

TEST_F(OlderTemplates, UnknownPlugInsAreSkippedAndListedEachTime)
{
    Bytes b;
    b.u8(25).u16(0).u16(0).str("");
    page25(b, true, pagetype::Report, 3, 4);
    auto plugIn = [&](std::string_view className) {
        b.u8(kind::PlugIn).str(className).u8(0);
        const std::size_t end = b.reserve();
        b.raw("whatever the plug-in wrote");
        b.patch(end);
    };
    plugIn("TfrChartView");
    memoEntry25(b, "Memo1");
    plugIn("TfrChartView");
    plugIn("tfrIBXLookupControl");
    TfrReport report;
    report.LoadFromBytes(withTrailer(b), TemplateOrigin::File);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "Report contains the following non-plugged components:\r"
              "TfrChartView\rTfrChartView\rTfrDBLookupControl\r"
              "You must include these components into your project.");
    EXPECT_EQ(ui.shown[0].caption, "Error");
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    // What was read stays; the trailer is not read and nothing is asked.
    ASSERT_EQ(report.Pages.Items(0).ObjectCount(), 1);
    EXPECT_EQ(report.Pages.Items(0).PageObjects[0]->Name, "Memo1");
    EXPECT_EQ(report.Information, ReportInformation{});
    EXPECT_EQ(ui.passwordAsked, 0);
    EXPECT_TRUE(report.LoadFailed);
}

// A record of a known class that does not read fails the whole load and is
// named: by its name when the record got as far, else by its class and the
// byte its entry starts at. No object of it, nor of the entries around it,
// stays to be printed or saved. Each fixture, undamaged, loads its three
// objects, so the damage alone makes the difference.
TEST_F(OlderTemplates, AFailingRecordFailsTheLoadNamingItsObject)
{
    struct Built {
        std::string bytes;
        std::string message;
    };
    auto header25 = [](Bytes& b, int version) {
        b.u8(version).u16(0).u16(0).str("");
        page25(b, true, pagetype::Report, 3, 4);
    };
    // "Year" between two good objects; `damage` changes its entry once written.
    auto memoYear = [&](bool damaged, const std::function<void(Bytes&, std::size_t, std::size_t)>& damage) {
        Bytes b;
        header25(b, 25);
        memoEntry25(b, "Before");
        const std::size_t entry = b.size();
        b.u8(kind::Memo).u8(0);
        const std::size_t end = b.reserve();
        common25(b, "Year");
        const std::size_t font = b.size();
        memoPart(b, true);
        b.patch(end);
        if (damaged) damage(b, entry, font);
        memoEntry25(b, "After");
        return b;
    };
    auto setU16 = [](Bytes& b, std::size_t at, int v) {
        b.s[at] = static_cast<char>(v & 0xFF);
        b.s[at + 1] = static_cast<char>(v >> 8);
    };
    const std::string unsupported = "Unsupported FRF format\r";
    const struct Case {
        const char* what;
        std::function<Built(bool damaged)> build;
    } cases[] = {
        {"version 24: picture data that would end beyond its record",
         [&](bool damaged) {
             Bytes b;
             header25(b, 24);
             memoEntry25(b, "Before");
             b.u8(kind::Picture).u8(0);
             const std::size_t end = b.reserve();
             common25(b, "Picture1");
             b.u8(4).u8(1);
             const std::size_t dataEnd = b.reserve();
             b.raw("\xFF\xD8\xFF");
             b.patch(dataEnd);
             if (damaged) b.s.replace(dataEnd, 4, Bytes().i32(100000).s);
             b.patch(end);
             memoEntry25(b, "After");
             return Built{withTrailer(b), unsupported + "Object \"Picture1\" on page 1 cannot be read."};
         }},
        {"the font name's length runs past the entry's end",
         [&](bool damaged) {
             const Bytes b = memoYear(damaged, [&](Bytes& bytes, std::size_t, std::size_t font) { setU16(bytes, font, 0xFFF0); });
             return Built{withTrailer(b), unsupported + "Object \"Year\" on page 1 cannot be read."};
         }},
        {"the entry ends halfway through the last number",
         [&](bool damaged) {
             const Bytes b = memoYear(damaged, [&](Bytes& bytes, std::size_t entry, std::size_t) {
                 bytes.s.replace(entry + 2, 4, Bytes().i32(static_cast<std::int64_t>(bytes.size()) - 2).s);
             });
             return Built{withTrailer(b), unsupported + "Object \"Year\" on page 1 cannot be read."};
         }},
        {"the name's own length runs past the entry's end",
         [&](bool damaged) {
             std::size_t at = 0;
             const Bytes b = memoYear(damaged, [&](Bytes& bytes, std::size_t entry, std::size_t) {
                 at = entry;
                 setU16(bytes, entry + 6, 0xFFF0);
             });
             return Built{withTrailer(b),
                          unsupported + "A TfrMemoView at byte " + std::to_string(at) + " on page 1 cannot be read."};
         }},
        {"version 23, without end positions: picture data beyond the stream",
         [&](bool damaged) {
             auto common23 = [](Bytes& b, std::string_view name) {
                 b.str(name).i32(1).i32(2).i32(3).i32(4).u16(1).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
                 b.i32(0).str("").list({}).list({}).u16(0);
             };
             Bytes b;
             b.u8(23).u16(0).u16(0).str("");
             b.u8(0xFF).i32(-1).i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0);
             b.u16(0).u16(0xFFFF).i32(1).i32(0);
             b.u8(kind::Line).u8(0);
             common23(b, "Before");
             b.u8(kind::Picture).u8(0);
             common23(b, "Picture1");
             // No data: the stored end is where the record ends, or far beyond.
             b.u8(0);
             b.i32(damaged ? 100000 : static_cast<std::int64_t>(b.size()) + 4);
             b.u8(kind::Line).u8(0);
             common23(b, "After");
             return Built{withTrailer(b), unsupported + "Object \"Picture1\" on page 1 cannot be read."};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrReport good;
        good.LoadFromBytes(c.build(false).bytes, TemplateOrigin::Memory);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
        ASSERT_EQ(good.Pages.Items(0).ObjectCount(), 3);

        const Built damaged = c.build(true);
        TfrReport report;
        report.Information.Name = "before";
        report.LoadFromBytes(damaged.bytes, TemplateOrigin::Memory);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, damaged.message);
        EXPECT_EQ(ui.shown[0].caption, "Error");
        EXPECT_TRUE(report.LoadFailed);
        ASSERT_EQ(report.Pages.Count(), 1);
        EXPECT_EQ(report.Pages.Items(0).ObjectCount(), 0);
        EXPECT_EQ(report.Information, ReportInformation{});
        ui.shown.clear();
    }
}

// An entry of a kind this system has no class for is passed over by its end
// position; the objects around it load and nothing is said.
TEST_F(OlderTemplates, AnEntryOfAnUnknownKindIsSkipped)
{
    Bytes b;
    b.u8(25).u16(0).u16(0).str("");
    page25(b, true, pagetype::Report, 3, 4);
    memoEntry25(b, "Before");
    b.u8(7).u8(0);
    const std::size_t end = b.reserve();
    b.raw("bytes of a kind we do not know");
    b.patch(end);
    memoEntry25(b, "After");
    TfrReport report;
    report.LoadFromBytes(withTrailer(b), TemplateOrigin::Memory);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_FALSE(report.LoadFailed);
    const TfrPage& page = report.Pages.Items(0);
    ASSERT_EQ(page.ObjectCount(), 2);
    EXPECT_EQ(page.PageObjects[0]->Name, "Before");
    EXPECT_EQ(page.PageObjects[1]->Name, "After");
}

// Tag FD introduces the block of a data-manager component this system does not
// have: one more byte is consumed and the pages section ends there, so the
// trailer follows. An FD with no byte after it is a stream cut short.
TEST_F(OlderTemplates, TagFDEndsThePagesSectionAfterOneMoreByte)
{
    Bytes b;
    b.u8(25).u16(0).u16(0).str("");
    page25(b, true, pagetype::Report, 3, 4);
    memoEntry25(b, "Memo1");
    b.u8(0xFD).u8(0xFF);   // the byte after FD would be a page tag anywhere else
    Bytes trailer;
    plainTrailer(trailer);
    const std::string bytes = b.s + trailer.s;
    TfrReport report;
    report.LoadFromBytes(bytes, TemplateOrigin::Memory);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    EXPECT_FALSE(report.LoadFailed);
    ASSERT_EQ(report.Pages.Count(), 1);
    ASSERT_EQ(report.Pages.Items(0).ObjectCount(), 1);
    EXPECT_EQ(report.Pages.Items(0).PageObjects[0]->Name, "Memo1");
    EXPECT_EQ(report.Created.days, 40000.5);   // the trailer was read right after the byte
    EXPECT_EQ(report.Modified.days, 40001.25);

    Bytes cut;
    cut.u8(25).u16(0).u16(0).str("");
    page25(cut, true, pagetype::Report, 3, 4);
    memoEntry25(cut, "Memo1");
    cut.u8(0xFD);
    report.LoadFromBytes(cut.s, TemplateOrigin::Memory);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Unsupported FRF format");
    EXPECT_TRUE(report.LoadFailed);
    EXPECT_EQ(report.Pages.Items(0).ObjectCount(), 0);
}

// An object entry whose page index names no page (before any page, or a page
// that never comes): no writer makes one, so from version 24 on the template
// is refused naming where it is, as a damaged record is, rather than printed
// without that field; without end positions (version 23) the reader goes on
// at the record's first byte, which derails it, and the template is refused.
TEST_F(OlderTemplates, AnObjectOfAPageThatDoesNotExist)
{
    TfrReport report;
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "before any page" : "a page that never comes");
        ui.shown.clear();
        Bytes b;
        b.u8(25).u16(0).u16(0).str("");
        std::size_t orphanAt = 0;
        if (early) {
            orphanAt = b.s.size();
            memoEntry25(b, "Early");
        }
        page25(b, true, pagetype::Report, 3, 4);
        if (!early) {
            orphanAt = b.s.size();
            b.u8(kind::Memo).u8(1);   // the second page, which never comes
            const std::size_t end = b.reserve();
            common25(b, "Orphan");
            memoPart(b, true);
            b.patch(end);
        }
        memoEntry25(b, "Memo1");
        report.LoadFromBytes(withTrailer(b), TemplateOrigin::Memory);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text,
                  fmt::format("Unsupported FRF format\rAn object at byte {} names page {}, which the template does not "
                              "have.",
                              orphanAt, early ? 1 : 2));
        EXPECT_TRUE(report.LoadFailed);
        ASSERT_EQ(report.Pages.Count(), 1);   // the empty report's
        EXPECT_EQ(report.Pages.Items(0).ObjectCount(), 0);
    }
    ui.shown.clear();

    Bytes old;
    old.u8(23).u16(0).u16(0).str("");
    old.u8(0xFF).i32(-1).i32(9).i32(2100).i32(2970).i32(0).i32(0).i32(0).i32(0).u8(0);
    old.u16(0).u16(0xFFFF).i32(1).i32(0);
    old.u8(kind::Line).u8(1);
    old.str("Orphan").i32(1).i32(2).i32(3).i32(4).u16(1).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
    old.i32(0).str("").list({}).list({}).u16(0);
    report.LoadFromBytes(withTrailer(old), TemplateOrigin::Memory);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Unsupported FRF format");
    EXPECT_TRUE(report.LoadFailed);
    ASSERT_EQ(report.Pages.Count(), 1);
    EXPECT_EQ(report.Pages.Items(0).ObjectCount(), 0);
}

TEST_F(OlderTemplates, NewerVersionsAndBadTagsAreUnsupported)
{
    TfrReport report;
    TfrPage& page = report.Pages.Items(report.Pages.Add());
    page.Add<TfrMemoView>().Name = "Kept";
    report.Dictionary.VarList.SetVariable(" Cat", Value(""));
    report.Information.Name = "before";

    Bytes newer;
    newer.u8(26).u16(0).u16(0).str("");
    report.LoadFromBytes(withTrailer(newer), TemplateOrigin::Memory);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Unsupported FRF format");
    EXPECT_EQ(ui.shown[0].caption, "Error");
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    ASSERT_EQ(report.Pages.Count(), 1);
    EXPECT_EQ(report.Pages.Items(0).PageObjects[0]->Name, "Kept");
    EXPECT_EQ(report.Dictionary.VarList.Count(), 1);
    EXPECT_EQ(report.Information.Name, "before");
    EXPECT_TRUE(report.LoadFailed);

    ui.shown.clear();
    Bytes badTag;
    badTag.u8(25).u16(0).u16(0).str("");
    page25(badTag, true, pagetype::Report, 3, 4);
    badTag.u8(11);
    report.LoadFromBytes(withTrailer(badTag), TemplateOrigin::Memory);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Unsupported FRF format");
    ASSERT_EQ(report.Pages.Count(), 1);
    EXPECT_EQ(report.Pages.Items(0).ObjectCount(), 0);
    EXPECT_EQ(report.Dictionary.VarList.Count(), 0);
    EXPECT_TRUE(report.LoadFailed);

    // A good read afterwards clears the flag.
    ui.shown.clear();
    Bytes good;
    good.u8(25).u16(0).u16(0).str("");
    page25(good, true, pagetype::Report, 3, 4);
    report.LoadFromBytes(withTrailer(good), TemplateOrigin::Memory);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(report.LoadFailed);
}

} // namespace
} // namespace pemvora::report::test
