// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/metafile.h"

#include "report/model/emf_player.h"
#include "report/model/objects.h"
#include "report/model/wmf_player.h"

#include <QPainter>

#include <cmath>
#include <cstdint>

namespace pemvora::report {

namespace {

// Tells an enhanced metafile from a Windows one by its first four bytes and " EMF" at offset 40;
// bytes shorter than 88 are never taken as EMF and go down the WMF path.
bool isEmf(std::string_view b)
{
    return b.size() >= 88 && static_cast<unsigned char>(b[0]) == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0
        && b.substr(40, 4) == " EMF";
}

} // namespace

Size metafileSize(std::string_view bytes)
{
    // Anything not recognised as EMF is handed to the WMF reader, which decides whether the bytes
    // are usable.
    if (!isEmf(bytes)) return wmfSize(bytes);
    const EmfHeader h = readEmfHeader(bytes);
    // The header frame converts at 2540 frame units and 96 pixels to the inch, so a frame 25400
    // units wide gives 960 pixels.
    return {static_cast<int>(std::lround(h.frame.width() * 96 / 2540)),
            static_cast<int>(std::lround(h.frame.height() * 96 / 2540))};
}

QImage renderMetafile(std::string_view bytes, int width, int height, long long maxPixels)
{
    if (width <= 0 || height <= 0) return {};
    double k = 1.0;
    const double pixels = double(width) * height;
    // The area, not each side, is capped: 4000 x 3000 with maxPixels 3000000 gives k = sqrt(0.25)
    // = 0.5 and an image of 2000 x 1500.
    if (pixels > double(maxPixels)) k = std::sqrt(double(maxPixels) / pixels);
    // Truncation could give 0 for a thin picture, so each side is held at 1 pixel or more.
    const int w = std::max(1, static_cast<int>(width * k)), h = std::max(1, static_cast<int>(height * k));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw GraphicError("The picture is too large");
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF target(0, 0, w, h);
    if (isEmf(bytes)) playEmf(bytes, painter, target);
    else playWmf(bytes, painter, target);
    painter.end();
    return image;
}

} // namespace pemvora::report
