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
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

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
    // The rows its glyphs cover as drawn at a scale of the device (see
    // PainterCanvas::drawnRows), for each scale it was drawn at.
    struct DrawnRows {
        double scaleX, scaleY;
        std::optional<Canvas::InkRows> rows;   // from the baseline; nothing without ink
    };
    std::vector<DrawnRows> drawnRows;
};

struct PainterCanvas::GlyphRun {
    QRawFont font;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
};

namespace {

// Glyph runs given to the painter through two lists whose room serves every
// run: a page's glyphs are held in vectors, which take a glyph at little
// cost, and copied into Qt's lists only to be drawn.
struct GlyphLists {
    QList<quint32> glyphs;
    QList<QPointF> positions;

    void draw(QPainter& painter, const QRawFont& font, const std::vector<quint32>& runGlyphs,
              const std::vector<QPointF>& runPositions)
    {
        glyphs.resize(qsizetype(runGlyphs.size()));
        std::copy(runGlyphs.begin(), runGlyphs.end(), glyphs.begin());
        positions.resize(qsizetype(runPositions.size()));
        std::copy(runPositions.begin(), runPositions.end(), positions.begin());
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
};

} // namespace

// What was drawn since the painter last drew: horizontal and vertical lines
// in one colour, and the glyphs of texts in one colour, one run per font.
// The lines go first: a text is drawn after the frame around it.
struct PainterCanvas::Held {
    // The pixels of a line: across its direction `across` to across + width
    // - 1 (rows of a horizontal line, columns of a vertical one), along it
    // `from` to `to` - 1.
    struct Line {
        int width;
        bool vertical;
        int across;
        int from;
        int to;
    };
    Color lineColor = kBlack;   // resolved
    std::vector<Line> lines;
    // The last line held on a row or column of a width, as far as a small
    // table remembers them: the frames of a table's cells continue one
    // another and mostly join it as they come (drawHeldLines joins the rest).
    struct LastOnItsLine {
        std::uint64_t key = ~std::uint64_t(0);
        std::size_t line = 0;
    };
    std::array<LastOnItsLine, 256> lastOnItsLine{};
    Color textColor = kBlack;   // resolved
    std::vector<GlyphRun> runs;
    GlyphLists lists;           // the runs as the painter takes them

    void addLine(const Line& l)
    {
        const std::uint64_t key = (std::uint64_t(std::uint32_t(l.width)) << 33) | (std::uint64_t(l.vertical) << 32) |
                                  std::uint32_t(l.across);
        LastOnItsLine& last = lastOnItsLine[(key * 0x9E3779B97F4A7C15u) >> 56];
        if (last.key == key) {
            Line& on = lines[last.line];
            if (l.from <= on.to && on.from <= l.to) {
                on.from = std::min(on.from, l.from);
                on.to = std::max(on.to, l.to);
                return;
            }
        }
        last = {key, lines.size()};
        lines.push_back(l);
    }
};

namespace {

// Values kept for the characters of the Basic Multilingual Plane, in pages of
// 256 made when first used: a look-up is two indexings, and what is kept
// stays where it is.
template <typename T>
class CharTable {
public:
    T* find(char16_t ch)
    {
        const auto& page = pages_[ch >> 8];
        if (!page) return nullptr;
        std::optional<T>& entry = (*page)[ch & 0xFF];
        return entry ? &*entry : nullptr;
    }
    T& insert(char16_t ch, T value)
    {
        auto& page = pages_[ch >> 8];
        if (!page) page = std::make_unique<std::array<std::optional<T>, 256>>();
        return (*page)[ch & 0xFF].emplace(std::move(value));
    }

private:
    std::array<std::unique_ptr<std::array<std::optional<T>, 256>>, 256> pages_;
};

} // namespace

struct PainterCanvas::Face {
    QFont measureFont;   // as measured (with underline / strike-out)
    QFont glyphFont;     // as drawn (lines drawn by hand over the run)
    std::optional<QFontMetricsF> measure;   // once text is measured or drawn (it needs the font database)
    int ascent = 0, descent = 0, lineWidth = 1, underlinePos = 0, strikeOutPos = 0;
    CharTable<int> advances;                      // rounded advances in measureFont
    CharTable<CharShape> shapes;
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

