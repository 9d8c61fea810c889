// The document's state: pages, selection, undo and redo, gestures.

#include "report/designer/designer_document.h"

#include "platform/text/gbk.h"
#include "report/designer/designer_geometry.h"
#include "report/model/engine_context.h"
#include "report/model/objects.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

namespace pemvora::report {

namespace {

// Cuts at the last slash of either kind: "C:\forms\carry.frf" gives "carry.frf"; a name ending in
// a slash gives an empty string.
std::string withoutFolder(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

bool isBand(const TfrView& v) { return v.ObjectKind == kind::Band; }

int bandKindOf(const TfrView& v) { return static_cast<const TfrBandView&>(v).BandKind(); }

} // namespace

// Reorders stably: the first Overlay band, then the other non-cross bands (later Overlay bands
// among them), then cross bands, then every non-band object, each group keeping its relative
// order. The emptied owners are cleared before the objects are moved back.
void restorePageOrder(TfrPage& page)
{
    std::vector<std::unique_ptr<TfrView>> firstOverlay, bands, cross, others;
    for (auto& view : page.PageObjects) {
        if (!isBand(*view)) others.push_back(std::move(view));
        else if (bandKindOf(*view) == bandkind::Overlay && firstOverlay.empty()) firstOverlay.push_back(std::move(view));
        else if (bandkind::isCross(bandKindOf(*view))) cross.push_back(std::move(view));
        else bands.push_back(std::move(view));
    }
    page.PageObjects.clear();
    for (auto* group : {&firstOverlay, &bands, &cross, &others})
        for (auto& view : *group) page.PageObjects.push_back(std::move(view));
}

std::string bandNamePrefix(int bandKind)
{
    // Only the first blank is removed, and a lowercase letter after it is raised: a name "Page
    // header" becomes "PageHeader"; a second blank stays.
    std::string name(bandkind::displayName(bandKind));
    const std::size_t blank = name.find(' ');
    if (blank != std::string::npos) {
        name.erase(blank, 1);
        if (blank < name.size() && name[blank] >= 'a' && name[blank] <= 'z') name[blank] = char(name[blank] - 'a' + 'A');
    }
    return name;
}

std::array<bool, 22> enabledBandKinds(const TfrReport& report, int pageIndex)
{
    std::array<bool, 22> present{};
    bool subReportPage = false;
    for (int p = 0; p < report.Pages.Count(); ++p) {
        for (const auto& view : report.Pages.Items(p).PageObjects) {
            // Only bands of the page being edited count as present, but sub-reports on every page
            // are checked to see whether this page is a sub-report's page.
            if (p == pageIndex && isBand(*view)) {
                const int k = bandKindOf(*view);
                // A kind outside 0..21 is ignored rather than indexing past the array.
                if (k >= 0 && k < 22) present[std::size_t(k)] = true;
            }
            if (const auto* sub = dynamic_cast<const TfrSubReportView*>(view.get()))
                if (sub->SubPageIndex == pageIndex) subReportPage = true;
        }
    }
    std::array<bool, 22> enabled{};
    for (int k = 0; k < 22; ++k) {
        // Kinds 4..12, group headers and footers and child bands may appear any number of times;
        // every other kind is offered only while the page lacks it.
        const bool always = (k >= 4 && k <= 12) || k == bandkind::GroupHeader || k == bandkind::GroupFooter
            || k == bandkind::Child;
        bool on = always || !present[std::size_t(k)];
        // On a page shown by a sub-report, kinds 0..3 and 14..17 are never offered, even when
        // absent.
        if (subReportPage && (k <= 3 || (k >= 14 && k <= 17))) on = false;
        enabled[std::size_t(k)] = on;
    }
    return enabled;
}

// ---------------------------------------------------------------- state

DesignerDocument::DesignerDocument(TfrReport& report) : report_(report)
{
    // At least one page is created so page() always has a page to return.
    if (report_.Pages.Count() == 0) report_.Pages.Add();
    resetForNewTemplate();
}

DesignerDocument::~DesignerDocument()
{
    EngineContext& e = engine();
    // The engine's designer page is cleared only while it still points at this document's page.
    if (pageIndex_ < report_.Pages.Count() && e.DesignerPage == &page()) e.DesignerPage = nullptr;
}

// Nothing here notifies observers; undo history and every page's selection are dropped, and page 0
// becomes the engine's designer page.
void DesignerDocument::resetForNewTemplate()
{
    engine().CurrentReport = &report_;
    documentName_ = report_.TemplateFileName;
    loadFailed_ = report_.LoadFailed;
    modified_ = false;
    undo_.clear();
    redo_.clear();
    for (int p = 0; p < report_.Pages.Count(); ++p)
        for (const auto& view : report_.Pages.Items(p).PageObjects) view->Selected = false;
    firstSelectedId_ = -1;
    pageIndex_ = 0;
    engine().DesignerPage = &page();
}

void DesignerDocument::addObserver(DocumentObserver* observer) { observers_.push_back(observer); }

void DesignerDocument::removeObserver(DocumentObserver* observer) { std::erase(observers_, observer); }

std::string DesignerDocument::caption() const
{
    // In the locale's language: "设计器 - carry4.frf" under a Chinese one.
    const QString name = text::toQString(withoutFolder(documentName_));
    const QString caption = QCoreApplication::translate("DesignerDocument", "Designer - %1")
                                .arg(documentName_ == "Untitled"
                                         ? QCoreApplication::translate("DesignerDocument", "Untitled")
                                         : name);
    std::string gbk;
    // When the translated caption cannot be held in GBK, the English caption with the file name is
    // used instead.
    return text::tryUtf8ToGbk(caption.toStdString(), gbk) ? gbk : "Designer - " + withoutFolder(documentName_);
}

void DesignerDocument::setModified(bool modified)
{
    // Observers hear of a change only when the flag actually flips.
    if (modified_ == modified) return;
    modified_ = modified;
    for (DocumentObserver* o : observers_) o->documentChanged();
}

void DesignerDocument::changed(bool documentToo)
{
    // Observers hear page, then selection, then (optionally) document; selectionTouched tells
    // selection before page.
    for (DocumentObserver* o : observers_) o->pageChanged();
    for (DocumentObserver* o : observers_) o->selectionChanged();
    if (documentToo)
        for (DocumentObserver* o : observers_) o->documentChanged();
}

void DesignerDocument::notifyPageChanged()
{
    for (DocumentObserver* o : observers_) o->pageChanged();
}

void DesignerDocument::selectionTouched()
{
    for (DocumentObserver* o : observers_) o->selectionChanged();
    for (DocumentObserver* o : observers_) o->pageChanged();
}

// ---------------------------------------------------------------- pages

void DesignerDocument::showPage(int index)
{
    // An index out of range is ignored; otherwise the old page's selection is cleared before
    // switching, so no hidden page keeps selected objects.
    if (index < 0 || index >= pageCount()) return;
    for (const auto& view : page().PageObjects) view->Selected = false;
    firstSelectedId_ = -1;
    pageIndex_ = index;
    engine().CurrentReport = &report_;
    engine().DesignerPage = &page();
    changed(true);
}

void DesignerDocument::addPage()
{
    clearSelection();
    const int index = report_.Pages.Add();
    // modified_ is set directly; showPage's changed(true) then tells observers of the document
    // change.
    modified_ = true;
    showPage(index);
}

void DesignerDocument::addDialogPage()
{
    clearSelection();
    const int index = report_.Pages.Add();
    report_.Pages.Items(index).Type = pagetype::Dialog;
    modified_ = true;
    showPage(index);
}

bool DesignerDocument::removeCurrentPage()
{
    // The last remaining page is never removed.
    if (pageCount() <= 1) return false;
    const TfrPage* removed = &page();
    // Undo and redo entries keep a pointer to their page, so the removed page's entries are
    // dropped before the page is deleted.
    undo_.dropPage(removed);
    redo_.dropPage(removed);
    const int index = pageIndex_;
    // Sub-reports refer to pages by index: those after the removed one move up.
    for (int p = 0; p < pageCount(); ++p)
        for (const auto& view : report_.Pages.Items(p).PageObjects)
            if (auto* sub = dynamic_cast<TfrSubReportView*>(view.get()); sub && sub->SubPageIndex > index)
                --sub->SubPageIndex;
    // The engine's page pointer is cleared before deletion and set again by showPage, so it never
    // points at a deleted page.
    engine().DesignerPage = nullptr;
    report_.Pages.Delete(index);
    // Removing the last of three pages (index 2) shows page 1; removing an earlier page shows the
    // one that took its index.
    pageIndex_ = std::min(index, pageCount() - 1);
    modified_ = true;
    showPage(pageIndex_);
    return true;
}

// ---------------------------------------------------------------- selection

std::vector<TfrView*> DesignerDocument::selection() const
{
    std::vector<TfrView*> out;
    for (const auto& view : page().PageObjects)
        if (view->Selected) out.push_back(view.get());
    return out;
}

int DesignerDocument::selectedCount() const
{
    return static_cast<int>(std::count_if(page().PageObjects.begin(), page().PageObjects.end(),
                                          [](const auto& v) { return v->Selected; }));
}

TfrView* DesignerDocument::singleSelected() const
{
    const std::vector<TfrView*> selected = selection();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void DesignerDocument::select(TfrView& view, bool selected)
{
    // Selecting an already selected object, or deselecting an unselected one, changes nothing and
    // notifies no one.
    if (view.Selected == selected) return;
    // The first object of a selection leads the alignment palette while it
    // stays selected; once it is deselected, none does.
    if (selected && selectedCount() == 0) firstSelectedId_ = view.Id;
    view.Selected = selected;
    if (!selected && view.Id == firstSelectedId_) {
        firstSelectedId_ = -1;
    }
    selectionTouched();
}

void DesignerDocument::selectOnly(TfrView& view)
{
    for (const auto& v : page().PageObjects) v->Selected = false;
    firstSelectedId_ = -1;
    // Cleared first so that select() always sees a change and, with nothing else selected, makes
    // this object the lead.
    view.Selected = false;
    select(view, true);
}

void DesignerDocument::toggleSelected(TfrView& view) { select(view, !view.Selected); }

void DesignerDocument::clearSelection()
{
    for (const auto& v : page().PageObjects) v->Selected = false;
    firstSelectedId_ = -1;
    selectionTouched();
}

void DesignerDocument::selectAll()
{
    // The first object on the page leads only when nothing was selected before; otherwise the
    // existing lead stays.
    if (selectedCount() == 0 && !page().PageObjects.empty()) firstSelectedId_ = page().PageObjects.front()->Id;
    for (const auto& v : page().PageObjects) v->Selected = true;
    selectionTouched();
}

TfrView* DesignerDocument::referenceObject() const
{
    // The lead object while it stays selected; otherwise the earliest selected object in page
    // order, or null when nothing is selected.
    TfrView* first = objectById(firstSelectedId_);
    if (first && first->Selected) return first;
    const std::vector<TfrView*> selected = selection();
    return selected.empty() ? nullptr : selected.front();
}

TfrView* DesignerDocument::objectById(std::int32_t id) const
{
    // Any negative id (as -1, no lead) gives null without searching the page.
    if (id < 0) return nullptr;
    const int index = page().IndexOfId(id);
    return index < 0 ? nullptr : page().PageObjects[std::size_t(index)].get();
}

TfrView* DesignerDocument::objectAt(Point p) const
{
    const auto& objects = page().PageObjects;
    // Searched from the end, so the object drawn last (on top) is found first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (hitsObject(rectOf(**it), p)) return it->get();
    return nullptr;
}

// ---------------------------------------------------------------- undo

void DesignerDocument::record(UndoEntry entry)
{
    // With undo disabled nothing is kept, but the document is still marked modified; a new action
    // clears redo.
    if (!options_.DisableUndo) {
        undo_.push(std::move(entry));
        redo_.clear();
    }
    const bool wasModified = modified_;
    modified_ = true;
    // Observers hear of the document change only the first time it becomes modified.
    if (!wasModified)
        for (DocumentObserver* o : observers_) o->documentChanged();
}

void DesignerDocument::recordStep(UndoStep step)
{
    UndoEntry entry;
    entry.Page = &page();
    entry.Steps.push_back(std::move(step));
    record(std::move(entry));
}

void DesignerDocument::beginGesture()
{
    gestureOpen_ = true;
    gestureRecorded_ = false;
}

void DesignerDocument::endGesture()
{
    gestureOpen_ = false;
    gestureRecorded_ = false;
}

void DesignerDocument::recordModified(const std::vector<const TfrView*>& objects)
{
    // Within a gesture only the first call records, so a whole drag is one undo entry holding the
    // state from before the drag; beginGesture must come first and endGesture after.
    if (gestureOpen_ && gestureRecorded_) return;
    recordStep(modifiedStep(objects));
    if (gestureOpen_) gestureRecorded_ = true;
}

// Undo is offered only when the newest entry belongs to the shown page; older entries of this page
// wait behind it.
bool DesignerDocument::canUndo() const { return !undo_.empty() && undo_.newest().Page == &page(); }

bool DesignerDocument::canRedo() const { return !redo_.empty() && redo_.newest().Page == &page(); }

bool DesignerDocument::applyEntry(UndoBuffer& from, UndoBuffer& to)
{
    // Entries of another page wait until that page is shown again.
    if (from.empty() || from.newest().Page != &page()) return false;
    UndoEntry entry = from.takeNewest();
    UndoEntry back;
    back.Page = entry.Page;
    std::vector<std::int32_t> affected;
    // Steps are reverted newest first, and each revert yields its opposite step, so the entry
    // pushed to the other buffer replays correctly in its own reverse order.
    for (auto step = entry.Steps.rbegin(); step != entry.Steps.rend(); ++step)
        back.Steps.push_back(revertStep(page(), std::move(*step), affected));
    to.push(std::move(back));

    for (const auto& v : page().PageObjects) v->Selected = false;
    firstSelectedId_ = -1;
    for (std::int32_t id : affected)
        if (TfrView* view = objectById(id); view && !view->Selected) {
            view->Selected = true;
            if (firstSelectedId_ < 0) firstSelectedId_ = id;
        }
    modified_ = true;
    changed(true);
    return true;
}

bool DesignerDocument::undo() { return applyEntry(undo_, redo_); }

bool DesignerDocument::redo() { return applyEntry(redo_, undo_); }

} // namespace pemvora::report
