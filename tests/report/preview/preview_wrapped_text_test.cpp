// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// A text that wraps inside its framed cell, as the register's 收款单位 does,
// shows every line whole: on a printed page, and in the preview at every
// zoom from 25 % to 300 %, on screens of one and of two pixels a point
// (and of 1.25 and 1.5, from 60 %).
//
// Each cell holds lines of the same characters and is as high as the run
// made it; beside it, at the same height on the page (so that its pixels are
// rounded alike), the same lines stand at the top of a cell with room to
// spare. The lines are whole when the cell shows as much ink as that
// reference: glyphs sit on whole pixels, so equal lines draw equal pixels,
// and lines that touch at small zooms touch alike in both. The cells stand a
// pixel apart in height, as rows of the register fall, since where a cell's
// edges round to decides how much room its last line has. The frames are
// white: only the text's ink counts, and a text drawn over a frame keeps it.
//
// Where the glyphs, rounded to whole pixels, are together taller than the
// rows a cell shows text in, they cannot show whole, and only there the cell
// is not compared. Those rows are measured, not worked out: a third cell of
// the same place is full of overlapping lines of █, far more than it holds,
// and shows ink on every row it clips its text to and on no other.
//
// On a screen of 1.25 or 1.5 pixels a point, glyphs fall between the
// device's pixels, and their pixels change with where they fall: the
// reference beside the cell shows other pixels, and a line moved by a pixel
// of the canvas may come out a row taller or shorter. There the lines are
// whole when their ink stays clear of the first and last rows the cell
// shows text in. Below 60 % the lines of a cell there may lose a faint row
// of their edge.

#include "tests/report/engine/prepared_fixture.h"
#include "tests/support/test_pictures.h"

#include "platform/text/gbk.h"
#include "report/canvas/painter_canvas.h"
#include "report/printer/paper.h"
#include "report/preview/preview_session.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace pemvora::report::enginetest {
namespace {

// The register's cell for a long name: 宋体 8 pt, word wrap, a frame, three
// pixels of gap beside the text and one above and below.
std::unique_ptr<TfrMemoView> registerCell(std::string name, int left, int top, int height, StringList lines,
                                          std::uint32_t vertical, int lineSpacing = 2)
{
    auto memo = std::make_unique<TfrMemoView>();
    memo->Name = std::move(name);
    memo->PlaceAt(left, top, 108, height);   // 30 mm
    memo->Memo = {"[Payee]"};
    memo->WorkLines = std::move(lines);
    memo->Font.Name = text::utf8ToGbk("宋体");
    memo->Font.Size = 8;
    memo->Alignment = textalign::Left | vertical;
    memo->Flags = flag::WordWrap | flag::Stretched;
    memo->LineSpacing = lineSpacing;
    memo->GapX = 3;
    memo->GapY = 1;
    memo->FrameTyp = frame::All;
    memo->FrameWidth = 1;
    memo->FrameColor = kWhite;
    return memo;
}

// The darkness (255 - grey) of the pixels in `area`.
long long inkIn(const QImage& image, const Rect& area)
{
    long long ink = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, image.height()); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, image.width()); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

// The rows from the first with ink to the last in `area` (top included,
// bottom not), and how many of them have ink.
struct InkedRows {
    int top = 0, bottom = 0, inked = 0;
};
InkedRows inkedRows(const QImage& image, const Rect& area)
{
    InkedRows rows;
    for (int y = area.top; y < area.bottom; ++y)
        if (inkIn(image, {area.left, y, area.right, y + 1}) > 0) {
            if (rows.inked++ == 0) rows.top = y;
            rows.bottom = y + 1;
        }
    return rows;
}

class WrappedTextShown : public PreparedFixture {
protected:
    // Columns far enough apart that a cell's area (below) holds none of its
    // neighbour's pixels at 25 %.
    static constexpr int kCellLeft = 30, kReferenceLeft = 160, kWindowLeft = 290, kWidth = 108;
    // The run's height for n lines: a gap above and below and n steps of
    // 8 pt at 96 pixels per inch (11) plus the line spacing (2).
    static constexpr int linesHigh(int n) { return 2 * 1 + n * (11 + 2); }
    struct Cell {
        int top, lines;
    };
    // Two and four lines, their tops a design pixel apart in phase.
    static constexpr Cell kCells[] = {{30, 2}, {101, 2}, {172, 4}, {283, 4}};

    void SetUp() override
    {
        PreparedFixture::SetUp();
        std::string full;
        std::string blocks;
        for (int i = 0; i < 9; ++i) full += text::utf8ToGbk("司");   // a full line of the cell
        for (int i = 0; i < 9; ++i) blocks += text::utf8ToGbk("█");
        pages.Add(*templatePage());
        for (const Cell& cell : kCells) {
            StringList lines(std::size_t(cell.lines), full);
            lines.back() += kEndOfParagraph;
            const std::string name = "Cell" + std::to_string(cell.top);
            pages.AppendObject(0, *registerCell(name, kCellLeft, cell.top, linesHigh(cell.lines), lines,
                                                textalign::Middle));
            pages.AppendObject(0, *registerCell(name + "Reference", kReferenceLeft, cell.top,
                                                linesHigh(cell.lines) + 30, lines, 0));
            // Lines a design pixel closer than their font's size: a block,
            // more than an em high, reaches the next one at every zoom.
            pages.AppendObject(0, *registerCell(name + "Window", kWindowLeft, cell.top, linesHigh(cell.lines),
                                                StringList(40, blocks), textalign::Middle, -1));
        }
    }

