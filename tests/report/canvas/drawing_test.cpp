// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing layer: the raster rules report objects rely on, checked pixel by
// pixel on tiny images.

#include "tests/support/pixels.h"
#include "report/canvas/fontmap.h"
#include "report/canvas/recording_canvas.h"

#include "platform/text/gbk.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

using testing::kGreen;
using testing::kRed;
using testing::kYellow;
using testing::TinyImage;

// Turns a UTF-8 literal into the GBK bytes that these tests pass to the canvas as text and as font
// names.
std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

TEST(Canvas, AreasLeaveOutTheirRightAndBottomEdge)
{
    TinyImage img(8, 7);
    Canvas& c = img.canvas();
    c.setBrush({kRed, BrushStyle::Solid});
    // The fill covers x 1 to 4 and y 1 to 3. The right edge 5 and the bottom edge 4 are left out,
    // so rows 1 and 3 show four red pixels and row 4 stays blank.
    c.fillRect({1, 1, 5, 4});
    EXPECT_EQ(img.row(0, 0, 8), "........");
    EXPECT_EQ(img.row(1, 0, 8), ".rrrr...");
    EXPECT_EQ(img.row(3, 0, 8), ".rrrr...");
    EXPECT_EQ(img.row(4, 0, 8), "........");

    TinyImage box(8, 7);
    box.canvas().setPen({kBlack, 1, PenStyle::Solid});
    box.canvas().setBrush({kRed, BrushStyle::Solid});
    // The outline of {1, 1, 6, 5} lands on columns 1 and 5 and rows 1 and 4, which is the same
    // half-open area a fill would take. The brush paints only the three-by-two inside.
    box.canvas().rectangle({1, 1, 6, 5});
    EXPECT_EQ(box.row(0, 0, 8), "........");
    EXPECT_EQ(box.row(1, 0, 8), ".#####..");
    EXPECT_EQ(box.row(2, 0, 8), ".#rrr#..");
    EXPECT_EQ(box.row(3, 0, 8), ".#rrr#..");
    EXPECT_EQ(box.row(4, 0, 8), ".#####..");
    EXPECT_EQ(box.row(5, 0, 8), "........");

    // A clear brush leaves the inside alone; a clear pen fills one pixel less.
    TinyImage hollow(8, 7, kGreen);
    // Only the outline is drawn. The later fillRect with this brush also leaves the green ground
    // alone, so row 2 keeps green on both sides of the outline.
    hollow.canvas().setBrush({kNoColor, BrushStyle::Solid});
    hollow.canvas().rectangle({1, 1, 6, 5});
    hollow.canvas().fillRect({0, 0, 8, 7});
    EXPECT_EQ(hollow.row(2, 0, 8), "g#ggg#gg");
    TinyImage penless(8, 7);
    // Without a pen the filled area shrinks to x 1 to 4 and y 1 to 3, just as fillRect({1, 1, 5,
    // 4}) would fill.
    penless.canvas().setPen({kBlack, 1, PenStyle::Clear});
    penless.canvas().setBrush({kRed, BrushStyle::Solid});
    penless.canvas().rectangle({1, 1, 6, 5});
    EXPECT_EQ(penless.row(1, 0, 8), ".rrrr...");
    EXPECT_EQ(penless.row(4, 0, 8), "........");
}

TEST(Canvas, LinesLeaveOutTheirLastPixel)
{
    struct Case {
        Point from, to;
        std::vector<Point> drawn;
        Point leftOut;
    };
    // Each case gives the pixels a one-pixel line must set and the end pixel it must skip. The
    // cases run left to right, right to left, downwards and diagonally.
    const std::vector<Case> cases = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {5, 1}},
        {{5, 3}, {1, 3}, {{5, 3}, {4, 3}, {3, 3}, {2, 3}}, {1, 3}},
        {{2, 0}, {2, 4}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, {2, 4}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}, {3, 3}},
    };
    for (const Case& k : cases) {
        TinyImage img(7, 6);
        img.canvas().line(k.from.x, k.from.y, k.to.x, k.to.y);
        int black = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) black += img.at(x, y) == kBlack;
        EXPECT_EQ(black, int(k.drawn.size())) << k.to.x << "," << k.to.y;
        for (Point p : k.drawn) EXPECT_EQ(img.at(p.x, p.y), kBlack) << p.x << "," << p.y;
        EXPECT_EQ(img.at(k.leftOut.x, k.leftOut.y), kWhite);
    }
    // A polyline closes its corners: each segment draws the pixel the previous one left out.
    TinyImage poly(6, 6);
    poly.canvas().moveTo(1, 1);
    // The first segment stops at (3, 1). The second segment starts on (4, 1), so the corner pixel
    // is drawn, and it skips (4, 4). That gives column 4 black in rows 1 to 3 only.
    poly.canvas().lineTo(4, 1);
    poly.canvas().lineTo(4, 4);
    EXPECT_EQ(poly.row(1, 0, 6), ".####.");
    EXPECT_EQ(poly.column(4, 0, 6), ".###..");
}

