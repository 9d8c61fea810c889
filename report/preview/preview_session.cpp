// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's state and behaviour, without a window.

#include "report/preview/preview_session.h"

#include "platform/text/gbk.h"
#include "platform/value/numbertext.h"
#include "report/canvas/painter_canvas.h"
#include "report/engine/prepared_pages.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"

#include <QPainter>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace pemvora::report {

namespace {

// Rounds half to even to whole pixels, so the found box's offsets land on the same pixels in
// ShowFound and FoundBox.
int scaled(double v) { return static_cast<int>(roundHalfEven(v)); }

// "@n" with any integer n (a page link as the preview reads it: n <= 0 is the
// first page); nullopt for anything else.
std::optional<long long> pageLinkNumber(std::string_view url)
{
    // For example, "@3" gives 3 and "@-2" gives -2, while "@" and "@3x" give nullopt. from_chars
    // must consume every character after '@', and it rejects a leading '+'.
    if (url.size() < 2 || url.front() != '@') return std::nullopt;
    long long n = 0;
    const char* first = url.data() + 1;
    const char* last = url.data() + url.size();
    const auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc() || end != last) return std::nullopt;
    return n;
}

} // namespace

// Replaces the extension or appends one: "a.txt" becomes "a.frp" and "a" becomes "a.frp".
std::string withPreparedExtension(const std::string& fileName)
{
    std::filesystem::path path(fileName);
    path.replace_extension(".frp");
    return path.string();
}

PreviewSession::PreviewSession(TfrReport& report) : report_(report) {}

PreviewSession::~PreviewSession()
{
    // Clears the pages only while the report still holds the same page set that this session took.
    if (pages_ && report_.EMFPages == pages_) pages_->Clear();
}

// ---------------------------------------------------------------- pages

void PreviewSession::TakePages()
{
    // After PreparedPages runs, the session points at the report's EMFPages. Any old find hit is
    // dropped because it indexed the previous page set.
    PreparedPages(report_);
    pages_ = report_.EMFPages;
    found_.reset();
}

void PreviewSession::GiveBackPages()
{
    // With no pages held, PageCount is 0, so every page loop in the session runs zero times.
    pages_.reset();
    found_.reset();
}

int PreviewSession::PageCount() const { return pages_ ? pages_->Count() : 0; }

std::vector<Size> PreviewSession::Papers() const
{
    // Gives paper sizes in design pixels and page order, as layoutPages takes them.
    std::vector<Size> out;
    for (int i = 0; i < PageCount(); ++i) {
        const TfrPageMetrics& m = pages_->Page(i).Paper.metrics;
        out.push_back({m.PaperWidth, m.PaperHeight});
    }
    return out;
}

void PreviewSession::ReleaseAll()
{
    // Marks every page as out of use and drops its built objects. Paint rebuilds them only for the
    // pages in view.
    for (int i = 0; i < PageCount(); ++i) {
        pages_->Page(i).InUse = false;
        pages_->Page(i).PageObjects.reset();
    }
}

// ---------------------------------------------------------------- view

void PreviewSession::SetBoxSize(Size box)
{
    // An unchanged box skips the relayout, so repeated resize events cost nothing.
    if (box == box_) return;
    box_ = box;
    LayoutPages();
}

void PreviewSession::ResetView(bool resetPosition)
{
    const EngineContext& e = engine();
    // The stored mode is clamped to 0..3, so an out-of-range setting becomes Percent (below 0) or
    // TwoPages (above 3).
    zoom_ = {e.PreviewZoom, static_cast<ZoomMode>(std::clamp(e.PreviewZoomMode, 0, 3))};
    if (resetPosition) {
        curPage_ = 1;
        scroll_ = {};
    }
    // Keeps the current page within 1..PageCount, using 1 when there are no pages. OnPageChanged
    // below fires even if the page did not change.
    curPage_ = std::clamp(curPage_, 1, std::max(PageCount(), 1));
    LayoutPages();
    ReleaseAll();
    if (OnPageChanged) OnPageChanged(curPage_);
}

