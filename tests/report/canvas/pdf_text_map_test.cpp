// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The text layer of a PDF file put right (PdfTextMap): Qt names the glyph
// that 工, 角 and 用 share with their radicals by the radical; after the
// rewrite the file reads as printed. A file as Qt writes it keeps its bytes
// and gets the fonts' new maps in an update after them; a file whose fonts
// cannot be found that way (in compressed object streams) is read and written
// again whole. Either way the file's cross-references stay right.

#include "report/canvas/painter_canvas.h"
#include "report/canvas/pdf_text_map.h"

#include "platform/text/gbk.h"
#include "tests/report/canvas/pdf_structure.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

const char* const kPrinted = "工行 角 用途";

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PdfTextMap, TheTextLayerReadsAsPrintedWhereverTheFileKeepsItsFonts)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    struct Case {
        const char* name;
        bool objectStreams;   // the fonts moved into compressed object streams
    };
    for (const Case& c : {Case{"as Qt writes it", false}, Case{"fonts in object streams", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/text.pdf";
        PdfTextMap map;
        {
            QPdfWriter pdf(path);
            pdf.setResolution(600);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter(&pdf);
            PainterCanvas canvas(painter, 600, 600, Rect{0, 0, pdf.width(), pdf.height()}, true);
            canvas.setTextMap(&map);
            canvas.setBatching(true);
            Font font;
            font.name = text::utf8ToGbk("宋体");
            font.height = 100;
            font.charset = kGb2312Charset;
            canvas.setFont(font);
            canvas.setBackgroundMode(BackgroundMode::Transparent);
            canvas.textOut(100, 100, text::utf8ToGbk(kPrinted));
        }
        if (c.objectStreams) testing::packIntoObjectStreams(path);
        ASSERT_TRUE(map.needsRewrite()) << "Qt named every glyph by its character: nothing is left to test";
        const QByteArray written = contentsOf(path);
        map.rewriteFile(path);

        QProcess read;
        read.start("pdftotext", {path, "-"});
        ASSERT_TRUE(read.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed().toStdString(), kPrinted);
        const QByteArray rewritten = contentsOf(path);
        if (!c.objectStreams) {
            EXPECT_TRUE(rewritten.startsWith(written)) << "Qt's own bytes were written again";
        }
        EXPECT_EQ(rewritten.contains("/Prev"), !c.objectStreams);
        EXPECT_TRUE(testing::crossReferencesRight(path)) << "the file's cross-references are wrong";
    }
}

} // namespace
} // namespace pemvora::report