TEST(Canvas, DashStylesHaveFixedPixelPatterns)
{
    struct Case {
        PenStyle style;
        const char* pixels;
    };
    // Each string holds the first 30 pixels counted from the line's first point. For example, Dot
    // repeats three pixels on and three off, a period of 6.
    const Case cases[] = {
        {PenStyle::Solid, "##############################"},
        {PenStyle::Dash, "##################......######"},
        {PenStyle::Dot, "###...###...###...###...###..."},
        {PenStyle::DashDot, "#########......###......######"},
        {PenStyle::DashDotDot, "#########...###...###...######"},
    };
    for (const Case& k : cases) {
        // Transparent background: the gaps keep what was there.
        TinyImage img(32, 3, kGreen);
        img.canvas().setPen({kBlack, 1, k.style});
        img.canvas().setBackgroundMode(BackgroundMode::Transparent);
        img.canvas().line(0, 1, 30, 1);
        std::string expected = k.pixels;
        // In transparent mode the gap pixels keep the green ground.
        for (char& ch : expected) ch = ch == '.' ? 'g' : ch;
        EXPECT_EQ(img.row(1, 0, 30), expected) << int(k.style);
        // x 30 is the line's last point, which lines always leave out, so it keeps the ground
        // colour.
        EXPECT_EQ(img.at(30, 1), kGreen);

        // Opaque background: the gaps take the background (the brush colour).
        TinyImage opaque(32, 3, kGreen);
        // No background mode is set on this image, and the gaps come out in the red brush colour.
        opaque.canvas().setBrush({kRed, BrushStyle::Solid});
        opaque.canvas().setPen({kBlack, 1, k.style});
        opaque.canvas().line(0, 1, 30, 1);
        expected = k.pixels;
        for (char& ch : expected) ch = ch == '.' ? 'r' : ch;
        EXPECT_EQ(opaque.row(1, 0, 30), expected) << int(k.style);
        opaque.saveSample(("dash_style_" + std::to_string(int(k.style))).c_str());
    }
    // Drawn the other way and downwards, the pattern starts at the first point.
    TinyImage up(3, 32);
    up.canvas().setPen({kBlack, 1, PenStyle::Dot});
    up.canvas().setBackgroundMode(BackgroundMode::Transparent);
    // The line is drawn upward from y 29. Rows 29, 28 and 27 are on and rows 26 to 24 are off, so
    // reading down from row 0 (offset 29, which is 5 mod 6) gives three off pixels first.
    up.canvas().line(1, 29, 1, 0);
    EXPECT_EQ(up.column(1, 0, 30), "...###...###...###...###...###");
}