    // The rounded advance of `ch`; the face is measured().
    int advance(char16_t ch)
    {
        if (const int* known = advances.find(ch)) return *known;
        return measureAdvance(ch);
    }
    int measureAdvance(char16_t ch) { return advances.insert(ch, int(std::lround(measure->horizontalAdvance(QChar(ch))))); }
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

// The box around rectangles, as QRectF's union gives it, without a call for each.
class InkBox {
public:
    void add(const QRectF& r)
    {
        if (r.isNull()) return;
        const QRectF n = r.width() < 0 || r.height() < 0 ? r.normalized() : r;
        left_ = std::min(left_, n.left());
        top_ = std::min(top_, n.top());
        right_ = std::max(right_, n.right());
        bottom_ = std::max(bottom_, n.bottom());
    }
    QRectF rect() const { return left_ <= right_ ? QRectF(QPointF(left_, top_), QPointF(right_, bottom_)) : QRectF(); }

private:
    double left_ = std::numeric_limits<double>::infinity();
    double top_ = std::numeric_limits<double>::infinity();
    double right_ = -std::numeric_limits<double>::infinity();
    double bottom_ = -std::numeric_limits<double>::infinity();
};

bool isBreakChar(char16_t c) { return c == u' ' || c == u'\u00A0'; }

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

PainterCanvas::~PainterCanvas() { flushHeld(); }

void PainterCanvas::setBatching(bool on)
{
    flushHeld();
    if (on && !held_) held_ = std::make_unique<Held>();
    if (!on) held_.reset();
}

// The held lines as strokes of flat-capped pens, one call per width, lines
// that meet end to end or overlap joined into one. A one-pixel line is then
// one stroke along the middle of its pixels, and a page's frames one path
// (the pixels are the same: the lines are of one colour).
void PainterCanvas::drawHeldLines()
{
    using Line = Held::Line;
    std::vector<Line>& lines = held_->lines;
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.width, a.vertical, a.across, a.from) < std::tie(b.width, b.vertical, b.across, b.from);
    });
    QList<QLineF> strokes;
    strokes.reserve(qsizetype(lines.size()));
    const auto stroke = [&](const Line& l) {
        const double middle = l.across + l.width / 2.0;
        strokes.push_back(l.vertical ? QLineF(middle, l.from, middle, l.to) : QLineF(l.from, middle, l.to, middle));
    };
    for (std::size_t i = 0; i < lines.size();) {
        const int width = lines[i].width;
        strokes.clear();
        Line joined = lines[i];
        for (++i; i < lines.size() && lines[i].width == width; ++i) {
            const Line& l = lines[i];
            if (l.vertical == joined.vertical && l.across == joined.across && l.from <= joined.to) {
                joined.to = std::max(joined.to, l.to);
            } else {
                stroke(joined);
                joined = l;
            }
        }
        stroke(joined);
        painter_.setPen(QPen(toQColor(held_->lineColor), width, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLines(strokes.constData(), int(strokes.size()));
    }
}

void PainterCanvas::flushHeld()
{
    if (!held_ || (held_->lines.empty() && held_->runs.empty())) return;
    // Nothing can be drawn once the painter has ended (a device given up on).
    if (painter_.isActive()) {
        if (!held_->lines.empty()) drawHeldLines();
        if (!held_->runs.empty()) painter_.setPen(toQColor(held_->textColor));
        for (const GlyphRun& run : held_->runs) held_->lists.draw(painter_, run.font, run.glyphs, run.positions);
    }
    held_->lines.clear();
    held_->lastOnItsLine.fill({});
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
    flushHeld();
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
    flushHeld();
    painter_.fillRect(QRect(x, y, w, h), toQColor(c));
}

void PainterCanvas::lineSpan(bool horizontal, int x, int y, int length, int width, Color c)
{
    if (length <= 0 || width <= 0) return;
    if (!held_) {
        if (horizontal) fillPixels(x, y, length, width, c);
        else fillPixels(x, y, width, length, c);
        return;
    }
    // Lines of another colour than the lines held, or than the texts held
    // (which are drawn after the lines), would change what lies on top.
    const Color color = resolveColor(c);
    if ((!held_->lines.empty() && held_->lineColor != color) ||
        (!held_->runs.empty() && held_->textColor != color))
        flushHeld();
    held_->lineColor = color;
    if (horizontal) held_->addLine({width, false, y, x, clampToInt(static_cast<long long>(x) + length)});
    else held_->addLine({width, true, x, y, clampToInt(static_cast<long long>(y) + length)});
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
            // The dashes of a dashed line stay areas: a viewer would end a
            // stroke a little differently, and their colours alternate anyway.
            if (!pattern.empty())
                horizontal ? fillPixels(a, y1 + lo, n, w, c) : fillPixels(x1 + lo, a, w, n, c);
            else if (horizontal)
                lineSpan(true, a, y1 + lo, n, w, c);
            else
                lineSpan(false, x1 + lo, a, n, w, c);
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
    flushHeld();
    painter_.fillRect(toQRect(r), QBrush(tile));
}

void PainterCanvas::drawImage(const Rect& target, const QImage& image)
{
    if (target.isEmpty() || image.isNull()) return;
    flushHeld();
    painter_.drawImage(toQRect(target), image);
}

// ---------------------------------------------------------------- text

inline int PainterCanvas::advanceOf(Face& face, char16_t ch) const
{
    // Characters sit on whole pixels, each advanced by its own rounded width,
    // so that drawing and measuring agree on every device.
    return clampToInt(static_cast<long long>(face.advance(ch)) + charSpacing_);
}

long long PainterCanvas::widthOf(const QString& text) const
{
    Face& face = face_->measured();
    long long width = 0;
    for (const QChar ch : text) width += advanceOf(face, ch.unicode());
    return width;
}

PainterCanvas::CharShape& PainterCanvas::shapeOf(char16_t ch)
{
    Face& face = *face_;
    if (CharShape* known = face.shapes.find(ch)) return *known;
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
    return face.shapes.insert(ch, std::move(shape));
}

void PainterCanvas::addPlacedGlyphs(std::vector<GlyphRun>& runs)
{
    const Face& face = *face_;
    // The run of a font is looked up only when the font changes from one
    // glyph to the next (a fallback for Chinese between Latin digits, say).
    GlyphRun* run = nullptr;
    int runFont = -1;
    for (const Placed& p : placed_) {
        for (const GlyphPiece& piece : p.shape->pieces) {
            if (piece.font != runFont) {
                const QRawFont& font = face.fonts[std::size_t(piece.font)];
                auto to = std::find_if(runs.begin(), runs.end(), [&](const GlyphRun& h) { return h.font == font; });
                if (to == runs.end()) to = runs.insert(runs.end(), GlyphRun{font, {}, {}});
                run = &*to;
                runFont = piece.font;
            }
            run->glyphs.push_back(piece.glyph);
            run->positions.push_back(p.origin + piece.offset);
        }
    }
}

void PainterCanvas::drawTextRun(int x, int y, std::u16string_view text)
{
    Face& face = face_->measured();
    const int cellHeight = face.ascent + face.descent;
    const int breaks = justifyBreaks_ > 0 ? int(std::count_if(text.begin(), text.end(), isBreakChar)) : 0;
    const Color textColor = resolveColor(font_.color);
    const int baseline = clampToInt(static_cast<long long>(y) + face.ascent);

    // Every character's glyphs at its place: nothing is laid out again. What
    // the run draws (the glyphs' ink, the lines) tells whether it needs its
    // clip, when it has one.
    placed_.clear();
    InkBox ink;
    // Justification: break i (0-based) of n gets extra / n pixels, plus one while i < extra % n.
    const int n = justifyBreaks_;
    long long cursor = x;
    long long advances = 0;
    int breakIndex = 0;
    const std::uint64_t noted = textMap_ ? textMap_->serial() : 0;
    for (const char16_t ch : text) {
        if (isBreakChar(ch)) {
            if (breaks > 0 && breakIndex < n) cursor += justifyExtra_ / n + (breakIndex < justifyExtra_ % n ? 1 : 0);
            ++breakIndex;
        } else {
            CharShape* known = face.shapes.find(ch);
            CharShape& shape = known ? *known : shapeOf(ch);
            const QPointF origin(clampToInt(cursor), baseline);
            if (pendingClip_ && !shape.ink.isEmpty()) ink.add(shape.ink.translated(origin));
            if (!shape.pieces.empty()) placed_.push_back({&shape, origin});
            if (textMap_ && shape.notedIn != noted && !shape.pieces.empty()) {
                const GlyphPiece& first = shape.pieces.front();
                textMap_->note(face.fonts[std::size_t(first.font)], face.postscriptNames[std::size_t(first.font)],
                               first.glyph, ch);
                shape.notedIn = noted;
            }
        }
        const int advance = advanceOf(face, ch);
        cursor += advance;
        advances += advance;
    }
    const int width = clampToInt(advances + (breaks > 0 ? justifyExtra_ : 0));
    const QRect underline(x, clampToInt(static_cast<long long>(baseline) + face.underlinePos), width, face.lineWidth);
    const QRect strikeOut(x, clampToInt(static_cast<long long>(baseline) - face.strikeOutPos), width, face.lineWidth);
    if (face.measureFont.underline()) ink.add(underline);
    if (face.measureFont.strikeOut()) ink.add(strikeOut);

    if (pendingClip_) {
        // Clipping a run that lies inside the clip changes nothing drawn: the
        // device is spared setting it up. The margin covers emboldening and
        // slanting that the glyphs' boxes may leave out.
        const qreal margin = 2 + ((font_.style & (kFontBold | kFontItalic)) ? face.measure->height() / 4 : 0);
        const Rect& c = *clip_;
        if (!QRectF(c.left, c.top, c.width(), c.height()).contains(ink.rect().adjusted(-margin, -margin, margin, margin))) {
            applyClip();
            pendingClip_ = false;
        }
    }
    if (backgroundMode_ == BackgroundMode::Opaque) fillPixels(x, y, width, cellHeight, backgroundColor_);
    // Underline and strike-out run under the whole text, spacing included.
    if (face.measureFont.underline() || face.measureFont.strikeOut()) flushHeld();
    if (face.measureFont.underline()) painter_.fillRect(underline, toQColor(textColor));
    if (face.measureFont.strikeOut()) painter_.fillRect(strikeOut, toQColor(textColor));

    if (held_ && font_.angle == 0) {
        // Held back to go with the texts before and after it (a turned text
        // is drawn at once, while the painter is turned); the lines held,
        // drawn first, were drawn before it.
        if (!held_->runs.empty() && held_->textColor != textColor) flushHeld();
        held_->textColor = textColor;
        addPlacedGlyphs(held_->runs);
        return;
    }
    std::vector<GlyphRun> runs;
    addPlacedGlyphs(runs);
    painter_.setPen(toQColor(textColor));
    GlyphLists lists;
    for (const GlyphRun& run : runs) lists.draw(painter_, run.font, run.glyphs, run.positions);
}

void PainterCanvas::textOut(int x, int y, std::string_view text)
{
    const std::u16string_view s = charactersOf(text);
    if (font_.angle == 0) {
        drawTextRun(x, y, s);
        return;
    }
    flushHeld();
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

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Engine text as Qt's, each text converted once for the thread: a report
// draws the same names, titles and characters again and again, and measures
// a line character by character to break it. ASCII (numbers, dates) is
// converted as it comes, which costs less than looking it up; long texts,
// seldom drawn twice, too.
QString unicodeOf(std::string_view text)
{
    constexpr std::size_t kLongestKept = 256;
    constexpr std::size_t kMostKept = 1 << 14;
    if (text.size() > kLongestKept || isAscii(text)) return text::toQString(text);
    thread_local std::unordered_map<std::string, QString, TextHash, std::equal_to<>> known;
    if (const auto it = known.find(text); it != known.end()) return it->second;
    if (known.size() >= kMostKept) known.clear();
    return known.emplace(std::string(text), text::toQString(text)).first->second;
}

} // namespace

void PainterCanvas::remember(std::string_view text) const
{
    if (text == lastBytes_) return;
    lastBytes_.assign(text);
    lastText_.reset();
    lastWidth_.reset();
}

std::u16string_view PainterCanvas::charactersOf(std::string_view text)
{
    if (isAscii(text)) {
        // Widened as it is: every byte is its character.
        ascii_.assign(text.begin(), text.end());
        return ascii_;
    }
    const QString& s = converted(text);
    return {reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())};
}

