// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Windows metafiles through libwmf's player (libwmflite, no device layers of
// its own): the player reads the records, keeps the device context and maps
// coordinates; our device layer below draws what it hands over on a QPainter.

#include "report/model/wmf_player.h"

#include "platform/text/gbk.h"
#include "report/model/objects.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
}

namespace pemvora::report {

namespace {

// What our device layer draws on, hung on the API's device data.
struct Device {
    // Non-null only inside play, which sets it before wmf_play and clears it after; every drawing
    // callback dereferences it through painter().
    QPainter* painter = nullptr;
    // Built in play from the picture frame and the target rectangle; deviceBegin puts it on the
    // painter so callbacks draw in the player's own units.
    QTransform toTarget;   // the player's device units onto the target
};

// device_data points at the session's Device for the whole session; release clears it before the
// API is destroyed.
Device& device(wmfAPI* api) { return *static_cast<Device*>(api->device_data); }
QPainter& painter(wmfAPI* api) { return *device(api).painter; }

QColor color(const wmfRGB& c) { return QColor(c.r, c.g, c.b); }
QPointF point(const wmfD_Coord& c) { return QPointF(c.x, c.y); }

// A missing pen or the null style draws no outline; styles 3 and 4 map to dash-dot and
// dash-dot-dot, and any style not matched stays solid. A width of zero or less becomes a cosmetic
// pen, one device pixel wide whatever the transform.
QPen penOf(wmfDC* dc)
{
    const wmfPen* pen = dc->pen;
    if (!pen || (pen->lopnStyle & PS_STYLE_MASK) == PS_NULL) return Qt::NoPen;
    QPen p(color(pen->lopnColor), std::max(pen->width, 0.0));
    switch (pen->lopnStyle & PS_STYLE_MASK) {
    case PS_DASH: p.setStyle(Qt::DashLine); break;
    case PS_DOT: p.setStyle(Qt::DotLine); break;
    case 3: p.setStyle(Qt::DashDotLine); break;
    case 4: p.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    if (pen->width <= 0) p.setCosmetic(true);
    return p;
}

// Every hatched brush uses one diagonal-cross pattern whatever its hatch; the three pattern styles
// tested use bmpRead's QImage when there is one, and anything else falls back to a solid brush of
// lbColor.
QBrush brushOf(wmfDC* dc)
{
    const wmfBrush* brush = dc->brush;
    if (!brush || brush->lbStyle == BS_NULL) return Qt::NoBrush;
    if (brush->lbStyle == BS_HATCHED) return QBrush(color(brush->lbColor), Qt::DiagCrossPattern);
    if ((brush->lbStyle == BS_DIBPATTERN || brush->lbStyle == BS_DIBPATTERNPT || brush->lbStyle == 3)
        && brush->bmp.data)
        return QBrush(*static_cast<const QImage*>(brush->bmp.data));
    return QBrush(color(brush->lbColor));
}

// Sets pen and brush together for shapes that are both outlined and filled; the open shapes set
// only the pen and leave the painter's brush as it was.
void usePenAndBrush(wmfAPI* api, wmfDC* dc)
{
    painter(api).setPen(penOf(dc));
    painter(api).setBrush(brushOf(dc));
}

// WINDING maps to Qt's winding fill; any other mode fills odd-even.
Qt::FillRule fillRule(wmfDC* dc) { return dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

// Open, close and end need nothing: the painter belongs to the caller, and play saves and restores
// its state around the whole run.
void deviceOpen(wmfAPI*) {}
void deviceClose(wmfAPI*) {}
// Replaces the painter's transform with the frame-to-target one when playing starts; play's
// restore brings the caller's transform back.
void deviceBegin(wmfAPI* api) { painter(api).setTransform(device(api).toTarget); }
void deviceEnd(wmfAPI*) {}
void flood(wmfAPI*, wmfFlood_t*) {}   // flood fills depend on pixels already drawn: not done

// A pixel is a filled rectangle of the player's pixel size, so it scales with the transform rather
// than staying one device pixel.
void drawPixel(wmfAPI* api, wmfDrawPixel_t* d)
{
    painter(api).fillRect(QRectF(d->pt.x, d->pt.y, d->pixel_width, d->pixel_height), color(d->color));
}

// Angles of the start and end points of an arc, in Qt's sixteenths of a degree.
void arcAngles(const wmfDrawArc_t* d, int& start, int& span)
{
    // Angles are taken about the bounding box's centre with y negated, since device y grows
    // downward while Qt counts anticlockwise. The end is lifted by 360 when not past the start, so
    // the span is always positive: start at 90°, end at 0° gives a2 = 360 and a span of 270°, 4320
    // sixteenths.
    const QPointF c((d->TL.x + d->BR.x) / 2, (d->TL.y + d->BR.y) / 2);
    const double a1 = std::atan2(-(d->start.y - c.y()), d->start.x - c.x()) * 180 / M_PI;
    double a2 = std::atan2(-(d->end.y - c.y()), d->end.x - c.x()) * 180 / M_PI;
    if (a2 <= a1) a2 += 360;
    start = int(std::lround(a1 * 16));
    span = int(std::lround((a2 - a1) * 16));
}

QRectF arcBox(const wmfDrawArc_t* d) { return QRectF(point(d->TL), point(d->BR)); }

void drawEllipse(wmfAPI* api, wmfDrawArc_t* d)
{
    usePenAndBrush(api, d->dc);
    painter(api).drawEllipse(arcBox(d));
}

// An arc is an open curve: only the pen is set, so nothing is filled.
void drawArc(wmfAPI* api, wmfDrawArc_t* d)
{
    int start, span;
    arcAngles(d, start, span);
    painter(api).setPen(penOf(d->dc));
    painter(api).drawArc(arcBox(d), start, span);
}

void drawPie(wmfAPI* api, wmfDrawArc_t* d)
{
    int start, span;
    arcAngles(d, start, span);
    usePenAndBrush(api, d->dc);
    painter(api).drawPie(arcBox(d), start, span);
}

void drawChord(wmfAPI* api, wmfDrawArc_t* d)
{
    int start, span;
    arcAngles(d, start, span);
    usePenAndBrush(api, d->dc);
    painter(api).drawChord(arcBox(d), start, span);
}

void drawLine(wmfAPI* api, wmfDrawLine_t* d)
{
    painter(api).setPen(penOf(d->dc));
    painter(api).drawLine(point(d->from), point(d->to));
}

// Copies count points in order; a count of zero gives an empty polygon.
QPolygonF polygon(const wmfD_Coord* pts, unsigned count)
{
    QPolygonF poly;
    poly.reserve(count);
    for (unsigned i = 0; i < count; ++i) poly << point(pts[i]);
    return poly;
}

void polyLine(wmfAPI* api, wmfPolyLine_t* d)
{
    painter(api).setPen(penOf(d->dc));
    painter(api).drawPolyline(polygon(d->pt, d->count));
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* d)
{
    usePenAndBrush(api, d->dc);
    painter(api).drawPolygon(polygon(d->pt, d->count), fillRule(d->dc));
}

// All rings go into one path so the fill rule applies across them and overlaps can cut holes; null
// point lists are skipped and each ring is closed.
void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* d)
{
    QPainterPath path;
    path.setFillRule(fillRule(d->dc));
    for (unsigned i = 0; i < d->npoly; ++i) {
        if (!d->pt[i]) continue;
        path.addPolygon(polygon(d->pt[i], d->count[i]));
        path.closeSubpath();
    }
    usePenAndBrush(api, d->dc);
    painter(api).drawPath(path);
}

// A non-zero width or height gives a rounded rectangle with half of each as Qt's corner radii,
// e.g. width 20 and height 10 give radii 10 and 5.
void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* d)
{
    usePenAndBrush(api, d->dc);
    const QRectF r(point(d->TL), point(d->BR));
    if (d->width > 0 || d->height > 0) painter(api).drawRoundedRect(r, d->width / 2, d->height / 2);
    else painter(api).drawRect(r);
}

// Only three raster operations draw: whiteness and blackness fill white or black, pattern copy
// fills with the current brush; any other operation draws nothing.
void ropDraw(wmfAPI* api, wmfROP_Draw_t* d)
{
    const QRectF r(point(d->TL), point(d->BR));
    if (d->ROP == WHITENESS) painter(api).fillRect(r, Qt::white);
    else if (d->ROP == BLACKNESS) painter(api).fillRect(r, Qt::black);
    else if (d->ROP == PATCOPY) painter(api).fillRect(r, brushOf(d->dc));
}

// The player hands over a device-independent bitmap without its file header.
void bmpRead(wmfAPI*, wmfBMP_Read_t* d)
{
    // bmp.data stays null on every early return, so bmpDraw then draws nothing and bmpFree deletes
    // nothing.
    d->bmp.data = nullptr;
    if (!d->buffer || d->length <= 0) return;
    // A 14-byte file header is rebuilt in front so QImage can read the bytes as a BMP file: the
    // letters BM, the total size, four zero bytes and the offset of the bits.
    std::string file = "BM";
    const auto length = static_cast<std::uint32_t>(d->length);
    // The bits follow the header and its colour table.
    std::uint32_t headerSize = 0;
    if (length >= 4) headerSize = d->buffer[0] | (d->buffer[1] << 8) | (d->buffer[2] << 16) | (std::uint32_t(d->buffer[3]) << 24);
    std::uint32_t colours = 0;
    // For an info header of 40 bytes or more, the bit count sits at offset 14 and the colours used
    // at 32; a zero count with 8 or fewer bits means a full table of 1 << bits entries, e.g. 8
    // bits gives 256.
    if (headerSize >= 40 && length >= 36) {
        const unsigned bits = d->buffer[14] | (d->buffer[15] << 8);
        colours = d->buffer[32] | (d->buffer[33] << 8) | (d->buffer[34] << 16) | (std::uint32_t(d->buffer[35]) << 24);
        if (colours == 0 && bits <= 8) colours = 1u << bits;
    }
    // Example: a 40-byte header with 256 colours puts the bits at 14 + 40 + 1024 = 1078.
    const std::uint32_t dataAt = 14 + headerSize + 4 * colours;
    // Each value goes out as four little-endian bytes, in file-header order: total length, the
    // zero bytes, then the offset of the bits.
    for (std::uint32_t v : {14 + length, 0u, dataAt})
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    file.append(reinterpret_cast<const char*>(d->buffer), length);
    auto image = std::make_unique<QImage>();
    // Bytes QImage cannot decode leave no bitmap; the unique_ptr frees the empty image.
    if (!image->loadFromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()), "BMP")) return;
    // Images over 16 × 1024 × 1024 pixels are dropped before their sides are narrowed to 16 bits.
    if (static_cast<long long>(image->width()) * image->height() > 16LL * 1024 * 1024) return;
    d->bmp.width = static_cast<U16>(image->width());
    d->bmp.height = static_cast<U16>(image->height());
    // release() hands the QImage over to bmp.data; bmpFree is what deletes it.
    d->bmp.data = image.release();
}