// A line from a damaged file may run for a billion pixels: only what can be
// seen is walked, and the dash pattern still stands where the whole line puts it.
TEST(Canvas, LinesFarLongerThanTheDeviceAreCutToIt)
{
    // The value is 2^30 = 1073741824, far beyond any device.
    constexpr int kFar = 1 << 30;
    TinyImage dotted(32, 3, kGreen);
    dotted.canvas().setPen({kBlack, 1, PenStyle::Dot});
    dotted.canvas().setBackgroundMode(BackgroundMode::Transparent);
    // 600000 / 6 = 100000 whole Dot periods, so the pattern is back at an "on" run exactly at x 0.
    dotted.canvas().line(-600000, 1, kFar, 1);   // 600000 is a whole number of dot periods
    EXPECT_EQ(dotted.row(1, 0, 30), "###ggg###ggg###ggg###ggg###ggg");

    TinyImage diagonal(12, 12);
    diagonal.canvas().setPen({kBlack, 1, PenStyle::Solid});
    // The line passes through (0,0) and (11,11). The check that (i-1, i) is unset shows that
    // cutting the line kept its 1:1 slope.
    diagonal.canvas().line(-kFar, -kFar, kFar, kFar);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(diagonal.at(i, i), kBlack) << i;
        if (i > 0) { EXPECT_NE(diagonal.at(i - 1, i), kBlack) << i; }
    }

    // Wholly outside what can be seen: nothing drawn.
    TinyImage outside(12, 12);
    outside.canvas().setPen({kBlack, 3, PenStyle::Solid});
    // Even a pen 3 pixels wide reaches only y 39 to 41 here, which lies below the 12-pixel image.
    outside.canvas().line(-kFar, 40, kFar, 40);
    // This line falls by nearly 2·kFar over 2·kFar, so at x 0 it sits at y = kFar − (2·kFar −
    // 100)/2 = 50, outside the image for every visible x.
    outside.canvas().line(-kFar, kFar, kFar, -kFar + 100);
    EXPECT_EQ(outside.row(11, 0, 12), "............");
}

TEST(Canvas, WidePensAreSolidAndCentred)
{
    TinyImage img(12, 9);
    // At width 3 the dash pattern is dropped. The pen covers rows 3 to 5, centred on y 4, and
    // columns 1 to 9, with x 10 left out.
    img.canvas().setPen({kBlack, 3, PenStyle::Dash});   // a wide dashed pen draws solid
    img.canvas().line(1, 4, 10, 4);
    EXPECT_EQ(img.column(5, 0, 9), "...###...");
    EXPECT_EQ(img.row(4, 0, 12), ".#########..");

    TinyImage even(12, 9);
    even.canvas().setPen({kBlack, 2, PenStyle::Solid});
    // A width of 2 on x 4 covers columns 3 and 4: the extra pixel goes to the left of the line.
    even.canvas().line(4, 1, 4, 8);
    EXPECT_EQ(even.row(4, 0, 12), "...##.......");
}

TEST(Canvas, ClipRectangleBoundsAllDrawing)
{
    TinyImage img(8, 6);
    Canvas& c = img.canvas();
    // The clip covers x 2 to 4 and y 1 to 3.
    c.setClipRect(Rect{2, 1, 5, 4});
    EXPECT_TRUE(c.isVisible({4, 3, 10, 10}));
    // {5, 0, 8, 6} starts on the clip's left-out right edge, so it touches nothing visible.
    EXPECT_FALSE(c.isVisible({5, 0, 8, 6}));
    c.setBrush({kRed, BrushStyle::Solid});
    c.fillRect({0, 0, 8, 6});
    c.line(0, 2, 8, 2);
    EXPECT_EQ(img.row(0, 0, 8), "........");
    EXPECT_EQ(img.row(1, 0, 8), "..rrr...");
    EXPECT_EQ(img.row(2, 0, 8), "..###...");
    EXPECT_EQ(img.row(4, 0, 8), "........");
    // Lifting the clip lets the next line reach x 7. Its end at x 8 is left out anyway.
    c.setClipRect(std::nullopt);
    c.line(0, 5, 8, 5);
    EXPECT_EQ(img.row(5, 0, 8), "########");

    // A painter that already clips (a paint event's region) keeps doing so.
    QImage image(8, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter's own clip admits x 0 to 3.
    painter.setClipRect(QRect(0, 0, 4, 3));
    PainterCanvas clipped(painter, 96, 96, Rect{0, 0, 8, 3});
    // The canvas clip is combined with the painter's clip, leaving x 2 to 3 for the line on row 1.
    clipped.setClipRect(Rect{2, 0, 8, 3});
    clipped.line(0, 1, 8, 1);
    // After the canvas clip is lifted, the painter's clip still holds: the row-2 line stops after
    // x 3.
    clipped.setClipRect(std::nullopt);
    clipped.line(0, 2, 8, 2);
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 2), qRgb(255, 255, 255));
    // isVisible also takes the painter's clip into account.
    EXPECT_FALSE(clipped.isVisible({5, 0, 8, 3}));
    EXPECT_TRUE(clipped.isVisible({3, 0, 8, 3}));
}