const QString& PainterCanvas::converted(std::string_view text) const
{
    remember(text);
    if (!lastText_) lastText_ = unicodeOf(text);
    return *lastText_;
}

Size PainterCanvas::textExtent(std::string_view text) const
{
    Face& face = face_->measured();
    const int cellHeight = face.ascent + face.descent;
    if (isAscii(text)) {
        // Measured as it is, an ASCII byte being its own character: that
        // costs less than keeping the text to measure it once.
        long long width = 0;
        for (const char c : text) width += advanceOf(face, char16_t(c));
        return {clampToInt(width), cellHeight};
    }
    remember(text);
    if (!lastWidth_ || lastWidth_->face != face_ || lastWidth_->charSpacing != charSpacing_)
        lastWidth_ = LastWidth{face_, charSpacing_, widthOf(converted(text))};
    return {clampToInt(lastWidth_->width), cellHeight};
}

int PainterCanvas::fontCellHeight() const
{
    const Face& face = face_->measured();
    return face.ascent + face.descent;
}

// The rows of the device, from the baseline, that `shape` covers drawn at
// the scale given: none for a character without ink.
std::optional<Canvas::InkRows> PainterCanvas::measureDrawnRows(const CharShape& shape, double scaleX, double scaleY) const
{
    const QRectF box = shape.ink;
    if (shape.pieces.empty() || box.isEmpty()) return std::nullopt;
    const int boxTop = static_cast<int>(std::floor(box.top())), boxBottom = static_cast<int>(std::ceil(box.bottom()));
    const auto boxRows = InkRows{boxTop, boxBottom, boxTop, boxBottom};
    // Room around the box for glyphs that grow when drawn larger.
    const double margin = 4 + box.height() * scaleY / 2;
    // Glyphs larger than any screen shows a text in (a damaged font size)
    // are not drawn, nor when there is no memory for them: their boxes say
    // enough.
    constexpr double kLargestDrawn = 2048;
    if (box.width() * scaleX + 2 * margin > kLargestDrawn || box.height() * scaleY + 2 * margin > kLargestDrawn)
        return boxRows;
    const int left = static_cast<int>(std::floor(box.left() * scaleX - margin));
    const int top = static_cast<int>(std::floor(box.top() * scaleY - margin));
    QImage image(static_cast<int>(std::ceil(box.right() * scaleX + margin)) - left,
                 static_cast<int>(std::ceil(box.bottom() * scaleY + margin)) - top, QImage::Format_RGB32);
    if (image.isNull()) return boxRows;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.translate(-left, -top);
        painter.scale(scaleX, scaleY);
        painter.setPen(Qt::black);
        GlyphLists lists;
        for (const GlyphPiece& piece : shape.pieces)
            lists.draw(painter, face_->fonts[std::size_t(piece.font)], {piece.glyph}, {piece.offset});
    }
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; })) {
            if (first < 0) first = y;
            last = y;
        }
    }
    if (first < 0) return std::nullopt;
    const double from = first + top, to = last + 1 + top;   // device rows from the baseline
    const auto rows = [scaleY](double a, double b) {
        return std::pair{static_cast<int>(std::floor(a / scaleY)), static_cast<int>(std::ceil(b / scaleY))};
    };
    const auto [inkTop, inkBottom] = rows(from, to);
    // At a scale that is not whole the baseline falls between device rows at
    // some places and the glyphs a row higher or lower.
    const auto [anyTop, anyBottom] = scaleY != std::round(scaleY) ? rows(from - 1, to + 1) : rows(from, to);
    return InkRows{anyTop, anyBottom, inkTop, inkBottom};
}

