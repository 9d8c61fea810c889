// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Properties and methods by name, the property registry and object addressing.

#include "report/model/band_runtime.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/objects.h"
#include "report/model/report.h"

#include "tests/report/model/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace pemvora;
using namespace pemvora::report;

namespace {

using PropertyTest = modeltest::ModelFixture;

// Registers the object's properties afresh on every call and returns their names in registry
// order, so the tests below can check both order and which names a band kind or page type adds.
std::vector<std::string> registeredNames(TfrObject& object)
{
    object.RegisterProperties();
    std::vector<std::string> names;
    for (const TfrPropRec& rec : object.Properties()) names.push_back(rec.Name);
    return names;
}

// Exact, case-sensitive comparison, unlike lookups by property name, which ignore case.
bool has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(PropertyTest, StretchedInAnyCaseClearsOnlyBitOne)
{
    // A fresh memo on each pass starts with Flags 3, so every spelling is tested from the same
    // default.
    for (const char* name : {"Stretched", "STRETCHED", "stretched", "sTrEtChEd"}) {
        TfrMemoView memo;
        memo.SetProperty(name, false);
        // Writing false clears only the Stretched bit: 3 with bit 1 cleared leaves 2.
        EXPECT_EQ(memo.Flags, 2) << name;
        EXPECT_EQ(memo.GetProperty(name), Value(false)) << name;
        memo.SetProperty(name, true);
        EXPECT_EQ(memo.Flags, 3) << name;
    }
}

TEST_F(PropertyTest, MemoAndDataFieldByName)
{
    TfrMemoView memo;
    EXPECT_EQ(memo.GetProperty("DataField"), Value(std::string()));   // empty Memo: empty text, not Null

    // Setting Memo splits the text at line breaks, so "a\r\nb" becomes two lines.
    memo.SetProperty("Memo", "a\r\nb");
    EXPECT_EQ(memo.Memo, (StringList{"a", "b"}));
    // The lower-case name still matches. A lone LF, a lone CR and CR LF each end a line, and the
    // trailing CR LF adds no empty last line.
    memo.SetProperty("memo", "x\ny\rz\r\n");
    EXPECT_EQ(memo.Memo, (StringList{"x", "y", "z"}));
    // Reading joins the lines with CR LF and adds no break after the last line.
    EXPECT_EQ(memo.GetProperty("MEMO"), Value("x\r\ny\r\nz"));
    // The ".Count" suffix reads the number of lines, under either the Memo or the Lines name.
    EXPECT_EQ(memo.GetProperty("Memo.Count"), Value(3));
    EXPECT_EQ(memo.GetProperty("Lines.Count"), Value(3));
    // DataField reads only the first line of the memo.
    EXPECT_EQ(memo.GetProperty("DataField"), Value("x"));

    // Writing DataField replaces the whole memo with one line, keeping the brackets and quotes as
    // they are.
    memo.SetProperty("DataField", "[Cheques.\"Amount\"]");
    EXPECT_EQ(memo.Memo, (StringList{"[Cheques.\"Amount\"]"}));

    // An empty string gives no lines at all, not one empty line.
    memo.SetProperty("Memo", "");
    EXPECT_TRUE(memo.Memo.empty());
}

TEST_F(PropertyTest, MemoLinesKeepChineseTextWhole)
{
    TfrMemoView memo;
    // Two GBK characters whose trail bytes are 0x5B "[" and 0x5D "]".
    const std::string gbk = "\x81\x5B\x81\x5D";
    // The text is split only at the CR LF, so each line comes back byte for byte.
    memo.SetProperty("Memo", gbk + "\r\n" + gbk);
    EXPECT_EQ(memo.Memo, (StringList{gbk, gbk}));
}

TEST_F(PropertyTest, UnknownNamesAreIgnoredOrNull)
{
    TfrMemoView memo;
    // The flags are saved so the test can show that writing an unknown name changes nothing.
    const std::uint16_t flags = memo.Flags;
    memo.SetProperty("NoSuchThing", 5);
    EXPECT_EQ(memo.Flags, flags);
    EXPECT_TRUE(memo.GetProperty("NoSuchThing").isNull());
    // An unknown method name returns Null instead of throwing.
    EXPECT_TRUE(memo.CallMethod("NOSUCHMETHOD", {}, {}, {}).isNull());
    EXPECT_TRUE(memo.GetProperty("Restrictions").isNull());   // registered, but not by name
    TfrPage page;
    // On a page, Flags cannot be read by name and gives Null.
    EXPECT_TRUE(page.GetProperty("Flags").isNull());
}

TEST_F(PropertyTest, ValuesConvertOrRaise)
{
    TfrMemoView memo;
    // Text that parses as a number is converted to the integer field.
    memo.SetProperty("Left", "12");
    // 7.5 lies halfway between 7 and 8, and 8 is the even one, so Top becomes 8.
    memo.SetProperty("Top", 7.5);            // rounds half to even
    memo.SetProperty("FrameWidth", "0.5");
    memo.SetProperty("Visible", 0);
    // The full unsigned 32-bit colour is kept and reads back as unsigned.
    memo.SetProperty("FillColor", 0xFF00000F);
    // Font sub-properties use dotted names, and the case of either part does not matter.
    memo.SetProperty("Font.Size", "14");
    memo.SetProperty("font.name", "\xcb\xce\xcc\xe5");
    memo.SetProperty("FONT.STYLE", fontstyle::Bold | fontstyle::Underline);
    memo.SetProperty("Font.Color", 255);
    // The text "False" converts to false and clears WordWrap (bit 2) from the default 3, which
    // leaves only Stretched.
    memo.SetProperty("WordWrap", "False");
    // Alignment stores the combined number 18 unchanged.
    memo.SetProperty("Alignment", 2 + 16);
    EXPECT_EQ(memo.Left, 12);
    EXPECT_EQ(memo.Top, 8);
    EXPECT_EQ(memo.FrameWidth, 0.5f);
    EXPECT_FALSE(memo.Visible);
    EXPECT_EQ(memo.FillColor, 0xFF00000Fu);
    EXPECT_EQ(memo.GetProperty("FillColor"), Value(0xFF00000Fu));
    EXPECT_EQ(memo.Font, (TfrFont{"\xcb\xce\xcc\xe5", 14, 6, 255, 1}));
    EXPECT_EQ(memo.GetProperty("Font.Name"), Value("\xcb\xce\xcc\xe5"));
    EXPECT_EQ(memo.Flags, flag::Stretched);
    EXPECT_EQ(memo.Alignment, 18u);
    // The float 0.5 reads back as exactly 0.5, because that value is exact in binary.
    EXPECT_EQ(memo.GetProperty("FrameWidth"), Value(0.5));

    // Text that cannot be converted raises ConversionError rather than being skipped. The same
    // happens for a non-boolean word, and for Null written to an integer.
    EXPECT_THROW(memo.SetProperty("Left", "abc"), ConversionError);
    EXPECT_THROW(memo.SetProperty("Visible", "maybe"), ConversionError);
    EXPECT_THROW(memo.SetProperty("Width", Value::null()), ConversionError);
}

TEST_F(PropertyTest, TextObjectFlagsByName)
{
    // Each flag name maps to exactly one bit of Flags.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"WordWrap", 0x02}, {"WordBreak", 0x04}, {"AutoWidth", 0x08},    {"TextOnly", 0x10},
        {"Suppress", 0x20}, {"HideZeros", 0x40}, {"Underlines", 0x80}, {"RTLReading", 0x100},
    };
    for (const auto& [name, bit] : cases) {
        TfrMemoView memo;
        // Flags is cleared first because the default already has bits 1 and 2 set, which would
        // hide the bit under test.
        memo.Flags = 0;
        memo.SetProperty(name, true);
        EXPECT_EQ(memo.Flags, bit) << name;
        EXPECT_EQ(memo.GetProperty(name), Value(true)) << name;
        memo.SetProperty(name, false);
        EXPECT_EQ(memo.Flags, 0) << name;
    }
}

