// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// A pass over the report: template pages into prepared pages, the data loops
// with their headers, footers and groups, page and column breaks, and the
// names of the running report that expressions read.

#include "report/engine/band_engine.h"

#include "platform/text/gbk.h"
#include "platform/value/locale.h"
#include "report/canvas/canvas.h"
#include "report/data/datasource.h"
#include "report/engine/prepared_pages.h"
#include "report/model/memo.h"
#include "report/model/objects.h"
#include "report/model/pixel_limits.h"
#include "report/model/report.h"
#include "report/script/scriptrun.h"
#include "report/script/valueops.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pemvora::report {

namespace {

constexpr int kDataKinds[] = {bandkind::MasterData, bandkind::DetailData, bandkind::SubdetailData};

// A group's condition changed: values that cannot be compared count as changed.
bool differs(const Value& a, const Value& b)
{
    // Equality uses the default locale. A comparison that throws, for example between values of
    // kinds that cannot be compared, lands in the catch and counts as a group break.
    try {
        return !ops::equals(a, b, defaultLocale());
    } catch (const std::exception&) {
        return true;
    }
}

// The band's text objects forget the text they printed last (for Suppress).
void clearLastPrinted(TfrBand& band)
{
    // The kind test spares the dynamic_cast for every non-memo object. The cast still skips a
    // memo-kind object that is not a TfrMemoView.
    for (TfrView* v : band.Objects)
        if (v->ObjectKind == kind::Memo)
            if (auto* memo = dynamic_cast<TfrMemoView*>(v)) memo->LastPrintedText.clear();
}

// Fires OnEndPage on the current report, then on the root report only when that is a different
// report. A nested report's page end therefore reaches both handlers, once each.
void fireEndPage(int pageNo)
{
    EngineContext& e = engine();
    TfrReport* current = e.CurrentReport;
    TfrReport* root = e.RootReport;
    if (current && current->OnEndPage) current->OnEndPage(pageNo);
    if (root && root != current && root->OnEndPage) root->OnEndPage(pageNo);
}

} // namespace

// ---------------------------------------------------------------- the pass

void BandEngine::RunPass()
{
    // Running nonzero makes BottomEdge reserve the page footer's height. RootReport is set only
    // when empty, so a report run inside another keeps the outermost one. Emptying the dictionary
    // cache makes each pass compute its values afresh.
    EngineContext& e = engine();
    e.Running = 1;
    e.CurrentReport = &report_;
    if (!e.RootReport) e.RootReport = &report_;
    report_.Dictionary.EmptyCache();
    evaluatorFor(report_);
    e.ErrorFlag = false;

    // In a multiple report, the report's dataset repeats the whole set of pages once per record.
    // Otherwise the do-loop below runs exactly once.
    TfrDataset* const multiple = report_.ReportType == TfrReportType::rtMultiple ? report_.Dataset : nullptr;
    if (multiple) {
        multiple->Prepare();
        multiple->First();
    }
    // The destructor releases the dataset on every way out of RunPass, including the early return
    // after a stop request and any exception.
    struct ReleaseMultiple {
        TfrDataset* source;
        ~ReleaseMultiple()
        {
            if (source) source->Release();
        }
    } releaseMultiple{multiple};

    TfrPages& pages = report_.Pages;
    // Only the first pass clears the notify list and the sub-report marks and runs the dialog page
    // scripts. A second pass skips them, so dialog scripts run once per run.
    if (passes_ == 0) {
        e.NotifyList.clear();
        for (int j = 0; j < pages.Count(); ++j) RunOf(pages[j]).IsSubReportPage = false;
        e.StopRequested = false;
        // Dialog pages hold no controls in this system: their scripts run.
        for (int j = 0; j < pages.Count() && !e.StopRequested; ++j) {
            if (pages[j].Type != pagetype::Dialog) continue;
            setCurrentPage(RunOf(pages[j]));
            scripts_.RunPageScript(pages[j]);
        }
    }
    // The pass is counted before the stop check, so a stopped first pass still counts as one.
    ++passes_;
    if (e.StopRequested) return;

    for (int j = 0; j < pages.Count(); ++j)
        if (pages[j].Type == pagetype::Report) PrepareForRun(RunOf(pages[j]));
    // Aggregates are prepared on the first pass only; later passes reuse them.
    if (passes_ == 1)
        for (int j = 0; j < pages.Count(); ++j)
            if (pages[j].Type == pagetype::Report) PrepareAggregates(RunOf(pages[j]));

    do {
        Progress(e.PageNo + 1);
        for (int j = 0; j < pages.Count(); ++j) {
            TfrPage& page = pages[j];
            PageRun& run = RunOf(page);
            setCurrentPage(run);
            run.Index = j + 1;
            // An invisible page is not built, but its script still runs each round.
            if (!page.Visible) scripts_.RunPageScript(page);
            if (!run.IsSubReportPage && page.Type != pagetype::Dialog && page.Visible) {
                run.RecordMode = 0;
                BuildPage(run);
                e.AppendToPrevious = false;
                // When the next page prints onto this one, PageNo steps back so that page writes
                // onto the last prepared page, starting at SavedCurY. For example, three prepared
                // pages leave PageNo at 3 after BuildPage, and appending sets it to 2. Otherwise
                // PageNo becomes the page count, the index of the next new page.
                if (j + 1 < pages.Count() && pages[j + 1].PrintToPrevPage) {
                    e.PageNo -= 1;
                    e.AppendToPrevious = true;
                } else {
                    e.PageNo = pages_.Count();
                    Progress(e.PageNo);
                }
            }
            if (Terminated()) break;
        }
        Progress(e.PageNo);
        // Without a multiple dataset there is no second round.
        if (!multiple) break;
        multiple->Next();
    } while (!Terminated() && !multiple->Eof());
}

