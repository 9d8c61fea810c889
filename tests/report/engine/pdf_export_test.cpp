// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF export filter on its own: every prepared page becomes a PDF page of
// its own paper (portrait and landscape in one file), a page prepared
// stretched to the printable area is drawn stretched between its margins, and
// the file's text layer gives back the characters printed (every GB2312
// level-one character, in a Song and a Hei face, where Qt alone named several
// by their radicals: 工 as ⼯), while the page looks as it did.

#include "tests/report/engine/prepared_fixture.h"

#include "platform/text/gbk.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/run_control.h"
#include "tests/support/pdf_pixels.h"
#include "tests/support/test_pictures.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace pemvora::report::enginetest {
namespace {

std::optional<std::string> tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return std::nullopt;
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

class PdfExport : public PreparedFixture {
protected:
    void addPage(const PaperRequest& paper, PageMargins margins, bool stretch, const std::string& text)
    {
        templates.push_back(templatePage(paper, margins, stretch));
        const int index = pages.Count();
        pages.Add(*templates.back());
        pages.AppendObject(index, *printedText("Memo1", 0, 0, 200, 20, {text}));
    }
    // A page of text objects, one a line, in `font` from design pixel `top` down.
    void addTextPage(const std::vector<std::string>& lines, const TfrFont& font)
    {
        templates.push_back(templatePage({}, {}, false));
        const int index = pages.Count();
        pages.Add(*templates.back());
        int top = 20;
        for (const std::string& line : lines) {
            auto memo = printedText("Memo" + std::to_string(top), 20, top, 760, 20, {line});
            memo->Font = font;
            pages.AppendObject(index, *memo);
            top += 22;
        }
    }
    std::string exportPdf()
    {
        const std::string file = dir.path().toStdString() + "/pages.pdf";
        TfrPdfExportFilter pdf;
        EXPECT_TRUE(ExportPreparedPages(report, pdf, file));
        return file;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TfrPage>> templates;
};

TEST_F(PdfExport, EveryPageHasItsPaperAndAStretchedPageLiesBetweenItsMargins)
{
    addPage({}, {}, false, "Edge");
    addPage({kA4, 2970, 2100, 1, kDefaultBin}, {}, false, "Landscape");
    addPage({}, {40, 60, 40, 60}, true, "Stretched");
    const std::string file = exportPdf();

    const auto info = tool("pdfinfo", {QString::fromStdString(file), "-f", "1", "-l", "3"});
    if (!info) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    std::vector<std::pair<double, double>> sizes;
    static const QRegularExpression size(R"re(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)re");
    for (auto it = size.globalMatch(QString::fromStdString(*info)); it.hasNext();) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    ASSERT_EQ(sizes.size(), 3u) << *info;
    const double a4w = 210 * 72 / 25.4, a4h = 297 * 72 / 25.4;
    EXPECT_NEAR(sizes[0].first, a4w, 0.5);
    EXPECT_NEAR(sizes[0].second, a4h, 0.5);
    EXPECT_NEAR(sizes[1].first, a4h, 0.5);
    EXPECT_NEAR(sizes[1].second, a4w, 0.5);

    const auto bbox = tool("pdftotext", {"-bbox", QString::fromStdString(file), "-"});
    ASSERT_TRUE(bbox);
    std::map<std::string, std::pair<double, double>> at;
    static const QRegularExpression word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = word.globalMatch(QString::fromStdString(*bbox)); it.hasNext();) {
        const auto m = it.next();
        at[m.captured(3).toStdString()] = {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    ASSERT_EQ(at.count("Edge"), 1u) << *bbox;
    ASSERT_EQ(at.count("Stretched"), 1u) << *bbox;
    // Design (0, 0) is the paper's corner; the text starts after the gaps (2, 1).
    const TfrPageMetrics& m = pages.Page(2).Paper.metrics;
    const double ptX = a4w / m.PaperWidth, ptY = a4h / m.PaperHeight;
    const double tolerance = 0.5 * 72 / 25.4;
    EXPECT_NEAR(at["Edge"].first, 2 * ptX, tolerance);
    EXPECT_NEAR(at["Edge"].second, 1 * ptY, tolerance);
    // Stretched: the paper maps onto the area inside the margins.
    const double sx = double(m.PaperWidth - 80) / m.PaperWidth, sy = double(m.PaperHeight - 120) / m.PaperHeight;
    EXPECT_NEAR(at["Stretched"].first, (40 + 2 * sx) * ptX, tolerance);
    EXPECT_NEAR(at["Stretched"].second, (60 + 1 * sy) * ptY, tolerance);
}

TEST_F(PdfExport, APaperBeyondWhatAPdfHoldsGetsTheLargestPage)
{
    // A prepared report may ask for any 32-bit paper; its PDF page is 200 inches
    // a side at most, and its objects are still drawn on it.
    addPage({kCustomPaper, 2147483647, 2147483647, 0, kDefaultBin}, {}, false, "Huge");
    addPage({kCustomPaper, 2147483647, 1000, 0, kDefaultBin}, {}, true, "Wide");
    const std::string file = exportPdf();
    const auto info = tool("pdfinfo", {QString::fromStdString(file), "-f", "1", "-l", "2"});
    if (!info) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    std::vector<std::pair<double, double>> sizes;
    static const QRegularExpression size(R"re(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)re");
    for (auto it = size.globalMatch(QString::fromStdString(*info)); it.hasNext();) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    ASSERT_EQ(sizes.size(), 2u) << *info;
    EXPECT_NEAR(sizes[0].first, 14400, 0.5);
    EXPECT_NEAR(sizes[0].second, 14400, 0.5);
    EXPECT_NEAR(sizes[1].first, 14400, 0.5);
    EXPECT_NEAR(sizes[1].second, 100 * 72 / 25.4, 1);
}

// The GB2312 level-one characters (GBK rows B0 to D7; D7FA-D7FE are empty)
// as lines of 47 characters, in engine text.
std::vector<std::string> levelOneLines()
{
    std::vector<std::string> lines;
    for (int row = 0xB0; row <= 0xD7; ++row)
        for (int half = 0; half < 2; ++half) {
            std::string line;
            for (int cell = 0xA1 + half * 47; cell < 0xA1 + (half + 1) * 47; ++cell)
                if (row != 0xD7 || cell < 0xFA) line += {char(row), char(cell)};
            lines.push_back(line);
        }
    return lines;
}

TfrFont chineseFont(const char* utf8Name)
{
    TfrFont font;
    font.Name = text::utf8ToGbk(utf8Name);
    font.Size = 12;
    font.Charset = kGb2312Charset;
    return font;
}

class PdfTextExport : public PdfExport {
protected:
    // The level-one characters on two pages in the Song face, then on two in
    // the Hei face (both share glyphs between ideographs and radicals).
    std::string exportLevelOne()
    {
        for (const char* face : {"宋体", "黑体"}) {
            addTextPage({lines.begin(), lines.begin() + 40}, chineseFont(face));
            addTextPage({lines.begin() + 40, lines.end()}, chineseFont(face));
        }
        const std::string file = exportPdf();
        if (const auto keep = testsupport::testPicturePath("gb2312-level-one.pdf")) {
            QFile::remove(*keep);
            QFile::copy(QString::fromStdString(file), *keep);
            pages.SaveToFile(keep->toStdString() + ".frp");
        }
        return file;
    }
    const std::vector<std::string> lines = levelOneLines();
};

TEST_F(PdfTextExport, TheTextLayerGivesEveryCharacterAsPrinted)
{
    const std::string file = exportLevelOne();

    const auto text = tool("pdftotext", {"-layout", QString::fromStdString(file), "-"});
    if (!text) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    const QStringList pagesRead = QString::fromStdString(*text).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pagesRead.size(), 4) << *text;
    int characters = 0;
    for (qsizetype page = 0; page < pagesRead.size(); ++page) {
        QStringList read = pagesRead[page].split(QChar('\n'), Qt::SkipEmptyParts);
        for (QString& line : read) line = line.trimmed();
        read.removeAll(QString());
        const std::size_t first = page % 2 == 0 ? 0 : 40;
        const std::size_t last = page % 2 == 0 ? 40 : lines.size();
        ASSERT_EQ(std::size_t(read.size()), last - first) << "page " << page + 1;
        for (std::size_t i = first; i < last; ++i) {
            const QString printed = text::toQString(lines[i]);
            const QString& got = read[qsizetype(i - first)];
            EXPECT_EQ(got.toStdString(), printed.toStdString()) << "page " << page + 1 << ", line " << i - first + 1;
            for (const QChar c : got)
                EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "radical U+" << std::hex << int(c.unicode());
            characters += int(printed.size());
        }
    }
    EXPECT_EQ(characters, 2 * 3755);
}

TEST_F(PdfTextExport, ThePageLooksAsItDidWhenQtLaidOutEveryCharacter)
{
    // The reference is the top of page 1 (its first seven lines) as the
    // export drew it when each character went through QPainter::drawText,
    // rendered by pdftoppm at 60 DPI.
    const std::string file = exportLevelOne();
    const std::optional<QImage> page = testsupport::renderPdfPage(QString::fromStdString(file), 1, 60);
    if (!page) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    if (const auto keep = testsupport::testPicturePath("gb2312-level-one-page1.png")) page->save(*keep);
    const QImage before(QStringLiteral(PEMVORA_ENGINE_FIXTURES "/gb2312-level-one-page1.png"));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(testsupport::pixelDifference(page->copy(0, 0, page->width(), before.height()), before), "");
}

} // namespace
} // namespace pemvora::report::enginetest
