// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The page area of the preview: the page box and its bars, buttons and labels.

#include "report/preview/preview_widgets.h"

#include "report/engine/prepared_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pemvora::report {

namespace {

// Truncates each coordinate toward zero, so 12.7 becomes 12 and -0.5 becomes 0; the session works
// in whole pixels.
Point toPoint(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

} // namespace

// ---------------------------------------------------------------- page box

PreviewPageBox::PreviewPageBox(PreviewSession& session, PreviewArea& area)
    : QWidget(&area), session_(session), area_(area)
{
    setObjectName(QStringLiteral("PageBox"));
    // Mouse tracking makes mouseMoveEvent run with no button held, which the hover status and the
    // link cursor need.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not erase the widget before paintEvent, so the session's Paint
    // has to cover every pixel of the exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 40);
    setWhatsThis(tr("The pages of the report. Drag them with the mouse, click a link to follow it, "
                    "and use the right button for the zoom menu."));
}

void PreviewPageBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect r = event->rect();
    // QRect's right and bottom are inclusive, so adding 1 gives the exclusive edge: an exposed
    // rectangle at 0,0 of 100 by 50 reaches the session as {0, 0, 100, 50}.
    session_.Paint(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void PreviewPageBox::resizeEvent(QResizeEvent*)
{
    // The session gets the new size before Sync, so the bars are set from the layout the session
    // reports after the change.
    session_.SetBoxSize({width(), height()});
    area_.Sync();
}

void PreviewPageBox::mousePressEvent(QMouseEvent* event)
{
    // Without pages a press starts no drag, follows no link and opens no menu.
    if (!session_.HasPages()) return;
    if (event->button() == Qt::RightButton) {
        // The area only emits the global position; the commands choose between the embedding menu
        // and the zoom menu.
        emit area_.contextMenuWanted(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // mouseDoubleClickEvent sets this flag, so the first left press after a double click is
    // swallowed.
    if (ignoreNextClick_) {
        ignoreNextClick_ = false;
        return;
    }
    // The page before the click is kept so that a click which moved to another page also refreshes
    // the bars and the page label.
    const int before = session_.CurrentPage();
    const PreviewSession::Pointed pointed = session_.Click(toPoint(event->position()));
    // Only a non-empty status replaces the label, so a click on nothing keeps the hover text.
    if (!pointed.status.empty()) area_.SetStatus(QString::fromStdString(pointed.status));
    // A click the session did not take starts a drag from this point with the closed-hand cursor.
    if (!pointed.taken) {
        dragging_ = true;
        lastPosition_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
    if (pointed.taken || session_.CurrentPage() != before) area_.Sync();
}

void PreviewPageBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!session_.HasPages()) return;
    const QPoint p = event->position().toPoint();
    if (dragging_) {
        // The content follows the mouse.
        const QPoint delta = p - lastPosition_;
        lastPosition_ = p;
        // The delta is negated: moving the mouse 10 px right and 5 px down scrolls by (-10, -5),
        // so the page moves with the pointer.
        session_.ScrollBy(-delta.x(), -delta.y());
        area_.Sync();
        return;
    }
    const PreviewSession::Pointed pointed = session_.Hover(toPoint(event->position()));
    // The session's cursor number is cast straight to Qt::CursorShape, so it has to use Qt's
    // cursor values.
    setCursor(static_cast<Qt::CursorShape>(pointed.cursor));
    // The status is set on every move, also when it is empty, which clears the label once the
    // mouse leaves a link.
    area_.SetStatus(QString::fromStdString(pointed.status));
}

void PreviewPageBox::mouseReleaseEvent(QMouseEvent*)
{
    if (!dragging_) return;
    dragging_ = false;
    unsetCursor();
}

void PreviewPageBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click ends any drag and arms ignoreNextClick_ before anything else, also when there
    // are no pages or it is not the left button.
    dragging_ = false;
    unsetCursor();
    ignoreNextClick_ = true;
    if (!session_.HasPages() || event->button() != Qt::LeftButton) return;
    if (const std::optional<int> page = session_.PageAt(toPoint(event->position()))) {
        // PageAt gives a 0-based index while GoToPage takes a 1-based number, hence the + 1.
        session_.GoToPage(*page + 1);
        area_.Sync();
        // The commands act on editWanted only while the Edit page action is visible.
        emit area_.editWanted();
    }
}

void PreviewPageBox::wheelEvent(QWheelEvent* event)
{
    if (!session_.HasPages()) return;
    // angleDelta is in eighths of a degree and 120 is one standard notch; integer division drops
    // partial steps, so a delta of 60 scrolls nothing.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return;
    // Wheel up is a positive y, so one notch up with a multiplier of 3 lowers the bar by 3 *
    // kSmallScrollStep; the bar clamps the value and its valueChanged handler moves the session.
    area_.VerticalBar().setValue(area_.VerticalBar().value() - notches * kSmallScrollStep * area_.WheelMultiplier);
    event->accept();
}

// ---------------------------------------------------------------- page area

PreviewArea::PreviewArea(PreviewSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("PageArea"));
    pageBox_ = new PreviewPageBox(session, *this);

    rightPanel_ = new QWidget(this);
    // The panel is as wide as the 16 by 16 page buttons under the bar.
    rightPanel_->setFixedWidth(16);
    vertical_ = new QScrollBar(Qt::Vertical, rightPanel_);
    vertical_->setObjectName(QStringLiteral("VerticalBar"));
    pageUp_ = new QToolButton(rightPanel_);
    pageUp_->setObjectName(QStringLiteral("PageUp"));
    pageUp_->setArrowType(Qt::UpArrow);
    pageUp_->setToolTip(tr("Previous page"));
    pageDown_ = new QToolButton(rightPanel_);
    pageDown_->setObjectName(QStringLiteral("PageDown"));
    pageDown_->setArrowType(Qt::DownArrow);
    pageDown_->setToolTip(tr("Next page"));
    for (QToolButton* b : {pageUp_, pageDown_}) {
        b->setFixedSize(16, 16);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* right = new QVBoxLayout(rightPanel_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // Stretch 1 gives the vertical bar all the height above the two page buttons.
    right->addWidget(vertical_, 1);
    right->addWidget(pageUp_);
    right->addWidget(pageDown_);

    bottomPanel_ = new QWidget(this);
    bottomPanel_->setFixedHeight(18);
    pageLabel_ = new QLabel(bottomPanel_);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    pageLabel_->setMinimumWidth(90);
    statusLabel_ = new QLabel(bottomPanel_);
    statusLabel_->setObjectName(QStringLiteral("StatusLabel"));
    statusLabel_->setMinimumWidth(120);
    horizontal_ = new QScrollBar(Qt::Horizontal, bottomPanel_);
    horizontal_->setObjectName(QStringLiteral("HorizontalBar"));
    const QString labelsHelp = tr("The current page and the page count; the link under the mouse.");
    pageLabel_->setWhatsThis(labelsHelp);
    statusLabel_->setWhatsThis(labelsHelp);
    auto* bottom = new QHBoxLayout(bottomPanel_);
    bottom->setContentsMargins(4, 0, 0, 0);
    bottom->addWidget(pageLabel_);
    bottom->addWidget(statusLabel_);
    // The horizontal bar takes whatever width the two labels leave.
    bottom->addWidget(horizontal_, 1);

    for (QScrollBar* bar : {vertical_, horizontal_}) {
        bar->setSingleStep(kSmallScrollStep);
        bar->setPageStep(kLargeScrollStep);
        // Bars and buttons take no focus, so keys stay with the page box and the window's key
        // handling.
        bar->setFocusPolicy(Qt::NoFocus);
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(pageBox_, 0, 0);
    grid->addWidget(rightPanel_, 0, 1);
    // The bottom panel spans both columns, under the page box and the right panel.
    grid->addWidget(bottomPanel_, 1, 0, 1, 2);

    connect(vertical_, &QScrollBar::valueChanged, this, [this](int value) {
        // Sync sets the bars from the session with syncing_ set; without this check those values
        // would be fed back into the session.
        if (syncing_) return;
        const int before = session_.CurrentPage();
        session_.SetVerticalPosition(value);
        // Scrolling past a page boundary changes the current page, which needs a full Sync for the
        // label; otherwise a repaint is enough.
        if (session_.CurrentPage() != before) Sync();
        pageBox_->update();
    });
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int value) {
        if (syncing_) return;
        session_.SetHorizontalPosition(value);
        pageBox_->update();
    });
    connect(pageUp_, &QToolButton::clicked, this, [this] {
        // The page number is not checked here; GoToPage gets the current page minus 1 even on the
        // first page.
        session_.GoToPage(session_.CurrentPage() - 1);
        Sync();
    });
    connect(pageDown_, &QToolButton::clicked, this, [this] {
        session_.GoToPage(session_.CurrentPage() + 1);
        Sync();
    });
}

void PreviewArea::ShowBars(bool vertical, bool horizontal)
{
    // Hiding the panels hides the page buttons and both labels along with the bars.
    rightPanel_->setVisible(vertical);
    bottomPanel_->setVisible(horizontal);
}

void PreviewArea::Sync()
{
    syncing_ = true;
    const PageLayout& layout = session_.Layout();
    const Point scroll = session_.ScrollPosition();
    vertical_->setRange(0, layout.verticalRange);
    vertical_->setValue(scroll.y);
    // A range of 0 means nothing to scroll on that axis, so the bar is greyed.
    vertical_->setEnabled(layout.verticalRange > 0);
    horizontal_->setRange(0, layout.horizontalRange);
    horizontal_->setValue(scroll.x);
    horizontal_->setEnabled(layout.horizontalRange > 0);
    syncing_ = false;
    const QString label = session_.HasPages()
                              ? tr("Page %1/%2").arg(session_.CurrentPage()).arg(session_.PageCount())
                              : QString();
    // pageChanged fires only when the label text changes, that is when the page, the page count or
    // the presence of pages changes.
    if (label != pageLabel_->text()) {
        pageLabel_->setText(label);
        emit pageChanged(session_.CurrentPage());
    }
    // The box is repainted on every Sync, whether or not the label changed.
    pageBox_->update();
}

void PreviewArea::SetStatus(const QString& text) { statusLabel_->setText(text); }

} // namespace pemvora::report