void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    delete static_cast<QImage*>(bmp->data);
    bmp->data = nullptr;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    // Nothing is drawn for a bitmap bmpRead could not decode.
    if (!d->bmp.data) return;
    const QImage& image = *static_cast<const QImage*>(d->bmp.data);
    const QRect source(d->crop.x, d->crop.y, d->crop.w, d->crop.h);
    // The target covers the crop in bitmap pixels times the player's pixel size, e.g. a 100 × 50
    // crop at pixel size 2 covers 200 × 100 device units.
    const QRectF target(d->pt.x, d->pt.y, d->crop.w * d->pixel_width, d->crop.h * d->pixel_height);
    // Bitmap rows run bottom-up in the metafile; the crop is counted from the bottom.
    const QRect flipped(source.x(), image.height() - source.y() - source.height(), source.width(), source.height());
    // Example: for an image 200 rows high, a crop at y 10 with height 50 reads QImage rows 140 to
    // 189.
    painter(api).drawImage(target, image, flipped);
}

// Without a font record or face name the face falls back to Arial, and the pixel size is at least
// 1. Weights of 600 and above count as bold. Kerning is off both for drawing and for stringWidth's
// measure, so widths match what is drawn.
QFont qfontOf(const wmfFont* f, double pixelHeight)
{
    QFont font(f && f->lfFaceName ? text::toQString(f->lfFaceName) : QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(pixelHeight))));
    if (f) {
        font.setBold(f->lfWeight >= 600);
        font.setItalic(f->lfItalic != 0);
        font.setUnderline(f->lfUnderline != 0);
        font.setStrikeOut(f->lfStrikeOut != 0);
    }
    font.setKerning(false);
    return font;
}