// Text metrics of the canvas's current font, measured the way Qt does.
QFontMetrics metricsOf(const Font& f) { return QFontMetrics(toQFont(f, 0)); }

TEST(Canvas, TextIsDrawnFromTheTopOfItsCell)
{
    // One Latin face and one CJK face, so that both kinds of font place their cell the same way.
    for (const char* family : {"Arial", "宋体"}) {
        Font f;
        f.name = gbk(family);
        f.height = 20;
        TinyImage img(60, 60);
        img.canvas().setBackgroundMode(BackgroundMode::Transparent);
        img.canvas().setFont(f);
        // The y given to textOut is the top of the text cell, not the baseline.
        img.canvas().textOut(5, 10, gbk("H"));
        const Rect ink = img.ink();
        const int ascent = metricsOf(f).ascent();
        EXPECT_GT(ink.top, 10) << family;                // nothing above the cell
        EXPECT_LE(ink.top, 10 + ascent - 12) << family;  // the H is 13-15 px tall
        // ink() is half-open like any Rect here, so a bottom of 10 + ascent puts the lowest inked
        // row just above y 10 + ascent.
        EXPECT_EQ(ink.bottom, 10 + ascent) << family;    // resting on the baseline
        EXPECT_GE(ink.left, 5) << family;
        img.saveSample(family == std::string("Arial") ? "text_top_arial" : "text_top_songti");
    }
}

TEST(Canvas, OpaqueTextFillsItsCell)
{
    Font f;
    f.height = 13;
    TinyImage img(60, 30);
    Canvas& c = img.canvas();
    c.setFont(f);
    // No background mode is set here, and textOut fills the text's cell with the brush colour
    // behind the glyphs.
    c.setBrush({kYellow, BrushStyle::Solid});
    c.textOut(4, 3, "ab");
    const Size extent = c.textExtent("ab");
    EXPECT_EQ(img.at(4, 3), kYellow);
    // The filled cell is exactly textExtent: its last pixel is yellow and the pixels one past it
    // on the right, below and on the left are white.
    EXPECT_EQ(img.at(4 + extent.width - 1, 3 + extent.height - 1), kYellow);
    EXPECT_EQ(img.at(4 + extent.width, 3), kWhite);
    EXPECT_EQ(img.at(4, 3 + extent.height), kWhite);
    EXPECT_EQ(img.at(3, 3), kWhite);

    // textRect with an opaque background fills the whole clip and draws inside it only.
    TinyImage clipped(60, 30);
    clipped.canvas().setFont(f);
    clipped.canvas().setBrush({kYellow, BrushStyle::Solid});
    // The text starts at (12, 8) and runs past x 20. Both the fill and the glyphs stay inside the
    // clip rectangle, whose bounds the ink equals exactly.
    clipped.canvas().textRect({10, 5, 20, 25}, 12, 8, "WWWW");
    const Rect ink = clipped.ink();
    EXPECT_EQ(ink, (Rect{10, 5, 20, 25}));
    EXPECT_EQ(clipped.at(10, 5), kYellow);
}

