// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/printer/qt_printer.h"

#include "report/printer/page_offset.h"
#include "report/printer/paper.h"
#include "report/printer/printing_context.h"

#include "platform/file/safe_file.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cups/cups.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pemvora::report {

namespace {

// QPrinter::PaperSource and the bin codes of the settings record (DMBIN_*).
struct SourceCode {
    QPrinter::PaperSource source;
    int bin;
    const char* name;
};
// Both lookups scan this table linearly. A source missing from it maps to kDefaultBin, and a bin
// missing from it maps to no source, so settings with such a bin leave the printer's source alone.
constexpr SourceCode kSources[] = {
    {QPrinter::OnlyOne, 1, "Upper"},           {QPrinter::Lower, 2, "Lower"},
    {QPrinter::Middle, 3, "Middle"},           {QPrinter::Manual, 4, "Manual"},
    {QPrinter::Envelope, 5, "Envelope"},       {QPrinter::EnvelopeManual, 6, "Envelope manual"},
    {QPrinter::Auto, 7, "Automatic"},          {QPrinter::Tractor, 8, "Tractor"},
    {QPrinter::SmallFormat, 9, "Small format"}, {QPrinter::LargeFormat, 10, "Large format"},
    {QPrinter::LargeCapacity, 11, "Large capacity"}, {QPrinter::Cassette, 14, "Cassette"},
    {QPrinter::FormSource, 15, "Form source"},
};

int binOf(QPrinter::PaperSource source)
{
    for (const SourceCode& s : kSources)
        if (s.source == source) return s.bin;
    return kDefaultBin;
}

std::optional<QPrinter::PaperSource> sourceOf(int bin)
{
    for (const SourceCode& s : kSources)
        if (s.bin == bin) return s.source;
    return std::nullopt;
}

// Converts millimetres to the record's tenths of a millimetre, rounded to nearest: 210.0 gives
// 2100, and 297.04 gives 2970.
int tenths(qreal millimetres) { return int(std::lround(millimetres * 10.0)); }

// The printable area is all the printer can reach: Qt starts a page with
// margins of its own (10 points), and nothing drawn in them would reach the
// paper, though the printer's driver may print there (a calibration sheet's
// rulers along the edges, a box up to the form's edge).
void marginsOfTheDevice(QPrinter& printer)
{
    // Replaces Qt's default margins with the layout's minimum margins, in the layout's own units,
    // so the page rect becomes the device's printable area.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}

} // namespace

// ---------------------------------------------------------------- common part

QPrinterBackendBase::~QPrinterBackendBase()
{
    // A job still running is ended here, while the QPrinter it paints on still exists.
    if (painter_.isActive()) painter_.end();
}

DeviceIdentity QPrinterBackendBase::identity() const
{
    if (!printer_) return {};
    // A printer with an empty name of its own is reported under the first listed printer name.
    return {printer_->printerName().isEmpty() ? printerNames().front() : printer_->printerName(), driverName(),
            printer_->outputFileName()};
}

std::optional<DeviceSettings> QPrinterBackendBase::settings() const
{
    if (!printer_ || !printer_->isValid()) return std::nullopt;
    const QPageLayout layout = printer_->pageLayout();
    if (!layout.isValid()) return std::nullopt;
    DeviceSettings s;
    s.fields = DeviceSettings::kPaperSize | DeviceSettings::kOrientation | DeviceSettings::kCopies |
               DeviceSettings::kDefaultSource;
    const QPageSize size = layout.pageSize();
    // Qt custom sizes and sizes without a positive Windows code are both recorded as kCustomPaper
    // with their dimensions. For example, a 100 x 150 mm page gives paperWidth 1000 and
    // paperLength 1500.
    const int code = size.id() == QPageSize::Custom ? kCustomPaper : size.windowsId();
    s.paperSize = code > 0 ? code : kCustomPaper;
    if (s.paperSize == kCustomPaper) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        s.fields |= DeviceSettings::kPaperLength | DeviceSettings::kPaperWidth;
        s.paperWidth = tenths(mm.width());
        s.paperLength = tenths(mm.height());
    }
    // The record uses 1 for portrait and 2 for landscape; setSettings reads it back the same way.
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    s.copies = printer_->copyCount();
    s.defaultSource = binOf(printer_->paperSource());
    return s;
}