void drawText(wmfAPI* api, wmfDrawText_t* d)
{
    // Null text or a height of zero or less draws nothing.
    if (!d->str || d->font_height <= 0) return;
    QPainter& p = painter(api);
    // The player gives the height in device units; a huge font here would be a damaged file.
    const double height = std::min(d->font_height, 1.0e5);
    // Text in a metafile is in the code page of its font: GBK for Chinese text.
    const QString s = text::toQString(d->str);
    const QFont font = qfontOf(d->dc->font, height);
    // save and restore keep the translation, rotation, font and pen from leaking into later
    // callbacks.
    p.save();
    p.translate(point(d->pt));
    // Rotation is about the text's own point; lfEscapement is in tenths of a degree anticlockwise,
    // so 900 becomes rotate(-90) in Qt's clockwise sense.
    if (d->dc->font && d->dc->font->lfEscapement != 0) p.rotate(-d->dc->font->lfEscapement / 10.0);
    p.setFont(font);
    p.setPen(color(d->dc->textcolor));
    p.drawText(QPointF(0, 0), s);
    p.restore();
}

// No user data is kept, so all four user-data hooks share this empty one.
void udataNone(wmfAPI*, wmfUserData_t*) {}

// Each rectangle is framed by four strips filled with the brush and no pen: top and bottom strips
// d->height thick across the full width, left and right strips d->width thick over the full
// height.
void regionFrame(wmfAPI* api, wmfPolyRectangle_t* d)
{
    QPainter& p = painter(api);
    p.setPen(Qt::NoPen);
    p.setBrush(brushOf(d->dc));
    for (unsigned i = 0; i < d->count; ++i) {
        const QRectF r(point(d->TL[i]), point(d->BR[i]));
        p.drawRect(QRectF(r.left(), r.top(), r.width(), d->height));
        p.drawRect(QRectF(r.left(), r.bottom() - d->height, r.width(), d->height));
        p.drawRect(QRectF(r.left(), r.top(), d->width, r.height()));
        p.drawRect(QRectF(r.right() - d->width, r.top(), d->width, r.height()));
    }
}