bool BandEngine::Terminated() const
{
    const TfrReport* root = engine().RootReport;
    // Fail sets both flags, so an error in a nested report also stops its root.
    return report_.Terminated || (root && root->Terminated);
}

void BandEngine::Progress(int pageNo)
{
    // The control's callback takes precedence over the report's handler. Only one of them is
    // called.
    if (control_.Progress) control_.Progress(pageNo);
    else if (report_.OnProgress) report_.OnProgress(pageNo);
}

void BandEngine::Fail(const std::exception& error)
{
    EngineContext& e = engine();
    // Only the first error's text is kept, so the message names the view where calculation first
    // failed. Later failures only set the flags again.
    if (!e.ErrorFlag) e.ErrorText = CalculationErrorText(reportName_, e.CurrentView, error.what());
    e.ErrorFlag = true;
    report_.Terminated = true;
    if (e.RootReport) e.RootReport->Terminated = true;
}

void BandEngine::setCurrentPage(PageRun& run)
{
    // Keeps the engine's current page and current_ in step. The run-state names below find their
    // PageRun through engine().CurrentPage.
    engine().CurrentPage = &run.Page;
    current_ = &run;
}

// ---------------------------------------------------------------- a page

void BandEngine::BuildPage(PageRun& run)
{
    EngineContext& e = engine();
    TfrPage& page = run.Page;
    using namespace bandkind;

    // With PrintIfEmpty off, the page is skipped when its master band has a view and a source
    // whose first record is already at Eof. A source that throws on opening also counts as empty.
    // A skipped page that was to be appended raises PageNo again, undoing the step back made in
    // RunPass.
    if (!report_.PrintIfEmpty) {
        bool empty = true;
        try {
            TfrBand& master = run.Band(MasterData);
            if (master.View && master.HasDataSource()) {
                master.First();
                empty = master.Eof();
            }
        } catch (const std::exception&) {
            empty = true;
        }
        if (empty) {
            if (e.AppendToPrevious) e.PageNo += 1;
            return;
        }
    }
    run.SuppressRepeat = false;

    // RecordMode 0 prints directly. In RecordMode 1, which RunSubReports sets, the page furniture
    // is left out and the data loops only record steps.
    if (run.RecordMode == 0) {
        scripts_.RunPageScript(page);
        // SavedCurY equal to SavedBottom means the previous page was filled down to its band-area
        // bottom.
        if (e.AppendToPrevious && e.SavedCurY == e.SavedBottom) {
            // The previous page ended full: this one starts a page of its own.
            e.AppendToPrevious = false;
            e.FooterDone = false;
            e.PageNo = pages_.Count();
        }
        // When appending after a page whose footer already printed, the band area keeps that
        // page's bottom, so new bands stay above the footer.
        run.BandAreaBottom = e.AppendToPrevious && e.FooterDone ? e.SavedBottom : BottomEdge(run);
        run.ColumnIndex = 0;
        run.ColumnOffsetX = LeftEdge(run);
        const bool appended = e.AppendToPrevious;
        if (!appended) {
            // A fresh page gets its overlay and None bands first, with CurY at the top edge.
            AddPreparedPage(run);
            run.CurY = TopEdge(run);
            ShowBand(run, &run.Band(Overlay));
            ShowBand(run, &run.Band(None));
        } else {
            run.CurY = e.SavedCurY;
        }
        // If the report title forced a break, NewPage has already printed the page and column
        // headers. The changed PageNo keeps them from printing twice.
        const int pageNo = e.PageNo;
        if (!report_.OnManualBuild) ShowBand(run, &run.Band(ReportTitle));
        if (e.PageNo == pageNo) {
            TfrBand& header = run.Band(PageHeader);
            // On the first page the page header needs OnFirstPage and a page of its own. Later
            // pages get it from NewPage.
            if (!appended && header.View && (header.Flags & flag::OnFirstPage)) ShowBand(run, &header);
            ShowBand(run, &run.Band(ColumnHeader));
        }
    }

    if (!report_.OnManualBuild) {
        pending_.clear();
        deepestLevel_ = 0;
        // For example, master and detail bands with views and no subdetail view give 2. pending_
        // is cleared so bands left from an earlier page cannot print here.
        for (int level = 1; level <= 3; ++level)
            if (run.Band(kDataKinds[level - 1]).View) deepestLevel_ = level;
        RunDataLevel(run, 1);
    }

    if (run.RecordMode == 0) {
        if (report_.OnManualBuild) {
            report_.OnManualBuild(page);
        } else {
            // While the column footer and summary print, SuppressRepeat keeps a break they cause
            // from printing the column footer again or repeating group headers.
            run.SuppressRepeat = true;
            ShowBand(run, &run.Band(ColumnFooter));
            TfrBand& columnFooter = run.Band(ColumnFooter);
            const int footerHeight = columnFooter.Height;
            // With the column footer's height at zero, fit checks give the summary the room down
            // to the band-area bottom. RestoreHeight puts the height back on any exit.
            columnFooter.Height = 0;
            struct RestoreHeight {
                TfrBand& band;
                int height;
                ~RestoreHeight() { band.Height = height; }
            } restore{columnFooter, footerHeight};
            ShowBand(run, &run.Band(ReportSummary));
            run.SuppressRepeat = false;
        }
        e.SavedCurY = run.CurY;
        e.SavedBottom = run.BandAreaBottom;
        if (run.ColumnIndex > 0) e.SavedCurY = BottomEdge(run);   // a page that ended in a later column is full
        run.ColumnIndex = 0;
        run.ColumnOffsetX = LeftEdge(run);
        // PrintPageFooters moves PageNo to the page count, so p is kept to set the next page
        // number afterwards.
        const int p = e.PageNo;
        e.FooterDone = false;
        if (!report_.OnManualBuild) {
            TfrBand& footer = run.Band(PageFooter);
            // Here the footer prints only on page 0 with OnFirstPage, or when it has OnLastPage.
            // OnFirstPage is added for the call so PrintPageFooters does not skip page 0, then the
            // original flags come back.
            if ((e.PageNo == 0 && (footer.Flags & flag::OnFirstPage)) || (footer.Flags & flag::OnLastPage)) {
                const std::uint16_t flags = footer.Flags;
                footer.Flags |= flag::OnFirstPage;
                // FooterDone tells a following PrintToPrevPage page to keep this bottom, and tells
                // PrintPageFooters not to print the footer again.
                e.FooterDone = footer.Exists();
                if (e.FooterDone) PrintPageFooters(run);
                footer.Flags = flags;
            }
        }
        fireEndPage(e.PageNo);
        e.PageNo = p + 1;
    }
    // Cleared so the next page does not continue a multi-column row of this one.
    run.LastPrintedBand = nullptr;
}

