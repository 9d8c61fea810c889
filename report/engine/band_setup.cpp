// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Making the run-time bands of a template page and taking them down again:
// distributing the objects among the bands, linking headers, footers, groups
// and child bands, binding whole-field objects and registering aggregates.

#include "report/engine/band_engine.h"

#include "platform/text/gbk.h"
#include "report/data/datasource.h"
#include "report/data/dictionary.h"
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

// Checks ObjectKind before casting, so only objects marked as bands count as band markers; any
// other object gives null, and that is how the setup tells markers apart from the objects they
// hold.
TfrBandView* asBandView(TfrView* view) { return view->ObjectKind == kind::Band ? dynamic_cast<TfrBandView*>(view) : nullptr; }

// Positions and sizes read from a file may be any 32-bit value: their sums are
// taken in 64 bits.
long long endOf(int start, int size) { return static_cast<long long>(start) + size; }

// Both ends are included: for a band with Top 100 and Height 50, tops from 100 to 150 match. An
// object whose top sits exactly where one band ends and the next begins therefore matches both
// bands.
bool topWithin(const TfrView& view, const TfrBand& band)
{
    return view.Top >= band.Top && view.Top <= endOf(band.Top, band.Height);
}

// The bands of a chain, from its first.
std::vector<TfrBand*> chainOf(TfrBand* first)
{
    // Follows NextBand until it is null; a null first band gives an empty list.
    std::vector<TfrBand*> bands;
    for (TfrBand* b = first; b; b = b->NextBand) bands.push_back(b);
    return bands;
}

// The position of the last `c` of GBK text that is a character of its own
// (not the second byte of a Chinese character); npos when there is none.
std::size_t lastChar(std::string_view s, char c)
{
    // Stepping with text::nextChar compares only positions where a character starts. Each match
    // overwrites found, so the last one is kept.
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i = text::nextChar(s, i))
        if (s[i] == c) found = i;
    return found;
}