// Each rectangle of the region is filled with the current brush; no outline is drawn.
void regionPaint(wmfAPI* api, wmfPolyRectangle_t* d)
{
    for (unsigned i = 0; i < d->count; ++i)
        painter(api).fillRect(QRectF(point(d->TL[i]), point(d->BR[i])), brushOf(d->dc));
}

void regionClip(wmfAPI*, wmfPolyRectangle_t*) {}   // clip regions are not applied: everything is drawn

// libwmflite asks the font layer for widths of text in a 1-point font.
float stringWidth(wmfAPI*, wmfFont* font, char* str)
{
    if (!str) return 0;
    // The font is measured at a pixel size of 100 and the width divided by 100, giving the width
    // for a height of one unit.
    const QFont f = qfontOf(font, 100);
    return static_cast<float>(QFontMetricsF(f).horizontalAdvance(text::toQString(str)) / 100.0);
}

// No font mapping is kept: qfontOf builds a QFont from the record's face name on every call.
void fontMap(wmfAPI*, wmfFont*) {}

// Called through options.function while wmf_lite_create sets the API up; it fills in every
// callback slot, the empty ones included.
void installDeviceLayer(wmfAPI* api)
{
    auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
    fr->device_open = deviceOpen;
    fr->device_close = deviceClose;
    fr->device_begin = deviceBegin;
    fr->device_end = deviceEnd;
    fr->flood_interior = flood;
    fr->flood_exterior = flood;
    fr->draw_pixel = drawPixel;
    fr->draw_pie = drawPie;
    fr->draw_chord = drawChord;
    fr->draw_arc = drawArc;
    fr->draw_ellipse = drawEllipse;
    fr->draw_line = drawLine;
    fr->poly_line = polyLine;
    fr->draw_polygon = drawPolygon;
    fr->draw_polypolygon = drawPolyPolygon;
    fr->draw_rectangle = drawRectangle;
    fr->rop_draw = ropDraw;
    fr->bmp_draw = bmpDraw;
    fr->bmp_read = bmpRead;
    fr->bmp_free = bmpFree;
    fr->draw_text = drawText;
    fr->udata_init = udataNone;
    fr->udata_copy = udataNone;
    fr->udata_set = udataNone;
    fr->udata_free = udataNone;
    fr->region_frame = regionFrame;
    fr->region_paint = regionPaint;
    fr->region_clip = regionClip;
}