void BandEngine::ShowBand(PageRun& run, TfrBand* band)
{
    if (!band) return;
    // In record mode nothing prints: a ShowBand step is stored for ReplaySteps. A null band is
    // ignored in both modes.
    if (run.RecordMode == 1) run.RecordedSteps.push_back({band, RecordedStep::ShowBand});
    else PrintBand(run, band);
}

void BandEngine::AddPreparedPage(PageRun& run)
{
    // Each new prepared page resets the per-page counters used by countRecord and PrintBand.
    if (pages_.Count() >= control_.PageLimit)
        throw RunError(fmt::format("The report has reached {} pages and was stopped; "
                                   "a data source that never ends?",
                                   control_.PageLimit));
    pages_.Add(run.Page);
    recordsOnPage_ = 0;
    placedSinceBreak_ = 0;
}

// ---------------------------------------------------------------- data loops

void BandEngine::push(TfrBand* band)
{
    // Ignoring null lets callers push optional headers and footers. pending_ holds bands that
    // print only once a data row follows them.
    if (band) pending_.push_back(band);
}

void BandEngine::dropLast()
{
    if (!pending_.empty()) pending_.pop_back();
}

void BandEngine::flush(PageRun& run)
{
    // pending_ is emptied before printing starts, so bands pushed while these print go to a fresh
    // list. Bands whose Exists() is false are skipped.
    flushing_.clear();
    flushing_.swap(pending_);
    for (TfrBand* band : flushing_)
        if (band->Exists()) ShowBand(run, band);
    flushing_.clear();
}