std::string baseName(const std::string& path)
{
    // Both kinds of separator count, so "C:\rep\a.frf" and "rep/a.frf" both give "a.frf"; a path
    // with no separator comes back whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string ReportNameFor(const TfrReport& report, const RunControl& control)
{
    // A name set in the run control wins over the template's file name.
    return control.ReportName.empty() ? baseName(report.TemplateFileName) : control.ReportName;
}

std::string CalculationErrorText(const std::string& reportName, const TfrView* currentObject,
                                 const std::string& message)
{
    // The parts are joined with "\r": the current object's memo lines, a blank line, the report
    // name, the object name, another blank line and then the message. Without a current object,
    // only the report name and the message appear.
    std::string text = "An error occured during calculating";
    if (currentObject)
        for (const std::string& line : currentObject->Memo) text += "\r" + line;
    text += "\r\rReport: " + reportName + "\r";
    if (currentObject) text += "Object: " + currentObject->Name + "\r";
    text += "\r" + message;
    return text;
}

// The previous Run and Procedures are read in the initializer list, before the body installs this
// engine in their place, so that the destructor can put them back.
BandEngine::BandEngine(TfrReport& report, ReportScripts& scripts, TfrEMFPages& pages, RunControl control)
    : report_(report), scripts_(scripts), pages_(pages), control_(std::move(control)),
      previousRun_(engine().Run), previousProcedures_(engine().Procedures)
{
    reportName_ = ReportNameFor(report_, control_);
    engine().Run = this;
    engine().Procedures = this;
}

BandEngine::~BandEngine()
{
    // FinishRun clears each object's run state and frees the bands before the geometry is restored
    // below.
    for (const auto& run : runs_) FinishRun(*run);
    // The objects go back to the places they had in the template.
    for (const SavedPlace& p : savedPlaces_) {
        // Left and Top were made band-relative during setup; this puts back the values recorded in
        // savedPlaces_.
        p.view->Left = p.left;
        p.view->Top = p.top;
        p.view->Width = p.width;
        p.view->Height = p.height;
    }
    EngineContext& e = engine();
    // The context is handed back only while it still points at this engine, so an engine installed
    // later is not overwritten.
    if (e.Run == this) e.Run = previousRun_;
    if (e.Procedures == this) e.Procedures = previousProcedures_;
    e.CurrentBand = nullptr;
    e.NotifyList.clear();
}

PageRun& BandEngine::RunOf(TfrPage& page)
{
    // The current run is tried first; otherwise a linear search is made. A page seen for the first
    // time gets a new PageRun. The runs are held by unique_ptr, so a returned reference stays
    // valid while runs_ grows.
    if (current_ && &current_->Page == &page) return *current_;
    for (const auto& run : runs_)
        if (&run->Page == &page) return *run;
    runs_.push_back(std::make_unique<PageRun>(page));
    return *runs_.back();
}

TfrBand& BandEngine::newBand(PageRun& run, int kind)
{
    // The run owns the band. The reference stays valid until FinishRun clears OwnedBands.
    run.OwnedBands.push_back(std::make_unique<TfrBand>(kind, run.Page, report_));
    return *run.OwnedBands.back();
}

void BandEngine::PrepareForRun(PageRun& run)
{
    // On a later call the bands already exist. Memos forget their last printed text, and each band
    // in the Bands slots is reset through First().
    if (run.BandsReady) {
        // The final pass of a two-pass run goes over the bands of the first.
        for (const auto& view : run.Page.PageObjects)
            if (auto* memo = dynamic_cast<TfrMemoView*>(view.get())) memo->LastPrintedText.clear();
        for (TfrBand* first : run.Bands) first->First();
        // CURRENT# and COLUMN# count the final pass from its start too.
        run.CurrentRecordNo = 1;
        run.ColumnNoValue = 1;
        return;
    }
    // One band per kind is made up front, so run.Band(k) is never null for any kind. The first
    // template band of a kind reuses this slot.
    for (int k = 0; k < bandkind::Count; ++k) run.Bands[static_cast<std::size_t>(k)] = &newBand(run, k);
    BuildRuntimeBands(run);
    run.CurrentRecordNo = 1;
    run.ColumnNoValue = 1;
    run.BandsReady = true;
}

// The order of the steps matters. Cross bands claim their objects before the horizontal pass,
// which looks for objects already held by a cross band. The holder takes only what no band took.
// Headers, footers, groups and children are linked only once every band exists.
void BandEngine::BuildRuntimeBands(PageRun& run)
{
    EngineContext& e = engine();
    TfrPage& page = run.Page;
    std::vector<TfrView*> objects;
    for (const auto& view : page.PageObjects) objects.push_back(view.get());
    // 1 marks a non-band object that no horizontal band has taken yet.
    std::vector<char> needsPlacement(objects.size(), 0);

    for (std::size_t i = 0; i < objects.size(); ++i) {
        TfrView* v = objects[i];
        // The geometry is recorded before Left or Top is made band-relative below, so that the
        // destructor can restore it.
        savedPlaces_.push_back({v, v->Left, v->Top, v->Width, v->Height});
        v->PreparedMode = true;
        if (v->Flags & flag::NotifyView) e.NotifyList.push_back(v);
        needsPlacement[i] = asBandView(v) == nullptr;
        v->RuntimeBand = nullptr;
        scripts_.Compile(*v);
        // A sub-report whose page index is in range marks that page's run. Bands later built for
        // that page then get neither NewPageAfter nor PageBreak.
        if (auto* sub = dynamic_cast<TfrSubReportView*>(v);
            sub && sub->SubPageIndex >= 0 && sub->SubPageIndex < report_.Pages.Count())
            RunOf(report_.Pages[sub->SubPageIndex]).IsSubReportPage = true;
    }

    // Cross bands: one band per kind; objects inside their width belong to them.
    bool anyCross = false;
    for (TfrView* v : objects) {
        TfrBandView* view = asBandView(v);
        // Every cross band marker of one kind goes to that kind's single run band.
        if (!view || !bandkind::isCross(view->BandKind())) continue;
        TfrBand& band = run.Band(view->BandKind());
        band.TakeView(*view);
        band.OpenDataSource(view->DisplayFormatText);
        anyCross = true;
    }
    if (anyCross) {
        for (int k : {bandkind::CrossHeader, bandkind::CrossData, bandkind::CrossFooter}) {
            TfrBand& band = run.Band(k);
            if (!band.View) continue;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                TfrView* v = objects[i];
                // The object must lie wholly inside the band's width. For a band with Left 200 and
                // Width 100, an object with Left 210 and Width 90 fits (its right edge 300 is not
                // beyond 300) and gets Left 10. needsPlacement stays 1, so a row band can still
                // take the object below.
                if (!needsPlacement[i] || v->RuntimeBand || v->Left < band.Left ||
                    endOf(v->Left, v->Width) > endOf(band.Left, band.Width))
                    continue;
                // The difference is taken in 64 bits and clamped into int.
                v->Left = pixels::clampToInt(static_cast<long long>(v->Left) - band.Left);
                v->RuntimeBand = &band;
                band.Objects.push_back(v);
            }
        }
    }

    // Horizontal bands, kind by kind; an object whose top lies in two bands
    // goes to the band handled first.
    for (int k = 0; k <= bandkind::Child; ++k) {
        if (bandkind::isCross(k)) continue;
        std::vector<TfrBand*> chain;
        for (TfrView* v : objects) {
            TfrBandView* view = asBandView(v);
            if (!view || view->BandKind() != k) continue;
            // The first template band of a kind fills the slot made in PrepareForRun; any further
            // bands of that kind are new bands, chained below.
            TfrBand& band = chain.empty() ? run.Band(k) : newBand(run, k);
            band.TakeView(*view);
            band.OpenDataSource(view->DisplayFormatText);
            band.Stretched = (band.Flags & flag::Stretched) != 0;
            band.PrintIfSubsetEmpty = (band.Flags & flag::PrintIfSubsetEmpty) != 0;
            band.PrintChildIfInvisible = (band.Flags & flag::PrintChildIfInvisible) != 0;
            // Bands of a sub-report page never force a new page or a break.
            band.NewPageAfter = (band.Flags & flag::FormNewPage) != 0 && !run.IsSubReportPage;
            band.PageBreak = (band.Flags & flag::Breaked) != 0 && !run.IsSubReportPage;
            // Ordinary objects first, then the row parts of cross objects, sub-reports last.
            for (std::size_t i = 0; i < objects.size(); ++i) {
                TfrView* o = objects[i];
                // The object is skipped if it is already taken, is held by a cross band, or is a
                // sub-report.
                if (!needsPlacement[i] || o->RuntimeBand || o->ObjectKind == kind::SubReport || !topWithin(*o, band)) continue;
                o->Top -= band.Top;
                o->RuntimeBand = &band;
                band.Objects.push_back(o);
                needsPlacement[i] = 0;
            }
            for (std::size_t i = 0; i < objects.size(); ++i) {
                TfrView* o = objects[i];
                // An object held by a cross band keeps that band as its RuntimeBand. It is also
                // listed here with a band-relative Top, which marks this row band as having cross
                // objects.
                if (!needsPlacement[i] || !o->RuntimeBand || !bandkind::isCross(o->RuntimeBand->Typ) || !topWithin(*o, band))
                    continue;
                o->Top -= band.Top;
                band.Objects.push_back(o);
                band.HasCrossObjects = true;
                needsPlacement[i] = 0;
            }
            for (std::size_t i = 0; i < objects.size(); ++i) {
                TfrView* o = objects[i];
                // Sub-reports are placed last, so they come after the other objects in Objects.
                if (!needsPlacement[i] || o->RuntimeBand || o->ObjectKind != kind::SubReport || !topWithin(*o, band)) continue;
                o->Top -= band.Top;
                o->RuntimeBand = &band;
                band.Objects.push_back(o);
                needsPlacement[i] = 0;
            }
            chain.push_back(&band);
        }
        if (chain.empty()) continue;
        // Selection sort by top; the first of equal tops stays first.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            std::size_t lowest = i;
            for (std::size_t j = i + 1; j < chain.size(); ++j)
                if (chain[j]->Top < chain[lowest]->Top) lowest = j;
            if (lowest != i && chain[lowest]->Top < chain[i]->Top) std::swap(chain[i], chain[lowest]);
        }
        // The chain is doubly linked in top order.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            chain[i]->PrevBand = i > 0 ? chain[i - 1] : nullptr;
            chain[i]->NextBand = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        }
        // After sorting, the topmost band may not be the slot band, so the slot is repointed to
        // the chain's front. Only the front band records LastBand.
        run.Bands[static_cast<std::size_t>(k)] = chain.front();
        chain.front()->LastBand = chain.back();
    }

    // What lies in no band is printed where it is, on the page's first prepared page.
    TfrBand& holder = run.Band(bandkind::None);
    // Top 0 leaves the holder's object tops page-absolute. Objects held only by a cross band are
    // also still unplaced here, so their RuntimeBand becomes the holder.
    holder.IsObjectHolder = true;
    holder.Top = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!needsPlacement[i]) continue;
        objects[i]->RuntimeBand = &holder;
        holder.Objects.push_back(objects[i]);
    }

    // Headers attach to the data band below them, footers to the one above.
    constexpr int kLevels[3][3] = {{bandkind::MasterHeader, bandkind::MasterData, bandkind::MasterFooter},
                                   {bandkind::DetailHeader, bandkind::DetailData, bandkind::DetailFooter},
                                   {bandkind::SubdetailHeader, bandkind::SubdetailData, bandkind::SubdetailFooter}};
    // Slot bands without a View stand for kinds the template lacks and are skipped.
    for (const auto& level : kLevels) {
        const std::vector<TfrBand*> data = chainOf(&run.Band(level[1]));
        for (TfrBand* header : chainOf(&run.Band(level[0]))) {
            if (!header->View) continue;
            // A header that ends where its data band begins belongs to it too.
            const auto below = std::find_if(data.begin(), data.end(), [&](const TfrBand* d) {
                // The first data band in top order that starts at or below the header's bottom is
                // chosen. For a header with Top 100 and Height 20, a data band at 120 qualifies
                // but one at 80 does not. A data band that already has a header keeps it, and the
                // later header stays unattached.
                return d->View && d->Top >= endOf(header->Top, header->Height);
            });
            if (below != data.end() && !(*below)->HeaderBand) {
                (*below)->HeaderBand = header;
                header->DataBand = *below;
            }
        }
        for (TfrBand* footer : chainOf(&run.Band(level[2]))) {
            if (!footer->View) continue;
            TfrBand* above = nullptr;
            for (TfrBand* d : data)
                if (d->View && endOf(d->Top, d->Height) <= footer->Top) above = d;
            if (above && !above->FooterBand) {
                above->FooterBand = footer;
                footer->DataBand = above;
            }
        }
    }

    // Group headers and footers pair from the inside out.
    {
        std::vector<TfrBand*> headers, footers;
        for (TfrBand* b : chainOf(&run.Band(bandkind::GroupHeader)))
            if (b->View) headers.push_back(b);
        for (TfrBand* b : chainOf(&run.Band(bandkind::GroupFooter)))
            if (b->View) footers.push_back(b);
        // Both lists are in top order, so the lowest header pairs with the highest footer. For
        // headers at 50 and 80 and footers at 200 and 230, 80 pairs with 200 and 50 with 230. Any
        // surplus headers or footers stay unpaired.
        for (std::size_t i = 0; i < headers.size() && i < footers.size(); ++i)
            headers[headers.size() - 1 - i]->FooterBand = footers[i];
    }

    // Cross data sources named per band: "Band1=Source1;Band2=Source2".
    if (TfrBand& crossData = run.Band(bandkind::CrossData);
        crossData.View && crossData.View->DisplayFormatText.find(';') != std::string::npos) {
        // A pair without '=' is skipped, and text after a final ';' ends the loop. If a band is
        // named in several pairs, it keeps the source of the last one.
        const std::string& pairs = crossData.View->DisplayFormatText;
        std::size_t start = 0;
        while (start < pairs.size()) {
            std::size_t end = pairs.find(';', start);
            if (end == std::string::npos) end = pairs.size();
            const std::string pair = pairs.substr(start, end - start);
            start = end + 1;
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos) continue;
            const std::string bandName = std::string(text::trim(pair.substr(0, eq)));
            const std::string sourceName = std::string(text::trim(pair.substr(eq + 1)));
            for (int k = bandkind::MasterHeader; k <= bandkind::Child; ++k)
                for (TfrBand* b = &run.Band(k); b; b = b->NextBand) {
                    if (!b->View || !text::equalsNoCase(b->View->Name, bandName)) continue;
                    auto* source =
                        dynamic_cast<TfrDataset*>(FindDataComponent(report_.Owner, engine().Application, sourceName));
                    // Any dataset set before is released first. A name that is not found leaves
                    // the band with no cross dataset.
                    if (b->CrossDataSet) b->CrossDataSet->Release();
                    b->CrossDataSet = source;
                    if (source) source->Prepare();
                }
        }
    }

    // Child bands, by name; a chain of children that comes back to a band would never end.
    for (int k = 0; k < bandkind::Count; ++k)
        for (TfrBand* b = &run.Band(k); b; b = b->NextBand) {
            if (!b->View || b->View->ChildBand.empty()) continue;
            TfrView* child = page.FindObject(b->View->ChildBand);
            // A name is used only when it resolves to a band marker; the run band is then taken
            // from that marker's RuntimeBand. Any other object, or an unknown name, leaves no
            // child.
            b->ChildBand = child && asBandView(child) ? child->RuntimeBand : nullptr;
        }
    for (int k = 0; k < bandkind::Count; ++k)
        for (TfrBand* b = &run.Band(k); b; b = b->NextBand) {
            int steps = 0;
            // A chain that never repeats has at most as many steps as there are owned bands. The
            // step count therefore also catches a loop that does not pass back through b itself.
            for (TfrBand* c = b->Child(); c; c = c->Child())
                if (c == b || ++steps > static_cast<int>(run.OwnedBands.size()))
                    throw RunError(fmt::format("The band \"{}\" is printed as a child of itself (ChildBand)", b->Name));
        }

    // Groups attach to the data band they name, or to the master data band.
    TfrBand& master = run.Band(bandkind::MasterData);
    if (master.View) {
        // The walk stops at the first band without a View, which is the empty slot when the
        // template has no group headers.
        for (TfrBand* g = &run.Band(bandkind::GroupHeader); g && g->View; g = g->NextBand) {
            TfrBand* target = nullptr;
            // A named master is looked up case-insensitively in the master, detail and subdetail
            // chains, and the first match wins. A group whose name matches nothing stays
            // unattached.
            if (g->View->Master.empty()) {
                target = &master;
            } else {
                for (int k : {bandkind::MasterData, bandkind::DetailData, bandkind::SubdetailData})
                    for (TfrBand* d = &run.Band(k); d && !target; d = d->NextBand)
                        if (d->View && text::equalsNoCase(d->View->Name, g->View->Master)) target = d;
            }
            if (!target) continue;
            // Each target data band keeps a doubly linked list of its groups in the order of the
            // header chain.
            g->PrevGroup = target->LastGroup;
            if (target->LastGroup) target->LastGroup->NextGroup = g;
            else target->FirstGroup = g;
            target->LastGroup = g;
        }
    }

    // Margins, the column count and the gap come from the file as they are.
    run.Columns = std::max(page.Columns, 1);
    // The width is computed in 64 bits and clamped. For edges 0 to 1000, 3 columns and a gap of
    // 50, each column is (1000 − 100) / 3 = 300.
    const long long columnsWidth = static_cast<long long>(page.RightEdge()) - page.LeftEdge() -
                                   static_cast<long long>(run.Columns - 1) * page.ColumnGap;
    run.ColumnWidth = pixels::clampToInt(columnsWidth / run.Columns);
}