void PreviewSession::LayoutPages()
{
    // The modes fit page curPage_ - 1. zoom_.factor takes the computed factor, so the caption and
    // the saved setting show the real zoom. Scroll positions are clamped to the new ranges before
    // GoToPage scrolls to the current page's top.
    layout_ = layoutPages(Papers(), box_, zoom_, curPage_ - 1);
    zoom_.factor = layout_.factor;
    for (int i = 0; i < PageCount(); ++i) pages_->Page(i).LayoutRect = layout_.pages[static_cast<std::size_t>(i)];
    scroll_.x = std::clamp(scroll_.x, 0, layout_.horizontalRange);
    scroll_.y = std::clamp(scroll_.y, 0, layout_.verticalRange);
    GoToPage(curPage_);
}

void PreviewSession::PickZoom(int tag)
{
    // Horizontal scroll restarts at 0. The saved factor is the one the layout computed: for whole
    // page in an 800x600 box with a 794x1123 page, min(580/1123, 780/794) gives about 0.516.
    zoom_ = zoomForTag(tag, zoom_.factor);
    scroll_.x = 0;
    LayoutPages();
    EngineContext& e = engine();
    e.PreviewZoom = zoom_.factor;
    e.PreviewZoomMode = static_cast<int>(zoom_.mode);
}

void PreviewSession::SetVerticalPosition(int y)
{
    // Only vertical scrolling can change the current page; SetHorizontalPosition never does.
    scroll_.y = std::clamp(y, 0, layout_.verticalRange);
    UpdateCurrentFromScroll();
}

void PreviewSession::SetHorizontalPosition(int x) { scroll_.x = std::clamp(x, 0, layout_.horizontalRange); }

void PreviewSession::ScrollBy(int dx, int dy)
{
    SetHorizontalPosition(scroll_.x + dx);
    SetVerticalPosition(scroll_.y + dy);
}

void PreviewSession::UpdateCurrentFromScroll()
{
    if (const std::optional<int> page = pageAtScroll(layout_.pages, scroll_.y)) SetCurrent(*page + 1);
}

void PreviewSession::SetCurrent(int page)
{
    // Notifies listeners only on a real change.
    if (page == curPage_) return;
    curPage_ = page;
    if (OnPageChanged) OnPageChanged(curPage_);
}

void PreviewSession::GoToPage(int page)
{
    if (!HasPages()) return;
    // Puts the page's top kPageGap below the view's top. For example, a top of 1200 gives scroll
    // 1190, limited to verticalRange.
    SetCurrent(std::clamp(page, 1, PageCount()));
    const Rect& r = layout_.pages[static_cast<std::size_t>(curPage_ - 1)];
    scroll_.y = std::clamp(r.top - kPageGap, 0, layout_.verticalRange);
}

Rect PreviewSession::ScreenRect(int index) const
{
    // at() throws on an index outside the layout.
    Rect r = layout_.pages.at(static_cast<std::size_t>(index));
    r.left -= scroll_.x;
    r.right -= scroll_.x;
    r.top -= scroll_.y;
    r.bottom -= scroll_.y;
    return r;
}

std::optional<int> PreviewSession::PageAt(Point boxPoint) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (ScreenRect(i).contains(boxPoint)) return i;
    return std::nullopt;
}

// ---------------------------------------------------------------- mouse