void BandEngine::countRecord(TfrBand& band)
{
    // Counts records since the last new prepared page. With a RecordLimit of 1000, the 1001st
    // record on one page throws.
    if (++recordsOnPage_ > control_.RecordLimit)
        throw RunError(fmt::format("The data of band \"{}\" went on for more than {} records without filling a "
                                   "page and was stopped; a data source that never ends?",
                                   band.Name, control_.RecordLimit));
}

void BandEngine::RunDataLevel(PageRun& run, int level)
{
    // Walks this level's chain of data bands. For each record of a band, the next level runs in
    // full, so a detail loop repeats once per master record.
    for (TfrBand* b = &run.Band(kDataKinds[level - 1]); b; b = b->NextBand) {
        if (!b->HasDataSource()) continue;   // printed with the band before it
        b->First();
        // In record mode First becomes a step and ReplaySteps sets LineNo. In print mode the
        // counters start here.
        if (run.RecordMode == 1) {
            run.RecordedSteps.push_back({b, RecordedStep::FirstRecord});
        } else {
            b->LineNo = 1;
            clearLastPrinted(*b);
            b->LineThroughNo = 1;
        }
        for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup) {
            g->LineNo = 0;
            clearLastPrinted(*g);
            g->LineThroughNo = 0;
        }
        // An empty source pushes no groups, header or footer.
        if (b->Eof()) continue;

        // Group headers and the data header wait in pending_ and print with the first row flushed.
        for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup) {
            g->LineNo += 1;
            g->LineThroughNo += 1;
            push(g);
        }
        push(b->HeaderBand);
        // The footer's aggregates start from zero, so its totals cover only this run of the loop.
        if (b->FooterBand) ResetAggregates(*b->FooterBand);

        while (!b->Eof() && !Terminated()) {
            countRecord(*b);
            bool printed = true;
            push(b);
            // With PrintIfSubsetEmpty the row prints at once, whether or not deeper levels print
            // anything.
            if (b->PrintIfSubsetEmpty) flush(run);
            if (level < deepestLevel_) {
                RunDataLevel(run, level + 1);
                // A non-empty pending_ after the inner levels means none of them flushed a row.
                // The row is then dropped and not counted, while its headers and groups stay
                // pending for the next row that has details.
                if (!pending_.empty()) {
                    if (b->PrintIfSubsetEmpty) {
                        flush(run);
                    } else {
                        dropLast();
                        printed = false;
                    }
                }
            } else {
                // At the deepest level each row flushes with whatever headers wait before it.
                flush(run);
            }
            b->Next();

            for (TfrBand* g = b->FirstGroup; g; g = g->NextGroup) {
                // Groups are checked from the outermost. The first one that changed closes itself
                // and every inner group.
                const bool atEnd = b->Eof();
                // A group whose header has not yet stored a value counts as changed.
                if (!atEnd && !g->LastGroupValue.isEmpty() && !differs(g->ConditionValue(), g->LastGroupValue))
                    continue;
                // The footers see the group's last record.
                bool broke = true;
                if (!atEnd) {
                    try {
                        // Stepping back lets the footers read the group's last record. A source
                        // that cannot step back leaves broke false, so the cursor is not moved
                        // forward again.
                        b->Prior();
                    } catch (const std::exception&) {
                        broke = false;
                    }
                }
                // Inner footers are pushed from the innermost outwards, before the footer of the
                // group that changed.
                for (TfrBand* h = b->LastGroup; h && h != g; h = h->PrevGroup) {
                    push(h->FooterBand);
                    h->LineNo = 0;
                    if (h->FooterBand) h->FooterBand->LineNo = 0;
                }
                push(g->FooterBand);
                flush(run);
                // At Eof the first group is taken, so every group's footer has been pushed and
                // flushed.
                if (b->Eof()) break;
                // Returns the cursor to the new group's first record.
                if (broke) b->Next();
                if (g->NewPageAfter && g->Visible) NewPage(run);
                for (TfrBand* h = g; h; h = h->NextGroup) {
                    h->LineNo += 1;
                    h->LineThroughNo += 1;
                    push(h);
                }
                // Reset to 0 so the increment below makes the new group's first row number 1.
                b->LineNo = 0;
                break;
            }

            if (run.RecordMode == 1) {
                run.RecordedSteps.push_back({b, RecordedStep::NextRecord});
            } else if (printed) {
                run.CurrentRecordNo += 1;
                b->LineThroughNo += 1;
                b->LineNo += 1;
                // NewPageAfter breaks only between records, never after the last.
                if (!b->Eof() && b->NewPageAfter && b->Visible) NewPage(run);
            }
        }
        if (pending_.empty()) ShowBand(run, b->FooterBand);
        else dropLast();   // no row printed: the footer is not printed either
    }
}