void BandEngine::PrepareAggregates(PageRun& run)
{
    EngineContext& e = engine();
    setCurrentPage(run);

    // Objects that show one data field whole are bound to it (pictures and
    // memos from blob fields).
    for (const auto& owned : run.Page.PageObjects) {
        TfrView& v = *owned;
        // Each object's binding is cleared first, so none is left over from an earlier run.
        v.BoundDataSource = nullptr;
        v.BoundField.clear();
        const std::string memo = joinLines(v.Memo);
        // The memo must start with '[' and be longer than two characters. The name is the text
        // before the last ']' that stands as a character of its own.
        if (memo.size() <= 2 || memo.front() != '[') continue;
        if (v.ObjectKind == kind::Memo && (v.Flags & flag::TextOnly)) continue;
        const std::size_t close = lastChar(memo, ']');
        if (close == std::string::npos || close < 1) continue;
        std::string name = memo.substr(1, close - 1);
        // The object's band is made current before the variable lookup; it is cleared again at the
        // end of the method.
        e.CurrentBand = v.RuntimeBand;
        if (report_.Dictionary.IsVariable(name)) name = report_.Dictionary.VarList.GetVariable(name).toText();
        std::size_t end = 0;
        // The whole name has to read as one expression name, or the object is not bound.
        if (name.empty() || ReadExpressionName(name, end).size() != name.size()) continue;
        const std::vector<std::string> parts = SplitFieldReference(name);
        TfrDataset* source = nullptr;
        // A single part is a field of the report's default dataset, but only when
        // UseDefaultDataSetName is set.
        if (parts.size() == 1) {
            if (report_.UseDefaultDataSetName) source = report_.Dataset;
        } else {
            std::string path = parts[0];
            // All parts but the last form the component path: "Customers.Orders.Amount" gives the
            // path "Customers.Orders" and the field "Amount".
            for (std::size_t i = 1; i + 1 < parts.size(); ++i) path += "." + parts[i];
            try {
                source = dynamic_cast<TfrDataset*>(FindDataComponent(report_.Owner, e.Application, path));
            } catch (const DataError&) {
                source = nullptr;   // "Page1.Memo1.Left" is no field
            }
        }
        if (source && !parts.back().empty()) {
            v.BoundDataSource = source;
            v.BoundField = parts.back();
        }
    }

    // The aggregate calls of the bands that show them register in their data band.
    const auto scan = [&](TfrBand& target, std::initializer_list<int> kinds) {
        for (int k : kinds)
            for (TfrBand* s = &run.Band(k); s; s = s->NextBand)
                for (TfrBand* b = s; b; b = b->Child()) {
                    // A band's child bands are followed only until the first one that does not
                    // exist.
                    if (!b->Exists()) break;
                    CollectAggregates(report_, target, *b, b->View, b->Objects);
                }
    };
    using namespace bandkind;
    for (int dataKind : {MasterData, DetailData, SubdetailData}) {
        TfrBand* target = &run.Band(dataKind);
        if (!target->View) continue;
        // The first data band of a kind is always scanned. Later ones are scanned only while each
        // has a data source. The footers of the listed kinds are scanned for every one of these
        // data bands.
        do {
            if (dataKind == MasterData) scan(*target, {PageFooter, ColumnFooter, MasterFooter, GroupFooter, ReportSummary});
            else if (dataKind == DetailData)
                scan(*target, {PageFooter, ColumnFooter, MasterFooter, DetailFooter, GroupFooter, ReportSummary});
            else
                scan(*target,
                     {PageFooter, ColumnFooter, MasterFooter, DetailFooter, SubdetailFooter, GroupFooter, ReportSummary});
            target = target->NextBand;
        } while (target && target->HasDataSource());
    }
    if (TfrBand& cross = run.Band(CrossData); cross.View) scan(cross, {CrossFooter});
    // This undoes the CurrentBand set by the binding loop.
    e.CurrentBand = nullptr;
}

void BandEngine::FinishRun(PageRun& run)
{
    // Positions are not restored here; the destructor does that.
    for (const auto& view : run.Page.PageObjects) {
        view->RuntimeBand = nullptr;
        view->PreparedMode = false;
        view->BoundDataSource = nullptr;
        view->BoundField.clear();
    }
    // Clearing OwnedBands frees every band of the run, so any band pointer kept elsewhere is no
    // longer valid.
    run.OwnedBands.clear();
    run.Bands.fill(nullptr);
    // Resetting BandsReady makes the next PrepareForRun build the bands again.
    run.BandsReady = false;
}

} // namespace pemvora::report