TEST(Canvas, CharSpacingAndJustificationMoveCharacters)
{
    Font f;
    f.height = 16;
    TinyImage probe(10, 10);
    probe.canvas().setFont(f);
    const int plain = probe.canvas().textWidth("AB");
    // For the two characters of "AB", this adds 2 × 3 = 6.
    probe.canvas().setCharSpacing(3);
    EXPECT_EQ(probe.canvas().textWidth("AB"), plain + 6);   // after every character

    // Returns the right edge of the ink of `s` drawn with the given spacing and justification.
    // Only visible pixels count, so spacing after the last character does not show.
    auto rightInk = [&](int spacing, int extra, int breaks, const char* s) {
        TinyImage img(120, 30);
        img.canvas().setBackgroundMode(BackgroundMode::Transparent);
        img.canvas().setFont(f);
        img.canvas().setCharSpacing(spacing);
        img.canvas().setTextJustification(extra, breaks);
        img.canvas().textOut(2, 2, s);
        return img.ink().right;
    };
    EXPECT_EQ(rightInk(5, 0, 0, "II"), rightInk(0, 0, 0, "II") + 5);
    // "I I" has one space, so all 10 extra pixels go to it.
    EXPECT_EQ(rightInk(0, 10, 1, "I I"), rightInk(0, 0, 0, "I I") + 10);
    EXPECT_EQ(rightInk(0, 7, 2, "I I I"), rightInk(0, 0, 0, "I I I") + 7);

    // An underline runs unbroken under the whole run, spacing included.
    TinyImage underlined(120, 30);
    Font u = f;
    u.style = kFontUnderline;
    underlined.canvas().setBackgroundMode(BackgroundMode::Transparent);
    underlined.canvas().setFont(u);
    underlined.canvas().setCharSpacing(6);
    underlined.canvas().textOut(2, 2, "I I");
    const int width = underlined.canvas().textWidth("I I");
    const Rect ink = underlined.ink();
    EXPECT_EQ(ink.left, 2);
    // The right edge equals the measured width, so the underline also covers the spacing after the
    // last I.
    EXPECT_EQ(ink.right, 2 + width);
    EXPECT_EQ(underlined.row(ink.bottom - 1, 2, 2 + width), std::string(std::size_t(width), '#'));
}

TEST(Canvas, ATextMeasuredAgainTakesTheFontAndSpacingOfTheMoment)
{
    TinyImage img(10, 10);
    Canvas& c = img.canvas();
    Font small;
    small.height = 10;
    Font large = small;
    large.height = 30;
    c.setFont(small);
    const int narrow = c.textWidth(gbk("金额 Amount"));
    c.setFont(large);
    EXPECT_GT(c.textWidth(gbk("金额 Amount")), 2 * narrow);
    c.setFont(small);
    // A second measurement of the same text uses the font set now, not the width found before.
    EXPECT_EQ(c.textWidth(gbk("金额 Amount")), narrow);
    c.setCharSpacing(2);
    // The text is 9 characters: two Chinese characters, a space and six letters. Although GBK
    // gives it 11 bytes, spacing 2 adds 2 × 9 = 18.
    EXPECT_EQ(c.textWidth(gbk("金额 Amount")), narrow + 2 * 9);
}

TEST(Canvas, TurnedTextReadsUpwardFromItsOrigin)
{
    Font f;
    f.height = 20;
    f.angle = 90;
    TinyImage img(60, 90);
    Canvas& c = img.canvas();
    c.setBackgroundMode(BackgroundMode::Transparent);
    c.setFont(f);
    // With an angle of 90 the origin (10, 70) is the cell's top-left corner before turning.
    c.textOut(10, 70, "HHH");
    const Rect ink = img.ink();
    const int width = c.textWidth("HHH");
    EXPECT_GT(ink.left, 10);                 // the cell's top faces left
    // The turned cell lies across x, so its thickness is fontCellHeight.
    EXPECT_LE(ink.right, 10 + c.fontCellHeight());
    EXPECT_LE(ink.bottom, 70);               // the text runs up from y
    EXPECT_GE(ink.top, 70 - width);
    // Ink that is taller than it is wide confirms that the three H's run vertically.
    EXPECT_GT(ink.height(), ink.width());
    img.saveSample("text_turned", 4);
}