// ---------------------------------------------------------------- breaks

void BandEngine::NewPage(PageRun& run)
{
    EngineContext& e = engine();
    Progress(e.PageNo + 1);
    // breakDepth_ counts breaks in progress. PrintBand splits bands and counts placements only at
    // depth 0, and the destructor lowers the count on any exit.
    ++breakDepth_;
    struct EndOfBreak {
        int& depth;
        ~EndOfBreak() { --depth; }
    } endOfBreak{breakDepth_};
    using namespace bandkind;
    // SuppressRepeat is set while the column footer or summary prints, so the column footer is not
    // printed twice.
    if (!run.SuppressRepeat) ShowBand(run, &run.Band(ColumnFooter));
    // The footers go onto the pages still open, before the new page is added.
    PrintPageFooters(run);
    // The bottom is recomputed because an appended page may have used a saved bottom.
    run.BandAreaBottom = BottomEdge(run);
    AddPreparedPage(run);
    e.AppendToPrevious = false;
    ShowBand(run, &run.Band(Overlay));
    run.CurY = TopEdge(run);
    ShowBand(run, &run.Band(PageHeader));   // on every page after the first, whatever OnFirstPage says
    ShowBand(run, &run.Band(ColumnHeader));
}

void BandEngine::NewColumn(PageRun& run, TfrBand* band)
{
    using namespace bandkind;
    ++breakDepth_;
    struct EndOfBreak {
        int& depth;
        ~EndOfBreak() { --depth; }
    } endOfBreak{breakDepth_};
    // With columns left, the column footer prints and the next column starts at ColumnTopY, where
    // the column header began. For example, an offset of 20, width 200 and gap 10 give 230. In the
    // last column a new page starts instead.
    if (run.ColumnIndex < run.Columns - 1) {
        ShowBand(run, &run.Band(ColumnFooter));
        run.ColumnIndex += 1;
        // The sum is widened to long long and clamped back into int range.
        run.ColumnOffsetX = pixels::clampToInt(static_cast<long long>(run.ColumnOffsetX) + run.ColumnWidth +
                                               run.Page.ColumnGap);
        run.CurY = run.ColumnTopY;
        ShowBand(run, &run.Band(ColumnHeader));
    } else {
        NewPage(run);
    }
    // Group headers flagged RepeatHeader print again in the new column, up to the band that caused
    // the break. SuppressReset keeps the repeat from resetting their aggregates and stored group
    // values.
    for (TfrBand* g = &run.Band(GroupHeader); g && g != band; g = g->NextBand) {
        if (!g->View || !(g->Flags & flag::RepeatHeader) || run.SuppressRepeat) continue;
        g->SuppressReset = true;
        struct EndOfRepeat {
            TfrBand& g;
            ~EndOfRepeat() { g.SuppressReset = false; }
        } endOfRepeat{*g};
        ShowBand(run, g);
    }
    // A data band's header is repeated too when it is flagged RepeatHeader.
    if (band && band->IsDataBand() && band->HeaderBand && (band->HeaderBand->Flags & flag::RepeatHeader))
        ShowBand(run, band->HeaderBand);
}