    // A cell's area on a device `scale` pixels a design pixel from `origin`,
    // with two pixels around it for what a text may reach beyond it.
    static Rect area(int left, const Cell& cell, int height, double scale, Point origin)
    {
        const auto at = [&](double v, int from) { return from + static_cast<int>(std::floor(v * scale)); };
        return {at(left, origin.x) - 2, at(cell.top, origin.y) - 2, at(left + kWidth, origin.x) + 3,
                at(cell.top + height, origin.y) + 3};
    }

    // `ratio`: device pixels a pixel of the canvas the page is drawn on.
    void expectLinesWhole(const QImage& image, double scale, double ratio, Point origin, const std::string& where)
    {
        for (const Cell& cell : kCells) {
            const Rect cellArea = area(kCellLeft, cell, linesHigh(cell.lines), scale, origin);
            const Rect referenceArea = area(kReferenceLeft, cell, linesHigh(cell.lines) + 30, scale, origin);
            const long long shown = inkIn(image, cellArea);
            const long long whole = inkIn(image, referenceArea);
            EXPECT_GT(whole, 0) << where;
            // The rows the cell shows text in, and those the lines' glyphs
            // cover, in the canvas's pixels (lines move by whole ones).
            const InkedRows window = inkedRows(image, area(kWindowLeft, cell, linesHigh(cell.lines), scale, origin));
            ASSERT_GT(window.inked, 0) << where << ": no blocks in view beside the cell at " << cell.top;
            ASSERT_EQ(window.inked, window.bottom - window.top) << where << ": the blocks leave rows of the cell at "
                                                                << cell.top << " bare";
            const InkedRows glyphs = inkedRows(image, referenceArea);
            const auto canvasRows = [ratio](const InkedRows& rows) {
                return static_cast<int>(std::ceil(rows.bottom / ratio) - std::floor(rows.top / ratio));
            };
            if (canvasRows(glyphs) > canvasRows(window)) continue;   // the glyphs cannot show whole
            if (ratio != std::floor(ratio)) {
                const InkedRows lines = inkedRows(image, cellArea);
                EXPECT_TRUE(lines.top > window.top && lines.bottom < window.bottom)
                    << where << ": the lines of the cell at " << cell.top << " cover the rows " << lines.top << " to "
                    << lines.bottom << ", reaching the edge of the rows it shows text in, " << window.top << " to "
                    << window.bottom;
                continue;
            }
            EXPECT_EQ(shown, whole) << where << ": the cell at " << cell.top << " with " << cell.lines
                                    << " lines shows " << shown << " of the ink of its whole lines (" << whole << ")";
        }
        if (const auto path = testsupport::testPicturePath(("wrapped-text-" + where + ".png").c_str()))
            image.save(*path);
    }
};

TEST_F(WrappedTextShown, OnAPrintedPageAndInThePreviewAtEveryZoom)
{
    // On paper: the page drawn at 600 pixels per inch on a printer canvas
    // (the PDF file's), the cells' corner of the page in a small picture.
    {
        const TfrPageMetrics& m = pages.Page(0).Paper.metrics;
        const double scale = 600 / kDesignPixelsPerInch;
        const Point origin{-static_cast<int>(20 * scale), -static_cast<int>(20 * scale)};
        QImage image(static_cast<int>(420 * scale), static_cast<int>(380 * scale), QImage::Format_RGB32);
        image.setDotsPerMeterX(23622);   // 600 pixels per inch
        image.setDotsPerMeterY(23622);
        image.fill(Qt::white);
        QPainter painter(&image);
        {
            PainterCanvas canvas(painter, 600, 600, Rect{0, 0, image.width(), image.height()}, true);
            pages.Page(0).InUse = true;
            pages.Draw(0, canvas,
                       {origin.x, origin.y, origin.x + static_cast<int>(std::lround(m.PaperWidth * scale)),
                        origin.y + static_cast<int>(std::lround(m.PaperHeight * scale))});
        }
        painter.end();
        expectLinesWhole(image, scale, 1, origin, "printed");
    }

    // In the preview, the page's top left corner in view; every zoom the
    // zoom box offers in that range and those between.
    PreviewSession session(report);
    session.TakePages();
    session.ResetView(true);
    constexpr Size kBox{1250, 1150};
    session.SetBoxSize(kBox);
    for (int percent = 25; percent <= 300; ++percent) {
        session.PickZoom(percent);
        for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
            if (ratio != std::floor(ratio) && percent < 60) continue;
            const auto device = [ratio](int pixels) { return static_cast<int>(std::lround(pixels * ratio)); };
            QImage image(device(kBox.width), device(kBox.height), QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            session.Paint(painter, {0, 0, kBox.width, kBox.height});
            painter.end();
            const Rect page = session.ScreenRect(0);
            expectLinesWhole(image, session.CurrentZoom().factor * ratio, ratio, {device(page.left), device(page.top)},
                             fmt::format("{}-percent-ratio-{:g}", percent, ratio));
        }
    }
}

} // namespace
} // namespace pemvora::report::enginetest
