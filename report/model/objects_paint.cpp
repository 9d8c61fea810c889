// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// How lines, bands, sub-report markers and wrapped controls draw themselves.

#include "report/model/engine_context.h"
#include "report/model/objects.h"
#include "report/model/page.h"

#include <QImage>

#include <algorithm>

namespace pemvora::report {

namespace {

// The designer's label font: Arial at 8 points converted to a pixel height at 96 dots per inch,
// black, default charset. Each call builds a fresh Font, so a caller may change it (the turned
// band title sets its angle) without affecting other callers.
Font arial8()
{
    Font f;
    f.name = "Arial";
    f.height = fontPixelHeight(8, 96);
    f.charset = kDefaultCharset;
    f.color = kBlack;
    return f;
}

// The background of bands in the designer: a light diagonal hatch on white.
const QImage& hatchTile()
{
    // Built once on first use and shared by every band. Pixel (i, 7 - i) runs from (0,7) to (7,0),
    // one grey pixel per row and column, so tiled copies join into unbroken diagonal lines.
    static const QImage tile = [] {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int i = 0; i < 8; ++i) img.setPixel(i, 7 - i, qRgb(0xE0, 0xE0, 0xE0));
        return img;
    }();
    return tile;
}

// The page a band is drawn on: the designer's page, or the running one.
const TfrPage* pageOfBands()
{
    // The designer's page wins over the running one. The result is null when neither is set, and
    // callers then keep the band's stored position or use an edge of 0.
    const EngineContext& e = engine();
    return e.DesignerPage ? e.DesignerPage : e.CurrentPage;
}

// Thickness of the title tab in design pixels. The horizontal title is drawn at Top - 17, so it
// sits inside this strip.
constexpr int kTitleTabHeight = 18;

// Length of a band's title tab: the title's width in Arial 8 plus 8, at least 100.
int titleTabLength(Canvas& c, std::string_view title)
{
    // Leaves Arial 8 selected on the canvas as a side effect. Examples: a 50-pixel title gives
    // 100; a 92-pixel title gives 100 by either branch; a 120-pixel title gives 128.
    c.setFont(arial8());
    const int w = c.textWidth(title);
    return w >= 92 ? w + 8 : 100;
}

} // namespace

// ---------------------------------------------------------------- lines

void TfrLineView::Paint(Canvas& target)
{
    // Band alignment runs before the size test, so the test sees the aligned size. For a 200 x 3
    // object Height becomes 0 and it draws as a top border. Equal sizes, including 0 x 0, go
    // vertical. Later paints keep the choice: with Height 0 and Width > 0 it stays horizontal, and
    // with Width 0 and Height >= 0 it stays vertical.
    ApplyBandAlign(&target);
    // The orientation is settled by the first paint and stays.
    if (Height < Width) {
        Height = 0;
        FrameTyp = frame::Top;
    } else {
        Width = 0;
        FrameTyp = frame::Left;
    }
    // Built after the orientation is settled, so it is made from the final Width and Height.
    DeviceGeometry device(*this);
    // The line itself is only the border chosen above (top or left frame).
    PaintBorder();
}

// A line keeps its own height when stretched, needs at least 1 pixel and leaves nothing to carry
// over.
int TfrLineView::CalcHeight() { return Height; }
int TfrLineView::MinHeight() { return 1; }
int TfrLineView::RemainHeight() { return 0; }

// ---------------------------------------------------------------- bands

// The title tab of a band whose title is shown outside it, in design pixels.
Rect TfrBandView::TitleTab(Canvas& measure) const
{
    // Cross bands get a strip 18 wide to the left of the band, running down from Top. Other bands
    // get a tab 18 high above it. Example: Left 20, Top 100 and a length of 100 give {20, 82, 120,
    // 100}.
    const int length = titleTabLength(measure, bandkind::shownName(BandKind()));
    if (bandkind::isCross(BandKind())) return {Left - kTitleTabHeight, Top, Left, Top + length};
    return {Left, Top - kTitleTabHeight, Left + length, Top};
}