void BandEngine::PrintPageFooters(PageRun& run)
{
    EngineContext& e = engine();
    run.ColumnIndex = 0;
    run.ColumnOffsetX = LeftEdge(run);
    TfrBand& footer = run.Band(bandkind::PageFooter);
    // Prints the footer on each page from PageNo to the last one. For example, PageNo 2 with 5
    // prepared pages prints on pages 2, 3 and 4, firing OnEndPage for each. Starting at page 0
    // without OnFirstPage prints none.
    if (!(e.PageNo == 0 && !(footer.Flags & flag::OnFirstPage))) {
        while (e.PageNo < pages_.Count()) {
            // An appended page whose footer already printed gets no second footer.
            if (!(e.AppendToPrevious && e.FooterDone)) {
                fireEndPage(e.PageNo);
                ShowBand(run, &footer);
            }
            e.PageNo += 1;
        }
    }
    // Leaves PageNo at the index the next prepared page will take.
    e.PageNo = pages_.Count();
}

// ---------------------------------------------------------------- edges

namespace {
// A sub-report body prints within the band area of the page it prints into.
const PageRun& edgesOf(const PageRun& run)
{
    // Parent links are set by RunSubReports. The outermost run gives the page whose edges count.
    const PageRun* r = &run;
    while (r->Parent) r = r->Parent;
    return *r;
}
} // namespace

int BandEngine::TopEdge(const PageRun& run) const { return edgesOf(run).Page.TopEdge(); }
int BandEngine::LeftEdge(const PageRun& run) const { return edgesOf(run).Page.LeftEdge(); }
int BandEngine::RightEdge(const PageRun& run) const { return edgesOf(run).Page.RightEdge(); }

int BandEngine::BottomEdge(const PageRun& pageRun) const
{
    const PageRun& run = edgesOf(pageRun);
    int bottom = run.Page.BottomEdge();
    // While running, bands stop above the page footer. For example, a bottom edge of 1100 and a
    // footer 50 high give 1050. The Bands entry is checked before Band() is used.
    if (engine().Running != 0 && run.Bands[bandkind::PageFooter] && run.Band(bandkind::PageFooter).View)
        bottom -= run.Band(bandkind::PageFooter).Height;
    return bottom;
}

// ---------------------------------------------------------------- names of the run

TfrBand* BandEngine::currentBand() const { return dynamic_cast<TfrBand*>(engine().CurrentBand); }

int BandEngine::LineNo()
{
    TfrBand* band = currentBand();
    if (!band) return 0;
    // A data band without its own source prints with the band before it, so its numbers are read
    // from the first band of its kind on its page.
    if (band->IsDataBand() && !band->HasDataSource()) band = &RunOf(band->Page).Band(band->Typ);
    return band->LineNo;
}

int BandEngine::LineThroughNo()
{
    TfrBand* band = currentBand();
    if (!band) return 0;
    if (band->IsDataBand() && !band->HasDataSource()) band = &RunOf(band->Page).Band(band->Typ);
    return band->LineThroughNo;
}

namespace {
PageRun* runOfCurrentPage(BandEngine& engineRun)
{
    TfrPage* page = engine().CurrentPage;
    // Without a current page, the run-state names below read 0.
    return page ? &engineRun.RunOf(*page) : nullptr;
}
} // namespace

int BandEngine::ColumnNo()
{
    PageRun* run = runOfCurrentPage(*this);
    return run ? run->ColumnNoValue : 0;
}

int BandEngine::CurrentRecordNo()
{
    PageRun* run = runOfCurrentPage(*this);
    return run ? run->CurrentRecordNo : 0;
}