// Texts held back and drawn together look as texts drawn one by one: what is
// drawn over a text stays over it, a clip set or lifted, another colour and a
// turned text all draw the held texts first.
TEST(Canvas, BatchedTextsLookAsTextsDrawnOneByOne)
{
    // Builds the same scene with held-back texts or with texts drawn at once, and returns the
    // picture. The canvas lives in an inner scope and is gone before the image is returned.
    const auto scene = [](bool batched) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        {
            PainterCanvas c(painter, 96, 96, Rect{0, 0, 160, 120});
            c.setBatching(batched);
            Font f;
            f.height = 20;
            f.color = kRed;
            c.setFont(f);
            c.setBackgroundMode(BackgroundMode::Transparent);
            c.textOut(4, 4, "HHHH");
            c.textOut(10, 8, gbk("工行"));                 // overlaps, the same colour
            c.setBrush({kYellow, BrushStyle::Solid});
            c.fillRect({20, 0, 40, 30});                   // over both
            c.setBrush({kNoColor, BrushStyle::Clear});
            // The text starts at x 56, left of the clip's edge at 60, so its first letter is cut.
            c.textRect({60, 30, 90, 50}, 56, 32, "WWWW");  // beyond its clip: clipped
            c.textOut(62, 36, "MM");                       // no clip: over the clip's edge
            f.color = kGreen;
            c.setFont(f);
            c.textOut(4, 30, "HHHH");                      // another colour
            c.textOut(8, 40, "II");
            f.color = kBlack;
            f.style = kFontUnderline;
            c.setFont(f);
            c.textOut(4, 30, "ab");                        // its line over the green I's
            f.style = 0;
            f.angle = 90;
            c.setFont(f);
            c.textOut(120, 100, "HH");
            c.setBrush({kYellow, BrushStyle::Solid});
            // An opaque text rectangle, with a line drawn across it afterwards.
            c.textRect({4, 90, 60, 110}, 4, 90, "opaque");
            c.moveTo(0, 95);
            c.lineTo(160, 95);                             // over the opaque text
        }
        return image;
    };
    const QImage batched = scene(true);
    const QImage oneByOne = scene(false);
    // The batched picture is saved only when testPicturePath gives a path.
    if (const auto path = testsupport::testPicturePath("text_batched.png")) batched.save(*path);
    // QImage equality compares every pixel, so any difference in drawing order fails.
    EXPECT_EQ(batched, oneByOne);
}

TEST(Canvas, FontHeightsAndColours)
{
    // Points × DPI / 72 taken to a whole pixel: 10 × 96 / 72 = 13.3 gives 13, 9 gives 12, and 10 ×
    // 600 / 72 = 83.3 gives 83.
    EXPECT_EQ(fontPixelHeight(10, 96), 13);
    EXPECT_EQ(fontPixelHeight(9, 96), 12);
    EXPECT_EQ(fontPixelHeight(10, 600), 83);
    EXPECT_EQ(resolveColor(rgb(1, 2, 3)), rgb(1, 2, 3));
    // A brush or pen with no colour resolves to white.
    EXPECT_EQ(resolveColor(kNoColor), kWhite);
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    // This system colour follows the running application's active Button palette colour rather
    // than a fixed value.
    EXPECT_EQ(resolveColor(systemColor(15)), rgb(face.red(), face.green(), face.blue()));
    EXPECT_EQ(resolveColor(systemColor(6)), kBlack);   // window frame: the classic value

    TinyImage img(4, 4);
    img.canvas().setBrush({systemColor(15), BrushStyle::Solid});
    // Filling with a system colour resolves it in the same way when drawing.
    img.canvas().fillRect({0, 0, 4, 4});
    EXPECT_EQ(img.at(2, 2), rgb(face.red(), face.green(), face.blue()));
}