// The rows of a character's glyphs are found by drawing them as the painter
// would, at the device's scale. Their boxes are a little larger than their
// ink (a 7-pixel 司 has a box of 10 rows and draws 8), and a screen of two
// pixels a point draws glyphs of another shape, hinted for that size: a
// 6-pixel 司 has a box of 9 rows and draws 6 (12 device rows). Held for each
// scale met, as the glyphs are.
std::optional<Canvas::InkRows> PainterCanvas::drawnRows(CharShape& shape, double scaleX, double scaleY)
{
    for (const CharShape::DrawnRows& known : shape.drawnRows)
        if (known.scaleX == scaleX && known.scaleY == scaleY) return known.rows;
    const std::optional<InkRows> rows = measureDrawnRows(shape, scaleX, scaleY);
    shape.drawnRows.push_back({scaleX, scaleY, rows});
    return rows;
}

std::optional<Canvas::InkRows> PainterCanvas::inkRows(std::string_view text)
{
    // The canvas's pixels to the device's: a screen's pixel ratio, as the
    // painter was set up; a turned or slanted painter has no rows to speak of.
    const QTransform device = painter_.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) return std::nullopt;
    Face& face = face_->measured();
    std::optional<InkRows> ink;
    for (const QChar ch : converted(text)) {
        if (isBreakChar(ch.unicode())) continue;
        CharShape* known = face.shapes.find(ch.unicode());
        const std::optional<InkRows> rows = drawnRows(known ? *known : shapeOf(ch.unicode()), device.m11(), device.m22());
        if (!rows) continue;
        ink = ink ? InkRows{std::min(ink->top, rows->top), std::max(ink->bottom, rows->bottom),
                            std::min(ink->inkTop, rows->inkTop), std::max(ink->inkBottom, rows->inkBottom)}
                  : *rows;
    }
    if (!ink) return std::nullopt;
    const auto fromTop = [&](int row) { return clampToInt(static_cast<long long>(row) + face.ascent); };
    return InkRows{fromTop(ink->top), fromTop(ink->bottom), fromTop(ink->inkTop), fromTop(ink->inkBottom)};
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
