// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Printing one band: its script and forced breaks, its height, the check
// whether it fits, placing it at CurY, and writing its objects into the
// prepared page; with the accumulators of its aggregates.

#include "report/engine/band_engine.h"

#include "report/data/datasource.h"
#include "report/engine/prepared_pages.h"
#include "report/model/memo.h"
#include "report/model/objects.h"
#include "report/model/pixel_limits.h"
#include "report/model/report.h"
#include "report/script/aggregates.h"
#include "report/script/scriptrun.h"

#include <fmt/format.h>

#include <algorithm>

namespace pemvora::report {

namespace {

bool isFixed(int kind)
{
    // Fixed bands keep their own Top and never advance CurY in PlaceBand.
    return kind == bandkind::PageFooter || kind == bandkind::Overlay || kind == bandkind::None;
}

// Bands a page or column break prints by itself; they make no page "used".
bool isPageFurniture(int kind)
{
    using namespace bandkind;
    return kind == PageHeader || kind == PageFooter || kind == Overlay || kind == ColumnHeader ||
           kind == ColumnFooter || kind == None;
}

// The object as one whose height can grow, or nullptr. Every printed object
// asks, so the built-in kinds answer without a run-time type lookup.
TfrStretcheable* stretchableOf(TfrView& view)
{
    // Memo and Line objects are stretchable by their kind. A plug-in may or may not be, so only a
    // plug-in is cast at run time.
    switch (view.ObjectKind) {
    case kind::Memo:
    case kind::Line: return static_cast<TfrStretcheable*>(&view);
    case kind::PlugIn: return dynamic_cast<TfrStretcheable*>(&view);
    default: return nullptr;
    }
}

// The stretched objects of a band take the band's height for one print and
// get their own back afterwards, however the print ends.
class StretchedObjects {
public:
    StretchedObjects(TfrBand& band, int height)
    {
        for (TfrView* v : band.Objects) {
            // For example, a band 80 high and an object with Top 10 give the object a height of
            // 70.
            if (!v->IsStretched() || v->Height <= 0 || !stretchableOf(*v)) continue;
            saved_.push_back({v, v->Height});
            v->Height = height - v->Top;
        }
    }
    ~StretchedObjects()
    {
        // The destructor restores each saved height, even when printing throws.
        for (const auto& [view, height] : saved_) view->Height = height;
    }
    StretchedObjects(const StretchedObjects&) = delete;
    StretchedObjects& operator=(const StretchedObjects&) = delete;

private:
    std::vector<std::pair<TfrView*, int>> saved_;
};

} // namespace

// Returns true when the band goes on later: the page ran out for a sub-report, its sub-reports are
// not done, or a break was made for it. The steps are: script, forced breaks, fit check, placing,
// child, aggregates.
bool BandEngine::PrintBand(PageRun& run, TfrBand* band)
{
    if (!band) return false;
    EngineContext& e = engine();
    using namespace bandkind;
    const int kind = band->Typ;
    bool result = false;
    // refuseBandThatNeverFits may set PageBreak for this one print. The destructor restores it on
    // any exit.
    struct RestorePageBreak {
        TfrBand& band;
        bool pageBreak;
        ~RestorePageBreak() { band.PageBreak = pageBreak; }
    } restorePageBreak{*band, band->PageBreak};

    e.CurrentView = band->View;
    e.CurrentBand = band;
    // -1 lets the max with Height below give the design height as the floor. The break counts are
    // cleared for the script to set afresh.
    band->ComputedHeight = -1;
    band->ForceNewPageCount = 0;
    band->ForceNewColumnCount = 0;
    if (report_.OnBeginBand) report_.OnBeginBand(*band);

    // A row of a multi-column band was in progress: the next band goes below it.
    if (TfrBand* last = run.LastPrintedBand; last && last != band && last->Exists() && last->ColumnNo > 1) {
        // The row goes back to its first column's offset, and CurY moves below it by the larger of
        // its design and computed heights.
        run.ColumnOffsetX = last->SavedColumnOffset;
        run.CurY += std::max(last->Height, last->ComputedHeight);
        last->ColumnNo = 1;
    }

    band->KeepAssignedCurY = false;
    // ReplaySteps sets SkipScriptOnce when a band prints again on a later page whose script has
    // already run.
    if (!band->SkipScriptOnce && band->View) scripts_.RunScript(*band->View);
    band->SkipScriptOnce = false;
    // Taken after the script, so a CurY the script assigned survives forced breaks.
    const int y0 = run.CurY;
    if (report_.Terminated) return false;

    // A forced new page sets the last column first, so NewColumn takes its NewPage path. With 3
    // columns that is index 2.
    for (int i = 0; i < band->ForceNewPageCount; ++i) {
        run.ColumnIndex = run.Columns - 1;
        NewColumn(run, band);
    }
    for (int i = 0; i < band->ForceNewColumnCount; ++i) NewColumn(run, band);
    if (band->KeepAssignedCurY) run.CurY = y0;

    if (band->Visible) {
        // NewColumn returns CurY to this point.
        if (kind == ColumnHeader) run.ColumnTopY = run.CurY;
        // BottomEdge reserved the footer's room below BandAreaBottom.
        if (kind == PageFooter) band->Top = run.BandAreaBottom;
        if (band->Exists()) {
            band->ComputedHeight = std::max(band->ComputedHeight, band->Height);
            // Fixed bands and the column footer have reserved places and are not checked.
            if (kind != PageFooter && kind != Overlay && kind != ColumnFooter && kind != None) {
                const int h = ComputeHeight(run, *band);
                const int columnFooter = run.Band(ColumnFooter).Height;
                if (run.CurY + h + columnFooter > run.BandAreaBottom && !band->PageBreak && run.IsSubReportPage) {
                    // A sub-report goes on on the next page, unless it began at the top of one already.
                    if (run.CurY != run.RestartY || !run.RestartedOnNewPage) return true;
                    refuseBandThatNeverFits(run, *band, h, false);
                }
                if (run.CurY + h + columnFooter > run.BandAreaBottom && !band->PageBreak) {
                    // For example, a band area from 50 to 1050 and a band 1200 high at CurY 50
                    // count as taller than the page.
                    const bool tallerThanPage = h > run.BandAreaBottom - TopEdge(run) && run.CurY == TopEdge(run);
                    // Nothing but headers on this page yet: another page would look the same.
                    if (!tallerThanPage && placedSinceBreak_ > 0 && breakDepth_ == 0) {
                        // A height of 10000 from top 0 breaks whenever the band area ends above
                        // 10000.
                        result = true;
                        if (run.IsSubReportPage) return true;
                        CheckBreak(run, *band, 0, 10000, false);
                    }
                    // A band that does not fit where a page or column begins never will.
                    if (run.CurY + h + columnFooter > run.BandAreaBottom)
                        refuseBandThatNeverFits(run, *band, h, !run.IsSubReportPage && breakDepth_ == 0 &&
                                                                   kind != PageHeader && kind != ColumnHeader);
                }
            }
        }
        // ContinueSubReports clears this while a sub-report still has to go on.
        band->SubReportsDone = true;
        // ComputeHeight has already summed the chain's heights, so the bands are placed one under
        // another.
        if (band->IsDataBand() && band->HasDataSource() && band->NextBand && !band->NextBand->HasDataSource()) {
            // The bands after it without a source of their own print with it, as one.
            for (TfrBand* b = band; b && (b == band || !b->HasDataSource()); b = b->NextBand)
                if (b->Visible) PlaceBand(run, *b);
        } else {
            PlaceBand(run, *band);
            if (band->Child()) PrintBand(run, band->Child());
            // A data band's NewPageAfter is handled by RunDataLevel. For group headers it is not
            // used here.
            if (!band->IsDataBand() && kind != GroupHeader && band->NewPageAfter) NewPage(run);
        }
        if (!band->SubReportsDone) result = true;
    } else {
        if (band->Child() && band->PrintChildIfInvisible) PrintBand(run, band->Child());
        // A hidden data row still counts in the totals.
        if (band->IsDataBand()) Accumulate(*band);
    }

    // After printing, totals start again. The page footer resets only when it printed on the
    // latest page, and repeated headers never reset.
    if (!band->SuppressReset && (kind != PageFooter || e.PageNo == pages_.Count() - 1)) ResetAggregates(*band);
    if (report_.OnEndBand) report_.OnEndBand(*band);
    return result;
}

void BandEngine::refuseBandThatNeverFits(PageRun& run, TfrBand& band, int height, bool canSplit)
{
    // For example, a bottom of 1050, a top edge of 50 and a column footer 20 high give 980. Zero
    // or less means no band can fit.
    const int area = run.BandAreaBottom - TopEdge(run) - run.Band(bandkind::ColumnFooter).Height;
    if (area <= 0)
        throw RunError(fmt::format("The page \"{}\" has no room for bands: its band area is {} pixels high",
                                   run.Page.Name, area));
    if (!canSplit)
        throw RunError(fmt::format("The band \"{}\" ({} pixels high) does not fit on a page: {} pixels are free "
                                   "below the page's headers",
                                   band.Name, height, std::max(0, run.BandAreaBottom - run.CurY)));
    // PlaceBand then takes the SplitAcrossPages path. PrintBand's restorer clears the flag
    // afterwards.
    band.PageBreak = true;   // printed over several pages
}

void BandEngine::PlaceBand(PageRun& run, TfrBand& band)
{
    if (!band.Exists()) return;
    const int kind = band.Typ;
    const bool fixed = isFixed(kind);
    const int savedTop = band.Top;
    // Top follows CurY only for this print. The design Top is restored at the end.
    if (!fixed) band.Top = run.CurY;

    if (band.Stretched) {
        int h = band.ComputedHeight;
        bool sub = false;
        {
            StretchedObjects stretched(band, h);
            // CheckBreak may move to a new column, so Top is read again from CurY.
            band.SplitHeight = h;
            if (!band.PageBreak) {
                CheckBreak(run, band, band.Top, h, false);
                band.Top = run.CurY;
            }
            if (band.PageBreak) {
                SplitAcrossPages(run, band);
                // SplitAcrossPages advances CurY itself, so nothing more is added.
                h = 0;
            } else {
                sub = PrintObjects(run, band);
                if (band.HasCrossObjects) PrintCross(run, band);
            }
        }
        // When sub-reports printed, they have set CurY already.
        if (!sub) run.CurY += h;
    } else {
        if (!fixed && !band.PageBreak) {
            CheckBreak(run, band, band.Top, band.Height, false);
            band.Top = run.CurY;
        }
        if (band.PageBreak) {
            band.SplitHeight = band.ComputedHeight;
            SplitAcrossPages(run, band);
        } else {
            const bool sub = PrintObjects(run, band);
            if (band.HasCrossObjects) PrintCross(run, band);
            if (!fixed && !sub) run.CurY += band.Height;
        }
    }
    // Counts content bands since the last page, outside breaks. PrintBand breaks only when this is
    // above 0.
    if (breakDepth_ == 0 && !isPageFurniture(kind)) ++placedSinceBreak_;

    // Another band printed in between, so the row starts again in column 1.
    if (run.LastPrintedBand != &band) band.ColumnNo = 1;
    run.LastPrintedBand = &band;

    // Records fill the columns across, then wrap to a row below. With 3 columns, width 100, gap 10
    // and a starting offset of 20, the records go to 20, 130 and 240, and the fourth goes back to
    // 20 below them.
    if (band.IsDataBand() && band.View && band.View->Columns > 1 && band.View->NewColumnAfter == 1) {
        if (band.ColumnNo == 1) band.SavedColumnOffset = run.ColumnOffsetX;
        band.ColumnNo += 1;
        if (band.ColumnNo > band.View->Columns) {
            run.ColumnOffsetX = band.SavedColumnOffset;
            band.ColumnNo = 1;   // the next row starts below
        } else {
            const long long step = static_cast<long long>(band.View->ColumnWidth) + band.View->ColumnGap;
            run.ColumnOffsetX = pixels::clampToInt(step * (band.ColumnNo - 1) + band.SavedColumnOffset);
            run.CurY -= band.ComputedHeight;   // the next record prints beside this one
        }
    }

    band.Top = savedTop;
    // Data bands accumulate after they are placed, visible or not.
    if (band.IsDataBand()) Accumulate(band);
}

bool BandEngine::PrintObjects(PageRun& run, TfrBand& band)
{
    for (std::size_t i = 0; i < band.Objects.size(); ++i) {
        TfrView& view = *band.Objects[i];
        // The first visible sub-report hands it and all later objects to RunSubReports. True tells
        // PlaceBand that CurY was set there.
        if (view.ObjectKind == kind::SubReport && view.Visible) return RunSubReports(run, band, i);
        PrintObject(run, band, view);
        if (Terminated()) break;
    }
    return false;
}

void BandEngine::PrintObject(PageRun& run, TfrBand& band, TfrView& view)
{
    EngineContext& e = engine();
    e.CurrentPage = &run.Page;
    e.CurrentBand = &band;
    if (view.RuntimeBand != &band) return;   // a cross object: printed per cross column
    TfrStretcheable* const stretchable = stretchableOf(view);
    try {
        // The first of two passes only runs scripts, unless the band is being split.
        if (!e.MeasuringPass || band.PageBreak) {
            struct Shift {
                TfrView& view;
                int left, top;
                ~Shift()
                {
                    view.Left = left;
                    view.Top = top;
                }
            } shift{view, view.Left, view.Top};
            // For example, an offset of 230, a left edge of 20 and a Left of 15 print at 225.
            // Shift restores the position even when Print throws.
            view.Left += run.ColumnOffsetX - LeftEdge(run);
            view.Top += band.Top;
            const int phase = stretchable ? stretchable->PaintPhase : 0;
            e.CurrentView = &view;
            view.Print(pages_.Page(e.PageNo).Stream);
            // Listeners are told of each memo, except for the later parts of one split over pages.
            if (view.ObjectKind == kind::Memo && phase != 2)
                for (TfrView* listener : e.NotifyList) listener->NotifyView(view);
        } else {
            // The first pass of two measures and runs scripts; it writes nothing.
            e.CurrentView = &view;
            // A memo that is partway through a split does not run its script again.
            if (!(view.ObjectKind == kind::Memo && stretchable && stretchable->PaintPhase != 0))
                scripts_.RunScript(view);
            if (stretchable) stretchable->PaintPhase = 0;
        }
    } catch (const std::exception& error) {
        // PaintPhase is cleared so the next print starts from the object's beginning. Fail stops
        // the rest of the report.
        if (stretchable) stretchable->PaintPhase = 0;
        Fail(error);
    }
}

int BandEngine::ComputeHeight(PageRun& run, TfrBand& band)
{
    // A data band sums its own height and those of the visible sourceless bands after it. For
    // example, 30, 20 and 15 give 65, and each follower keeps its own share.
    if (band.IsDataBand() && band.HasDataSource() && band.NextBand && !band.NextBand->HasDataSource()) {
        int sum = 0;
        for (TfrBand* b = &band; b && (b == &band || !b->HasDataSource()); b = b->NextBand) {
            if (b != &band && !b->Visible) continue;
            const int h = MeasuredHeight(run, *b);
            if (b != &band) b->ComputedHeight = h;
            sum += h;
        }
        band.ComputedHeight = std::max(band.ComputedHeight, sum);
        return band.ComputedHeight;
    }
    // A band that does not stretch keeps its design height; ComputedHeight only grows.
    const int h = band.Stretched ? MeasuredHeight(run, band) : band.Height;
    band.ComputedHeight = std::max(band.ComputedHeight, h);
    return h;
}

int BandEngine::MeasuredHeight(PageRun& run, TfrBand& band)
{
    EngineContext& e = engine();
    TfrBandRuntime* const current = e.CurrentBand;
    e.CurrentBand = &band;
    // The design height is the floor. For example, a height of 40 and a memo with Top 10 measuring
    // 55 give 65. CalcHeight may change the object's height, so it is put back.
    int h = band.Height;
    for (TfrView* v : band.Objects) {
        if (v->RuntimeBand != &band) continue;
        TfrStretcheable* const stretchable = stretchableOf(*v);
        if (!stretchable) continue;
        const int height = v->Height;
        e.CurrentView = v;
        h = std::max(h, v->Top + stretchable->CalcHeight());
        v->Height = height;
    }
    // Cross cells are measured once per cross column.
    if (band.HasCrossObjects && band.Typ != bandkind::PageFooter) h = std::max(h, MeasureCross(run, band));
    e.CurrentBand = current;
    return h;
}

bool BandEngine::CheckBreak(PageRun& run, TfrBand& band, int top, int height, bool noAction)
{
    // The column footer prints into its reserved room and never breaks. For example, a bottom of
    // 1000, a column footer 20 high, top 900 and height 90 give 1010, which breaks. noAction only
    // asks.
    if (band.Typ == bandkind::ColumnFooter) return false;
    if (top + height + run.Band(bandkind::ColumnFooter).Height <= run.BandAreaBottom) return false;
    if (!noAction) NewColumn(run, &band);
    return true;
}

void BandEngine::ResetAggregates(TfrBand& band)
{
    if (band.Typ == bandkind::GroupHeader) {
        // The group header stores its condition and that of every inner group. RunDataLevel
        // compares against these values.
        for (TfrBand* g = &band; g; g = g->NextGroup) g->LastGroupValue = g->ConditionValue();
        return;
    }
    ::pemvora::report::ResetAggregates(band);
}

void BandEngine::Accumulate(TfrBand& band)
{
    // A band with no aggregate values only counts its records.
    if (band.Values.Count() == 0) {
        ++band.AggregateCount;
        return;
    }
    AccumulateAggregates(report_, band);
}

// ---------------------------------------------------------------- bands over pages

void BandEngine::SplitAcrossPages(PageRun& run, TfrBand& band)
{
    EngineContext& e = engine();
    // Every object of the band, with where it was before the split: a split
    // moves objects up page by page and cuts stretchable ones where a page ends.
    struct Part {
        TfrView* view;
        TfrStretcheable* stretchable;
        int top, height;
        bool needsPrint = true;
        bool deferredPrint = false;   // its last part is printed once the band's final height is known
    };
    std::vector<Part> parts;
    for (TfrView* v : band.Objects) {
        if (v->RuntimeBand != &band || v->ObjectKind == kind::SubReport) continue;
        parts.push_back({v, stretchableOf(*v), v->Top, v->Height});
        // For example, a computed height of 200 puts a bottom-aligned object 30 high at 170.
        if (v->BandAlign == bandalign::Bottom) v->Top = band.ComputedHeight - v->Height;
    }
    struct Restore {
        std::vector<Part>& parts;
        ~Restore()
        {
            for (const Part& p : parts) {
                p.view->Top = p.top;
                p.view->Height = p.height;
                if (p.stretchable) p.stretchable->PaintPhase = 0;
            }
        }
    } restore{parts};

    // If the band fits after all, it prints whole.
    if (!CheckBreak(run, band, band.Top, band.SplitHeight, true)) {
        PrintObjects(run, band);
        run.CurY += band.SplitHeight;
        return;
    }

    // Objects below a cut one (and overlapping it sideways) move down by what
    // the cut left unused at the bottom of the page.
    const auto moveBelow = [&](const TfrView& cut, int extra) {
        for (Part& p : parts) {
            TfrView& v = *p.view;
            // An object counts as below when its top is at or under the cut one's bottom and its
            // left lies within the cut one's width.
            if (&v == &cut || v.Top < cut.Top + cut.Height) continue;
            if (v.Left >= cut.Left && v.Left <= cut.Left + cut.Width) v.Top += extra;
        }
    };
    // Prints the part of `p` that fits into `height` from its top, then adds
    // the unused rest of the page to its height.
    const auto printPart = [&](Part& p, int height) {
        TfrView& v = *p.view;
        const int fullHeight = v.Height;
        v.Height = height;
        const int extra = p.stretchable->RemainHeight();
        // The part prints only if it is taller than the object's minimum height. The unused rest
        // is read before the full height comes back.
        if (p.stretchable->MinHeight() < v.Height) {
            p.stretchable->PaintPhase = 2;
            PrintObject(run, band, v);
        }
        v.Height = fullHeight;
        moveBelow(v, extra);
        v.Height += extra;
    };

    int maxBottom = 0;
    for (bool firstRound = true;; firstRound = false) {
        // For example, a bottom of 1000, a column footer 20 high and a band top of 700 leave 278,
        // with 2 pixels kept free.
        const int avail = run.BandAreaBottom - run.Band(bandkind::ColumnFooter).Height - band.Top - 2;
        maxBottom = 0;
        bool progress = false;
        for (Part& p : parts) {
            if (!p.needsPrint) continue;
            TfrView& v = *p.view;
            const int extentBefore = v.Top + v.Height;
            if (v.Top >= 0 && v.Top < avail) {
                // The object ends on this page, so it prints whole and is done.
                if (v.Top + v.Height < avail) {
                    PrintObject(run, band, v);
                    p.needsPrint = false;
                    maxBottom = std::max(maxBottom, v.Top + v.Height);
                } else if (p.stretchable) {
                    if (p.stretchable->PaintPhase == 0) {
                        // Not measured yet: its lines are made before the first part is cut off.
                        e.CurrentBand = &band;
                        e.CurrentView = &v;
                        const int height = v.Height;
                        try {
                            p.stretchable->CalcHeight();
                        } catch (const std::exception& error) {
                            v.Height = height;
                            Fail(error);
                            return;
                        }
                        v.Height = height;
                    }
                    printPart(p, avail - v.Top + 1);
                } else {
                    // Once the tops are shifted up by avail, this object starts at 0 on the next
                    // page.
                    v.Top = avail;   // moves to the next page whole
                }
            } else if (v.Top < 0 && v.Top + v.Height >= 0 && p.stretchable) {
                // The rest of an object begun on an earlier page.
                if (v.Top + v.Height < avail) {
                    v.Height = v.Top + v.Height;
                    v.Top = 0;
                    maxBottom = std::max(maxBottom, v.Height);
                    p.stretchable->PaintPhase = 2;
                    p.needsPrint = false;
                    if (v.Flags & flag::Stretched) p.deferredPrint = true;
                    else PrintObject(run, band, v);
                } else {
                    // The rest is still too tall: this page's slice prints, then the objects below
                    // move down by the slice's unused room.
                    const int top = v.Top;
                    const int height = v.Height;
                    v.Top = 0;
                    v.Height = avail;
                    const int extra = p.stretchable->RemainHeight();
                    p.stretchable->PaintPhase = 2;
                    PrintObject(run, band, v);
                    v.Top = top;
                    v.Height = height;
                    moveBelow(v, extra);
                    v.Height += extra;
                }
            }
            // An object progressed if it finished, or if its bottom on the next page lies higher
            // than it did before this round.
            if (!p.needsPrint || v.Top + v.Height - avail < extentBefore) progress = true;
        }
        if (Terminated()) return;
        if (std::none_of(parts.begin(), parts.end(), [](const Part& p) { return p.needsPrint; })) break;
        // On a page of its own the band can do no better than here: a round
        // that moved nothing on would be repeated page after page.
        if (!firstRound && !progress) {
            const auto stuck = std::find_if(parts.begin(), parts.end(), [](const Part& p) { return p.needsPrint; });
            throw RunError(fmt::format("The band \"{}\" cannot be split over pages: the object \"{}\" ({} pixels "
                                       "high) cannot be cut to fit into the {} pixels of a page",
                                       band.Name, stuck->view->Name, stuck->view->Height, std::max(0, avail)));
        }
        // The remaining tops become relative to the next page, and the forced break moves the
        // band's top there.
        for (Part& p : parts)
            if (p.needsPrint) p.view->Top -= avail;
        CheckBreak(run, band, band.Top, 10000, false);
        band.Top = run.CurY;
    }
    // The band's height on its last page, taken from the lowest object printed there.
    band.SplitHeight = maxBottom;

    for (Part& p : parts) {
        if (!p.deferredPrint) continue;
        p.view->Height = band.SplitHeight;
        PrintObject(run, band, *p.view);
    }
    run.CurY += band.SplitHeight;
}

// ---------------------------------------------------------------- where later features join in

bool BandEngine::RunSubReports(PageRun& run, TfrBand& band, std::size_t firstSubReport)
{
    EngineContext& e = engine();
    // The band's bottom on this page, never below 0. If the page does not change, CurY reaches at
    // least this.
    const int bandBottom = std::max(0, run.CurY + band.Height);
    const int p = e.PageNo;

    // Every sub-report records what its data loops would print.
    run.SubReports.clear();
    for (std::size_t i = firstSubReport; i < band.Objects.size(); ++i) {
        auto* view = dynamic_cast<TfrSubReportView*>(band.Objects[i]);
        if (!view || !view->Visible || view->SubPageIndex < 0 || view->SubPageIndex >= report_.Pages.Count()) continue;
        PageRun& sub = RunOf(report_.Pages[view->SubPageIndex]);
        // A page that is already printing (a sub-report of itself) is left out.
        bool busy = false;
        // The parent chain starts at run itself.
        for (const PageRun* r = &run; r && !busy; r = r->Parent) busy = r == &sub;
        // A page named by two sub-report objects is recorded once.
        if (busy || !sub.BandsReady || std::find(run.SubReports.begin(), run.SubReports.end(), &sub) != run.SubReports.end())
            continue;
        setCurrentPage(sub);
        sub.Parent = &run;
        // Record mode makes BuildPage store steps for ReplaySteps instead of printing.
        sub.RecordMode = 1;
        sub.RecordedSteps.clear();
        {
            // The data loop this band is printed from waits with its pending bands.
            std::vector<TfrBand*> pending, flushing;
            pending.swap(pending_);
            flushing.swap(flushing_);
            const int deepest = deepestLevel_;
            struct Resume {
                BandEngine& engine;
                std::vector<TfrBand*>& pending;
                std::vector<TfrBand*>& flushing;
                int deepest;
                ~Resume()
                {
                    engine.pending_.swap(pending);
                    engine.flushing_.swap(flushing);
                    engine.deepestLevel_ = deepest;
                }
            } resume{*this, pending, flushing, deepest};
            BuildPage(sub);
        }
        // The sub-report starts at its object's place in the band, in a single column, with the
        // parent's band-area bottom.
        sub.CurY = sub.RestartY = view->Top + band.Top;
        sub.RestartedOnNewPage = false;
        sub.BandAreaBottom = run.BandAreaBottom;
        sub.ColumnOffsetX = run.ColumnOffsetX + view->Left;
        sub.Columns = 1;
        sub.ColumnIndex = 0;
        sub.ReplayPos = 0;
        sub.SuspendedBand = nullptr;
        sub.LastPrintedBand = nullptr;
        run.SubReports.push_back(&sub);
    }
    run.SubReportDone.assign(run.SubReports.size(), 0);
    run.SuspendedBand = nullptr;
    setCurrentPage(run);

    int bottom = run.CurY;
    // False comes only when run is itself a sub-report page that must wait for its parent's next
    // page. ReplaySteps finds SuspendedBand and resumes it there.
    if (!ContinueSubReports(run, band, bottom)) {
        run.SuspendedBand = &band;   // goes on when the page this one prints into goes on
        return true;
    }
    FinishSubReports(run, band, bottom);
    if (e.PageNo == p && run.CurY < bandBottom) run.CurY = bandBottom;
    return true;
}

bool BandEngine::ContinueSubReports(PageRun& run, TfrBand& band, int& bottom)
{
    // Each round replays every unfinished sub-report until it ends or needs a page. bottom becomes
    // the lowest CurY of those that ended.
    for (;;) {
        band.SubReportsDone = true;
        bottom = run.CurY;
        for (std::size_t i = 0; i < run.SubReports.size() && !Terminated(); ++i) {
            if (run.SubReportDone[i]) continue;
            PageRun& sub = *run.SubReports[i];
            setCurrentPage(sub);
            const bool goesOn = ReplaySteps(sub);
            setCurrentPage(run);
            if (goesOn) {
                band.SubReportsDone = false;
            } else {
                run.SubReportDone[i] = 1;
                bottom = std::max(bottom, sub.CurY);
            }
        }
        if (band.SubReportsDone || Terminated()) return true;
        if (run.IsSubReportPage) return false;
        // Unfinished sub-reports restart at the new page's CurY. RestartedOnNewPage lets PrintBand
        // see that a band failing there never fits.
        NewPage(run);
        for (std::size_t i = 0; i < run.SubReports.size(); ++i) {
            if (run.SubReportDone[i]) continue;
            PageRun& sub = *run.SubReports[i];
            sub.CurY = sub.RestartY = run.CurY;
            sub.RestartedOnNewPage = true;
            sub.BandAreaBottom = run.BandAreaBottom;
            sub.LastPrintedBand = nullptr;
        }
    }
}

void BandEngine::FinishSubReports(PageRun& run, TfrBand& band, int bottom)
{
    for (PageRun* sub : run.SubReports) {
        sub->RecordedSteps.clear();
        sub->RecordMode = 0;
        sub->Parent = nullptr;
    }
    run.SubReports.clear();
    run.SubReportDone.clear();
    // For example, CurY 300, a computed height of 50 and a bottom of 420 give 420.
    run.CurY += std::max(band.ComputedHeight, bottom - run.CurY);
    engine().CurrentPage = &run.Page;
}

bool BandEngine::ReplaySteps(PageRun& sub)
{
    // True means paused for a new page, with ReplayPos left on the step so it is repeated. False
    // means all steps are done or the report stopped.
    while (sub.ReplayPos < sub.RecordedSteps.size()) {
        if (Terminated()) return false;
        const RecordedStep step = sub.RecordedSteps[sub.ReplayPos];
        TfrBand& b = *step.Band;
        switch (step.Step) {
        case RecordedStep::FirstRecord:
            b.First();
            b.LineNo = 1;
            break;
        case RecordedStep::NextRecord:
            b.Next();
            sub.CurrentRecordNo += 1;
            b.LineThroughNo += 1;
            b.LineNo += 1;
            break;
        case RecordedStep::ShowBand:
            // This band paused for its own sub-reports. Its step resumes them instead of printing
            // the band again.
            if (TfrBand* suspended = sub.SuspendedBand) {
                // The band's own sub-reports go on where this page went on.
                for (std::size_t i = 0; i < sub.SubReports.size(); ++i) {
                    if (sub.SubReportDone[i]) continue;
                    PageRun& inner = *sub.SubReports[i];
                    inner.CurY = inner.RestartY = sub.CurY;
                    inner.RestartedOnNewPage = sub.RestartedOnNewPage;
                    inner.BandAreaBottom = sub.BandAreaBottom;
                    inner.LastPrintedBand = nullptr;
                }
                int bottom = sub.CurY;
                if (!ContinueSubReports(sub, *suspended, bottom)) return true;
                sub.SuspendedBand = nullptr;
                FinishSubReports(sub, *suspended, bottom);
                suspended->SkipScriptOnce = false;   // it was not printed again
                break;
            }
            // ReplayPos stays on this step, so the band prints again on the next page.
            if (PrintBand(sub, &b)) {
                // Printed again on the next page: its script has run for this print.
                b.SkipScriptOnce = true;
                return true;
            }
            break;
        }
        sub.ReplayPos += 1;
    }
    return false;
}

// ---------------------------------------------------------------- cross columns

void BandEngine::PrintCross(PageRun& run, TfrBand& band)
{
    using namespace bandkind;
    // Prints a header cell, one data cell per cross record and a footer cell across the row band,
    // x growing by each width. The destructor brings PageNo back to the row's page.
    if (band.Typ == PageFooter) return;
    EngineContext& e = engine();
    const int p = e.PageNo;
    struct EndOfColumns {
        EngineContext& e;
        int pageNo;
        ~EndOfColumns()
        {
            e.PageNo = pageNo;
            e.CrossShiftX = 0;
        }
    } endOfColumns{e, p};
    e.CrossShiftX = 0;
    run.ColumnNoValue = 1;
    int x = 0;
    if (report_.OnBeginColumn) report_.OnBeginColumn(band);

    TfrBand& header = run.Band(CrossHeader);
    // A column that does not fit the page's width continues on the next
    // prepared page, at the same height.
    const auto wrap = [&](int width) {
        // For example, x 700, width 150 and a right edge of 800 wrap. CrossShiftX grows by the
        // width used, and the cells go on at the left edge of the next prepared page.
        if (x + width <= RightEdge(run)) return;
        e.CrossShiftX += x - LeftEdge(run);
        x = LeftEdge(run);
        e.PageNo += 1;
        if (e.PageNo >= pages_.Count()) {
            // The page the row band is on stays the page being filled.
            const int y = run.CurY;
            TfrBand* const lastPrinted = run.LastPrintedBand;
            const int placed = placedSinceBreak_;
            const std::int64_t records = recordsOnPage_;
            TfrBandRuntime* const current = e.CurrentBand;
            TfrView* const view = e.CurrentView;
            AddPreparedPage(run);
            ShowBand(run, &run.Band(Overlay));
            TfrBand& pageHeader = run.Band(PageHeader);
            if (p > 0 || (pageHeader.Flags & flag::OnFirstPage)) {
                run.CurY = TopEdge(run);
                ShowBand(run, &pageHeader);
            }
            run.CurY = y;
            run.LastPrintedBand = lastPrinted;
            placedSinceBreak_ = placed;
            recordsOnPage_ = records;
            e.CurrentBand = current;
            e.CurrentView = view;
            Progress(e.PageNo + 1);
        }
        if (header.View && (header.Flags & flag::RepeatHeader)) {
            PrintCrossCell(run, header, band, LeftEdge(run));
            x = LeftEdge(run) + header.Width;
        }
    };

    if (header.View) {
        scripts_.RunScript(*header.View);
        PrintCrossCell(run, header, band, header.Left);
        x = header.Left + header.Width;
    }

    TfrBand& data = run.Band(CrossData);
    if (data.View && !Terminated()) {
        // Without a header, x 0 starts the cells at the data band's own Left.
        if (x == 0) x = data.Left;
        TfrDataset* source = data.DataSet ? data.DataSet : band.CrossDataSet;
        // A master footer comes after its records: it gets as many columns as the rows had.
        std::unique_ptr<TfrUserDataset> counted;
        // The counted dataset gives the footer the largest number of columns any row had.
        if (band.Typ == MasterFooter && source && source->Eof()) {
            counted = std::make_unique<TfrUserDataset>();
            counted->RangeEnd = reCount;
            counted->RangeEndCount = data.CrossRecordMax;
            source = counted.get();
        }
        const int designWidth = data.Width;
        struct RestoreWidth {
            TfrBand& band;
            int width;
            ~RestoreWidth() { band.Width = width; }
        } restoreWidth{data, designWidth};
        int records = 0;
        if (source) {
            source->First();
            while (!source->Eof() && !Terminated()) {
                if (records >= control_.RecordLimit)
                    throw RunError(fmt::format("The cross columns of band \"{}\" went on for more than {} records and "
                                               "were stopped; a data source that never ends?",
                                               band.Name, control_.RecordLimit));
                e.CurrentView = data.View;
                int width = designWidth;
                // OnPrintColumn may change each column's width. RestoreWidth brings the design
                // width back.
                if (report_.OnPrintColumn) report_.OnPrintColumn(run.ColumnNoValue, width);
                data.Width = width;
                scripts_.RunScript(*data.View);
                wrap(data.Width);
                PrintCrossCell(run, data, band, x);
                Accumulate(data);
                if (band.IsDataBand()) Accumulate(band);
                x += data.Width;
                run.ColumnNoValue += 1;
                ++records;
                source->Next();
            }
        }
        // Keeps the widest row's column count for master footers.
        data.CrossRecordMax = std::max(data.CrossRecordMax, records);
    }

    TfrBand& footer = run.Band(CrossFooter);
    if (footer.View && !Terminated()) {
        if (x == 0) x = footer.Left;
        scripts_.RunScript(*footer.View);
        wrap(footer.Width);
        PrintCrossCell(run, footer, band, x);
        // The footer cell's totals start again for the next row.
        ResetAggregates(footer);
    }
}

void BandEngine::PrintCrossCell(PageRun& run, TfrBand& crossBand, TfrBand& rowBand, int x)
{
    (void)run;
    EngineContext& e = engine();
    e.CurrentBand = &crossBand;
    // The cell reads the row's line numbers. A data cell aggregates into the row band.
    crossBand.LineNo = rowBand.LineNo;
    crossBand.LineThroughNo = rowBand.LineThroughNo;
    if (crossBand.Typ == bandkind::CrossData) crossBand.AggregateBand = &rowBand;
    for (TfrView* v : crossBand.Objects) {
        // Only objects shared by the cross band and the row band form the cell.
        if (std::find(rowBand.Objects.begin(), rowBand.Objects.end(), v) == rowBand.Objects.end()) continue;
        TfrStretcheable* const stretchable = stretchableOf(*v);
        try {
            e.CurrentView = v;
            if (e.MeasuringPass) {
                scripts_.RunScript(*v);
            } else {
                struct Shift {
                    TfrView& view;
                    int left, top;
                    ~Shift()
                    {
                        view.Left = left;
                        view.Top = top;
                    }
                } shift{*v, v->Left, v->Top};
                v->Left += x;
                v->Top += rowBand.Top;
                // The cell is written at x across and the row's top down.
                v->Print(pages_.Page(e.PageNo).Stream);
            }
            if (stretchable) stretchable->PaintPhase = 0;
        } catch (const std::exception& error) {
            if (stretchable) stretchable->PaintPhase = 0;
            Fail(error);
            return;
        }
    }
}

int BandEngine::MeasureCross(PageRun& run, TfrBand& band)
{
    EngineContext& e = engine();
    TfrBand& data = run.Band(bandkind::CrossData);
    TfrDataset* const source = data.DataSet ? data.DataSet : band.CrossDataSet;
    run.ColumnNoValue = 1;
    if (report_.OnBeginColumn) report_.OnBeginColumn(band);
    // OnBeginColumn fires even when there is nothing to measure, and 0 is returned then.
    if (!data.View || !source) return 0;
    int largest = 0;
    source->First();
    for (std::int64_t records = 0; !source->Eof() && !Terminated(); ++records) {
        if (records >= control_.RecordLimit)
            throw RunError(fmt::format("The cross columns of band \"{}\" went on for more than {} records and were "
                                       "stopped; a data source that never ends?",
                                       band.Name, control_.RecordLimit));
        int width = data.Width;
        if (report_.OnPrintColumn) report_.OnPrintColumn(run.ColumnNoValue, width);
        int h = band.Height;
        for (TfrView* v : band.Objects) {
            TfrStretcheable* const stretchable = stretchableOf(*v);
            if (!stretchable) continue;
            // A cross object is measured with its own band as the current one.
            e.CurrentBand = v->RuntimeBand == &band ? &band : v->RuntimeBand;
            e.CurrentView = v;
            const int height = v->Height;
            h = std::max(h, v->Top + stretchable->CalcHeight());
            v->Height = height;
            stretchable->PaintPhase = 0;
        }
        // Each column sets the band's height, and the end keeps the tallest.
        band.ComputedHeight = h;
        largest = std::max(largest, h);
        run.ColumnNoValue += 1;
        source->Next();
    }
    e.CurrentBand = &band;
    band.ComputedHeight = std::max(band.ComputedHeight, largest);
    return largest;
}

} // namespace pemvora::report
