// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/designer_background.h"

#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstdint>

namespace pemvora::report {

namespace {

// The PNG text fields that say it is a background and where it lies.
const QString kMarkKey = QStringLiteral("Pemvora-Background");
const QString kOffsetXKey = QStringLiteral("Pemvora-Offset-X-mm");
const QString kOffsetYKey = QStringLiteral("Pemvora-Offset-Y-mm");

constexpr double kInchesPerMetre = 1 / 0.0254;
constexpr double kDesignPixelsPerInch = 93 / 1.015;
// A scan larger than this is no form (an A3 page at 600 dpi is 7016 x 9921).
constexpr int kMostPixels = 12000;

QString path(const std::string& gbkName)
{
    return QString::fromStdString(text::gbkToUtf8(gbkName));
}

bool usableResolution(double dpi) { return std::isfinite(dpi) && dpi >= kLeastDotsPerInch && dpi <= kMostDotsPerInch; }

std::uint32_t bigEndian(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

struct Resolution {
    double x = 0, y = 0;   // dots per inch; 0: the file does not say
};

// The resolution a picture file states in its own fields: a PNG's pHYs chunk
// in dots per metre, a JPEG's JFIF density in dots per inch or centimetre.
// Qt makes up one (the screen's) for a file that states none, which would
// show a scan at a wrong size: such a file says nothing here.
Resolution statedResolution(const QByteArray& b, const QByteArray& format)
{
    if (format == "png") {
        // The chunks after the 8-byte signature: length, type, data, CRC.
        for (qsizetype at = 8; at + 8 <= b.size();) {
            const std::uint32_t length = bigEndian(b, at, 4);
            const QByteArray type = b.mid(at + 4, 4);
            if (type == "pHYs" && length == 9 && at + 17 <= b.size()) {
                if (b[at + 16] != 1) return {};   // no unit: an aspect ratio only
                return {bigEndian(b, at + 8, 4) / kInchesPerMetre, bigEndian(b, at + 12, 4) / kInchesPerMetre};
            }
            if (type == "IDAT" || length > std::uint32_t(b.size())) return {};   // pHYs comes before the data
            at += 12 + qsizetype(length);
        }
        return {};
    }
    // FF D8, then an APP0 segment "JFIF\0": version (2), units (1), densities (2 + 2).
    if (b.size() < 18 || !b.mid(6, 5).startsWith(QByteArray("JFIF\0", 5))) return {};
    const int units = static_cast<unsigned char>(b[13]);
    const double x = bigEndian(b, 14, 2), y = bigEndian(b, 16, 2);
    if (units == 1) return {x, y};
    if (units == 2) return {x * 2.54, y * 2.54};
    return {};
}

} // namespace

std::string backgroundFileOf(const std::string& templateFile) { return templateFile + ".background.png"; }

std::optional<BackgroundPicture> readBackground(const std::string& templateFile)
{
    QImageReader reader(path(backgroundFileOf(templateFile)), "png");
    if (reader.size().isValid() && (reader.size().width() > kMostPixels || reader.size().height() > kMostPixels))
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull() || image.text(kMarkKey).isEmpty()) return std::nullopt;
    BackgroundPicture b;
    b.image = image;
    b.dotsPerInchX = image.dotsPerMeterX() / kInchesPerMetre;
    b.dotsPerInchY = image.dotsPerMeterY() / kInchesPerMetre;
    if (!usableResolution(b.dotsPerInchX) || !usableResolution(b.dotsPerInchY)) return std::nullopt;
    bool okX = false, okY = false;
    b.offsetX = image.text(kOffsetXKey).toDouble(&okX);
    b.offsetY = image.text(kOffsetYKey).toDouble(&okY);
    if (!okX || !std::isfinite(b.offsetX)) b.offsetX = 0;
    if (!okY || !std::isfinite(b.offsetY)) b.offsetY = 0;
    return b;
}

void writeBackground(const std::string& templateFile, const BackgroundPicture& background)
{
    QImage image = background.image;
    image.setDotsPerMeterX(static_cast<int>(std::lround(background.dotsPerInchX * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(background.dotsPerInchY * kInchesPerMetre)));
    image.setText(kMarkKey, QStringLiteral("1"));
    image.setText(kOffsetXKey, QString::number(background.offsetX, 'f', 1));
    image.setText(kOffsetYKey, QString::number(background.offsetY, 'f', 1));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) throw BackgroundError(writer.errorString().toStdString());
    try {
        file::writeWholeFile(path(backgroundFileOf(templateFile)),
                             std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& e) {
        throw BackgroundError(e.what());
    }
}

bool removeBackground(const std::string& templateFile)
{
    QFile file(path(backgroundFileOf(templateFile)));
    return file.exists() && file.remove();
}

PictureReading readPicture(const std::string& file, std::optional<double> dotsPerInch)
{
    PictureReading reading;
    QFile source(path(file));
    // A scan of a form is a few megabytes; a file far larger is none.
    constexpr qint64 kMostBytes = 64 << 20;
    const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.read(kMostBytes + 1) : QByteArray();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = bytes.size() > kMostBytes ? QByteArray() : reader.format();
    if (format != "png" && format != "jpeg") {
        reading.error = "not a PNG or JPEG picture";
        return reading;
    }
    if (!reader.size().isValid() || reader.size().width() > kMostPixels || reader.size().height() > kMostPixels) {
        reading.error = "the picture is larger than a scanned form can be";
        return reading;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        reading.error = reader.errorString().toStdString();
        return reading;
    }
    const Resolution stated = statedResolution(bytes, format);
    double x = stated.x, y = stated.y;
    if (dotsPerInch) x = y = *dotsPerInch;
    if (x == 0 || y == 0) {
        reading.needsResolution = true;
        return reading;
    }
    if (!usableResolution(x) || !usableResolution(y)) {
        reading.error = "a resolution between 30 and 2400 dots per inch is needed";
        return reading;
    }
    reading.picture = BackgroundPicture{image.convertToFormat(QImage::Format_RGB32), x, y, 0, 0};
    return reading;
}

QRectF backgroundRect(const BackgroundPicture& b)
{
    const double perMillimetre = kDesignPixelsPerInch / 25.4;
    return {b.offsetX * perMillimetre, b.offsetY * perMillimetre,
            b.image.width() / b.dotsPerInchX * kDesignPixelsPerInch,
            b.image.height() / b.dotsPerInchY * kDesignPixelsPerInch};
}

} // namespace pemvora::report
