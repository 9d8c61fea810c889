// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/engine/pdf_export_qt.h"

#include "platform/text/gbk.h"
#include "report/canvas/painter_canvas.h"
#include "report/model/pixel_limits.h"
#include "report/canvas/pdf_text_map.h"
#include "report/model/view.h"
#include "report/printer/paper.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <stdexcept>

namespace pemvora::report {

struct TfrPdfExportFilter::Writer {
    // Qt writes the file here; it goes into the stream once the characters of
    // its text layer are put right (see pdf_text_map.h).
    QTemporaryFile file;
    PdfTextMap textMap;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    std::unique_ptr<PainterCanvas> canvas;
    bool firstPage = true;
    // Where the design page lies on the PDF page, device pixels.
    Rect target;
    double scaleX = 1, scaleY = 1;
};

TfrPdfExportFilter::TfrPdfExportFilter() = default;
TfrPdfExportFilter::~TfrPdfExportFilter()
{
    if (writer_ && writer_->painter.isActive()) writer_->painter.end();
}

namespace {

// The largest PDF page readers show: 200 inches a side, in tenths of a millimetre.
// A file may ask for any 32-bit paper size; beyond this one the device pixels
// of a page would not fit in an int.
constexpr int kLargestPageTenths = 50800;

// The paper as Qt's page layout: the size as given (between 1 mm and the
// largest page), in the orientation its width and height show, without margins.
QPageLayout pageLayout(const PagePaper& paper)
{
    const double w = std::clamp(paper.width, 10, kLargestPageTenths) / 10.0;
    const double h = std::clamp(paper.height, 10, kLargestPageTenths) / 10.0;
    const bool landscape = w > h;
    const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

void TfrPdfExportFilter::StartExport()
{
    if (Stream == nullptr) throw std::logic_error("the PDF export has no stream to write to");
    writer_ = std::make_unique<Writer>();
    if (!writer_->file.open())
        throw std::runtime_error("the PDF file cannot be started: " + writer_->file.errorString().toStdString());
    writer_->pdf = std::make_unique<QPdfWriter>(&writer_->file);
    writer_->pdf->setResolution(kResolution);
    writer_->pdf->setCreator(QStringLiteral("Pemvora"));
    if (!Title.empty()) writer_->pdf->setTitle(text::toQString(Title));
}

void TfrPdfExportFilter::StartExportPage(const ExportPageInfo& page)
{
    Writer& w = *writer_;
    if (!w.pdf->setPageLayout(pageLayout(page.Paper))) throw std::runtime_error("the PDF writer refused a page size");
    if (w.firstPage) {
        if (!w.painter.begin(w.pdf.get())) throw std::runtime_error("the PDF file cannot be started");
        w.firstPage = false;
    } else if (!w.pdf->newPage()) {
        throw std::runtime_error("the PDF file cannot take another page");
    }
    // Taken in 64 bits: QRect::width() of a rectangle up to INT_MAX overflows.
    const QRect device = w.pdf->pageLayout().fullRectPixels(kResolution);
    const int devW = pixels::clampToInt(static_cast<long long>(device.right()) - device.left() + 1);
    const int devH = pixels::clampToInt(static_cast<long long>(device.bottom()) - device.top() + 1);
    w.canvas = std::make_unique<PainterCanvas>(w.painter, kResolution, kResolution, Rect{0, 0, devW, devH}, true);
    w.canvas->setTextMap(&w.textMap);
    w.canvas->setBatching(true);

    // Design pixels of the paper; a borderless device prints all of it.
    const TfrPageMetrics& m = page.Paper.metrics;
    const int paperW = m.PaperWidth > 0 ? m.PaperWidth : tenthsToDesignPixels(page.Paper.width);
    const int paperH = m.PaperHeight > 0 ? m.PaperHeight : tenthsToDesignPixels(page.Paper.height);
    if (page.UseMargins || paperW <= 0 || paperH <= 0) {
        w.target = {0, 0, devW, devH};
    } else {
        // Stretched to the printable area less the margins.
        const PageMargins& g = page.Margins;
        // Margins from a file may be any 32-bit value: held within the coordinate limit.
        const auto sx = [&](int v) { return pixels::roundi(double(v) * devW / paperW); };
        const auto sy = [&](int v) { return pixels::roundi(double(v) * devH / paperH); };
        w.target = {sx(g.Left), sy(g.Top), devW - sx(g.Right), devH - sy(g.Bottom)};
    }
    w.scaleX = paperW > 0 ? double(w.target.width()) / paperW : 1;
    w.scaleY = paperH > 0 ? double(w.target.height()) / paperH : 1;
}

void TfrPdfExportFilter::ExportObject(int, int, TfrView& object)
{
    Writer& w = *writer_;
    object.DeviceScaleX = w.scaleX;
    object.DeviceScaleY = w.scaleY;
    object.DeviceOffsetX = w.target.left;
    object.DeviceOffsetY = w.target.top;
    object.ToPrinter = true;
    object.Paint(*w.canvas);
}

void TfrPdfExportFilter::FinishExportPage() { writer_->canvas.reset(); }

void TfrPdfExportFilter::FinishExport()
{
    Writer& w = *writer_;
    if (w.firstPage) {
        // No pages: a PDF still needs one to be a file a reader opens.
        w.painter.begin(w.pdf.get());
    }
    w.canvas.reset();
    w.painter.end();
    w.pdf.reset();
    if (!w.file.flush()) throw std::runtime_error("the PDF file cannot be written: " + w.file.errorString().toStdString());
    if (w.textMap.needsRewrite()) {
        w.textMap.rewrite(w.file.fileName(), *Stream);
    } else {
        // As Qt wrote it.
        if (!w.file.seek(0))
            throw std::runtime_error("the PDF file cannot be read back: " + w.file.errorString().toStdString());
        QByteArray block;
        while (!(block = w.file.read(1 << 20)).isEmpty())
            if (Stream->write(block) != block.size())
                throw std::runtime_error("the PDF file cannot be written: " + Stream->errorString().toStdString());
    }
    writer_.reset();
}

} // namespace pemvora::report
