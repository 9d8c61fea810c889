// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing a PDF page with a reference picture: the page is rendered by
// pdftoppm (poppler-utils) in grey, and the two pictures are compared pixel by
// pixel with room for anti-aliasing along the edges of glyphs and lines.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

namespace pemvora::testsupport {

// Page `page` (1-based) of `pdf` at `dpi` in 8-bit grey, or nullopt when
// pdftoppm is not installed or fails.
inline std::optional<QImage> renderPdfPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + "/page";
    QProcess p;
    p.start("pdftoppm", {"-gray", "-png", "-singlefile", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                         QString::number(page), pdf, prefix});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    QImage image(prefix + ".png");
    if (image.isNull()) return std::nullopt;
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// How far two pictures of a page differ: empty when they are the same up to
// anti-aliasing (fewer than one pixel in 2,000 off by more than a quarter of
// the grey range, and 1.5 grey levels off on average), else what differs.
inline std::string pixelDifference(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return "sizes differ: " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " against " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    const QImage a = got.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = expected.convertToFormat(QImage::Format_Grayscale8);
    long long far = 0, sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(int(ra[x]) - int(rb[x]));
            sum += d;
            if (d > 64) ++far;
        }
    }
    const double pixels = double(a.width()) * a.height();
    if (far * 2000 < pixels && double(sum) / pixels < 1.5) return {};
    return std::to_string(far) + " of " + std::to_string(static_cast<long long>(pixels)) +
           " pixels differ by more than 64 grey levels, " + std::to_string(double(sum) / pixels) + " on average";
}

} // namespace pemvora::testsupport
