// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/canvas/painter_canvas.h"

#include "platform/text/gbk.h"
#include "report/canvas/fontmap.h"
#include "report/canvas/pdf_text_map.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace pemvora::report {

// One glyph of a character: of which of the face's fonts, where from the
// character's origin on the baseline.
struct GlyphPiece {
    int font;
    quint32 glyph;
    QPointF offset;
};

// How a character is drawn: the glyphs Qt's shaping gives it on its own (each
// character stands in its own cell, so this does not change with its
// neighbours), worked out once per font.
struct PainterCanvas::CharShape {
    std::vector<GlyphPiece> pieces;
    QRectF ink;                  // what the glyphs cover, from the origin
    std::uint64_t notedIn = 0;   // the text map that last noted it
};

// Glyphs of the texts drawn since the painter last drew: one run per font, in one colour.
struct PainterCanvas::HeldText {
    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QColor color;
    std::vector<Run> runs;
};

struct PainterCanvas::Face {
    QFont measureFont;   // as measured (with underline / strike-out)
    QFont glyphFont;     // as drawn (lines drawn by hand over the run)
    std::optional<QFontMetricsF> measure;   // once text is measured or drawn (it needs the font database)
    int ascent = 0, descent = 0, lineWidth = 1, underlinePos = 0, strikeOutPos = 0;
    std::unordered_map<char16_t, int> advances;   // rounded advances in measureFont
    std::unordered_map<char16_t, CharShape> shapes;
    std::vector<QRawFont> fonts;                  // the fonts glyphs come from (fallbacks included)
    std::vector<QByteArray> postscriptNames;      // their names in a PDF file

    explicit Face(const QFont& font) : measureFont(font), glyphFont(font)
    {
        glyphFont.setUnderline(false);
        glyphFont.setStrikeOut(false);
    }

    // The font's measures, worked out on first use.
    Face& measured()
    {
        if (measure) return *this;
        measure.emplace(measureFont);
        const QFontMetrics m(measureFont);
        ascent = m.ascent();
        descent = m.descent();
        lineWidth = std::max(1, m.lineWidth());
        underlinePos = m.underlinePos();
        strikeOutPos = m.strikeOutPos();
        return *this;
    }
};

namespace {

// Coordinates and sizes are held within 2^28 pixels of the origin: far
// beyond any page, yet leaving room for the sums that follow (in Qt too).
constexpr long long kCoordinateLimit = 1LL << 28;

QColor toQColor(Color c)
{
    const Color v = resolveColor(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

std::optional<Rect> intersection(std::optional<Rect> a, const Rect& b)
{
    if (!a) return b;
    Rect r{std::max(a->left, b.left), std::max(a->top, b.top), std::min(a->right, b.right),
           std::min(a->bottom, b.bottom)};
    if (r.isEmpty()) r = Rect{r.left, r.top, r.left, r.top};
    return r;
}

// Lines longer than this along their longer axis are cut to what can be seen.
constexpr long long kLongLine = 1 << 16;

struct LinePart {
    double start;   // where the part begins on the whole line, 0 to 1
    int x1, y1, x2, y2;
};

// The part of the line inside `area` grown by `margin` pixels on every side
// (Liang-Barsky), or nothing when the line misses it.
std::optional<LinePart> visiblePart(const Rect& area, double margin, int x1, int y1, int x2, int y2)
{
    if (area.isEmpty()) return std::nullopt;
    const double left = double(area.left) - margin, right = double(area.right) + margin;
    const double top = double(area.top) - margin, bottom = double(area.bottom) + margin;
    const double ex = double(x2) - x1, ey = double(y2) - y1;
    double t0 = 0, t1 = 1;
    const auto cut = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!(cut(-ex, x1 - left) && cut(ex, right - x1) && cut(-ey, y1 - top) && cut(ey, bottom - y1)))
        return std::nullopt;
    const auto at = [](int from, double delta, double t) { return static_cast<int>(std::lround(from + delta * t)); };
    return LinePart{t0, at(x1, ex, t0), at(y1, ey, t0), at(x1, ex, t1), at(y1, ey, t1)};
}

bool isBreakChar(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0); }

// Whether pixel number `n` of a dashed line is drawn (pattern: on, off, ...).
bool patternOn(std::span<const int> pattern, std::size_t n)
{
    const int total = std::accumulate(pattern.begin(), pattern.end(), 0);
    int pos = int(n % std::size_t(total));
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i]) return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

