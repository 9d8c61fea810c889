// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/titlelabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pemvora::widgets {

// Only the caption and its shadow are painted; the rest of the widget shows whatever lies behind
// it.
TitleLabel::TitleLabel(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TitleLabel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TitleLabel::setGradient(const QColor& top, const QColor& bottom)
{
    top_ = top;
    bottom_ = bottom;
    update();
}

void TitleLabel::setShadow(const QColor& colour, int offset)
{
    shadow_ = colour;
    shadowOffset_ = offset;
    update();
}

void TitleLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The text is laid with its baseline at y = 0, so the path's bounding box has a negative top.
    path.addText(0, 0, font(), caption_);
    // Centre the caption in the label.
    const QRectF box = path.boundingRect();
    // Centres the caption and its shadow together in the widget. For example, with width 200,
    // offset 2, a box 100 wide and a left edge of 1: (200 − 2 − 100) / 2 − 1 = 48.
    const QPointF shift((width() - shadowOffset_ - box.width()) / 2 - box.left(),
                        (height() - shadowOffset_ - box.height()) / 2 - box.top());
    path.translate(shift);
    p.fillPath(path.translated(shadowOffset_, shadowOffset_), shadow_);
    // The gradient spans the translated path's own top and bottom, so the colours stretch over the
    // glyphs, not over the widget's height.
    QLinearGradient gradient(0, path.boundingRect().top(), 0, path.boundingRect().bottom());
    gradient.setColorAt(0, top_);
    gradient.setColorAt(1, bottom_);
    p.fillPath(path, gradient);
}

} // namespace pemvora::widgets