void TfrBandView::Paint(Canvas& target)
{
    // Bands always draw with a 1-pixel frame, whatever was stored.
    FrameWidth = 1;
    const bool cross = bandkind::isCross(BandKind());
    // A band spans the page's printable height (cross bands) or width (other bands). Without a
    // page its stored position and size are kept.
    if (const TfrPage* page = pageOfBands()) {
        if (cross) {
            Top = 0;
            Height = page->Paper.metrics.PrintHeight;
        } else {
            Left = 0;
            Width = page->Paper.metrics.PrintWidth;
        }
    }
    ApplyBandAlign(&target);
    DeviceGeometry device(*this);
    Canvas& c = target;
    c.fillRectWithTile(PaintRect, hatchTile());

    c.setFont(arial8());
    c.setPen({kBtnFace, 1, PenStyle::Solid});
    c.setBrush({kNoColor, BrushStyle::Clear});
    // The + 1 brings the right and bottom pixel lines inside the outline, as in the other boxes
    // drawn here.
    c.rectangle({Left, Top, Left + Width + 1, Top + Height + 1});

    // Dotted column guides from the page's left edge. With the defaults 200 and 20, edge 0 and
    // three columns, they start at x = 0, 220 and 440.
    if (Columns > 1) {
        const int edge = pageOfBands() ? pageOfBands()->LeftEdge() : 0;
        c.setPen({kBlack, 1, PenStyle::Dot});
        for (int col = 0; col < Columns; ++col) {
            const int x = edge + col * (ColumnWidth + ColumnGap);
            c.rectangle({x, Top, x + ColumnWidth + 1, Top + Height + 1});
        }
    }

    const std::string title = bandkind::shownName(BandKind());
    if (engine().BandTitlesOutside) {
        const Rect tab = TitleTab(c);
        c.setFont(arial8());
        c.setBrush({kBtnFace, BrushStyle::Solid});
        c.fillRect(tab);
        c.setBackgroundMode(BackgroundMode::Transparent);
        // Cross tab: a light line on its left side and a dark two-pixel edge along its bottom. The
        // turned title starts textWidth(title) + 4 below Top, measured with the turned font
        // selected.
        if (cross) {
            c.setPen({kBtnHighlight, 1, PenStyle::Solid});
            c.line(tab.left, tab.top, tab.left, tab.bottom);
            c.setPen({kBtnShadow, 1, PenStyle::Solid});
            c.line(tab.left, tab.bottom - 2, tab.right, tab.bottom - 2);
            c.setPen({kBlack, 1, PenStyle::Solid});
            c.line(tab.left, tab.bottom - 1, tab.right, tab.bottom - 1);
            Font turned = arial8();
            turned.angle = 90;
            c.setFont(turned);
            c.textOut(Left - 15, Top + c.textWidth(title) + 4, title);
        } else {
            // Horizontal tab: a dark two-pixel edge on its right side. The title goes one pixel
            // below the tab's top.
            c.setPen({kBtnShadow, 1, PenStyle::Solid});
            c.line(tab.right - 2, tab.top, tab.right - 2, tab.bottom);
            c.setPen({kBlack, 1, PenStyle::Solid});
            c.line(tab.right - 1, tab.top, tab.right - 1, tab.bottom);
            c.textOut(Left + 4, Top - 17, title);
        }
    } else {
        // Titles drawn inside the band have no fill behind them, so the hatch shows through.
        c.setBrush({kNoColor, BrushStyle::Clear});
        if (cross) {
            Font turned = arial8();
            turned.angle = 90;
            c.setFont(turned);
            // Fixed start 94 pixels below the band's top for the turned title inside the band.
            c.textOut(Left + 2, Top + 94, title);
        } else {
            c.textOut(Left + 4, Top + 2, title);
        }
    }
}

HitRegion TfrBandView::CreateHitRegion(bool widened) const
{
    // With titles inside the bands, the base region is used unchanged.
    if (!engine().BandTitlesOutside) return TfrView::CreateHitRegion(widened);
    Rect band{Left, Top, Left + Width + 1, Top + Height + 1};
    // Widening adds 10 pixels on each side of the band only. The title tab is never widened.
    if (widened) band = {band.left - 10, band.top - 10, band.right + 10, band.bottom + 10};
    // The scratch canvas is used only to measure the title. titleTabLength leaves Arial 8 selected
    // on it.
    return {band, TitleTab(scratchCanvas())};
}

// ---------------------------------------------------------------- sub-reports

void TfrSubReportView::Paint(Canvas& target)
{
    ApplyBandAlign(&target);
    // The marker always has a 1-pixel frame.
    FrameWidth = 1;
    DeviceGeometry device(*this);
    Canvas& c = target;
    c.setFont(arial8());
    c.setPen({kBlack, 1, PenStyle::Solid});
    c.setBrush({kWhite, BrushStyle::Solid});
    c.rectangle({Left, Top, Left + Width + 1, Top + Height + 1});
    c.setBrush({kNoColor, BrushStyle::Clear});
    // The object's name, offset 2 pixels from the top-left corner and clipped to PaintRect.
    c.textRect(PaintRect, Left + 2, Top + 2, Name);
}

// ---------------------------------------------------------------- controls

void TfrControl::Paint(Canvas& target)
{
    // The wrapped control is sized to the object before alignment and drawing.
    if (Control) Control->Resize(Width, Height);
    ApplyBandAlign(&target);
    DeviceGeometry device(*this);
    PaintControlImage();
}

void TfrControl::PaintControlImage()
{
    // Nothing is drawn without a canvas or with a negative size.
    if (!canvas || Width < 0 || Height < 0) return;
    // One pixel larger in each direction, to match the + 1 rectangles; a zero-sized object still
    // gets a 1 x 1 image.
    QImage face(Width + 1, Height + 1, QImage::Format_RGB32);
    // QImage is null when the image cannot be allocated; drawing is then skipped.
    if (face.isNull()) return;
    // Color holds red in the low byte, then green, then blue. Example: 0x00C0D0E0 gives red 0xE0,
    // green 0xD0, blue 0xC0.
    const Color c = resolveColor(kBtnFace);
    face.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    // The control draws over the face-coloured fill, so any area it leaves untouched keeps that
    // colour.
    if (Control) Control->RenderInto(face);
    canvas->drawImage({Left, Top, Left + Width + 1, Top + Height + 1}, face);
}

} // namespace pemvora::report
