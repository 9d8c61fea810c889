// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/page_interaction.h"

#include "report/model/objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace pemvora::report {

namespace {

// Tells a band apart from other objects; rubber-band selection, line snapping and the band drag
// all depend on this test.
bool isBand(const TfrView& v) { return v.ObjectKind == kind::Band; }
// True when any bit of the mask is set in the object's Restrictions, so a mask with several bits
// matches if any one of them is set.
bool restricted(const TfrView& v, std::uint8_t bit) { return (v.Restrictions & bit) != 0; }

// Maps an insertion tool to the object kind that insertObject is given; Select has no kind and
// yields -1, but press only starts an Insert drag for tools other than Select.
int kindOfTool(DesignTool tool)
{
    switch (tool) {
    case DesignTool::Text: return kind::Memo;
    case DesignTool::Band: return kind::Band;
    case DesignTool::Picture: return kind::Picture;
    case DesignTool::SubReport: return kind::SubReport;
    case DesignTool::Line: return kind::Line;
    case DesignTool::Select: break;
    }
    return -1;
}

// Distance in design pixels, on each axis, within which a line end jumps to an object's corner.
constexpr int kLineCornerReach = 4;

} // namespace

void PageInteraction::setTool(DesignTool tool, bool keepDown)
{
    tool_ = tool;
    keepTool_ = keepDown;
}

// Looks at every ordered pair of selected objects where a's right edge equals b's left edge and
// their vertical ranges overlap. For example, a at Left 10 Width 40 and b at Left 50 give an edge
// at x 50, so a point with x from 48 to 52 inside the shared rows hits it. The first matching pair
// in selection order wins.
std::optional<std::pair<std::int32_t, std::int32_t>> PageInteraction::splitEdgeAt(Point p) const
{
    const std::vector<TfrView*> selected = doc_.selection();
    for (const TfrView* a : selected)
        for (const TfrView* b : selected) {
            if (a == b || a->Left + a->Width != b->Left) continue;
            const int top = std::max(a->Top, b->Top);
            const int bottom = std::min(a->Top + a->Height, b->Top + b->Height);
            if (bottom <= top) continue;
            const int edge = b->Left;
            if (p.x >= edge - 2 && p.x <= edge + 2 && p.y >= top && p.y <= bottom) return std::make_pair(a->Id, b->Id);
        }
    return std::nullopt;
}

// Needs at least two selected objects; a single selection uses its own sizing handles instead.
std::optional<Point> PageInteraction::scaleHandle() const
{
    const std::vector<TfrView*> selected = doc_.selection();
    if (selected.size() < 2) return std::nullopt;
    const TfrView* last = selected.back();
    return Point{last->Left + last->Width, last->Top + last->Height};
}

// Checks in the same order as press (tool, sizing handles of a single selection, scaling handle,
// shared edge), so the pointer shape shows what a press at that point would start.
PointerShape PageInteraction::pointerAt(Point p, KeyModifiers) const
{
    if (tool_ == DesignTool::Line) return PointerShape::Pencil;
    if (tool_ != DesignTool::Select) return PointerShape::Cross;
    if (const TfrView* single = doc_.singleSelected()) {
        switch (handleAt(rectOf(*single), p)) {
        case Handle::TopLeft:
        case Handle::BottomRight: return PointerShape::SizeDiagonalDown;
        case Handle::TopRight:
        case Handle::BottomLeft: return PointerShape::SizeDiagonalUp;
        case Handle::Left:
        case Handle::Right: return PointerShape::SizeHorizontal;
        case Handle::Top:
        case Handle::Bottom: return PointerShape::SizeVertical;
        case Handle::None: break;
        }
    }
    if (const auto h = scaleHandle(); h && handleSquareContains(*h, p)) return PointerShape::SizeDiagonalDown;
    if (splitEdgeAt(p)) return PointerShape::Split;
    return PointerShape::Arrow;
}

// Snapshots every selected object's rectangle before beginGesture, so each later move of the drag
// is computed from these start rectangles and not added onto the last step.
void PageInteraction::startObjectDrag(Drag kind)
{
    drag_ = kind;
    start_.clear();
    for (const TfrView* v : doc_.selection()) start_.emplace_back(v->Id, rectOf(*v));
    doc_.beginGesture();
}