PreviewSession::Pointed PreviewSession::Click(Point boxPoint)
{
    Pointed out;
    out.page = PageAt(boxPoint);
    if (!out.page) return out;
    const Rect r = ScreenRect(*out.page);
    // Converts the box point to design pixels by dividing by the zoom, truncating toward zero. For
    // example, 150 pixels right of the page's left edge at zoom 1.5 gives 100.
    const Point design{static_cast<int>((boxPoint.x - r.left) / zoom_.factor),
                       static_cast<int>((boxPoint.y - r.top) / zoom_.factor)};
    std::string url;
    int cursor = hitcursor::Default;
    try {
        // If HitTest throws, the exception's message becomes the status text.
        out.taken = pages_->HitTest(*out.page, design, url, cursor, true, &out.status);
    } catch (const std::exception& e) {
        out.status = text::gbkToUtf8(e.what());
    }
    out.status = text::gbkToUtf8(out.status);
    if (out.taken) {
        // A page link with n <= 0 goes to page 1, and links past the last page are ignored. A
        // taken click changes the current page in no other way.
        if (const std::optional<long long> n = pageLinkNumber(url)) {
            const long long target = std::max(*n, 1LL);
            if (target <= PageCount()) GoToPage(static_cast<int>(target));
        }
        return out;
    }
    // An untaken click on a page makes that page current without scrolling.
    SetCurrent(*out.page + 1);
    return out;
}

PreviewSession::Pointed PreviewSession::Hover(Point boxPoint)
{
    Pointed out;
    out.cursor = hitcursor::Default;
    out.page = PageAt(boxPoint);
    if (!out.page) return out;
    const Rect r = ScreenRect(*out.page);
    const Point design{static_cast<int>((boxPoint.x - r.left) / zoom_.factor),
                       static_cast<int>((boxPoint.y - r.top) / zoom_.factor)};
    std::string url;
    try {
        // Hover passes false where Click passes true and gives no status pointer. A throw counts
        // as not taken.
        out.taken = pages_->HitTest(*out.page, design, url, out.cursor, false);
    } catch (const std::exception&) {
        out.taken = false;
    }
    // Shows the raw link number, so "@0" reads "Page 0" even though clicking it goes to page 1.
    if (const std::optional<long long> n = pageLinkNumber(url)) out.status = fmt::format("Page {}", *n);
    else out.status = text::gbkToUtf8(url);
    return out;
}

// ---------------------------------------------------------------- painting

void PreviewSession::Paint(QPainter& painter, const Rect& viewport)
{
    // Paints at 96 dpi. The background colour differs when there are no pages.
    PainterCanvas canvas(painter, 96, 96, viewport);
    canvas.setBrush({HasPages() ? kPageBoxBackground : resolveColor(systemColor(15)), BrushStyle::Solid});
    canvas.fillRect(viewport);
    for (int i = 0; i < PageCount(); ++i) {
        TfrPreparedPage& page = pages_->Page(i);
        const Rect r = ScreenRect(i);
        // Only pages that intersect the viewport stay InUse, which is what PagesInUse reports.
        // Pages out of view free their objects.
        page.InUse = !r.isEmpty() && r.intersects(viewport);
        if (!page.InUse) {
            page.PageObjects.reset();
            continue;
        }
        // The frame is drawn unclipped: a rectangle, plus a second line one pixel inside along the
        // bottom and right edges.
        canvas.setClipRect(std::nullopt);
        canvas.setPen({kBlack, 1, PenStyle::Solid});
        canvas.setBrush({kWhite, BrushStyle::Solid});
        canvas.rectangle(r);
        canvas.moveTo(r.left + 1, r.bottom);
        canvas.lineTo(r.right, r.bottom);
        canvas.lineTo(r.right, r.top + 1);
        // Clipping to the frame's interior keeps page content from drawing over the border.
        canvas.setClipRect(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        try {
            pages_->Draw(i, canvas, pageDrawRect(page, r, zoom_.factor));
        } catch (const std::exception&) {
            // A page whose records cannot be read shows as a blank sheet; the
            // file was checked whole when it was read, so this is a page the
            // program itself damaged and there is nothing better to show.
            page.PageObjects.reset();
        }
    }
    canvas.setClipRect(std::nullopt);
    // Drawing made each page's rebuilt objects the engine's current page, and
    // pages out of view have just freed theirs.
    engine().CurrentPage = nullptr;
    // Marks the hit by XOR-ing white, which inverts the pixels beneath it rather than covering
    // them.
    if (const std::optional<Rect> box = FoundBox(); box && box->intersects(viewport)) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(box->left, box->top, box->width(), box->height()), Qt::white);
        painter.restore();
    }
}