void QPrinterBackendBase::setSettings(const DeviceSettings& s)
{
    if (!printer_) throw PrinterError("no printer");
    QPageSize size;
    // When both custom dimensions are flagged they win over paperSize. They are in tenths of a
    // millimetre, so 1000 x 1500 becomes an exact 100 x 150 mm size rather than one snapped to a
    // named size.
    if (s.has(DeviceSettings::kPaperLength) && s.has(DeviceSettings::kPaperWidth)) {
        if (s.paperWidth <= 0 || s.paperLength <= 0) throw PrinterError("a custom paper needs a length and width");
        size = QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    } else {
        // A code Qt knows gives its named size. Otherwise the paper table's dimensions are used,
        // and a code found in neither place throws.
        const QPageSize::PageSizeId id = QPageSize::id(s.paperSize);
        const PaperInfo* row = findPaper(s.paperSize);
        if (id != QPageSize::Custom && s.paperSize != kCustomPaper)
            size = QPageSize(id);
        else if (row && row->width > 0)   // a table paper Qt has no name for: its size
            size = QPageSize(QSizeF(row->width / 10.0, row->height / 10.0), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        else
            throw PrinterError("unknown paper size code " + std::to_string(s.paperSize));
    }
    // accepts is asked before the QPrinter is touched, so a paper the printer refuses throws
    // without changing the size.
    if (!size.isValid() || !accepts(size)) throw PrinterError("the printer does not take that paper");
    const auto orientation = s.has(DeviceSettings::kOrientation) && s.orientation == 2 ? QPageLayout::Landscape
                                                                                         : QPageLayout::Portrait;
    if (!printer_->setPageSize(size) || !printer_->setPageOrientation(orientation))
        throw PrinterError("the printer refused the paper");
    // Margins are set again after the size and orientation change, so they are the minimum margins
    // of the new layout.
    marginsOfTheDevice(*printer_);
    // Copies and source are applied only when flagged. A copy count of zero or less, or the
    // default bin, leaves the printer's own value in place.
    if (s.has(DeviceSettings::kCopies) && s.copies > 0) printer_->setCopyCount(s.copies);
    if (s.has(DeviceSettings::kDefaultSource) && !isDefaultBin(s.defaultSource)) {
        if (auto source = sourceOf(s.defaultSource)) printer_->setPaperSource(*source);
    }
}

DeviceCaps QPrinterBackendBase::caps() const
{
    DeviceCaps c;
    if (!printer_) return c;
    // Both rects are in device pixels at the printer's resolution; the offsets are where the
    // printable area starts within the paper.
    const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    c.logPixelsX = c.logPixelsY = printer_->resolution();
    c.physicalWidth = paper.width();
    c.physicalHeight = paper.height();
    c.physicalOffsetX = page.left() - paper.left();
    c.physicalOffsetY = page.top() - paper.top();
    c.pageWidth = page.width();
    c.pageHeight = page.height();
    return c;
}

bool QPrinterBackendBase::beginJob(const QString& title, int copies, bool collate)
{
    // A second job is refused while the painter is active, and a copy count below 1 is raised to
    // 1.
    if (!printer_ || painter_.isActive()) return false;
    printer_->setDocName(title);
    printer_->setCopyCount(std::max(1, copies));
    printer_->setCollateCopies(collate);
    // QPainter::begin opens the first page itself, so pageOpen_ starts false and the first
    // beginPage must not call newPage.
    if (!painter_.begin(printer_.get())) return false;
    pageOpen_ = false;
    // A text map is made only for PDF output written to a file. For other jobs textMap_ stays null
    // and the canvas gets no map.
    const bool pdfFile = printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
    textMap_ = pdfFile ? std::make_unique<PdfTextMap>() : nullptr;
    return true;
}

Canvas& QPrinterBackendBase::beginPage()
{
    if (!painter_.isActive()) throw PrinterError("no print job");
    canvas_.reset();   // what it holds goes on the page it was drawn for
    // Every page after the first needs newPage; the first one was already opened by begin.
    if (pageOpen_ && !printer_->newPage()) throw PrinterError("the printer cannot start a new page");
    pageOpen_ = true;
    const int dpi = printer_->resolution();
    const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
    // The printer's offset moves everything the page draws, clipping included.
    const PageOffset offset = pageOffsetFor(identity());
    // The transform is reset on each page so offsets do not accumulate. The offset is in tenths of
    // a millimetre (254 per inch): 20 tenths at 600 dpi shifts by 20 * 600 / 254, about 47.2
    // pixels.
    painter_.resetTransform();
    painter_.translate(offset.x * dpi / 254.0, offset.y * dpi / 254.0);
    // The canvas spans the printable area from its own origin, with the page rect's width and
    // height.
    canvas_ = std::make_unique<PainterCanvas>(painter_, dpi, dpi, Rect{0, 0, page.width(), page.height()}, true);
    canvas_->setTextMap(textMap_.get());
    canvas_->setBatching(true);
    return *canvas_;
}

void QPrinterBackendBase::endJob()
{
    // Only native-format jobs sent to a printer, not to a file, are checked for submission; PDF
    // and file output skip the check.
    const bool painting = painter_.isActive();   // without a job nothing is handed on
    const bool ended = finishPainting();
    if (painting && printer_->outputFormat() == QPrinter::NativeFormat && printer_->outputFileName().isEmpty()) {
        const std::string printer = printer_->printerName().toStdString();
        if (!ended) throw PrinterError("the job could not be sent to the printer " + printer);
        // Qt's CUPS engine hands the job to CUPS (cupsPrintFile, in this
        // thread, through this same libcups) as the painter ends, and keeps
        // what CUPS answered to itself: its last status is the submission's.
        if (cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE)
            throw PrinterError("the printer " + printer + " refused the job: " + cupsLastErrorString());
    }
    // The text layer is rewritten only after the painter has ended, when the file is complete.
    rewriteTextLayer();
}

bool QPrinterBackendBase::finishPainting()
{
    // Dropping the canvas hands its held drawing to the painter before the painter ends.
    canvas_.reset();
    // With no active painter there is nothing to finish, so the result is true.
    return !painter_.isActive() || painter_.end();
}

void QPrinterBackendBase::rewriteTextLayer()
{
    // The map is moved out first, so it is released whether or not the rewrite throws, and a
    // second call does nothing.
    const std::unique_ptr<PdfTextMap> map = std::move(textMap_);
    if (!map) return;
    try {
        map->rewriteFile(printer_->outputFileName());
    } catch (const file::FileWriteError& e) {
        throw PrinterError(e.what(), printer_->outputFileName().toStdString(), e.code());
    } catch (const std::exception& e) {
        throw PrinterError(e.what());
    }
}

void QPrinterBackendBase::abortJob()
{
    canvas_.reset();
    // Discarding the map means an aborted job's file never gets its text layer rewritten.
    textMap_.reset();
    if (printer_) printer_->abort();
    if (painter_.isActive()) painter_.end();
}

// ---------------------------------------------------------------- system printers

SystemPrinterBackend::SystemPrinterBackend()
{
    // The system default printer is selected if it is listed, and the first printer otherwise; if
    // the default name appears more than once, the last match wins.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    names_.assign(names.begin(), names.end());
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    int initial = 0;
    for (int i = 0; i < int(names_.size()); ++i)
        if (names_[std::size_t(i)] == defaultName) initial = i;
    if (!names_.empty()) setCurrentIndex(initial);
}

void SystemPrinterBackend::setCurrentIndex(int index)
{
    // An index out of range, the index already selected, or a running job leaves the selection as
    // it is. Each new selection builds a fresh QPrinter, so settings made on the previous one do
    // not carry over.
    if (index < 0 || index >= int(names_.size()) || index == current_ || isPrinting()) return;
    printer_ = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(names_[std::size_t(index)]),
                                          QPrinter::HighResolution);
    marginsOfTheDevice(*printer_);
    current_ = index;
}