// Widths and positions of damaged or extreme text (a char spacing of a
// billion pixels) add up in 64 bits and are held to the int range.
int clampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kCoordinateLimit, kCoordinateLimit));
}

long long sumOf(const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0LL); }

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpiX, int dpiY, std::optional<Rect> bounds, bool printer)
    : painter_(painter), dpiX_(dpiX), dpiY_(dpiY), bounds_(bounds), printer_(printer)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    if (painter_.hasClipping()) deviceClip_ = painter_.clipRegion();
    updateQFont();
}

PainterCanvas::~PainterCanvas() { flushText(); }

void PainterCanvas::setTextBatching(bool on)
{
    flushText();
    if (on && !held_) held_ = std::make_unique<HeldText>();
    if (!on) held_.reset();
}

void PainterCanvas::flushText()
{
    if (!held_ || held_->runs.empty()) return;
    // Nothing can be drawn once the painter has ended (a device given up on).
    if (painter_.isActive()) {
        painter_.setPen(held_->color);
        for (const HeldText::Run& held : held_->runs) {
            QGlyphRun run;
            run.setRawFont(held.font);
            run.setGlyphIndexes(held.glyphs);
            run.setPositions(held.positions);
            painter_.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    held_->runs.clear();
}

std::unique_ptr<PainterCanvas> PainterCanvas::forImage(QPainter& painter, const QImage& image)
{
    auto dpi = [](int dotsPerMeter) { return dotsPerMeter > 0 ? int(std::lround(dotsPerMeter * 0.0254)) : 96; };
    return std::make_unique<PainterCanvas>(painter, dpi(image.dotsPerMeterX()), dpi(image.dotsPerMeterY()),
                                           Rect{0, 0, image.width(), image.height()});
}

void PainterCanvas::setBrush(const Brush& brush)
{
    brush_ = brush;
    if (brush_.color == kNoColor) brush_.style = BrushStyle::Clear;
    if (brush_.style == BrushStyle::Solid) {
        backgroundColor_ = brush_.color;
        backgroundMode_ = BackgroundMode::Opaque;
    } else {
        backgroundMode_ = BackgroundMode::Transparent;
    }
}

namespace {

struct FaceKey {
    std::string name;
    int height, style, charset, dpiX, dpiY;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};

struct FaceKeyHash {
    std::size_t operator()(const FaceKey& k) const
    {
        std::size_t h = std::hash<std::string>()(k.name);
        for (const int v : {k.height, k.style, k.charset, k.dpiX, k.dpiY}) h = h * 1000003u ^ std::hash<int>()(v);
        return h;
    }
};

// The faces of a thread. Kept for the life of the program (they hold Qt font
// engines, which must not outlive the application): a new application starts
// afresh, and a cache grown beyond any report's fonts is emptied.
struct FaceCache {
    const QCoreApplication* application = nullptr;
    std::unordered_map<FaceKey, std::shared_ptr<PainterCanvas::Face>, FaceKeyHash> faces;
};

std::shared_ptr<PainterCanvas::Face> faceFor(const Font& font, const QPaintDevice* device)
{
    thread_local FaceCache* cache = nullptr;
    if (!cache || cache->application != QCoreApplication::instance()) {
        cache = new FaceCache;   // the old application's fonts are gone: left as they are
        cache->application = QCoreApplication::instance();
    }
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    FaceKey key{font.name, font.height, font.style, font.charset, dpiX, dpiY};
    if (const auto it = cache->faces.find(key); it != cache->faces.end()) return it->second;
    constexpr std::size_t kMostFaces = 256;
    if (cache->faces.size() >= kMostFaces) cache->faces.clear();
    const QFont measured = toQFont(font, 0);   // char spacing is placed by hand
    auto face = std::make_shared<PainterCanvas::Face>(device ? QFont(measured, device) : measured);
    cache->faces.emplace(std::move(key), face);
    return face;
}

} // namespace

void PainterCanvas::setFont(const Font& font)
{
    const bool sameFace = face_ && font.name == font_.name && font.height == font_.height &&
                          font.style == font_.style && font.charset == font_.charset;
    font_ = font;
    if (!sameFace) updateQFont();
}

void PainterCanvas::setCharSpacing(int pixels)
{
    // Beyond a page's width per character spacing means nothing; bounded, the
    // widths of long texts still add up within range.
    constexpr int kMaxCharSpacing = 100000;
    charSpacing_ = std::clamp(pixels, -kMaxCharSpacing, kMaxCharSpacing);
}

void PainterCanvas::updateQFont() { face_ = faceFor(font_, painter_.device()); }

void PainterCanvas::setTextJustification(int extraPixels, int breakCount)
{
    justifyExtra_ = breakCount > 0 ? extraPixels : 0;
    justifyBreaks_ = breakCount > 0 ? breakCount : 0;
}

void PainterCanvas::setClipRect(std::optional<Rect> clip)
{
    clip_ = clip;
    applyClip();
}

void PainterCanvas::applyClip()
{
    flushText();
    if (deviceClip_) {
        painter_.setClipRegion(*deviceClip_);
        if (clip_) painter_.setClipRect(toQRect(*clip_), Qt::IntersectClip);
    } else if (clip_) {
        painter_.setClipRect(toQRect(*clip_));
    } else {
        painter_.setClipping(false);
    }
}

bool PainterCanvas::isVisible(const Rect& r) const
{
    std::optional<Rect> area = bounds_;
    if (clip_) area = intersection(area, *clip_);
    if (r.isEmpty() || (area && !area->intersects(r))) return false;
    return !deviceClip_ || deviceClip_->intersects(toQRect(r));
}

// ---------------------------------------------------------------- lines and areas

void PainterCanvas::fillPixels(int x, int y, int w, int h, Color c)
{
    if (w <= 0 || h <= 0) return;
    flushText();
    painter_.fillRect(QRect(x, y, w, h), toQColor(c));
}

void PainterCanvas::moveTo(int x, int y)
{
    position_ = {x, y};
    patternPos_ = 0;
}

void PainterCanvas::lineTo(int x, int y)
{
    drawLinePixels(position_.x, position_.y, x, y);
    position_ = {x, y};
}

void PainterCanvas::drawLinePixels(int x1, int y1, int x2, int y2)
{
    if (pen_.style == PenStyle::Clear) return;
    const int w = std::max(1, pen_.width);
    const std::span<const int> pattern = w == 1 ? penPattern(pen_.style) : std::span<const int>{};
    const bool opaqueGaps = backgroundMode_ == BackgroundMode::Opaque;
    const int lo = -(w / 2);   // offsets across the line: lo .. lo + w - 1

    // A line longer than any device (from a damaged file, say) is cut to the
    // part that can be seen before it is walked: pixel by pixel it would take
    // minutes. The dash pattern goes on as if the whole line had been drawn.
    const long long steps = std::max(std::llabs(static_cast<long long>(x2) - x1),
                                     std::llabs(static_cast<long long>(y2) - y1));
    struct PatternAfterCut {
        std::size_t& pos;
        std::size_t end;
        bool cut = false;
        ~PatternAfterCut()
        {
            if (cut) pos = end;
        }
    } after{patternPos_, patternPos_ + static_cast<std::size_t>(steps)};
    std::optional<Rect> area = bounds_;
    if (!area && painter_.device() != nullptr)
        area = Rect{0, 0, painter_.device()->width(), painter_.device()->height()};
    if (clip_) area = intersection(area, *clip_);
    // A line wholly outside what can be seen (one of the many one-pixel lines
    // of a very wide dashed frame, say) is passed over at once.
    if (area) {
        const long long reach = static_cast<long long>(w) + 2;
        const bool apart = std::max<long long>(x1, x2) + reach < area->left ||
                           std::min<long long>(x1, x2) - reach >= area->right ||
                           std::max<long long>(y1, y2) + reach < area->top ||
                           std::min<long long>(y1, y2) - reach >= area->bottom;
        if (apart) {
            after.cut = true;
            return;
        }
    }
    if (steps > kLongLine) {
        after.cut = true;
        const auto seen = area ? visiblePart(*area, double(w) + 2, x1, y1, x2, y2) : std::nullopt;
        if (!seen) return;
        patternPos_ += static_cast<std::size_t>(std::llround(seen->start * double(steps)));
        x1 = seen->x1, y1 = seen->y1, x2 = seen->x2, y2 = seen->y2;
    }

    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const int count = std::max(dx, dy);   // pixels drawn: the last one is left out
    if (count == 0) return;

    if (dy == 0 || dx == 0) {
        // Axis-aligned: spans of equal state, one rectangle each.
        const bool horizontal = dy == 0;
        auto flush = [&](int from, int n, bool on) {
            if (n <= 0 || (!on && !opaqueGaps)) return;
            const Color c = on ? pen_.color : backgroundColor_;
            const int a = (horizontal ? (sx > 0 ? x1 + from : x1 - from - n + 1)
                                               : (sy > 0 ? y1 + from : y1 - from - n + 1));
            if (horizontal)
                fillPixels(a, y1 + lo, n, w, c);
            else
                fillPixels(x1 + lo, a, w, n, c);
        };
        if (pattern.empty()) {
            flush(0, count, true);
        } else {
            int runStart = 0;
            bool runOn = patternOn(pattern, patternPos_);
            for (int i = 1; i <= count; ++i) {
                const bool on = i < count ? patternOn(pattern, patternPos_ + std::size_t(i)) : !runOn;
                if (on != runOn) {
                    flush(runStart, i - runStart, runOn);
                    runStart = i;
                    runOn = on;
                }
            }
        }
        patternPos_ += std::size_t(count);
        return;
    }

    // Slanted: Bresenham, a w x w square per pixel.
    int err = dx - dy;
    int x = x1, y = y1;
    for (int i = 0; i < count; ++i) {
        const bool on = pattern.empty() || patternOn(pattern, patternPos_ + std::size_t(i));
        if (on || opaqueGaps) fillPixels(x + lo, y + lo, w, w, on ? pen_.color : backgroundColor_);
        const int e2 = 2 * err;
        if (e2 > -dy) { err -= dy; x += sx; }
        if (e2 < dx) { err += dx; y += sy; }
    }
    patternPos_ += std::size_t(count);
}

void PainterCanvas::rectangle(const Rect& r)
{
    if (r.isEmpty()) return;
    const bool outlined = pen_.style != PenStyle::Clear;
    if (brush_.style == BrushStyle::Solid) {
        if (outlined)
            fillPixels(r.left + 1, r.top + 1, r.width() - 2, r.height() - 2, brush_.color);
        else
            fillPixels(r.left, r.top, r.width() - 1, r.height() - 1, brush_.color);
    }
    if (!outlined) return;
    const Point savedPosition = position_;
    const std::size_t savedPattern = patternPos_;
    moveTo(r.left, r.top);
    lineTo(r.right - 1, r.top);
    lineTo(r.right - 1, r.bottom - 1);
    lineTo(r.left, r.bottom - 1);
    lineTo(r.left, r.top);
    if (r.width() == 1 || r.height() == 1) {
        // A one-pixel-wide box: the polyline above leaves its last corner out.
        fillPixels(r.right - 1, r.bottom - 1, 1, 1, pen_.color);
    }
    position_ = savedPosition;
    patternPos_ = savedPattern;
}

void PainterCanvas::fillRect(const Rect& r)
{
    if (brush_.style != BrushStyle::Solid) return;
    fillPixels(r.left, r.top, r.width(), r.height(), brush_.color);
}

void PainterCanvas::fillRectWithTile(const Rect& r, const QImage& tile)
{
    if (r.isEmpty() || tile.isNull()) return;
    flushText();
    painter_.fillRect(toQRect(r), QBrush(tile));
}

void PainterCanvas::drawImage(const Rect& target, const QImage& image)
{
    if (target.isEmpty() || image.isNull()) return;
    flushText();
    painter_.drawImage(toQRect(target), image);
}

// ---------------------------------------------------------------- text

std::vector<int> PainterCanvas::advances(const QString& text) const
{
    // Characters sit on whole pixels, each advanced by its own rounded width,
    // so that drawing and measuring agree on every device.
    Face& face = face_->measured();
    std::vector<int> out;
    out.reserve(std::size_t(text.size()));
    for (QChar ch : text) {
        auto it = face.advances.find(ch.unicode());
        if (it == face.advances.end())
            it = face.advances.emplace(ch.unicode(), int(std::lround(face.measure->horizontalAdvance(ch)))).first;
        out.push_back(clampToInt(static_cast<long long>(it->second) + charSpacing_));
    }
    return out;
}

PainterCanvas::CharShape& PainterCanvas::shapeOf(char16_t ch)
{
    Face& face = *face_;
    if (const auto it = face.shapes.find(ch); it != face.shapes.end()) return it->second;
    // Laid out on its own, as Qt draws a single character; the glyph runs say
    // which font (a fallback for characters the font lacks) and glyph show it.
    QTextLayout layout(QString(QChar(ch)), face.glyphFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    CharShape shape;
    if (line.isValid()) {
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            auto known = std::find(face.fonts.begin(), face.fonts.end(), raw);
            if (known == face.fonts.end()) {
                face.fonts.push_back(raw);
                face.postscriptNames.push_back(PdfTextMap::postscriptNameOf(raw));
                known = face.fonts.end() - 1;
            }
            const int font = int(known - face.fonts.begin());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                shape.pieces.push_back({font, glyphs[i], positions[i] - QPointF(0, line.ascent())});
                shape.ink |= raw.boundingRect(glyphs[i]).translated(shape.pieces.back().offset);
            }
        }
    }
    return face.shapes.emplace(ch, std::move(shape)).first->second;
}

void PainterCanvas::drawTextRun(int x, int y, const QString& text)
{
    const Face& face = face_->measured();
    const int cellHeight = face.ascent + face.descent;
    const std::vector<int> widths = advances(text);
    const int breaks = justifyBreaks_ > 0 ? int(std::count_if(text.begin(), text.end(), isBreakChar)) : 0;
    const int width = clampToInt(sumOf(widths) + (breaks > 0 ? justifyExtra_ : 0));
    const QColor textColor = toQColor(font_.color);
    const int baseline = clampToInt(static_cast<long long>(y) + face.ascent);
    // What the run draws: the lines and the glyphs' ink.
    QRectF ink;
    const QRect underline(x, clampToInt(static_cast<long long>(baseline) + face.underlinePos), width, face.lineWidth);
    const QRect strikeOut(x, clampToInt(static_cast<long long>(baseline) - face.strikeOutPos), width, face.lineWidth);
    if (face.measureFont.underline()) ink |= underline;
    if (face.measureFont.strikeOut()) ink |= strikeOut;

    // The glyphs of every character at its place, one glyph run per font:
    // nothing is laid out again.
    struct Run {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs(face.fonts.size());
    // Justification: break i (0-based) of n gets extra / n pixels, plus one while i < extra % n.
    const int n = justifyBreaks_;
    long long cursor = x;
    int breakIndex = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isBreakChar(text[i])) {
            if (breaks > 0 && breakIndex < n) cursor += justifyExtra_ / n + (breakIndex < justifyExtra_ % n ? 1 : 0);
            ++breakIndex;
        } else {
            CharShape& shape = shapeOf(text[i].unicode());
            const QPointF origin(clampToInt(cursor), baseline);
            if (!shape.ink.isEmpty()) ink |= shape.ink.translated(origin);
            for (const GlyphPiece& piece : shape.pieces) {
                if (std::size_t(piece.font) >= runs.size()) runs.resize(face.fonts.size());
                Run& run = runs[std::size_t(piece.font)];
                run.glyphs.push_back(piece.glyph);
                run.positions.push_back(origin + piece.offset);
            }
            if (textMap_ && shape.notedIn != textMap_->serial() && !shape.pieces.empty()) {
                const GlyphPiece& first = shape.pieces.front();
                textMap_->note(face.fonts[std::size_t(first.font)], face.postscriptNames[std::size_t(first.font)],
                               first.glyph, text[i].unicode());
                shape.notedIn = textMap_->serial();
            }
        }
        cursor += widths[std::size_t(i)];
    }
    if (pendingClip_) {
        // Clipping a run that lies inside the clip changes nothing drawn: the
        // device is spared setting it up. The margin covers emboldening and
        // slanting that the glyphs' boxes may leave out.
        const qreal margin = 2 + ((font_.style & (kFontBold | kFontItalic)) ? face.measure->height() / 4 : 0);
        const Rect& c = *clip_;
        if (!QRectF(c.left, c.top, c.width(), c.height()).contains(ink.adjusted(-margin, -margin, margin, margin))) {
            applyClip();
            pendingClip_ = false;
        }
    }
    if (backgroundMode_ == BackgroundMode::Opaque) fillPixels(x, y, width, cellHeight, backgroundColor_);
    // Underline and strike-out run under the whole text, spacing included.
    if (face.measureFont.underline() || face.measureFont.strikeOut()) flushText();
    if (face.measureFont.underline()) painter_.fillRect(underline, textColor);
    if (face.measureFont.strikeOut()) painter_.fillRect(strikeOut, textColor);
    if (held_ && font_.angle == 0) {
        // Held back to go with the texts before and after it (a turned text
        // is drawn at once, while the painter is turned).
        if (held_->color != textColor) {
            flushText();
            held_->color = textColor;
        }
        for (std::size_t f = 0; f < runs.size(); ++f) {
            if (runs[f].glyphs.isEmpty()) continue;
            auto to = std::find_if(held_->runs.begin(), held_->runs.end(),
                                   [&](const HeldText::Run& r) { return r.font == face.fonts[f]; });
            if (to == held_->runs.end()) to = held_->runs.insert(held_->runs.end(), HeldText::Run{face.fonts[f], {}, {}});
            to->glyphs.append(runs[f].glyphs);
            to->positions.append(runs[f].positions);
        }
        return;
    }
    painter_.setPen(textColor);
    for (std::size_t f = 0; f < runs.size(); ++f) {
        if (runs[f].glyphs.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(face.fonts[f]);
        run.setGlyphIndexes(runs[f].glyphs);
        run.setPositions(runs[f].positions);
        painter_.drawGlyphRun(QPointF(0, 0), run);
    }
}

void PainterCanvas::textOut(int x, int y, std::string_view text)
{
    const QString& s = converted(text);
    if (font_.angle == 0) {
        drawTextRun(x, y, s);
        return;
    }
    flushText();
    painter_.save();
    painter_.translate(x, y);
    painter_.rotate(-font_.angle);
    drawTextRun(0, 0, s);
    painter_.restore();
}

void PainterCanvas::textRect(const Rect& clip, int x, int y, std::string_view text)
{
    const std::optional<Rect> saved = clip_;
    const std::optional<Rect> area = intersection(clip_, clip);
    clip_ = area;
    if (!deviceClip_ && font_.angle == 0 && backgroundMode_ == BackgroundMode::Transparent) {
        // The clip is set up only if the text reaches beyond it (see drawTextRun).
        pendingClip_ = true;
        textOut(x, y, text);
        const bool clipped = !pendingClip_;
        pendingClip_ = false;
        clip_ = saved;
        if (clipped) applyClip();
        return;
    }
    applyClip();
    const BackgroundMode savedMode = backgroundMode_;
    if (backgroundMode_ == BackgroundMode::Opaque) {
        fillPixels(clip.left, clip.top, clip.width(), clip.height(), backgroundColor_);
        backgroundMode_ = BackgroundMode::Transparent;
    }
    textOut(x, y, text);
    backgroundMode_ = savedMode;
    clip_ = saved;
    applyClip();
}

const QString& PainterCanvas::converted(std::string_view text) const
{
    if (text != lastBytes_) {
        lastText_ = text::toQString(text);
        lastBytes_.assign(text);
        lastWidth_.reset();
    }
    return lastText_;
}

Size PainterCanvas::textExtent(std::string_view text) const
{
    const QString& s = converted(text);
    if (!lastWidth_ || lastWidth_->face != face_ || lastWidth_->charSpacing != charSpacing_)
        lastWidth_ = LastWidth{face_, charSpacing_, sumOf(advances(s))};
    return {clampToInt(lastWidth_->width), fontCellHeight()};
}

int PainterCanvas::fontCellHeight() const
{
    const Face& face = face_->measured();
    return face.ascent + face.descent;
}

// ---------------------------------------------------------------- scratch canvas

detail::ScratchDevice::ScratchDevice() : image(16, 16, QImage::Format_RGB32)
{
    image.setDotsPerMeterX(3780);   // 96 pixels per inch
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    painter.begin(&image);
}

ScratchCanvas::ScratchCanvas() : detail::ScratchDevice(), PainterCanvas(painter, 96, 96, std::nullopt) {}

} // namespace pemvora::report