std::vector<int> PreviewSession::PagesInUse() const
{
    std::vector<int> out;
    for (int i = 0; i < PageCount(); ++i)
        if (pages_->Page(i).InUse) out.push_back(i);
    return out;
}

// ---------------------------------------------------------------- find

bool PreviewSession::Find(const std::string& text, bool caseSensitive, bool fromFirstPage)
{
    // Starts the search at the current page. FindNext passes the current page again, so a page
    // change between calls reaches the search.
    search_.Start(text, caseSensitive, fromFirstPage, curPage_);
    return ShowNextHit();
}

bool PreviewSession::FindNext()
{
    search_.Resume(curPage_);
    return ShowNextHit();
}

bool PreviewSession::ShowNextHit()
{
    // The old hit is cleared first, so a failed or throwing search leaves nothing highlighted.
    found_.reset();
    if (!pages_ || !search_.HasText()) return false;
    try {
        found_ = search_.Next(*pages_);
    } catch (const std::exception&) {
        found_.reset();
    }
    if (!found_) return false;
    ShowFound();
    return true;
}

void PreviewSession::ShowFound()
{
    // Scales the hit box from design pixels into page-box pixels. Each axis scrolls only when the
    // box is not already inside the view.
    SetCurrent(found_->page + 1);
    const Rect& placed = layout_.pages[static_cast<std::size_t>(found_->page)];
    const double z = zoom_.factor;
    const Rect box{placed.left + scaled(found_->box.left * z), placed.top + scaled(found_->box.top * z),
                   placed.left + scaled(found_->box.right * z), placed.top + scaled(found_->box.bottom * z)};
    scroll_.x = scrollToShow(scroll_.x, box_.width, layout_.horizontalRange, box.left, box.right);
    scroll_.y = scrollToShow(scroll_.y, box_.height, layout_.verticalRange, box.top, box.bottom);
}

std::optional<Rect> PreviewSession::FoundBox() const
{
    // The page index is checked against PageCount so that a hit beyond the current page set shows
    // nothing.
    if (!found_ || found_->page >= PageCount()) return std::nullopt;
    const Rect r = ScreenRect(found_->page);
    const double z = zoom_.factor;
    return Rect{r.left + scaled(found_->box.left * z), r.top + scaled(found_->box.top * z),
                r.left + scaled(found_->box.right * z), r.top + scaled(found_->box.bottom * z)};
}

// ---------------------------------------------------------------- page editing

void PreviewSession::DeletePage()
{
    // Removes the current page, then returns to page 1 with scroll 0.
    if (!CanDeletePage()) return;
    pages_->Delete(curPage_ - 1);
    found_.reset();
    ResetView(true);
}

bool PreviewSession::AddPage()
{
    // Inserts at the current page's index, passing the report's first page, and keeps the view
    // position. Returns false when there are no pages or no report pages.
    if (!pages_ || report_.Pages.Count() == 0) return false;
    pages_->Insert(curPage_ - 1, report_.Pages[0]);
    found_.reset();
    ResetView(false);
    return true;
}

// ---------------------------------------------------------------- files

void PreviewSession::Open(const std::string& fileName)
{
    // The file is read whole before the pages change.
    RunOnReportPages([&] { LoadPreparedReport(report_, fileName); });
    // Runs after the guard's ResetView(false), so an opened file always starts at page 1 with
    // scroll 0.
    ResetView(true);
}

std::string PreviewSession::Save(const std::string& fileName)
{
    // Returns the name actually written, which always has the .frp extension.
    const std::string name = withPreparedExtension(fileName);
    SavePreparedReport(report_, name);
    return name;
}

void PreviewSession::RunOnReportPages(const std::function<void()>& action)
{
    // The guard's destructor takes the pages again and resets the view even when the action
    // throws, so the session always ends up pointing at the report's current pages.
    struct TakeAgain {
        PreviewSession& session;
        ~TakeAgain()
        {
            session.TakePages();
            session.ResetView(false);
        }
    } takeAgain{*this};
    action();
}

} // namespace pemvora::report