std::vector<DevicePaper> SystemPrinterBackend::papers() const
{
    std::vector<DevicePaper> out;
    if (current_ < 0) return out;
    // Only sizes with a Windows code other than custom are listed. A printer that takes custom
    // sizes gets one kCustomPaper entry at the end.
    const QPrinterInfo info = QPrinterInfo::printerInfo(names_[std::size_t(current_)]);
    for (const QPageSize& size : info.supportedPageSizes()) {
        const int code = size.windowsId();
        if (code > 0 && code != kCustomPaper) out.push_back({code, size.name()});
    }
    if (info.supportsCustomPageSizes()) out.push_back({kCustomPaper, QStringLiteral("Custom")});
    return out;
}

std::vector<DeviceBin> SystemPrinterBackend::bins() const
{
    std::vector<DeviceBin> out;
#if defined(Q_OS_WIN)
    if (!printer_) return out;
    for (QPrinter::PaperSource source : printer_->supportedPaperSources()) {
        for (const SourceCode& s : kSources)
            if (s.source == source) out.push_back({s.bin, QString::fromLatin1(s.name)});
    }
#endif
    // Qt lists no paper sources for CUPS printers: they print from the default source.
    return out;
}

bool SystemPrinterBackend::accepts(const QPageSize& size) const
{
    if (current_ < 0) return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(names_[std::size_t(current_)]);
    // Custom sizes need custom-size support. A printer that lists no sizes takes every named size;
    // otherwise the size id must be among those listed.
    if (size.id() == QPageSize::Custom) return info.supportsCustomPageSizes();
    const QList<QPageSize> sizes = info.supportedPageSizes();
    return sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [&](const QPageSize& s) { return s.id() == size.id(); });
}

