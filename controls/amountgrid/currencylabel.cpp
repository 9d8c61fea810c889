// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/amountgrid/currencylabel.h"

#include "controls/amountgrid/framepainter.h"

#include <QApplication>
#include <QPainter>

namespace pemvora::amountgrid {

// Fills its whole rectangle on each paint, so the opaque-paint attribute set below holds: Qt need
// not clear the widget first.
TsncCurrencyLabel::TsncCurrencyLabel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Its own background, the system window colour, never the parent's.
    header_.setColor(QApplication::palette().color(QPalette::Base));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The same size sizeHint reports.
    resize(121, 25);
}

// With a fixed cell width, widthFor returns cells plus lines plus both frames, e.g. 10 cells of 12
// with 1-pixel lines and a 2-pixel frame give 120 + 9 + 4 = 133, and the widget snaps to it; with
// fitted cells it returns the current width and nothing is resized.
void TsncCurrencyLabel::changed() {
    int wanted = header_.widthFor(width());
    if (wanted != width()) resize(wanted, height());
    update();
}

void TsncCurrencyLabel::setBorderStyle(BorderStyle b) { header_.setBorderStyle(b); changed(); }
void TsncCurrencyLabel::setCtl3D(bool on) { header_.setCtl3D(on); changed(); }
void TsncCurrencyLabel::setCellWidth(int w) { header_.setCellWidth(w); changed(); }
bool TsncCurrencyLabel::setDigitalNumber(int n) {
    if (!header_.setDigitalNumber(n)) return false;
    changed();
    return true;
}
bool TsncCurrencyLabel::setDecimalNumber(int n) {
    if (!header_.setDecimalNumber(n)) return false;
    changed();
    return true;
}
// Captions and colours leave the geometry alone, so these setters only repaint.
void TsncCurrencyLabel::setDigitalSymbols(const QStringList& s) { header_.setDigitalSymbols(s); update(); }
void TsncCurrencyLabel::setDecimalSymbols(const QStringList& s) { header_.setDecimalSymbols(s); update(); }
void TsncCurrencyLabel::setGridLineColor(const QColor& c) { header_.setGridLineColor(c); update(); }
// The line width enters a fixed-cell width, so this one refits.
void TsncCurrencyLabel::setGridLineWidth(int w) { header_.setGridLineWidth(w); changed(); }
void TsncCurrencyLabel::setKilobitSeparatorColor(const QColor& c) { header_.setKilobitSeparatorColor(c); update(); }
void TsncCurrencyLabel::setDecimalSeparatorColor(const QColor& c) { header_.setDecimalSeparatorColor(c); update(); }
void TsncCurrencyLabel::setTextLayout(TextLayout l) { header_.setTextLayout(l); update(); }
void TsncCurrencyLabel::setColor(const QColor& c) { header_.setColor(c); update(); }

// Keeps a fixed cell width fitting after any outside resize; the inner resize raises another
// resizeEvent, where wanted already equals width(), which ends the recursion.
void TsncCurrencyLabel::resizeEvent(QResizeEvent*) {
    int wanted = header_.widthFor(width());
    if (wanted != width()) resize(wanted, height());
}

void TsncCurrencyLabel::paintEvent(QPaintEvent*) {
    // Rebuilt on each paint from the current size and font, so no layout is cached between
    // property changes.
    HeaderPicture pic = header_.picture(size(), FontMeasure(font()));

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Background first, then the frame over its edges, then lines and captions on top.
    p.fillRect(rect(), pic.background);
    paintFrame(p, size(), pic.frame);

    // Each separator is a filled bar lineWidth wide from lineTop to lineBottom, so its height is
    // lineBottom - lineTop.
    for (const Separator& s : pic.separators)
        p.fillRect(QRect(s.x, pic.lineTop, pic.lineWidth, pic.lineBottom - pic.lineTop), s.color);

    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // Caption positions are top-left corners while drawText takes a baseline point, so the ascent
    // is added to each y.
    const int ascent = QFontMetrics(font()).ascent();
    for (const HeaderCaption& c : pic.captions) {
        // Clipping to the caption's cell keeps a caption wider than its cell from spilling over
        // neighbours or separators.
        p.setClipRect(c.clip);
        p.drawText(QPoint(c.pos.x(), c.pos.y() + ascent), c.text);
    }
}

}  // namespace pemvora::amountgrid