TEST(FontMap, WindowsFamiliesResolveToInstalledFacesOfTheirKind)
{
    struct Case {
        const char* family;
        QStringList acceptable;
    };
    // Any listed face passes, so the test holds on machines with either font set installed.
    const std::vector<Case> cases = {
        {"宋体", {"Noto Serif CJK SC", "AR PL UMing CN"}},
        {"SimSun", {"Noto Serif CJK SC", "AR PL UMing CN"}},
        {"仿宋", {"Noto Serif CJK SC", "AR PL UMing CN"}},
        {"楷体", {"AR PL UKai CN", "Noto Serif CJK SC"}},
        {"隶书", {"Noto Serif CJK SC", "AR PL UMing CN"}},
        {"黑体", {"Noto Sans CJK SC", "WenQuanYi Zen Hei"}},
        {"SimHei", {"Noto Sans CJK SC", "WenQuanYi Zen Hei"}},
        {"Arial", {"Liberation Sans"}},
        {"Times New Roman", {"Liberation Serif"}},
        {"Courier New", {"Liberation Mono"}},
    };
    for (const Case& k : cases) {
        const QString resolved = resolveFontFamily(QString::fromUtf8(k.family));
        EXPECT_TRUE(k.acceptable.contains(resolved)) << k.family << " -> " << resolved.toStdString();
        Font f;
        f.name = gbk(k.family);
        // toQFont with the GBK name must reach the same face that resolveFontFamily names.
        EXPECT_EQ(QFontInfo(toQFont(f, 0)).family(), resolved) << k.family;
    }
    // The character set outweighs the face name: Arial asked for in GB2312 is the Song face.
    Font arialGb;
    arialGb.name = "Arial";
    arialGb.charset = kGb2312Charset;
    EXPECT_EQ(familyForFont(arialGb), resolveFontFamily(QString::fromUtf8("宋体")));
    arialGb.charset = kAnsiCharset;
    EXPECT_EQ(familyForFont(arialGb), "Liberation Sans");
    Font songGb;
    songGb.name = gbk("黑体");
    songGb.charset = kGb2312Charset;
    // A CJK face asked for in GB2312 keeps its own kind instead of turning into the Song face.
    EXPECT_EQ(familyForFont(songGb), resolveFontFamily(QString::fromUtf8("黑体")));

    // Metric compatibility: "Hello" in Arial is 2278/1000 em wide.
    Font arial;
    arial.height = 100;
    TinyImage img(4, 4);
    img.canvas().setFont(arial);
    // 100 × 2278 / 1000 = 227.8, so 228 ± 1 pixels.
    EXPECT_NEAR(img.canvas().textWidth("Hello"), 228, 1);
}

TEST(RecordingCanvas, LogsTextLinesAndRectanglesInOrder)
{
    TinyImage img(80, 40);
    // The recorder passes every call on to the image's canvas and keeps a log of what was drawn.
    RecordingCanvas rec(img.canvas());
    Font f;
    f.name = gbk("宋体");
    f.height = 13;
    rec.setFont(f);
    rec.setPen({kRed, 2, PenStyle::Dash});
    rec.line(1, 1, 30, 1);
    rec.setBrush({kYellow, BrushStyle::Solid});
    rec.fillRect({0, 20, 5, 25});
    rec.textRect({2, 2, 40, 20}, 3, 4, gbk("支票"));
    // Font, pen and brush changes are not logged. Only the line, the fill and the text make
    // records, in call order.
    ASSERT_EQ(rec.records().size(), 3u);
    EXPECT_TRUE(std::holds_alternative<RecordedLine>(rec.records()[0]));
    const RecordedLine line = rec.lines().at(0);
    EXPECT_EQ(line.from, (Point{1, 1}));
    EXPECT_EQ(line.to, (Point{30, 1}));
    EXPECT_EQ(line.pen.width, 2);
    EXPECT_EQ(rec.rects().at(0).kind, RecordedRect::Kind::Fill);
    const RecordedText text = rec.texts().at(0);
    EXPECT_EQ(text.text, gbk("支票"));
    EXPECT_EQ(text.font.name, gbk("宋体"));
    const Size extent = img.canvas().textExtent(gbk("支票"));
    // The text box starts at the given origin (3, 4) and takes its size from textExtent measured
    // on the wrapped canvas.
    EXPECT_EQ(text.box, (Rect{3, 4, 3 + extent.width, 4 + extent.height}));
    // The clip recorded is the rectangle passed to textRect.
    EXPECT_EQ(text.clip, (Rect{2, 2, 40, 20}));
    EXPECT_EQ(img.at(1, 1), kRed);   // passed on to the image canvas
    // (2, 21) lies inside the fill {0, 20, 5, 25}.
    EXPECT_EQ(img.at(2, 21), kYellow);

    // On its own it measures at 96 DPI and records a turned text's turned cell.
    RecordingCanvas alone;
    EXPECT_EQ(alone.dpiY(), 96);
    f.angle = 90;
    alone.setFont(f);
    alone.textOut(10, 50, gbk("支票"));
    const Rect box = alone.texts().at(0).box;
    // The turned box spans the cell height across x from 10 and the text width upward from y 50,
    // the same shape as the turned text drawn on an image.
    EXPECT_EQ(box, (Rect{10, 50 - alone.textWidth(gbk("支票")), 10 + alone.fontCellHeight(), 50}));
}

} // namespace
} // namespace pemvora::report