// Every press resets the drag. Later branches only run when the earlier ones did not claim the
// point, so handles win over the scaling handle, which wins over a shared edge, which wins over
// plain hit-testing.
PressResult PageInteraction::press(Point p, KeyModifiers keys, MouseButton button)
{
    PressResult result;
    pressPoint_ = currentPoint_ = p;
    drag_ = Drag::None;

    if (button == MouseButton::Right) {
        TfrView* hit = doc_.objectAt(p);
        // A right click on an unselected object selects only that object before the menu opens; a
        // right click inside the current selection keeps it.
        if (hit && !hit->Selected) doc_.selectOnly(*hit);
        result.OpenPopupMenu = true;
        return result;
    }
    if (tool_ == DesignTool::Line) {
        doc_.clearSelection();
        pressPoint_ = currentPoint_ = snapLinePoint(p, keys);
        drag_ = Drag::Line;
        return result;
    }
    // Ctrl with the selection tool starts a rubber band even over objects. Any other tool starts
    // an insertion. Both begin from an empty selection.
    if (tool_ != DesignTool::Select || keys.Ctrl) {
        doc_.clearSelection();
        drag_ = tool_ != DesignTool::Select ? Drag::Insert : Drag::Rubber;
        return result;
    }

    if (const TfrView* single = doc_.singleSelected()) {
        handle_ = handleAt(rectOf(*single), p);
        if (handle_ != Handle::None) {
            startObjectDrag(Drag::Resize);
            return result;
        }
    }
    if (const auto h = scaleHandle(); h && handleSquareContains(*h, p)) {
        startObjectDrag(Drag::Scale);
        // The scaling origin is the smallest Left and smallest Top among the start rectangles;
        // only its Left and Top are read later.
        int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
        for (const auto& [id, r] : start_) {
            left = std::min(left, r.Left);
            top = std::min(top, r.Top);
        }
        scaleBox_ = {left, top, 0, 0};
        scaleHandleStart_ = *h;
        return result;
    }
    if (const auto pair = splitEdgeAt(p)) {
        split_ = *pair;
        startObjectDrag(Drag::Split);
        return result;
    }

    TfrView* hit = doc_.objectAt(p);
    if (!hit) {
        doc_.clearSelection();
        drag_ = Drag::Rubber;
        return result;
    }
    // Shift toggles the hit object and may deselect it, in which case the press starts nothing.
    if (keys.Shift) doc_.toggleSelected(*hit);
    else if (!hit->Selected) doc_.selectOnly(*hit);
    if (!hit->Selected) return result;

    // A band dragged on its own takes the objects lying inside it along.
    if (isBand(*hit) && doc_.selectedCount() == 1 && !keys.Alt) {
        const ViewRect band = rectOf(*hit);
        for (const auto& v : doc_.page().PageObjects)
            if (!isBand(*v) && liesWithin(rectOf(*v), band)) doc_.select(*v);
    }
    startObjectDrag(Drag::Move);
    return result;
}

// Only the object drags change the page while the mouse moves; rubber band and insertion just
// track currentPoint_ for rubberBand().
void PageInteraction::move(Point p, KeyModifiers keys)
{
    currentPoint_ = p;
    switch (drag_) {
    case Drag::Move:
    case Drag::Resize:
    case Drag::Scale:
    case Drag::Split: applyDrag(p, keys); break;
    // The line's end point is snapped while dragging, so the preview matches what finishLine will
    // insert.
    case Drag::Line: currentPoint_ = snapLinePoint(p, keys); break;
    default: break;
    }
}

