// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The scanned form behind the designer's page: pictures taken or refused,
// the file kept beside the template (which keeps its bytes) and read back,
// its place on the page at true size.

#include "report/designer/designer_background.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace pemvora::report {
namespace {

struct BackgroundFixture : ::testing::Test {
    QTemporaryDir dir;
    std::string file(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

    // A scan of `width` x `height` pixels; `dpi` 0 writes no resolution.
    std::string scan(const char* name, const char* format, int width, int height, double dpi)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (dpi > 0) {
            image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        }
        EXPECT_TRUE(image.save(QString::fromStdString(file(name)), format));
        if (dpi == 0 && std::string(format) == "png") {
            // Qt writes the screen's resolution into every PNG; a scanner may write none.
            QFile f(QString::fromStdString(file(name)));
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("pHYs") - 4;
            EXPECT_GT(at, 0);
            bytes.remove(at, 21);
            f.resize(0);
            f.seek(0);
            f.write(bytes);
        }
        return file(name);
    }
    static QByteArray bytesOf(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
};

TEST_F(BackgroundFixture, PicturesAreTakenWithTheirResolutionOrRefusedWithTheReason)
{
    const std::string png = scan("form.png", "png", 1329, 472, 150);
    const std::string jpeg = scan("form.jpg", "jpeg", 664, 236, 75);
    const std::string bare = scan("bare.png", "png", 300, 100, 0);
    QFile text(QString::fromStdString(file("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QImage gif(10, 10, QImage::Format_RGB32);
    gif.fill(Qt::white);
    ASSERT_TRUE(gif.save(QString::fromStdString(file("form.bmp")), "bmp"));

    const struct {
        std::string file;
        std::optional<double> dpi;
        double takenDpi;      // 0: not taken
        bool needsResolution;
        const char* error;
    } cases[] = {
        {png, std::nullopt, 150, false, ""},
        {jpeg, std::nullopt, 75, false, ""},
        {bare, std::nullopt, 0, true, ""},
        {bare, 300.0, 300, false, ""},
        {png, 10.0, 0, false, "a resolution between 30 and 2400"},
        {file("notes.png"), std::nullopt, 0, false, "not a PNG or JPEG picture"},
        {file("form.bmp"), std::nullopt, 0, false, "not a PNG or JPEG picture"},
        {file("missing.png"), std::nullopt, 0, false, "not a PNG or JPEG picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const PictureReading r = readPicture(c.file, c.dpi);
        EXPECT_EQ(r.picture.has_value(), c.takenDpi > 0);
        if (r.picture) { EXPECT_NEAR(r.picture->dotsPerInchX, c.takenDpi, 0.05); }
        EXPECT_EQ(r.needsResolution, c.needsResolution);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST_F(BackgroundFixture, KeptBesideTheTemplateWhoseBytesStayAsTheyWere)
{
    const std::string templateFile = file("carry.frf");
    QFile t(QString::fromStdString(templateFile));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("the template's bytes");
    t.close();
    const QByteArray before = bytesOf(templateFile);

    EXPECT_EQ(backgroundFileOf(templateFile), templateFile + ".background.png");
    EXPECT_FALSE(readBackground(templateFile));
    PictureReading r = readPicture(scan("form.png", "png", 1329, 472, 150), std::nullopt);
    ASSERT_TRUE(r.picture);
    r.picture->offsetX = 2.0;
    r.picture->offsetY = -1.5;
    writeBackground(templateFile, *r.picture);
    EXPECT_EQ(bytesOf(templateFile), before);

    // Read back: the picture, its resolution and where it lies; at true size
    // 1329 pixels at 150 dpi are 225 mm, 811 design pixels.
    const std::optional<BackgroundPicture> back = readBackground(templateFile);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->image.size(), QSize(1329, 472));
    EXPECT_NEAR(back->dotsPerInchX, 150, 0.05);
    EXPECT_DOUBLE_EQ(back->offsetX, 2.0);
    EXPECT_DOUBLE_EQ(back->offsetY, -1.5);
    const QRectF at = backgroundRect(*back);
    EXPECT_NEAR(at.left(), 7.21, 0.01);
    EXPECT_NEAR(at.top(), -5.41, 0.01);
    EXPECT_NEAR(at.width(), 811.8, 0.2);
    EXPECT_NEAR(at.height(), 288.3, 0.2);
    // Any picture viewer opens it as a plain PNG.
    EXPECT_FALSE(QImage(QString::fromStdString(backgroundFileOf(templateFile))).isNull());

    EXPECT_TRUE(removeBackground(templateFile));
    EXPECT_FALSE(removeBackground(templateFile));
    EXPECT_FALSE(readBackground(templateFile));
    EXPECT_EQ(bytesOf(templateFile), before);

    // A picture of that name that is not one of ours is not taken for a background.
    scan("carry.frf.background.png", "png", 100, 100, 150);
    EXPECT_FALSE(readBackground(templateFile));
}

} // namespace
} // namespace pemvora::report