// One libwmf session over the bytes, with its bounds scanned.
class WmfSession {
public:
    explicit WmfSession(std::string_view bytes) : bytes_(bytes)
    {
        // The player sets aside room for the largest record the header
        // announces before it reads one: a record cannot be longer than the file.
        if (!largestRecordFits(bytes_)) fail();
        // WMF_OPT_FUNCTION makes wmf_lite_create call installDeviceLayer; non-fatal problems are
        // ignored and libwmf's own error and debug output is turned off.
        wmfAPI_Options options{};
        options.function = installDeviceLayer;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        // On failure api_ is reset so release never touches a half-made API; this throw comes
        // before the try block, with nothing yet to let go.
        if (wmf_lite_create(&api_, flags, &options) != wmf_E_None || !api_) {
            api_ = nullptr;
            throw GraphicError("The metafile cannot be read");
        }
        // The API points into this session's own members, which is why the session can be neither
        // copied nor assigned.
        api_->device_data = &device_;
        fontData_.map = fontMap;
        fontData_.stringwidth = stringWidth;
        api_->font_data = &fontData_;
        // A constructor that throws gets no destructor: the session is let go here.
        try {
            // wmf_mem_open reads from bytes_, the session's own string, which lives as long as the
            // API; wmf_scan then fills bounds_ with the extent the file draws.
            if (wmf_mem_open(api_, reinterpret_cast<unsigned char*>(bytes_.data()), static_cast<long>(bytes_.size()))
                    != wmf_E_None
                || wmf_scan(api_, 0, &bounds_) != wmf_E_None)
                fail();
            // A picture with no width or no height is refused as damaged, so the fallback frame in
            // pictureFrame always has positive sides.
            if (!(bounds_.BR.x > bounds_.TL.x && bounds_.BR.y > bounds_.TL.y)) fail();
        } catch (...) {
            release();
            throw;
        }
    }
    ~WmfSession() { release(); }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    Size size()
    {
        unsigned int w = 0, h = 0;
        // A zero side from wmf_display_size is treated as damage, like an error.
        if (wmf_display_size(api_, &w, &h, 96, 96) != wmf_E_None || w == 0 || h == 0) fail();
        return {static_cast<int>(w), static_cast<int>(h)};
    }

