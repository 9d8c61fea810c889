// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PainterCanvas: the Canvas over a QPainter, for images, widgets, printers and
// PDF files. ScratchCanvas: a 96-DPI off-screen canvas for measuring text and
// for painting that nobody sees (the engine's scratch bitmap).

#include "report/canvas/canvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::report {

class PdfTextMap;

class PainterCanvas : public Canvas {
public:
    // `painter` must be active on its device and outlive this canvas. The canvas
    // draws in the painter's device pixels; `dpiX`/`dpiY` are the device's
    // resolution, `bounds` its pixel area (nullopt: unbounded, for measuring).
    PainterCanvas(QPainter& painter, int dpiX, int dpiY, std::optional<Rect> bounds, bool printer = false);
    ~PainterCanvas() override;
    // A canvas over an image: its own resolution and bounds.
    static std::unique_ptr<PainterCanvas> forImage(QPainter& painter, const QImage& image);

    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    bool isPrinter() const override { return printer_; }

    void setPen(const Pen& pen) override { pen_ = pen; }
    Pen pen() const override { return pen_; }
    void setBrush(const Brush& brush) override;
    Brush brush() const override { return brush_; }
    void setBackgroundMode(BackgroundMode mode) override { backgroundMode_ = mode; }
    BackgroundMode backgroundMode() const override { return backgroundMode_; }
    void setFont(const Font& font) override;
    Font font() const override { return font_; }
    void setCharSpacing(int pixels) override;
    int charSpacing() const override { return charSpacing_; }
    void setTextJustification(int extraPixels, int breakCount) override;

    void setClipRect(std::optional<Rect> clip) override;
    std::optional<Rect> clipRect() const override { return clip_; }
    bool isVisible(const Rect& r) const override;

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void rectangle(const Rect& r) override;
    void fillRect(const Rect& r) override;
    void fillRectWithTile(const Rect& r, const QImage& tile) override;
    void drawImage(const Rect& target, const QImage& image) override;

    void textOut(int x, int y, std::string_view text) override;
    void textRect(const Rect& clip, int x, int y, std::string_view text) override;
    Size textExtent(std::string_view text) const override;
    int fontCellHeight() const override;
    std::optional<InkRows> inkRows(std::string_view text) override;

    // Notes every glyph drawn from now on with its character in `map` (a PDF
    // file's text layer, see pdf_text_map.h); nullptr stops it.
    void setTextMap(PdfTextMap* map) { textMap_ = map; }

    // Texts and lines held back and given to the painter together: the texts
    // of one colour as one glyph run per font, the solid horizontal and
    // vertical lines (frames) of one colour as one path of lines per width,
    // drawn before the texts and joined where they continue or overlap one
    // another. They go when anything else is drawn (an area, an image, a
    // slanted or dashed line), the clip changes, a line or text of another
    // colour comes, flushHeld() is called or the canvas goes. A PDF writer
    // spends much of its time on each glyph run and each area it is given;
    // the page looks the same (a line reaches a PDF file as a stroke, which
    // viewers show as the area of its pixels did). Only for a painter that
    // nobody else draws on meanwhile.
    void setBatching(bool on);
    // Hands the lines and texts held back to the painter.
    void flushHeld();

    // A font as this canvas measures and draws it; shared by the canvases of a
    // thread on devices of the same resolution.
    struct Face;

private:
    void fillPixels(int x, int y, int w, int h, Color c);
    // A span of a horizontal or vertical line: `length` pixels from (x, y)
    // along it, `width` across (from the top or left edge), in colour c.
    void lineSpan(bool horizontal, int x, int y, int length, int width, Color c);
    void drawLinePixels(int x1, int y1, int x2, int y2);
    void drawTextRun(int x, int y, std::u16string_view text);
    // Integer advance of a character, char spacing included, as the text is
    // placed; the sum of a text's.
    int advanceOf(Face& face, char16_t ch) const;
    long long widthOf(const QString& text) const;
    // `text` (engine text) for Qt; the last one is kept.
    const QString& converted(std::string_view text) const;
    // The characters of `text` to draw, valid until the next text is drawn
    // or measured: ASCII needs no conversion, other text is converted().
    std::u16string_view charactersOf(std::string_view text);
    // Makes `text` the last one, forgetting what was kept of another.
    void remember(std::string_view text) const;
    void applyClip();
    void updateQFont();
    // How character `ch` is drawn in the current font (worked out once per font).
    struct CharShape;
    CharShape& shapeOf(char16_t ch);
    // The rows, from the baseline, that the glyphs of `shape` cover on the
    // device, drawn `scaleX` by `scaleY` device pixels a canvas pixel:
    // measured once a scale (measureDrawnRows) and kept with the shape.
    std::optional<InkRows> drawnRows(CharShape& shape, double scaleX, double scaleY);
    std::optional<InkRows> measureDrawnRows(const CharShape& shape, double scaleX, double scaleY) const;
    // Glyphs of one font with their places.
    struct GlyphRun;
    // The glyphs of the text being drawn (placed_) added to `runs`, one run per font.
    void addPlacedGlyphs(std::vector<GlyphRun>& runs);
    // Lines and glyphs of texts not yet drawn (setBatching).
    struct Held;
    void drawHeldLines();

    QPainter& painter_;
    int dpiX_;
    int dpiY_;
    std::optional<Rect> bounds_;
    bool printer_;

    Pen pen_;
    Brush brush_;
    Color backgroundColor_ = kWhite;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    Font font_;
    std::shared_ptr<Face> face_;   // the current font, its measures and glyphs
    PdfTextMap* textMap_ = nullptr;
    std::unique_ptr<Held> held_;   // while batching
    // A character's glyphs and where they go, while a text is drawn.
    struct Placed {
        const CharShape* shape;
        QPointF origin;
    };
    std::vector<Placed> placed_;
    std::u16string ascii_;   // an ASCII text widened (charactersOf)
    // The last text converted and its width: a line is measured to wrap it,
    // measured again to place it and then drawn, one after another.
    mutable std::string lastBytes_;
    mutable std::optional<QString> lastText_;   // once converted
    struct LastWidth {
        std::shared_ptr<Face> face;   // held, so that its address is not another face's
        int charSpacing = 0;
        long long width = 0;
    };
    mutable std::optional<LastWidth> lastWidth_;   // of lastBytes_
    int charSpacing_ = 0;
    int justifyExtra_ = 0;
    int justifyBreaks_ = 0;
    std::optional<Rect> clip_;
    std::optional<QRegion> deviceClip_;   // the painter's own clip when the canvas was made (a paint event's region)
    bool pendingClip_ = false;            // clip_ is not yet set on the painter (textRect)
    Point position_;
    std::size_t patternPos_ = 0;   // pixels of the dash pattern used since the last moveTo
};

namespace detail {
struct ScratchDevice {
    ScratchDevice();
    QImage image;
    QPainter painter;
};
} // namespace detail

// The engine's scratch canvas: 96 pixels per inch, unbounded, drawing into a
// tiny private image. Needs a QGuiApplication.
class ScratchCanvas : private detail::ScratchDevice, public PainterCanvas {
public:
    ScratchCanvas();
};

} // namespace pemvora::report