TEST_F(PropertyTest, RegisteredNamesAreCutToThirtyTwoBytes)
{
    TfrObject object;
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ";
    ASSERT_EQ(forty.size(), 40u);
    // The stored name is cut to the first 32 bytes.
    object.AddProperty(forty, prop::Integer);
    EXPECT_EQ(object.Properties().front().Name, forty.substr(0, 32));
    // A lookup does not cut the name it is given, so the full 40-byte name finds nothing. Only the
    // 32-byte prefix matches.
    EXPECT_EQ(object.FindProperty(forty), nullptr);
    EXPECT_NE(object.FindProperty(forty.substr(0, 32)), nullptr);
    // Lookup ignores case, so the lower-case prefix finds the upper-case name.
    EXPECT_NE(object.FindProperty("abcdefghijklmnopqrstuvwxyz012345"), nullptr);

    // A two-byte character across byte 32 is left out whole, not split.
    const std::string gbkName = std::string(31, 'a') + "\xb4\xf3" + "tail";
    object.AddProperty(gbkName, 0);
    // 31 bytes plus the two-byte pair would make 33, which is more than 32, so the pair is dropped
    // and 31 bytes remain.
    EXPECT_EQ(object.Properties().back().Name, std::string(31, 'a'));
}

TEST_F(PropertyTest, EnumerationsCarryNamesAndValues)
{
    TfrMemoView memo;
    memo.RegisterProperties();
    // The lower-case lookup still finds FrameStyle.
    const TfrPropRec* style = memo.FindProperty("framestyle");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->TypeBits, prop::Enumeration);
    EXPECT_EQ(style->EnumNames,
              (StringList{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psDouble"}));
    // With six names, the sixth one stores the value 5.
    EXPECT_EQ(style->EnumValues.back(), Value(5));

    TfrPage page;
    // The page type is set before registering because dialog pages register their own set of
    // properties.
    page.Type = pagetype::Dialog;
    page.RegisterProperties();
    const TfrPropRec* border = page.FindProperty("BorderStyle");
    ASSERT_NE(border, nullptr);
    // Enumeration values need not be ascending or match the name positions: here they are 3 then
    // 2.
    EXPECT_EQ(border->EnumValues, (std::vector<Value>{3, 2}));

    TfrObject object;
    // Names are given as one string separated by semicolons. The value list here contains a Null.
    object.AddEnumProperty("Chosen", "a;b", std::vector<Value>{Value::null(), 1});
    EXPECT_TRUE(object.Properties().front().EnumValues.empty());   // the name itself is stored
}

// A view of no particular kind: what every object registers.
class PlainView : public TfrView {
public:
    // An empty Paint is enough to make the view a concrete class.
    void Paint(Canvas&) override {}
};

TEST_F(PropertyTest, TextObjectRegistersTheCommonThenItsOwnProperties)
{
    PlainView plain;
    // The plain view gives the baseline: the properties every view registers.
    const auto common = registeredNames(plain);
    TfrMemoView memo;
    const auto names = registeredNames(memo);
    // The inspector lists the properties every object has first, in their
    // order, then the text object's own; no name twice.
    ASSERT_GT(names.size(), common.size());
    // The common names must form an exact prefix of the text object's list, in the same order.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + common.size()), common);
    // Counting each name over the whole list proves that no property is registered twice.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(std::count(names.begin(), names.end(), names[i]), 1) << names[i];
    for (const char* own : {"Font.Name", "Font.Size", "Font.Style", "Font.Color", "Alignment", "DisplayFormat",
                            "Highlight", "LineSpacing", "CharSpacing", "WordWrap", "AutoWidth", "HideZeros"}) {
        EXPECT_TRUE(has(names, own)) << own;
        EXPECT_FALSE(has(common, own)) << own;
    }
    // These TypeBits values are pinned exactly, so changing how a property is registered will fail
    // here.
    const std::map<std::string, std::uint16_t> bits{
        {"Name", 0x101}, {"Left", 0x80}, {"Flags", 0}, {"FrameTyp", 0x02}, {"FrameWidth", 0x84},
        {"FrameColor", 0x10}, {"Tag", 0x140}, {"Visible", 0x08}, {"Memo", 0x140}, {"Restrictions", 0x40},
        {"Font", 0x40}, {"LineSpacing", 0x02}, {"Stretched", 0x08}};
    for (const auto& [name, b] : bits) EXPECT_EQ(memo.FindProperty(name)->TypeBits, b) << name;
    // The Memo property uses the memo editor, and that editor is owned by the memo view itself.
    EXPECT_EQ(memo.FindProperty("Memo")->Editor, PropertyEditor::Memo);
    EXPECT_EQ(memo.FindProperty("Memo")->EditorOwner, &memo);
}

TEST_F(PropertyTest, BandsAndSubReportsLeaveOutFrameFillTagAndBandAlign)
{
    // Each raw pointer is handed to a unique_ptr at once, so both views are freed when their pass
    // ends.
    for (TfrView* view : std::initializer_list<TfrView*>{new TfrBandView, new TfrSubReportView}) {
        std::unique_ptr<TfrView> owned(view);
        const auto names = registeredNames(*view);
        // These names are left out of the registry of bands and subreports only.
        for (const char* hidden : {"FrameTyp", "FrameWidth", "FrameColor", "FrameStyle", "FillColor", "Tag", "BandAlign"})
            EXPECT_FALSE(has(names, hidden)) << view->ClassName() << " " << hidden;
        view->SetProperty("FillColor", 0xFF);   // still reachable by name
        EXPECT_EQ(view->GetProperty("FillColor"), Value(0xFF));
    }
    // A line view still registers Stretched and FrameTyp, unlike bands.
    TfrLineView line;
    EXPECT_TRUE(has(registeredNames(line), "Stretched"));
    EXPECT_TRUE(has(registeredNames(line), "FrameTyp"));
}

TEST_F(PropertyTest, BandPropertiesDependOnTheBandKind)
{
    struct Case {
        int bandKind;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case lists names that must be registered for that band kind and names that must not be.
    const Case cases[] = {
        {bandkind::PageFooter, {"OnFirstPage", "OnLastPage", "EOF", "OnBeforePrint"},
         {"ChildBand", "PrintChildIfInvisible", "Stretched", "Breaked", "Memo"}},
        {bandkind::GroupHeader, {"Condition", "Master", "ChildBand", "Stretched", "FormNewPage", "Breaked", "RepeatHeader"},
         {"OnFirstPage", "Columns", "DataSource"}},
        {bandkind::MasterData, {"Columns", "ColumnWidth", "ColumnGap", "DataSource", "PrintIfSubsetEmpty", "FormNewPage"},
         {"Condition", "Master", "RepeatHeader"}},
        {bandkind::CrossData, {"DataSource"}, {"Stretched", "Columns", "Breaked"}},
        {bandkind::PageHeader, {"OnFirstPage", "Stretched"}, {"OnLastPage", "Breaked", "FormNewPage"}},
        {bandkind::Overlay, {"ChildBand", "EOF"}, {"Stretched", "Breaked"}},
    };
    for (const Case& c : cases) {
        TfrBandView band;
        // The kind is set before registering because the registry is built from the current kind.
        band.SetBandKind(c.bandKind);
        const auto names = registeredNames(band);
        for (const auto& n : c.present) EXPECT_TRUE(has(names, n)) << "kind " << c.bandKind << " lacks " << n;
        for (const auto& n : c.absent) EXPECT_FALSE(has(names, n)) << "kind " << c.bandKind << " has " << n;
    }
    TfrBandView cross;
    cross.SetBandKind(bandkind::CrossData);
    cross.RegisterProperties();
    // For cross-data bands, DataSource uses its own editor rather than the usual one.
    EXPECT_EQ(cross.FindProperty("DataSource")->Editor, PropertyEditor::CrossDataSource);
}

TEST_F(PropertyTest, ChildBandAndMasterOfferTheNamesOfTheirPage)
{
    TfrPage page;
    // The header is added first, so only the bands added after it need to be sorted by kind.
    auto& header = page.Add<TfrBandView>();
    header.SetBandKind(bandkind::GroupHeader);
    header.Name = "GroupHeader1";
    for (auto [name, k] : {std::pair{"Child1", bandkind::Child}, {"MasterData1", bandkind::MasterData},
                           {"Detail1", bandkind::DetailData}, {"Footer1", bandkind::PageFooter}}) {
        auto& b = page.Add<TfrBandView>();
        b.SetBandKind(k);
        b.Name = name;
    }
    header.RegisterProperties();
    // Only bands of the Child kind are offered as child bands.
    EXPECT_EQ(header.FindProperty("ChildBand")->EnumNames, (StringList{"Child1"}));
    // Master offers MasterData and DetailData bands in page order. The page footer is left out.
    EXPECT_EQ(header.FindProperty("Master")->EnumNames, (StringList{"MasterData1", "Detail1"}));
    // Only names are kept, so the band's name is what gets stored.
    EXPECT_TRUE(header.FindProperty("Master")->EnumValues.empty());

    header.SetProperty("Condition", "[Cheques.\"Bank\"]");
    // Condition is stored in DisplayFormatText and read back from there.
    EXPECT_EQ(header.DisplayFormatText, "[Cheques.\"Bank\"]");
    EXPECT_EQ(header.GetProperty("CONDITION"), Value("[Cheques.\"Bank\"]"));
    header.SetProperty("Master", "MasterData1");
    // Master stores the band's name as plain text.
    EXPECT_EQ(header.Master, "MasterData1");
}

// The fake band records which source was opened and counts its position. It reports end of data
// from position 2 onward.
class FakeRuntimeBand : public TfrBandRuntime {
public:
    void OpenDataSource(const std::string& name) override { opened = name; }
    bool Eof() override { return position >= 2; }
    void First() override { position = 0; }
    void Next() override { ++position; }
    void Prior() override { --position; }
    bool HasDataSource() const override { return hasSource; }
    std::string opened;
    int position = 0;
    bool hasSource = true;
};

TEST_F(PropertyTest, BandChangesReachTheRuntimeBandOnlyWhileRunning)
{
    TfrReport report;
    // The bands live on a page of the engine's current report.
    engine().CurrentReport = &report;
    TfrPage& page = report.Pages.Items(report.Pages.Add());
    auto& band = page.Add<TfrBandView>();
    band.SetBandKind(bandkind::MasterData);
    auto& child = page.Add<TfrBandView>();
    child.SetBandKind(bandkind::Child);
    child.Name = "Child1";
    FakeRuntimeBand runtime, childRuntime;
    band.RuntimeBand = &runtime;
    child.RuntimeBand = &childRuntime;

    band.SetProperty("Height", 40);
    band.SetProperty("Breaked", true);
    EXPECT_EQ(runtime.Height, 0);          // designing: the template only
    EXPECT_FALSE(runtime.PageBreak);
    // Outside a run, EOF gives Null.
    EXPECT_TRUE(band.GetProperty("EOF").isNull());

    // Once Running is nonzero, band writes also reach the runtime band.
    engine().Running = 1;
    band.SetProperty("Height", 50);
    band.SetProperty("Visible", false);
    band.SetProperty("Breaked", false);
    // The runtime switch is set directly after writing false, so the read below shows it comes
    // from the run and not from the template.
    runtime.PageBreak = true;
    EXPECT_EQ(band.GetProperty("BREAKED"), Value(true));   // reads the run's switch
    // The lower-case "child1" still finds the band named Child1 and links its runtime band.
    band.SetProperty("ChildBand", "child1");
    // DataSource opens the source on the runtime band and is also stored in DisplayFormatText.
    band.SetProperty("DataSource", "frDBDataSet1");
    EXPECT_EQ(runtime.Height, 50);
    EXPECT_FALSE(runtime.Visible);
    EXPECT_EQ(runtime.ChildBand, &childRuntime);
    EXPECT_EQ(runtime.opened, "frDBDataSet1");
    EXPECT_EQ(band.DisplayFormatText, "frDBDataSet1");

    // The position is 0, so not at the end; two NEXT calls bring it to 2, where EOF turns true.
    EXPECT_EQ(band.GetProperty("EOF"), Value(false));
    band.CallMethod("NEXT", {}, {}, {});
    band.CallMethod("NEXT", {}, {}, {});
    EXPECT_EQ(band.GetProperty("EOF"), Value(true));
    // FIRST resets the position to 0, and method names are matched in upper case.
    band.CallMethod("FIRST", {}, {}, {});
    EXPECT_EQ(runtime.position, 0);

    // A name that matches no band clears the child link to nullptr instead of keeping the old one.
    band.SetProperty("ChildBand", "NoSuchBand");
    EXPECT_EQ(runtime.ChildBand, nullptr);
}

TEST_F(PropertyTest, PagePropertiesByNameAndPaperUnits)
{
    // The paper is 1750 by 800 tenths of a millimetre.
    TfrPage page(PaperRequest{256, 1750, 800, 0, -1});
    EXPECT_EQ(page.GetProperty("Width"), Value(630));    // round(175 mm x 18/5)
    // 800 tenths is 80 mm, and 80 × 18/5 = 288.
    EXPECT_EQ(page.GetProperty("Height"), Value(288));
    page.SetProperty("Width", 360);
    EXPECT_EQ(page.Paper.width, 1000);                   // round(360 x 10 x 5/18)
    page.SetProperty("StretchToPrintable", true);
    // Stretching to the printable area turns MarginsInUse off.
    EXPECT_FALSE(page.MarginsInUse);
    EXPECT_EQ(page.GetProperty("stretchtoprintable"), Value(true));
    page.SetProperty("LeftMargin", 36);
    // While designing, LeftMargin writes the stored margin directly.
    EXPECT_EQ(page.Margins.Left, 36);

    page.Type = pagetype::Dialog;
    // On a dialog page, Width sets the window size and leaves the paper as it was.
    page.SetProperty("Width", 500);
    EXPECT_EQ(page.Width, 500);                          // a dialog page's window
    EXPECT_EQ(page.Paper.width, 1000);
    // A dialog page defaults to Caption "Form" and Position 4.
    EXPECT_EQ(page.GetProperty("Caption"), Value("Form"));
    EXPECT_EQ(page.GetProperty("Position"), Value(4));
    // Because registeredNames registers afresh each time, changing the type swaps Caption and
    // Orientation in the list.
    EXPECT_TRUE(has(registeredNames(page), "Caption"));
    EXPECT_FALSE(has(registeredNames(page), "Orientation"));
    page.Type = pagetype::Report;
    EXPECT_TRUE(has(registeredNames(page), "Orientation"));
    EXPECT_FALSE(has(registeredNames(page), "Caption"));
}

TEST_F(PropertyTest, PagesTakeTheirPaperThroughThePrinter)
{
    TfrReport report;
    // A new page takes the printer's default paper: A4, 2100 by 2970 tenths of a millimetre.
    TfrPage& a4 = report.Pages.Items(report.Pages.Add());      // the printer's default paper
    EXPECT_EQ(a4.Paper.size, kA4);
    EXPECT_EQ((std::array{a4.Paper.width, a4.Paper.height}), (std::array{2100, 2970}));
    EXPECT_EQ(a4.Paper.metrics.PaperWidth, 758);
    EXPECT_EQ(a4.Paper.metrics.PrintHeight, 1035);
    // With an 18 border: right is 758 − 18 = 740, and bottom is 18 + 1035 = 1053.
    EXPECT_EQ((std::array{a4.LeftEdge(), a4.TopEdge(), a4.RightEdge(), a4.BottomEdge()}),
              (std::array{18, 18, 740, 1053}));

    // Orientation 1 swaps width and height.
    TfrPage landscape(PaperRequest{kA4, 2100, 2970, 1, kDefaultBin});
    EXPECT_EQ((std::array{landscape.Paper.width, landscape.Paper.height}), (std::array{2970, 2100}));
    EXPECT_EQ(landscape.GetProperty("Orientation"), Value(1));

    TfrPage cheque(PaperRequest{kCustomPaper, 1750, 800, 0, kDefaultBin});
    EXPECT_EQ(cheque.Paper.size, kCustomPaper);
    EXPECT_EQ(cheque.Paper.metrics.PaperWidth, tenthsToDesignPixels(1750));

    // The "Size" property offers the printer's papers by name, storing their codes.
    a4.RegisterProperties();
    const TfrPropRec* size = a4.FindProperty("Size");
    ASSERT_NE(size, nullptr);
    // The printer offers 67 papers. Entry 8 is A4 with code 9, and the last entry stores 256.
    ASSERT_EQ(size->EnumNames.size(), 67u);
    EXPECT_EQ(size->EnumNames[8], "A4 210 x 297 mm");
    EXPECT_EQ(size->EnumValues[8], Value(9));
    EXPECT_EQ(size->EnumValues.back(), Value(256));
}

TEST_F(PropertyTest, ReportsChooseTheirPrinterByName)
{
    TfrReport report;
    report.Pages.Add();
    // The unknown name is kept in the report, but the active printer stays virtual.
    report.SelectPrinterByName("Not installed");
    EXPECT_EQ(report.Printer.PrinterName, "Not installed");
    EXPECT_TRUE(printing().printer().isVirtual());

    std::vector<std::string> errors;
    const int index = printing().printer().PrinterIndex;
    // Switching from an index to the same index succeeds. The callback collects any error texts,
    // and none arrive.
    EXPECT_TRUE(report.SwitchPrinter(index, index, [&](const std::string& text, const std::string&) {
        errors.push_back(text);
    }));
    // The virtual printer's own name replaces the unknown one, and the page metrics are taken from
    // it.
    EXPECT_EQ(report.Printer.PrinterName, "Virtual printer");
    EXPECT_EQ(report.Pages[0].Paper.metrics.PaperWidth, 758);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PropertyTest, MarginsReadAsTheBandAreaWhileRunning)
{
    TfrPage page;   // A4 on the virtual printer: 758 x 1071, 18 border, 722 x 1035 printable
    page.Margins = {0, 30, 40, 0};
    // While designing, the stored margin of 0 is returned.
    EXPECT_EQ(page.GetProperty("LeftMargin"), Value(0));
    engine().Running = 1;
    // During a run, margins read as page edges: the left margin of 0 reads as the 18 border, and
    // the top margin of 30 stays 30.
    EXPECT_EQ(page.GetProperty("LeftMargin"), Value(18));
    EXPECT_EQ(page.GetProperty("TopMargin"), Value(30));
    // The right margin of 40 reads as 758 − 40 = 718, and the bottom margin of 0 reads as 18 +
    // 1035 = 1053.
    EXPECT_EQ(page.GetProperty("RightMargin"), Value(758 - 40));
    EXPECT_EQ(page.GetProperty("BottomMargin"), Value(18 + 1035));
    page.MarginsInUse = false;
    // Without margins in use, the right edge is the full paper width of 758.
    EXPECT_EQ(page.GetProperty("RightMargin"), Value(758));
}

// ---------------------------------------------------------------- methods

class TableEvaluator : public ExpressionEvaluator {
public:
    // Records every expression it is given, maps two of them to fixed values and returns all
    // others as their own text.
    Value Evaluate(std::string_view expression) override
    {
        seen.emplace_back(expression);
        if (expression == "1 + 1") return 2;
        if (expression == "'b'") return "b";
        return std::string(expression);
    }
    std::vector<std::string> seen;
};

TEST_F(PropertyTest, ListMethodsEvaluateTheirArgumentsThroughTheEvaluator)
{
    TableEvaluator evaluator;
    engine().Evaluator = &evaluator;
    TfrMemoView memo;
    memo.Memo = {"a", "b", "c"};

    // "1 + 1" evaluates to 2, which is appended as the line "2".
    memo.CallMethod("LINES.ADD", "1 + 1", {}, {});
    EXPECT_EQ(memo.Memo, (StringList{"a", "b", "c", "2"}));
    // 'b' evaluates to "b", which is at index 1.
    EXPECT_EQ(memo.CallMethod("MEMO.INDEXOF", "'b'", {}, {}), Value(1));
    // "zz" comes back unchanged and matches no line, so the result is −1.
    EXPECT_EQ(memo.CallMethod("LINES.INDEXOF", "zz", {}, {}), Value(-1));
    // The argument evaluates to 2, so the line at index 2 ("c") is removed.
    memo.CallMethod("MEMO.DELETE", "1 + 1", {}, {});
    EXPECT_EQ(memo.Memo, (StringList{"a", "b", "2"}));
    // GETINDEXPROPERTY takes the list name and index as they are, without the evaluator.
    EXPECT_EQ(memo.CallMethod("GETINDEXPROPERTY", "LINES", 1, {}), Value("b"));
    // The value 42 is stored as the text "42".
    memo.CallMethod("SETINDEXPROPERTY", "MEMO", 0, 42);
    EXPECT_EQ(memo.Memo.front(), "42");
    // With three lines, index 3 is out of range and throws std::out_of_range.
    EXPECT_THROW(memo.CallMethod("GETINDEXPROPERTY", "MEMO", 3, {}), std::out_of_range);
    // "-1" comes back as text and becomes index −1, which is also out of range.
    EXPECT_THROW(memo.CallMethod("MEMO.DELETE", "-1", {}, {}), std::out_of_range);
    memo.CallMethod("HIDE", {}, {}, {});
    EXPECT_FALSE(memo.Visible);
    memo.CallMethod("SHOW", {}, {}, {});
    EXPECT_TRUE(memo.Visible);
    memo.CallMethod("LINES.CLEAR", {}, {}, {});
    EXPECT_TRUE(memo.Memo.empty());
    // Only the arguments of list methods reach the evaluator. HIDE, SHOW, CLEAR and the
    // index-property calls add nothing here.
    EXPECT_EQ(evaluator.seen, (std::vector<std::string>{"1 + 1", "'b'", "zz", "1 + 1", "-1"}));

    // Method names are the upper-case names exactly.
    memo.CallMethod("hide", {}, {}, {});
    EXPECT_TRUE(memo.Visible);

    // Only a text object answers to LINES.
    TfrLineView line;
    // A line view has Memo but ignores LINES.ADD. MEMO.ADD works on it.
    line.CallMethod("LINES.ADD", "x", {}, {});
    EXPECT_TRUE(line.Memo.empty());
    line.CallMethod("MEMO.ADD", "x", {}, {});
    EXPECT_EQ(line.Memo, (StringList{"x"}));
}

TEST_F(PropertyTest, ListMethodsWithoutAnEvaluatorRaise)
{
    TfrMemoView memo;
    // Engine().Evaluator is not set here, so a method that needs its argument evaluated raises
    // NoEvaluator. CLEAR takes no argument and runs anyway.
    EXPECT_THROW(memo.CallMethod("MEMO.ADD", "1", {}, {}), NoEvaluator);
    EXPECT_NO_THROW(memo.CallMethod("MEMO.CLEAR", {}, {}, {}));
}

TEST_F(PropertyTest, ControlsForwardVisibleToTheirControl)
{
    struct FakeControl : BoundControl {
        void SetVisible(bool v) override { visible = v; }
        bool visible = true;
    } control;
    TfrControl view;
    view.Control = &control;
    // The lower-case name still matches, and the visibility is passed on to the bound control.
    view.SetProperty("visible", false);
    EXPECT_FALSE(control.visible);
    // A control registers exactly these seven properties, in this order.
    EXPECT_EQ(registeredNames(view),
              (std::vector<std::string>{"Name", "Left", "Top", "Width", "Height", "Visible", "Restrictions"}));
}

TEST_F(PropertyTest, PicturesLoadTheirFileAndCopyByReference)
{
    TfrReport report;
    engine().CurrentReport = &report;
    TfrPage& page = report.Pages.Items(report.Pages.Add());
    auto& a = page.Add<TfrPictureView>();
    auto& b = page.Add<TfrPictureView>();

    const auto dir = std::filesystem::temp_directory_path() / "pemvora_model_test";
    std::filesystem::create_directories(dir);
    const auto bmp = dir / "p.bmp";
    { std::ofstream(bmp, std::ios::binary) << "BM" << std::string(60, '\0'); }
    const auto txt = dir / "p.txt";
    { std::ofstream(txt) << "not a picture"; }

    a.LoadFromFile(bmp.string());
    EXPECT_EQ(a.Picture.Kind, GraphicKind::Bitmap);
    // The whole file is kept as the picture data.
    EXPECT_EQ(a.Picture.Data.size(), 62u);
    // A file that is not a picture raises GraphicError, and the picture loaded before is kept.
    EXPECT_THROW(a.LoadFromFile(txt.string()), GraphicError);
    EXPECT_EQ(a.Picture.Kind, GraphicKind::Bitmap);   // unchanged after the error

    // Reading Picture and writing it to another view makes the two pictures equal.
    b.SetProperty("Picture", a.GetProperty("Picture"));
    EXPECT_EQ(b.Picture, a.Picture);
    b.SetProperty("Picture", 999999);                  // names no picture: nothing happens
    EXPECT_EQ(b.Picture, a.Picture);

    // A missing file clears the picture without throwing; so does an empty path.
    a.LoadFromFile((dir / "missing.bmp").string());
    EXPECT_TRUE(a.Picture.IsEmpty());
    b.LoadFromFile("");
    EXPECT_TRUE(b.Picture.IsEmpty());

    b.SetProperty("Center", true);
    b.SetProperty("KeepAspect", false);
    b.SetProperty("BlobType", 1);
    // Center adds its flag to Stretched.
    EXPECT_EQ(b.Flags, flag::Stretched | flag::Center);
    // BlobType 1 is stored as Jpeg.
    EXPECT_EQ(b.BlobType, blobtype::Jpeg);
    // The temporary directory is removed at the end; no ASSERT above can skip this line.
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- addressing

TEST_F(PropertyTest, ObjectAddressingByName)
{
    TfrReport report;
    engine().CurrentReport = &report;
    report.Pages.Add();
    report.Pages.Add();
    TfrPage& first = report.Pages[0];
    auto& memo = first.Add<TfrMemoView>();
    memo.Name = "Memo1";
    auto& pagex = first.Add<TfrLineView>();
    pagex.Name = "Pagex";
    // Names without an object part are resolved on the engine's current view.
    engine().CurrentView = &memo;

    // PAGEn counts pages from 1, so PAGE2 is the second page. The prefix matches regardless of
    // case.
    report.SetObjectProperty("PAGE2.Visible", false);
    EXPECT_FALSE(report.Pages[1].Visible);
    EXPECT_TRUE(report.Pages[0].Visible);
    EXPECT_EQ(report.GetObjectProperty("page2.visible"), Value(false));

    // "Pagex" resolves to the line view of that name and changes no page.
    report.SetObjectProperty("Pagex.Visible", false);
    EXPECT_FALSE(pagex.Visible);
    EXPECT_TRUE(report.Pages[1].Visible == false && report.Pages[0].Visible);

    // With two pages, PAGE3 is past the end and PAGE0 is below 1, so both read Null.
    EXPECT_TRUE(report.GetObjectProperty("PAGE3.Visible").isNull());   // beyond the count
    EXPECT_TRUE(report.GetObjectProperty("PAGE0.Visible").isNull());
    report.SetObjectProperty("PAGE9.Visible", true);                   // ignored
    // "PAGE2x" raises ConversionError instead of being searched as an object name.
    EXPECT_THROW(report.GetObjectProperty("PAGE2x.Visible"), ConversionError);

    // Object names match regardless of case.
    EXPECT_EQ(report.GetObjectProperty("memo1.Left"), Value(0));
    report.SetObjectProperty("MEMO1.Left", 15);
    EXPECT_EQ(memo.Left, 15);
    EXPECT_EQ(report.GetObjectProperty("Top"), Value(0));                // the current object
    report.SetObjectProperty("Top", 9);
    EXPECT_EQ(memo.Top, 9);
    // The current memo's default font size is 10.
    EXPECT_EQ(report.GetObjectProperty("Font.Size"), Value(10));         // "Font" is the current object's
    // "Memo.Count" reads the line count of the current memo, which is empty, and not an object
    // named Memo.
    EXPECT_EQ(report.GetObjectProperty("Memo.Count"), Value(0));
    // An unknown object name reads Null.
    EXPECT_TRUE(report.GetObjectProperty("Nobody.Left").isNull());
    EXPECT_FALSE(memo.Properties().empty());                             // built on demand
}

} // namespace
