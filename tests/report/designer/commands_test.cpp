// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Commands on the selection: the alignment palette, fit to grid, the keys,
// the clipboard, the order of the page, deleting, the toolbars, the inspector.

#include "tests/report/designer/designer_fixture.h"

#include "report/model/binary_stream.h"
#include "report/model/template_codec.h"

namespace pemvora::report::test {
namespace {

using CommandsTest = DesignerTest;

// Tests the designer's commands on the selection through the fixture's document, which holds the
// selection, the undo record and the command methods. Alignment takes the first-selected object as
// its reference, or the first in page order when that object has been deselected. Objects whose
// restrictions forbid a change are skipped, and bands are handled apart from other objects. Copy
// and paste go through the session clipboard, renaming the pasted objects and placing them
// relative to the selected band or the view. Most commands return whether they changed anything
// and record one undo step for each change.
TEST_F(CommandsTest, AlignmentPaletteFollowsTheObjectSelectedFirst)
{
    struct Case {
        Alignment how;
        // ViewRect is left, top, width, height. For example, RightEdges takes C's right edge of
        // 280, so A of width 40 moves to 240 and B of width 60 to 220; VerticalCenters takes C's
        // centre of 75, so A's top becomes 65 and B's becomes 60.
        ViewRect a, b;   // expected; the reference is c
    } cases[] = {
        {Alignment::LeftEdges, {200, 10, 40, 20}, {200, 100, 60, 30}},
        {Alignment::RightEdges, {240, 10, 40, 20}, {220, 100, 60, 30}},
        {Alignment::HorizontalCenters, {220, 10, 40, 20}, {210, 100, 60, 30}},
        {Alignment::Tops, {10, 50, 40, 20}, {100, 50, 60, 30}},
        {Alignment::Bottoms, {10, 80, 40, 20}, {100, 70, 60, 30}},
        {Alignment::VerticalCenters, {10, 65, 40, 20}, {100, 60, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.how));
        page().Clear();
        TfrMemoView& a = memo("A", 10, 10, 40, 20);
        TfrMemoView& b = memo("B", 100, 100, 60, 30);
        TfrMemoView& ref = memo("C", 200, 50, 80, 50);
        // Selected first, though last in the page.
        doc->select(ref);
        doc->select(a);
        doc->select(b);
        EXPECT_TRUE(doc->align(c.how));
        EXPECT_EQ(at(a), c.a);
        EXPECT_EQ(at(b), c.b);
        // The reference object itself never moves.
        EXPECT_EQ(at(ref), (ViewRect{200, 50, 80, 50}));
    }
}

TEST_F(CommandsTest, AlignmentReferenceFallsBackToPageOrderAndSkipsFixedObjects)
{
    TfrMemoView& a = memo("A", 10, 10);
    TfrMemoView& b = memo("B", 50, 30);
    TfrMemoView& c = memo("C", 90, 60);
    c.Restrictions = restrict::DontMove;
    doc->select(b);
    doc->select(a);
    doc->select(c);
    // Deselecting and reselecting B makes it the last selected. No object selected first remains,
    // so A, the first in page order, becomes the reference.
    doc->select(b, false);   // the first one is gone: the first in page order leads
    doc->select(b);
    EXPECT_TRUE(doc->align(Alignment::Tops));
    EXPECT_EQ(a.Top, 10);
    EXPECT_EQ(b.Top, 10);
    // C has DontMove and stays at 60 while the others take A's top of 10.
    EXPECT_EQ(c.Top, 60);
    // One object alone is not aligned to anything.
    doc->selectOnly(a);
    // A single selection has nothing to align against and returns false.
    EXPECT_FALSE(doc->align(Alignment::Bottoms));
}

TEST_F(CommandsTest, CentringAndSpacing)
{
    // Paper 175 mm wide: 631 design pixels on the virtual printer.
    ASSERT_EQ(page().Paper.metrics.PaperWidth, 631);
    TfrMemoView& a = memo("A", 10, 10, 40, 20);
    TfrMemoView& b = memo("B", 30, 40, 20, 20);
    TfrMemoView& c = memo("C", 200, 80, 60, 20);
    doc->selectAll();
    // The widths total 40 + 20 + 60 = 120. A and C keep their places, and B lands at 10 + 40 + 65
    // = 115.
    EXPECT_TRUE(doc->align(Alignment::SpaceEquallyHorizontally));
    // Between 10 and 260 there are 250 - 120 = 130 pixels of room: two gaps of 65.
    EXPECT_EQ(a.Left, 10);
    EXPECT_EQ(b.Left, 115);
    EXPECT_EQ(c.Left, 200);
    EXPECT_TRUE(doc->align(Alignment::CenterInWindowHorizontally));
    // The group spans 250: (631 - 250) / 2 = 190 from the left.
    EXPECT_EQ(a.Left, 190);
    // The group's right edge is 190 + 250 = 440.
    EXPECT_EQ(c.Left + c.Width, 440);
}

TEST_F(CommandsTest, AlignLeftWithABandLaysTheObjectsSideBySideFromTheMargin)
{
    page().Margins.Left = 36;
    TfrBandView& data = band("MasterData1", bandkind::MasterData, 100, 40);
    TfrMemoView& second = memo("B", 300, 110, 50, 20);
    TfrMemoView& first = memo("A", 200, 104, 30, 20);
    TfrMemoView& outside = memo("Out", 10, 10, 30, 20);
    doc->selectAll();
    // Only objects inside the band, whose tops of 104 and 110 fall within 100 to 140, are laid
    // out. They go left to right in their old left order, from the margin at 36: A at 36, then B
    // at 36 + 30 = 66 on A's top. The object outside the band and the band itself stay put.
    EXPECT_TRUE(doc->align(Alignment::LeftEdges));
    EXPECT_EQ(at(first), (ViewRect{36, 104, 30, 20}));
    EXPECT_EQ(at(second), (ViewRect{66, 104, 50, 20}));
    EXPECT_EQ(at(outside), (ViewRect{10, 10, 30, 20}));
    EXPECT_EQ(data.Top, 100);
}

TEST_F(CommandsTest, FitToGridGoesToTheNearestMultipleAndHalfwayToTheEvenOne)
{
    struct Case {
        int grid;
        ViewRect before, after;
    } cases[] = {
        {4, {5, 6, 10, 1}, {4, 8, 8, 4}},       // 6 and 10 halfway: 8; height 0 becomes a step
        {4, {2, 14, 18, 22}, {0, 16, 16, 24}},  // 2 -> 0, 14 -> 16, 18 -> 16, 22 -> 24
        {18, {9, 27, 45, 8}, {0, 36, 36, 18}},
        {8, {-4, -12, 4, 12}, {0, -16, 8, 16}},
    };
    for (const Case& c : cases) {
        page().Clear();
        doc->grid().Size = c.grid;
        TfrMemoView& m = memo("M", c.before.Left, c.before.Top, c.before.Width, c.before.Height);
        doc->selectOnly(m);
        // Each edge goes to the nearest grid multiple, and a halfway value goes to the even
        // multiple. With grid 4, 6 lies between 4 and 8 and becomes 8, while 10 lies between 8 and
        // 12 and becomes 8. A size that rounds to 0, such as height 1, becomes one grid step.
        doc->fitToGrid();
        EXPECT_EQ(at(m), c.after) << c.grid;
    }
}

TEST_F(CommandsTest, KeysMoveSizeAndWalkBetweenObjects)
{
    TfrMemoView& a = memo("A", 100, 100, 40, 20);
    TfrMemoView& right = memo("Right", 200, 105, 40, 20);
    TfrMemoView& below = memo("Below", 100, 200, 40, 20);
    // With nothing selected, an arrow starts at the object nearest the page's
    // top left (the keyboard alone reaches every object).
    EXPECT_TRUE(doc->selectNearest(Direction::Down));
    EXPECT_TRUE(a.Selected);
    EXPECT_FALSE(right.Selected || below.Selected);
    doc->selectOnly(a);
    EXPECT_TRUE(doc->moveSelection(1, 0));
    EXPECT_TRUE(doc->resizeSelection(0, -1));
    // The arrow moves A one pixel right, and the size key then takes one pixel off its height.
    EXPECT_EQ(at(a), (ViewRect{101, 100, 40, 19}));
    EXPECT_TRUE(doc->moveToTouch(Direction::Right));
    // A slides right until it touches Right at 200: 200 - 40 = 160.
    EXPECT_EQ(a.Left, 160);
    // Below spans 100 to 140 across, and A now spans 160 to 200, so nothing lies in A's path
    // downwards.
    EXPECT_TRUE(doc->moveToTouch(Direction::Down) == false);   // nothing below it any more
    // selectNearest moves the selection instead of adding to it, which is why A is deselected.
    EXPECT_TRUE(doc->selectNearest(Direction::Right));
    EXPECT_TRUE(right.Selected);
    EXPECT_FALSE(a.Selected);
    EXPECT_TRUE(doc->selectNearest(Direction::Down));
    EXPECT_TRUE(below.Selected);
    // Objects that may not be sized move instead.
    below.Restrictions = restrict::DontSize;
    EXPECT_TRUE(doc->resizeSelection(1, 0));
    // With DontSize, the resize of one pixel in width turns into a move of one pixel to the left
    // edge.
    EXPECT_EQ(at(below), (ViewRect{101, 200, 40, 20}));
}

TEST_F(CommandsTest, CopyAndPasteKeepEveryFieldAndTakeNewNames)
{
    TfrMemoView& m = memo("Payee", 100, 40, 220, 24);
    m.Memo = {"[dskdw]", "\xB8\xB6\xBF\xEE"};   // a second line in GBK
    m.ScriptLines = {"if [a] = 1 then Visible := False"};
    m.Font = {"\xCB\xCE\xCC\xE5", 14, fontstyle::Bold | fontstyle::Italic, 0x0000FF, 134};
    m.Alignment = textalign::Center | textalign::Middle;
    m.FrameTyp = frame::Left | frame::Bottom;
    m.FrameWidth = 1.5f;
    m.FrameStyle = penstyle::Dash;
    m.FillColor = 0x00FFFF;
    m.Flags = flag::Stretched | flag::WordWrap | flag::HideZeros;
    m.Tag = "[tag]";
    m.Restrictions = restrict::DontEditScript;
    m.Highlight = {fontstyle::Underline, 0x00FF00, 0xFF0000};
    m.HighlightCondition = "Value > 0";
    m.LineSpacing = 5;
    m.CharSpacing = 1;
    m.GapX = 3;
    m.BandAlign = bandalign::Right;
    TfrMemoView& other = memo("Amount", 150, 60);

    doc->selectAll();
    doc->copySelection();
    // The clipboard holds both selected objects.
    ASSERT_EQ(designerSession().Clipboard.size(), 2u);
    ASSERT_TRUE(doc->paste());
    ASSERT_EQ(page().ObjectCount(), 4);
    auto& copy = static_cast<TfrMemoView&>(*page().PageObjects[2]);
    auto& otherCopy = *page().PageObjects[3];
    // New names; the smallest left and top of the two go to 0, 0.
    EXPECT_EQ(copy.Name, "Memo1");
    EXPECT_EQ(otherCopy.Name, "Memo2");
    // The smallest left of 100 and the smallest top of 40 move to 0, so Amount at 150, 60 lands at
    // 50, 20. The pasted objects come after the originals and alone are selected.
    EXPECT_EQ(at(copy), (ViewRect{0, 0, 220, 24}));
    EXPECT_EQ(at(otherCopy), (ViewRect{50, 20, 40, 20}));
    EXPECT_NE(copy.Id, m.Id);
    EXPECT_TRUE(copy.Selected && otherCopy.Selected && !m.Selected && !other.Selected);

    // Every other field as the original's: the stored records are equal once
    // name and position are put back.
    copy.Name = m.Name;
    copy.PlaceAt(m.Left, m.Top, m.Width, m.Height);
    const auto record = [](const TfrView& v) {
        BinaryWriter out;
        TemplateWriter w(out);
        SaveObjectRecord(w, v);
        return out.take();
    };
    EXPECT_EQ(record(copy), record(m));
}

TEST_F(CommandsTest, PasteOntoABandTakesItsTopAndLeavesOutBandsThePageHasAlready)
{
    TfrBandView& header = band("PageHeader1", bandkind::PageHeader, 0, 40);
    TfrBandView& data = band("MasterData1", bandkind::MasterData, 60, 40);
    memo("A", 100, 40);
    memo("B", 150, 60);
    doc->selectAll();
    doc->copySelection();

    doc->clearSelection();
    doc->select(data);
    // With a band selected, the pasted objects take that band's top of 60.
    ASSERT_TRUE(doc->paste());
    // The page header is on the page already: only the master data band and the two texts come.
    int headers = 0, datas = 0;
    for (const auto& v : page().PageObjects)
        if (auto* b = dynamic_cast<TfrBandView*>(v.get())) (b->BandKind() == bandkind::PageHeader ? headers : datas)++;
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(datas, 2);
    for (const TfrView* v : doc->selection()) EXPECT_EQ(v->Top, 60) << v->Name;
    // The selection is the pasted master data band and the two texts.
    EXPECT_EQ(doc->selectedCount(), 3);
    // The original page header is untouched.
    EXPECT_EQ(header.Top, 0);
}

TEST_F(CommandsTest, PasteOnAScrolledPageLandsAtTheFirstGridPointInView)
{
    memo("A", 100, 40);
    doc->selectAll();
    doc->copySelection();
    // The view starts at 37, and the paste lands on the first grid point at or past it, which is
    // 40 here.
    doc->paste(/*visibleLeft=*/37, /*visibleTop=*/0);
    const TfrView* pasted = doc->singleSelected();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Left, 40);
    EXPECT_EQ(pasted->Top, 0);
}

TEST_F(CommandsTest, BringToFrontKeepsBandsFirst)
{
    TfrBandView& title = band("ReportTitle1", bandkind::ReportTitle, 0, 40);
    TfrMemoView& a = memo("A", 0, 0);
    TfrMemoView& b = memo("B", 0, 0);
    TfrBandView& cross = band("CrossData1", bandkind::CrossData, 0, 40);
    TfrBandView& overlay = band("Overlay1", bandkind::Overlay, 0, 40);
    // Overlay bands come first, then the other bands, then the ordinary objects.
    restorePageOrder(page());
    const auto names = [&] {
        std::string out;
        for (const auto& v : page().PageObjects) out += v->Name + " ";
        return out;
    };
    EXPECT_EQ(names(), "Overlay1 ReportTitle1 CrossData1 A B ");
    doc->select(title);
    doc->select(a);
    // A goes to the end of the ordinary objects; the selected title band keeps its place among the
    // bands.
    EXPECT_TRUE(doc->bringToFront());
    EXPECT_EQ(names(), "Overlay1 ReportTitle1 CrossData1 B A ");
    doc->clearSelection();
    doc->select(a);
    doc->select(cross);
    // A goes back before B but stays behind every band, and the selected CrossData band does not
    // move.
    EXPECT_TRUE(doc->sendToBack());
    EXPECT_EQ(names(), "Overlay1 ReportTitle1 CrossData1 A B ");
    // Sending to the back what is at the back already changes nothing and records nothing.
    const std::size_t entries = doc->undoCount();
    EXPECT_FALSE(doc->sendToBack());
    // A command that changes nothing returns false and adds no undo entry.
    EXPECT_EQ(doc->undoCount(), entries);
    (void)b;
    (void)overlay;
}

TEST_F(CommandsTest, DeletingAChildBandClearsTheNameThatPointedToItAndUndoGivesItBack)
{
    TfrBandView& data = band("MasterData1", bandkind::MasterData, 60, 40);
    TfrBandView& child = band("Child1", bandkind::Child, 100, 20);
    data.ChildBand = "Child1";
    TfrMemoView& kept = memo("Kept", 0, 0);
    kept.Restrictions = restrict::DontDelete;
    doc->select(child);
    doc->select(kept);
    // Kept has DontDelete, so only the child band goes. The master data band's ChildBand, which
    // named it, is cleared.
    EXPECT_TRUE(doc->deleteSelection());
    EXPECT_EQ(page().ObjectCount(), 2);
    EXPECT_EQ(data.ChildBand, "");
    ASSERT_TRUE(doc->undo());
    EXPECT_EQ(page().ObjectCount(), 3);
    EXPECT_EQ(data.ChildBand, "Child1");
    // Undo restores both the band at its old index and the name that pointed to it.
    EXPECT_EQ(page().PageObjects[1]->Name, "Child1");
}

TEST_F(CommandsTest, ToolbarActionsChangeTheSelectedObjectsButNotBands)
{
    TfrMemoView& a = memo("A", 0, 0);
    TfrMemoView& fixed = memo("Fixed", 50, 0);
    fixed.Restrictions = restrict::DontModify;
    auto& line = page().Add<TfrLineView>();
    TfrBandView& data = band("MasterData1", bandkind::MasterData, 60, 40);
    doc->selectAll();

    EXPECT_TRUE(doc->applyToolbarAction(toolbaraction::Bold, true));
    EXPECT_TRUE(doc->applyToolbarAction(toolbaraction::TopFrame, true));
    EXPECT_TRUE(doc->applyToolbarAction(toolbaraction::FrameWidth, 3.0));
    EXPECT_TRUE(doc->applyToolbarAction(toolbaraction::VerticalAlign, int(textalign::Bottom)));
    // Line-style actions are numbered from LineStyleFirst, offset by the pen style.
    EXPECT_TRUE(doc->applyToolbarAction(toolbaraction::LineStyleFirst + penstyle::Dot, Value()));
    EXPECT_EQ(a.Font.Style, fontstyle::Bold);
    EXPECT_EQ(a.FrameTyp, frame::Top);
    EXPECT_FLOAT_EQ(a.FrameWidth, 3.0f);
    EXPECT_EQ(a.Alignment, textalign::Bottom);
    EXPECT_EQ(a.FrameStyle, penstyle::Dot);
    // The line takes the frame width along with the texts.
    EXPECT_FLOAT_EQ(line.FrameWidth, 3.0f);
    EXPECT_EQ(fixed.Font.Style, 0);
    // The frame action leaves the band's value as it was, and the DontModify text keeps its plain
    // font.
    EXPECT_EQ(data.FrameTyp, bandkind::MasterData);
    // The last-used values: the width by the kind acted on, the style of the text.
    const LastUsedValues& last = designerSession().LastUsed;
    EXPECT_FLOAT_EQ(last.FrameWidth, 3.0f);
    EXPECT_FLOAT_EQ(last.LineFrameWidth, 3.0f);
    // Last-used values are kept separately for text frames and line frames, so both widths are
    // recorded.
    EXPECT_EQ(last.FontStyle, fontstyle::Bold);
    EXPECT_EQ(last.Alignment, textalign::Bottom);
    // Five actions, five steps back.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(doc->undo());
    EXPECT_EQ(a.Font.Style, 0);
    EXPECT_EQ(a.FrameTyp, 0);
}

TEST_F(CommandsTest, StretchedFromThePopupMenuLeavesFixedObjects)
{
    TfrMemoView& a = memo("A", 0, 0);
    TfrMemoView& fixed = memo("Fixed", 50, 0);
    fixed.Restrictions = restrict::DontModify;
    doc->selectAll();
    EXPECT_TRUE(doc->setStretched(false));
    // Clearing Stretched keeps the other flags; the fixed object keeps both.
    EXPECT_EQ(a.Flags, flag::WordWrap);
    EXPECT_EQ(fixed.Flags, flag::Stretched | flag::WordWrap);
    ASSERT_TRUE(doc->undo());
    EXPECT_TRUE(a.IsStretched());
}

TEST_F(CommandsTest, TheFontDialogChangesOnlyWhatWasChanged)
{
    TfrMemoView& a = memo("A", 0, 0);
    TfrMemoView& b = memo("B", 50, 0);
    a.Font = {"Arial", 10, 0, kBlack, 1};
    b.Font = {"SimHei", 12, fontstyle::Italic, 0x0000FF, 134};
    doc->select(b);
    doc->select(a);
    TfrFont chosen = a.Font;
    chosen.Size = 16;
    // Only the members that differ between the old font and the chosen one are applied. Here that
    // is the size, so B keeps its face, style, colour and character set.
    EXPECT_TRUE(doc->applyFontChange(a.Font, chosen));
    EXPECT_EQ(a.Font, (TfrFont{"Arial", 16, 0, kBlack, 1}));
    EXPECT_EQ(b.Font, (TfrFont{"SimHei", 16, fontstyle::Italic, 0x0000FF, 134}));
    // Nothing when the last selected object may not have its contents edited.
    b.Restrictions = restrict::DontEditContents;
    chosen.Size = 20;
    // With B barred from content edits, the change is refused and returns false.
    EXPECT_FALSE(doc->applyFontChange(a.Font, chosen));
}

TEST_F(CommandsTest, TheInspectorRefusesABadValueAndADuplicateName)
{
    TfrMemoView& a = memo("A", 0, 0);
    memo("B", 50, 0);
    doc->selectOnly(a);
    // setProperty returns an error message only on refusal, so an empty optional means the value
    // was taken.
    EXPECT_FALSE(doc->setProperty("Left", 77).has_value());
    EXPECT_EQ(a.Left, 77);
    EXPECT_TRUE(doc->setProperty("Left", "not a number").has_value());
    EXPECT_EQ(a.Left, 77);
    // Names are compared ignoring case, so "b" clashes with B and A keeps its name.
    EXPECT_TRUE(doc->setProperty("Name", "b").has_value());
    EXPECT_EQ(a.Name, "A");
    // Only the accepted change was recorded; the two refusals added no undo entries.
    EXPECT_EQ(doc->undoCount(), 1u);
    ASSERT_TRUE(doc->undo());
    EXPECT_EQ(a.Left, 0);
}

TEST_F(CommandsTest, TheBandDialogOffersKindsThePageHasNotGotYet)
{
    band("PageHeader1", bandkind::PageHeader, 0, 40);
    band("MasterData1", bandkind::MasterData, 60, 40);
    band("GroupHeader1", bandkind::GroupHeader, 100, 20);
    // Kinds the page already has and may hold only once, like the page header, are offered no
    // more; kinds that repeat stay enabled.
    const auto enabled = enabledBandKinds(*report, 0);
    EXPECT_FALSE(enabled[bandkind::PageHeader]);
    EXPECT_TRUE(enabled[bandkind::MasterData]);
    EXPECT_TRUE(enabled[bandkind::GroupHeader]);
    EXPECT_TRUE(enabled[bandkind::ReportTitle]);
    // A page a sub-report shows: no titles, page or column bands, no groups.
    auto& sub = page().Add<TfrSubReportView>();
    // Pages.Add returns the new page's index, which the sub-report then shows.
    sub.SubPageIndex = report->Pages.Add();
    const auto onSubPage = enabledBandKinds(*report, sub.SubPageIndex);
    for (int k : {0, 1, 2, 3, 14, 15, 16, 17}) EXPECT_FALSE(onSubPage[std::size_t(k)]) << k;
    for (int k : {4, 5, 13, 18, 21}) EXPECT_TRUE(onSubPage[std::size_t(k)]) << k;
    // The prefix is what new band names are numbered from, as in MasterData1.
    EXPECT_EQ(bandNamePrefix(bandkind::MasterData), "MasterData");
    EXPECT_EQ(bandNamePrefix(bandkind::Overlay), "Overlay");
}

} // namespace
} // namespace pemvora::report::test