void PageInteraction::applyDrag(Point p, KeyModifiers keys)
{
    // Offsets are always measured from the press point, never from the previous move, so applying
    // the same point twice gives the same result.
    int dx = p.x - pressPoint_.x, dy = p.y - pressPoint_.y;
    if (alignOn(keys)) {
        // Whole grid steps only; a shorter movement does nothing yet.
        dx = truncToGrid(dx, doc_.grid().Size);
        dy = truncToGrid(dy, doc_.grid().Size);
    }

    std::vector<std::pair<TfrView*, ViewRect>> placements;
    const auto startOf = [&](std::int32_t id) -> const ViewRect* {
        for (const auto& [sid, r] : start_)
            if (sid == id) return &r;
        return nullptr;
    };

    // A split moves the shared edge: a grows by dx and b shrinks by dx, so their combined width
    // stays the same. Either object ending at zero width or less stops the step.
    if (drag_ == Drag::Split) {
        TfrView* a = doc_.objectById(split_.first);
        TfrView* b = doc_.objectById(split_.second);
        const ViewRect* ra = startOf(split_.first);
        const ViewRect* rb = startOf(split_.second);
        if (!a || !b || !ra || !rb) return;
        if (restricted(*a, restrict::DontSize) || restricted(*b, restrict::DontSize)
            || restricted(*b, restrict::DontMove))
            return;
        if (ra->Width + dx <= 0 || rb->Width - dx <= 0) return;
        placements.push_back({a, {ra->Left, ra->Top, ra->Width + dx, ra->Height}});
        placements.push_back({b, {rb->Left + dx, rb->Top, rb->Width - dx, rb->Height}});
    } else {
        double kx = 1.0, ky = 1.0;
        if (drag_ == Drag::Scale) {
            // Scale factor per axis is the handle's new distance from the origin over its old one.
            // For example, origin Left 100 and handle x 300 give a span of 200; dx 100 makes kx
            // 1.5, and an object at Left 150 Width 40 becomes Left 175 Width 60. A zero span
            // leaves that axis at 1.0; factors never go below zero.
            const int spanX = scaleHandleStart_.x - scaleBox_.Left, spanY = scaleHandleStart_.y - scaleBox_.Top;
            if (spanX > 0) kx = std::max(0.0, double(spanX + dx) / spanX);
            if (spanY > 0) ky = std::max(0.0, double(spanY + dy) / spanY);
        }
        for (const auto& [id, r0] : start_) {
            TfrView* v = doc_.objectById(id);
            if (!v) continue;
            ViewRect r = r0;
            if (drag_ == Drag::Move) {
                // Restricted objects keep their start rectangle and are left out of this step,
                // while the other objects in the selection still move.
                if (restricted(*v, restrict::DontMove)) continue;
                r.Left += dx;
                r.Top += dy;
            } else if (drag_ == Drag::Resize) {
                if (restricted(*v, restrict::DontSize)) continue;
                if (movesLeftEdge(handle_)) {
                    // The left edge cannot pass the right one. With Width 30 and dx 50, d becomes
                    // 30, leaving Left moved by 30 and Width 0.
                    const int d = std::min(dx, r0.Width);
                    r.Left += d;
                    r.Width -= d;
                }
                if (movesRightEdge(handle_)) r.Width = std::max(0, r0.Width + dx);
                if (movesTopEdge(handle_)) {
                    const int d = std::min(dy, r0.Height);
                    r.Top += d;
                    r.Height -= d;
                }
                if (movesBottomEdge(handle_)) r.Height = std::max(0, r0.Height + dy);
            } else {
                if (restricted(*v, restrict::DontSize)) continue;
                r.Left = scaleBox_.Left + int(std::lround((r0.Left - scaleBox_.Left) * kx));
                r.Top = scaleBox_.Top + int(std::lround((r0.Top - scaleBox_.Top) * ky));
                r.Width = int(std::lround(r0.Width * kx));
                r.Height = int(std::lround(r0.Height * ky));
            }
            placements.push_back({v, r});
        }
    }

    // Drops objects already at their target, so a press and release without any effective movement
    // records no undo entry and sends no page change.
    std::erase_if(placements, [](const auto& pl) { return rectOf(*pl.first) == pl.second; });
    if (placements.empty()) return;
    // The first change of the drag records the entry; the rest of the drag adds to it.
    std::vector<const TfrView*> touched;
    // Every dragged object is passed to recordModified, including ones that are not changing in
    // this step.
    for (const auto& [id, r] : start_)
        if (const TfrView* v = doc_.objectById(id)) touched.push_back(v);
    doc_.recordModified(touched);
    for (auto& [v, r] : placements) v->PlaceAt(r.Left, r.Top, r.Width, r.Height);
    doc_.notifyPageChanged();
}

// Objects other than bands that touch the band are preferred. Bands are taken only when no other
// object is touched, so a band is not picked up along with its contents. The selection was cleared
// at press, and these objects are added to it.
void PageInteraction::finishRubberBand(Point p)
{
    const ViewRect band = normalizedRect(pressPoint_, p);
    std::vector<TfrView*> chosen;
    for (const auto& v : doc_.page().PageObjects)
        if (!isBand(*v) && touchesOrOverlaps(rectOf(*v), band)) chosen.push_back(v.get());
    if (chosen.empty())
        for (const auto& v : doc_.page().PageObjects)
            if (touchesOrOverlaps(rectOf(*v), band)) chosen.push_back(v.get());
    for (TfrView* v : chosen) doc_.select(*v);
}