int BandEngine::CurY()
{
    PageRun* run = runOfCurrentPage(*this);
    return run ? run->CurY : 0;
}

int BandEngine::BandAreaBottom()
{
    PageRun* run = runOfCurrentPage(*this);
    return run ? run->BandAreaBottom : 0;
}

int BandEngine::RightEdge()
{
    PageRun* run = runOfCurrentPage(*this);
    return run ? RightEdge(*run) : 0;
}

void BandEngine::SetCurY(int y)
{
    PageRun* run = runOfCurrentPage(*this);
    if (!run) return;
    run->CurY = y;
    // With forced breaks pending, PrintBand puts CurY back to the value set by the script after
    // making the breaks.
    if (TfrBand* band = currentBand(); band && (band->ForceNewPageCount > 0 || band->ForceNewColumnCount > 0))
        band->KeepAssignedCurY = true;
}

void BandEngine::SetModalResult(int)
{
    // Dialog pages show no forms in this system: there is nothing to close.
}

void BandEngine::ShowProgress(const std::string& text)
{
    if (control_.ProgressText) control_.ProgressText(text);
}

int BandEngine::TextWidth(TfrView& view)
{
    auto* memo = dynamic_cast<TfrMemoView*>(&view);
    // A text that asks for its own width while it is measured has its box's width.
    if (!memo || measuringWidth_) return view.Width;
    measuringWidth_ = true;
    struct EndOfMeasure {
        bool& flag;
        ~EndOfMeasure() { flag = false; }
    } endOfMeasure{measuringWidth_};
    memo->ExpandText();
    Canvas& canvas = scratchCanvas();
    canvas.setFont(memo->DeviceFont(canvas));
    canvas.setCharSpacing(memo->CharSpacing);
    int widest = 0;
    for (std::string line : memo->WorkLines) {
        // The line is a copy, so WorkLines keep their paragraph marks. The marks do not count
        // toward the width.
        std::erase(line, kEndOfParagraph);
        widest = std::max(widest, canvas.textWidth(line));
    }
    // The scratch canvas is shared, so its character spacing goes back to 0.
    canvas.setCharSpacing(0);
    // For example, a widest line of 120, a frame width of 1 and GapX 2 give 120 + 1 + 4 + 1 = 126.
    return static_cast<int>(std::lround(widest + memo->FrameWidth + 2 * memo->GapX + 1));
}

TfrDataset* BandEngine::DefaultDataSource()
{
    TfrBand* band = currentBand();
    // Only bands on report pages have a default source. Unlisted kinds, and pages without that
    // data band, give null.
    if (!band || band->Page.Type != pagetype::Report) return nullptr;
    using namespace bandkind;
    int dataKind = -1;
    switch (band->Typ) {
    case ReportTitle:
    case ReportSummary:
    case PageHeader:
    case PageFooter:
    case MasterHeader:
    case MasterData:
    case MasterFooter:
    case GroupHeader:
    case GroupFooter: dataKind = MasterData; break;
    case DetailData:
    case DetailFooter: dataKind = DetailData; break;
    case SubdetailData:
    case SubdetailFooter: dataKind = SubdetailData; break;
    case CrossData:
    case CrossFooter: dataKind = CrossData; break;
    default: return nullptr;
    }
    PageRun& run = RunOf(band->Page);
    return run.Bands[static_cast<std::size_t>(dataKind)] ? run.Band(dataKind).DataSet : nullptr;
}

void BandEngine::ShowBandByName(const std::string& name)
{
    PageRun* run = runOfCurrentPage(*this);
    // Nothing prints before the page's bands are ready. The first band of any kind whose view name
    // matches without regard to case is printed, and the caller's current band and view are
    // restored so its script goes on in its own context.
    if (!run || !run->BandsReady) return;
    EngineContext& e = engine();
    TfrBandRuntime* const band = e.CurrentBand;
    TfrView* const view = e.CurrentView;
    for (int k = 0; k < bandkind::Count; ++k)
        for (TfrBand* b = &run->Band(k); b; b = b->NextBand)
            if (b->View && text::equalsNoCase(b->View->Name, name)) {
                PrintBand(*run, b);
                e.CurrentBand = band;
                e.CurrentView = view;
                return;
            }
}

} // namespace pemvora::report
