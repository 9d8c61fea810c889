// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/designer_page.h"

#include "report/canvas/painter_canvas.h"
#include "report/model/engine_context.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pemvora::report {

KeyModifiers modifiersOf(Qt::KeyboardModifiers m)
{
    // Only Shift, Ctrl and Alt are passed on, in that order; other modifiers are dropped.
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
}

namespace {

QColor qcolor(Color c)
{
    // The resolved value keeps red in the lowest byte, green in the next and blue in the third.
    const Color rgbValue = resolveColor(c);
    return QColor(int(rgbValue & 0xFF), int((rgbValue >> 8) & 0xFF), int((rgbValue >> 16) & 0xFF));
}

Qt::CursorShape cursorOf(PointerShape shape)
{
    switch (shape) {
    case PointerShape::SizeDiagonalDown: return Qt::SizeFDiagCursor;
    case PointerShape::SizeDiagonalUp: return Qt::SizeBDiagCursor;
    case PointerShape::SizeHorizontal: return Qt::SizeHorCursor;
    case PointerShape::SizeVertical: return Qt::SizeVerCursor;
    case PointerShape::Split: return Qt::SplitHCursor;
    case PointerShape::Cross: return Qt::CrossCursor;
    // The pencil has no cursor of its own and shares the cross.
    case PointerShape::Pencil: return Qt::CrossCursor;
    case PointerShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

} // namespace

TfrDesignerPage::TfrDesignerPage(DesignerDocument& document, PageInteraction& mouse, QWidget* parent)
    : QWidget(parent), doc_(document), mouse_(mouse)
{
    // Strong focus lets the page take keys after a click, and mouse tracking delivers moves with
    // no button held. The widget paints every pixel itself, so Qt need not clear it first. Because
    // the page registers as an observer here and leaves only in the destructor, the document must
    // outlive it.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    doc_.addObserver(this);
    updatePageSize();
}

TfrDesignerPage::~TfrDesignerPage() { doc_.removeObserver(this); }

// A widget point (30, 30) is the page point (6, 6).
Point TfrDesignerPage::toPage(QPoint p) const { return {p.x() - kBorder, p.y() - kBorder}; }

QPoint TfrDesignerPage::toWidget(Point p) const { return {p.x + kBorder, p.y + kBorder}; }

QSize TfrDesignerPage::pageSize() const
{
    const TfrPage& page = doc_.page();
    // A dialog page uses its own Width and Height. A report page uses the paper size, grown under
    // UnlimitedHeight to the lowest object's bottom plus 100: paper 1000 high with an object at
    // Top 1200, Height 50 gives 1350.
    if (page.Type == pagetype::Dialog) return {page.Width, page.Height};
    int height = page.Paper.metrics.PaperHeight;
    if (doc_.options().UnlimitedHeight) {
        for (const auto& v : page.PageObjects) height = std::max(height, v->Top + v->Height + 100);
    }
    return {page.Paper.metrics.PaperWidth, height};
}

void TfrDesignerPage::updatePageSize()
{
    const QSize size = pageSize();
    // The border is added on both sides so the scroll area's extent covers it.
    setFixedSize(size.width() + 2 * kBorder, size.height() + 2 * kBorder);
}

void TfrDesignerPage::pageChanged()
{
    // A page switch or an edit can change the page's size, so both notifications resize before
    // repainting.
    updatePageSize();
    update();
}

void TfrDesignerPage::selectionChanged() { update(); }

void TfrDesignerPage::documentChanged()
{
    updatePageSize();
    update();
}

void TfrDesignerPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The order is the surround, paper, background picture, band area, grid, objects and then the
    // selection, so handles stay on top of everything.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    const TfrPage& page = doc_.page();
    const QSize size = pageSize();
    painter.translate(kBorder, kBorder);
    const QRect paper(0, 0, size.width(), size.height());
    painter.fillRect(paper, page.Type == pagetype::Dialog ? qcolor(page.WindowColor) : QColor(Qt::white));
    // The scanned form at its true size, under everything the template draws.
    if (page.Type == pagetype::Report && background()) {
        painter.save();
        painter.setClipRect(paper);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(backgroundRect(*background_), background_->image);
        painter.restore();
    }

    if (page.Type == pagetype::Report) {
        // The band area, as the band engine will use it.
        painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        // With a 1-pixel pen Qt's drawRect covers one pixel more than the width and height given,
        // hence the -1.
        painter.drawRect(page.LeftEdge(), page.TopEdge(), page.RightEdge() - page.LeftEdge() - 1,
                         page.BottomEdge() - page.TopEdge() - 1);
    }
    if (doc_.grid().Show && doc_.grid().Size >= 2) {
        const int g = doc_.grid().Size;
        painter.setPen(QColor(160, 160, 160));
        // The dots of the part to be painted only: a large page scrolled
        // holds millions of them.
        const QRect area = event->rect().translated(-kBorder, -kBorder).intersected(paper);
        // area lies within the paper, so it is never negative and the division rounds down to the
        // grid. A left edge of 37 with grid 8 starts at 32.
        for (int y = area.top() / g * g; y <= area.bottom(); y += g)
            for (int x = area.left() / g * g; x <= area.right(); x += g) painter.drawPoint(x, y);
    }
    paintObjects(painter);
    paintSelection(painter);
}

const std::optional<BackgroundPicture>& TfrDesignerPage::background()
{
    // The picture is read again whenever the report's template name differs from the name it was
    // last read for.
    if (backgroundOf_ != doc_.report().TemplateFileName) reloadBackground();
    return background_;
}

void TfrDesignerPage::setBackground(std::optional<BackgroundPicture> background)
{
    background_ = std::move(background);
    // Recording the current name keeps background() from replacing this picture with the file's
    // until the template name changes.
    backgroundOf_ = doc_.report().TemplateFileName;
    update();
}

void TfrDesignerPage::reloadBackground()
{
    backgroundOf_ = doc_.report().TemplateFileName;
    background_ = readBackground(*backgroundOf_);
    update();
}

void TfrDesignerPage::paintObjects(QPainter& painter)
{
    // The engine's shared state is set before painting so the views draw against the page being
    // designed, with band titles placed as the options say.
    EngineContext& e = engine();
    e.Running = 0;
    e.DesignerPage = &doc_.page();
    e.CurrentPage = &doc_.page();
    e.BandTitlesOutside = doc_.options().BandTitles;
    painter.save();
    // 96 by 96 keeps one screen pixel per design pixel.
    PainterCanvas canvas(painter, 96, 96, std::nullopt);
    // A template read from a file may hold an object that cannot draw itself
    // (a broken picture): the others are still shown.
    for (const auto& view : doc_.page().PageObjects) {
        try {
            // A view that throws is skipped; the views after it still paint.
            view->Paint(canvas);
        } catch (const std::exception&) {
        }
    }
    // Restoring the painter here keeps the views' pens and transforms out of the selection
    // drawing.
    painter.restore();
}

void TfrDesignerPage::paintSelection(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto square = [&](Point p, const QColor& color) {
        // A 5 by 5 square centred on the handle point.
        painter.fillRect(QRect(p.x - 2, p.y - 2, 5, 5), color);
    };
    const std::vector<TfrView*> selected = doc_.selection();
    // One selection gets all eight black handles. Several get four gray corners each, plus the
    // black scale handle while the interaction offers one.
    if (selected.size() == 1) {
        const ViewRect r = rectOf(*selected.front());
        for (Handle h : kHandles) square(handlePoint(r, h), Qt::black);
    } else {
        for (const TfrView* v : selected) {
            const ViewRect r = rectOf(*v);
            for (Handle h : {Handle::TopLeft, Handle::TopRight, Handle::BottomLeft, Handle::BottomRight})
                square(handlePoint(r, h), Qt::darkGray);
        }
        if (const auto h = mouse_.scaleHandle()) square(*h, Qt::black);
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    if (const auto band = mouse_.rubberBand()) painter.drawRect(band->Left, band->Top, band->Width, band->Height);
    if (const auto line = mouse_.lineBeingDrawn())
        painter.drawLine(line->first.x, line->first.y, line->second.x, line->second.y);
}

void TfrDesignerPage::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const MouseButton button = event->button() == Qt::RightButton ? MouseButton::Right : MouseButton::Left;
    // Only left and right presses reach the interaction.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    const PressResult result = mouse_.press(toPage(event->pos()), modifiersOf(event->modifiers()), button);
    update();
    // The press result decides whether the popup menu is wanted, given at screen coordinates.
    if (result.OpenPopupMenu) emit popupMenuRequested(event->globalPosition().toPoint());
}

void TfrDesignerPage::mouseMoveEvent(QMouseEvent* event)
{
    const Point p = toPage(event->pos());
    const KeyModifiers keys = modifiersOf(event->modifiers());
    // While dragging, the interaction moves and the page repaints. Otherwise only the cursor
    // follows what lies under the pointer.
    if (mouse_.dragging()) {
        mouse_.move(p, keys);
        update();
    } else {
        setCursor(cursorOf(mouse_.pointerAt(p, keys)));
    }
    // Emitted on every move, dragging or not.
    emit pointerMoved(p);
}

void TfrDesignerPage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release ends a drag.
    if (event->button() != Qt::LeftButton || !mouse_.dragging()) return;
    const ReleaseResult result = mouse_.release(toPage(event->pos()), modifiersOf(event->modifiers()));
    update();
    // When a tool has just created an object, the window hears of it and whether its editor should
    // open.
    if (result.Inserted) emit objectInserted(result.Inserted, result.OpenEditor);
}

void TfrDesignerPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // With two or more objects selected a double click does nothing.
    if (doc_.selectedCount() == 1) emit editRequested(event->modifiers().testFlag(Qt::ControlModifier));
    else if (doc_.selectedCount() == 0) emit pageOptionsRequested();
}

void TfrDesignerPage::keyPressEvent(QKeyEvent* event)
{
    // Keys the window does not handle go to QWidget's default handling.
    if (keyHandler && keyHandler(event)) {
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pemvora::report