bool SystemPrinterBackend::showPropertiesDialog()
{
    // Refused during a job; the dialog edits printer_'s page setup directly.
    if (!printer_ || isPrinting()) return false;
    QPageSetupDialog dialog(printer_.get());
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<PrinterBackend> makeSystemPrinterBackend()
{
    // PEMVORA_PRINTERS=none forces the virtual printer even when printers are installed.
    if (const char* choice = std::getenv("PEMVORA_PRINTERS"); choice && std::string_view(choice) == "none")
        return std::make_unique<VirtualPrinterBackend>();
    // Printing needs Qt's GUI side; a program without it (a command-line tool,
    // a model test) lays out on the virtual printer.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return std::make_unique<VirtualPrinterBackend>();
    // Without a CUPS service (or without printers) Qt lists nothing: the
    // engine then runs on its virtual printer, without telling anyone.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return std::make_unique<VirtualPrinterBackend>();
    // Reached only with a GUI application and at least one listed printer, so the constructor
    // always selects a printer.
    return std::make_unique<SystemPrinterBackend>();
}

void installSystemPrinters()
{
    setDefaultPrinterBackend(makeSystemPrinterBackend);
    setPdfPrinterBackend([](const QString& file) { return std::make_unique<PdfPrinterBackend>(file); });
}

// ---------------------------------------------------------------- PDF file

PdfPrinterBackend::PdfPrinterBackend(const QString& outputFile)
{
    // Starts at a fixed 600 dpi on A4 portrait with no margins; setSettings can change the paper
    // later.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(kResolution);
    printer_->setFullPage(false);
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer_->setOutputFileName(outputFile);
    outputFile_ = outputFile;
}

PdfPrinterBackend::~PdfPrinterBackend() = default;

void PdfPrinterBackend::setOutputFile(const QString& outputFile)
{
    // Ignored during a job, whose output goes to the temporary path until endJob restores the
    // chosen one.
    if (isPrinting()) return;
    printer_->setOutputFileName(outputFile);
    outputFile_ = outputFile;
}

bool PdfPrinterBackend::beginJob(const QString& title, int copies, bool collate)
{
    if (isPrinting()) return false;
    try {
        // The SafeFile names a temporary for the chosen file. A failure to set it up becomes a
        // PrinterError carrying the path and error code.
        output_ = std::make_unique<file::SafeFile>(outputFile_);
    } catch (const file::FileWriteError& e) {
        throw PrinterError(e.what(), outputFile_.toStdString(), e.code());
    }
    // Qt writes into the temporary. If the base beginJob fails, the SafeFile is dropped and the
    // chosen path is put back.
    printer_->setOutputFileName(output_->temporaryPath());
    if (QPrinterBackendBase::beginJob(title, copies, collate)) return true;
    output_.reset();
    printer_->setOutputFileName(outputFile_);
    return false;
}

namespace {

// Qt's PDF writer does not tell when a write to its file failed: the file is
// checked instead. Whole, it ends with "startxref", the offset of its
// cross-reference table and "%%EOF", and that table is where the offset says:
// a byte lost anywhere before it moves it, a byte lost after it loses the end.
std::string pdfDamage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString().toStdString();
    const qint64 size = file.size();
    // Only the last 64 bytes are read; a shorter file is read whole, and an empty file fails the
    // match. For a tail ending "startxref 12345 %%EOF", offset 12345 must lie inside the file and
    // have "xref" at it.
    const qint64 tailSize = std::min<qint64>(size, 64);
    if (!file.seek(size - tailSize)) return "the file cannot be read back";
    const QByteArray tail = file.read(tailSize);
    static const QRegularExpression end(QStringLiteral("startxref\\s+(\\d{1,15})\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch match = end.match(QString::fromLatin1(tail));
    if (!match.hasMatch()) return "the PDF file was written only in part";
    const qint64 table = match.captured(1).toLongLong();
    if (table >= size || !file.seek(table) || file.read(4) != "xref") return "the PDF file was written only in part";
    return {};
}

} // namespace

void PdfPrinterBackend::endJob()
{
    // The painter ends first so Qt has written the file; whether the file is whole is then judged
    // by the check below.
    finishPainting();
    // output_ is moved out, so after this call no job's SafeFile is held, whichever way it leaves.
    const std::unique_ptr<file::SafeFile> output = std::move(output_);
    try {
        // A file the disk cut short is explained by the disk before anything
        // reads it again for its text layer.
        if (output) {
            if (const std::string damage = pdfDamage(output->temporaryPath()); !damage.empty())
                output->failIncomplete(damage);
        }
        rewriteTextLayer();
        // The chosen path is restored before commit and on every exit, so the next job and
        // identity() see the chosen file again.
        printer_->setOutputFileName(outputFile_);
        if (output) output->commit();
    } catch (const file::FileWriteError& e) {
        printer_->setOutputFileName(outputFile_);
        throw PrinterError(e.what(), outputFile_.toStdString(), e.code());
    } catch (const PrinterError& e) {
        printer_->setOutputFileName(outputFile_);
        // The text layer was rewritten in the temporary: the file is the one chosen.
        if (e.code() != 0) throw PrinterError(e.what(), outputFile_.toStdString(), e.code());
        throw;
    } catch (...) {
        printer_->setOutputFileName(outputFile_);
        throw;
    }
}

void PdfPrinterBackend::abortJob()
{
    QPrinterBackendBase::abortJob();
    // The chosen path comes back in place of the temporary, and the job's SafeFile is dropped
    // uncommitted.
    printer_->setOutputFileName(outputFile_);
    output_.reset();
}

std::vector<DevicePaper> PdfPrinterBackend::papers() const
{
    std::vector<DevicePaper> out;
    // Every row of the paper table is offered under its table name, since accepts takes any size.
    for (const PaperInfo& p : paperTable())
        out.push_back({p.id, QString::fromUtf8(p.name.data(), qsizetype(p.name.size()))});
    return out;
}

bool PdfPrinterBackend::accepts(const QPageSize&) const { return true; }

} // namespace pemvora::report
