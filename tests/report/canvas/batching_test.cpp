// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A canvas that holds its lines and texts back (PainterCanvas::setBatching,
// as PDF files and printers use it) draws the page drawn one by one: on an
// image, pixel for pixel, and in a PDF file, as a viewer shows it. And a table
// of framed cells reaches the device as one glyph run per font and one path
// of lines per width, not as a rectangle per edge between the texts.

#include "report/canvas/frameline.h"
#include "report/canvas/painter_canvas.h"
#include "tests/support/pdf_pixels.h"
#include "tests/support/pixels.h"
#include "tests/support/test_pictures.h"

#include "platform/text/gbk.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

using testing::kGreen;
using testing::kRed;
using testing::kYellow;

// A table of 3 x 4 cells framed as text objects frame them (each cell its own
// four edges, neighbours drawing the edges they share again), a text in each
// cell, the last row's frames wider; `k` device pixels a design pixel.
void drawTable(Canvas& c, int k)
{
    Font font;
    font.height = 10 * k;
    c.setFont(font);
    c.setBackgroundMode(BackgroundMode::Transparent);
    const int left = 10 * k, top = 10 * k, w = 50 * k, h = 16 * k;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int x = left + col * w, y = top + row * h;
            const FrameLineStyle frame{kBlack, kNoColor, row == 3 ? 3 * k : k, PenStyle::Solid};
            drawFrameLine(c, {x + w, y}, {x + w, y + h}, frame);
            drawFrameLine(c, {x, y}, {x, y + h}, frame);
            drawFrameLine(c, {x, y + h}, {x + w, y + h}, frame);
            drawFrameLine(c, {x, y}, {x + w, y}, frame);
            c.setFont(font);
            c.textRect({x + 1, y, x + w - 2, y + h - 1}, x + 3 * k, y + 2 * k,
                       row == 0 ? text::utf8ToGbk("金额") : std::string("1,234.5"));
        }
    }
}

// The table, then what must not change places with it: a dashed line with
// filled gaps, a red line over black text, a green text over black lines, an
// area filled over lines and texts and a line over that area.
void drawScene(Canvas& c, int k)
{
    drawTable(c, k);
    const int left = 10 * k, right = 160 * k, below = 80 * k;
    drawFrameLine(c, {left, below}, {right, below}, {kBlack, kYellow, k, PenStyle::Dash});
    Font font;
    font.height = 12 * k;
    c.setFont(font);
    c.textOut(left, below + 4 * k, "HHHH 1234");
    c.setPen({kRed, 2 * k, PenStyle::Solid});
    c.line(left, below + 10 * k, right, below + 10 * k);
    font.color = kGreen;
    c.setFont(font);
    c.textOut(left + 40 * k, 40 * k, "WWWW");
    c.setBrush({kYellow, BrushStyle::Solid});
    c.fillRect({left + 25 * k, 18 * k, left + 70 * k, 60 * k});
    drawFrameLine(c, {left, 50 * k}, {right, 50 * k}, {kBlack, kNoColor, 2 * k, PenStyle::Solid});
}

TEST(Batching, LinesAndTextsHeldBackLookOnAnImageAsDrawnOneByOne)
{
    const auto scene = [](bool batched) {
        QImage image(180, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        {
            PainterCanvas c(painter, 96, 96, Rect{0, 0, 180, 120});
            c.setBatching(batched);
            drawScene(c, 1);
        }
        return image;
    };
    const QImage batched = scene(true);
    if (const auto path = testsupport::testPicturePath("batched_table.png")) batched.save(*path);
    EXPECT_EQ(batched, scene(false));
}

TEST(Batching, APdfPageOfLinesAndTextsHeldBackLooksAsDrawnOneByOne)
{
    // Qt gives a PDF file lines as strokes and areas as filled rectangles;
    // a viewer widens a hair-thin stroke and a lone thin rectangle to a whole
    // pixel alike, but not the rectangles of one path. At 600 dots per inch
    // a one-pixel frame is a quarter of a pixel of a 150-DPI picture.
    QTemporaryDir dir;
    const auto write = [&](bool batched) {
        const QString file = dir.path() + (batched ? "/batched.pdf" : "/one-by-one.pdf");
        QPdfWriter pdf(file);
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&pdf);
        {
            PainterCanvas c(painter, 600, 600, Rect{0, 0, pdf.width(), pdf.height()}, true);
            c.setBatching(batched);
            drawScene(c, 6);
        }
        painter.end();
        return file;
    };
    const std::optional<QImage> batched = testsupport::renderPdfPage(write(true), 1, 150);
    if (!batched) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    const std::optional<QImage> oneByOne = testsupport::renderPdfPage(write(false), 1, 150);
    ASSERT_TRUE(oneByOne);
    if (const auto path = testsupport::testPicturePath("batched_table_pdf.png")) batched->save(*path);
    if (const auto path = testsupport::testPicturePath("onebyone_table_pdf.png")) oneByOne->save(*path);
    EXPECT_EQ(*batched, *oneByOne);
}

// What reaches a paint engine: glyph runs, calls drawing lines and the lines
// they draw, filled rectangles.
class CountingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override { ++glyphRuns; }
    void drawLines(const QLineF*, int count) override
    {
        ++lineCalls;
        lines += count;
    }
    void drawLines(const QLine*, int count) override
    {
        ++lineCalls;
        lines += count;
    }
    void drawRects(const QRectF*, int count) override { rectangles += count; }
    void drawRects(const QRect*, int count) override { rectangles += count; }
    Type type() const override { return User; }

    int glyphRuns = 0;
    int lineCalls = 0;
    int lines = 0;
    int rectangles = 0;
};

// An A5 page at 600 dots per inch that draws into a CountingEngine.
class CountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 3496;
        case PdmHeight: return 4960;
        case PdmWidthMM: return 148;
        case PdmHeightMM: return 210;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 600;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }
    mutable CountingEngine engine;
};

TEST(Batching, AFramedTableReachesTheDeviceAsOneRunAndOnePathOfLinesPerWidth)
{
    CountingDevice device;
    QPainter painter(&device);
    {
        PainterCanvas c(painter, 600, 600, Rect{0, 0, device.width(), device.height()}, true);
        c.setBatching(true);
        drawTable(c, 6);
    }
    painter.end();
    const CountingEngine& e = device.engine;
    EXPECT_EQ(e.rectangles, 0);
    // Two widths, and the edges that continue one another are one line: the
    // first three rows' four horizontal and four vertical lines, the last
    // row's two and four.
    EXPECT_EQ(e.lineCalls, 2);
    EXPECT_EQ(e.lines, 8 + 6);
    // The digits and the ideographs come from two fonts.
    EXPECT_EQ(e.glyphRuns, 2);
}

} // namespace
} // namespace pemvora::report