    void play(QPainter& p, const QRectF& target)
    {
        const QRectF frame = pictureFrame();
        device_.painter = &p;
        device_.toTarget = QTransform();
        device_.toTarget.translate(target.left(), target.top());
        // The frame's top left goes onto the target's and each axis is scaled on its own, so the
        // aspect ratio is not kept: a 200 × 100 frame in a 400 × 400 target scales x by 2 and y by
        // 4.
        device_.toTarget.scale(target.width() / frame.width(), target.height() / frame.height());
        device_.toTarget.translate(-frame.left(), -frame.top());
        p.save();
        // The clip is set inside save and restore, so the caller's clip and transform come back
        // after playing.
        p.setClipRect(target);
        const wmf_error_t err = wmf_play(api_, 0, &bounds_);
        p.restore();
        device_.painter = nullptr;
        // wmf_E_Glitch counts as success; any other error throws only after the painter has been
        // restored and detached.
        if (err != wmf_E_None && err != wmf_E_Glitch) fail();
    }

private:
    // Failures in reading the bytes all throw this one message.
    [[noreturn]] void fail() { throw GraphicError("The metafile data is damaged"); }

    // The standard header follows the 22-byte placeable one when there is one;
    // its largest record, in 16-bit words, lies at offset 12.
    static bool largestRecordFits(std::string_view bytes)
    {
        // With the four-byte signature the standard header starts 22 bytes in, and it needs 18
        // bytes of its own.
        const std::size_t header = bytes.size() >= 4 && bytes.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0 ? 22 : 0;
        if (bytes.size() < header + 18) return false;
        std::uint64_t words = 0;
        // Four bytes at offset 12 are read, highest byte first, as a little-endian count of 16-bit
        // words; twice that must not exceed the file, e.g. 1000 words fit a 2000-byte file but not
        // a 1999-byte one.
        for (int i = 3; i >= 0; --i) words = (words << 8) | static_cast<unsigned char>(bytes[header + 12 + std::size_t(i)]);
        return words * 2 <= bytes.size();
    }

    void release()
    {
        // A second call does nothing, since api_ is nulled below.
        if (!api_) return;
        api_->device_data = nullptr;
        api_->font_data = nullptr;
        wmf_lite_destroy(api_);
        api_ = nullptr;
    }

    // The whole picture in the player's device units (points, from the top
    // left of the picture): a placeable file's box; otherwise the extent of
    // what it draws.
    QRectF pictureFrame() const
    {
        // Reads a signed little-endian 16-bit value at a byte offset.
        auto i16 = [&](std::size_t at) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(bytes_[at]) | (static_cast<unsigned char>(bytes_[at + 1]) << 8));
        };
        const bool placeable = bytes_.size() >= 22 && bytes_.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0;
        if (placeable) {
            // The box's left, top, right and bottom lie at offsets 6, 8, 10 and 12, and units per
            // inch at 14, read unsigned; sides become points, e.g. 2880 units at 1440 per inch is
            // 144 points.
            const double inch = static_cast<std::uint16_t>(i16(14));
            const double w = i16(10) - i16(6), h = i16(12) - i16(8);
            // A zero units-per-inch value or an empty box falls through to the scanned bounds.
            if (inch > 0 && w > 0 && h > 0) return QRectF(0, 0, w * 72 / inch, h * 72 / inch);
        }
        return QRectF(QPointF(bounds_.TL.x, bounds_.TL.y), QPointF(bounds_.BR.x, bounds_.BR.y));
    }

    std::string bytes_;   // libwmf wants writable bytes
    wmfAPI* api_ = nullptr;
    Device device_;
    wmfFontData fontData_{};
    wmfD_Rect bounds_{};
};

} // namespace

// Each call builds and tears down its own session, so the bytes are scanned again for every size
// query and every play.
Size wmfSize(std::string_view bytes) { return WmfSession(bytes).size(); }

void playWmf(std::string_view bytes, QPainter& painter, const QRectF& target) { WmfSession(bytes).play(painter, target); }

} // namespace pemvora::report