ReleaseResult PageInteraction::finishInsert(Point p, KeyModifiers keys)
{
    ReleaseResult result;
    // With alignment on, both corners are floored to the grid, so with grid 8 a press at 13 and a
    // release at 30 span 8 to 24.
    const int g = doc_.grid().Size;
    Point a = pressPoint_, b = p;
    if (alignOn(keys)) {
        a = {floorToGrid(a.x, g), floorToGrid(a.y, g)};
        b = {floorToGrid(b.x, g), floorToGrid(b.y, g)};
    }
    ViewRect rect = normalizedRect(a, b);
    // A click without a drag compares the raw points, not the snapped ones, and inserts a
    // default-sized object at the snapped press point.
    if (pressPoint_ == p) {
        if (tool_ == DesignTool::Text) {
            const auto [w, h] = doc_.defaultTextSize();
            rect = {a.x, a.y, w, h};
        } else {
            rect = {a.x, a.y, 36, 36};
        }
    }
    int bandKind = bandkind::None;
    if (tool_ == DesignTool::Band) {
        // A band needs a kind. Without a chooser, or when the chooser returns nullopt, nothing is
        // inserted, and Inserted stays null.
        const std::optional<int> chosen = chooseBandKind ? chooseBandKind() : std::nullopt;
        if (!chosen) return result;
        bandKind = *chosen;
    }
    result.Inserted = doc_.insertObject(kindOfTool(tool_), rect, bandKind);
    result.OpenEditor = result.Inserted && doc_.options().EditAfterInsert;
    return result;
}

Point PageInteraction::snapLinePoint(Point p, KeyModifiers keys) const
{
    // Corners are checked in page order, and the first object corner within reach on both axes
    // wins over the grid.
    if (!alignOn(keys)) return p;
    for (const auto& v : doc_.page().PageObjects) {
        if (isBand(*v)) continue;
        const ViewRect r = rectOf(*v);
        for (Point corner : {Point{r.Left, r.Top}, Point{r.Left + r.Width, r.Top}, Point{r.Left, r.Top + r.Height},
                             Point{r.Left + r.Width, r.Top + r.Height}})
            if (std::abs(corner.x - p.x) <= kLineCornerReach && std::abs(corner.y - p.y) <= kLineCornerReach)
                return corner;
    }
    const int g = doc_.grid().Size;
    return {roundToGridEven(p.x, g), roundToGridEven(p.y, g)};
}

ReleaseResult PageInteraction::finishLine(Point p, KeyModifiers keys)
{
    ReleaseResult result;
    const Point end = snapLinePoint(p, keys);
    // A line whose end snaps back onto its start point is not inserted.
    if (end == pressPoint_) return result;
    result.Inserted = doc_.insertObject(kind::Line, normalizedRect(pressPoint_, end));
    return result;
}

ReleaseResult PageInteraction::release(Point p, KeyModifiers keys)
{
    ReleaseResult result;
    // drag_ is copied before it is reset, because the finishing steps below need the kind of drag
    // that just ended.
    const Drag drag = drag_;
    // The release point is applied as a last move, so the end result does not depend on whether a
    // move event arrived at the exact release point.
    if (drag == Drag::Move || drag == Drag::Resize || drag == Drag::Scale || drag == Drag::Split) applyDrag(p, keys);
    drag_ = Drag::None;
    switch (drag) {
    case Drag::Move:
    case Drag::Resize:
    case Drag::Scale:
    case Drag::Split: doc_.endGesture(); break;
    case Drag::Rubber: finishRubberBand(p); break;
    case Drag::Insert: result = finishInsert(p, keys); break;
    case Drag::Line: result = finishLine(p, keys); break;
    case Drag::None: break;
    }
    // Even an insertion that was cancelled or came to nothing returns to the selection tool unless
    // keepTool_ is set.
    if ((drag == Drag::Insert || drag == Drag::Line) && !keepTool_) tool_ = DesignTool::Select;
    start_.clear();
    return result;
}

// Closes an open object drag's gesture without applying the pointer again, so the changes made so
// far stay as one undo entry.
void PageInteraction::cancel()
{
    if (drag_ == Drag::Move || drag_ == Drag::Resize || drag_ == Drag::Scale || drag_ == Drag::Split)
        doc_.endGesture();
    drag_ = Drag::None;
    start_.clear();
    tool_ = DesignTool::Select;
    keepTool_ = false;
}

std::optional<ViewRect> PageInteraction::rubberBand() const
{
    // An insertion drag also shows its rectangle. The preview is not snapped to the grid, while
    // finishInsert snaps the rectangle.
    if (drag_ != Drag::Rubber && drag_ != Drag::Insert) return std::nullopt;
    return normalizedRect(pressPoint_, currentPoint_);
}

std::optional<std::pair<Point, Point>> PageInteraction::lineBeingDrawn() const
{
    if (drag_ != Drag::Line) return std::nullopt;
    return std::make_pair(pressPoint_, currentPoint_);
}

} // namespace pemvora::report
