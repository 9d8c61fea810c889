#pragma once
// The engine's printing state: the platform printer backend and the one
// TfrPrinter over it, created at start-up, plus the paper size found then.
// One object, so that tests can put in a backend of their own and start afresh.

#include "report/printer/printer.h"

#include <functional>
#include <memory>

namespace pemvora::report {

class PrintingContext {
public:
    // Runs the printer start-up over `backend` (never throws).
    explicit PrintingContext(std::unique_ptr<PrinterBackend> backend);

    TfrPrinter& printer() { return printer_; }
    PrinterBackend& backend() { return *backend_; }
    // The paper size code found at start-up; kUnknownPaper when the printer gave none.
    int defaultPaperSize() const { return defaultPaperSize_; }
    // The paper size of a new page: the start-up paper, or A4 when there was none.
    int newPagePaperSize() const { return defaultPaperSize_ > 0 ? defaultPaperSize_ : kA4; }

private:
    std::unique_ptr<PrinterBackend> backend_;
    TfrPrinter printer_;
    int defaultPaperSize_ = kUnknownPaper;
};

// The process's printing state; made on first use over the default backend.
PrintingContext& printing();
// Starts the printing state afresh over `backend` (nullptr: the default backend).
void resetPrinting(std::unique_ptr<PrinterBackend> backend);

// What the default backend is made by. Programs that print install the system
// printers (installSystemPrinters in qt_printer.h); without a factory, or with
// an empty one, the engine lays out on the virtual printer alone.
using PrinterBackendFactory = std::function<std::unique_ptr<PrinterBackend>()>;
void setDefaultPrinterBackend(PrinterBackendFactory factory);

// Whether the printing state has no printer to print on, only the virtual
// printer: a print then cannot go out, and a PDF file is offered instead.
bool noPrinterInstalled();

// What prints into a PDF file: programs that print install the PDF file
// printer (installSystemPrinters in qt_printer.h). Without a factory nothing
// can, and makePdfPrinterBackend gives nullptr.
using PdfBackendFactory = std::function<std::unique_ptr<PrinterBackend>(const QString& file)>;
void setPdfPrinterBackend(PdfBackendFactory factory);
std::unique_ptr<PrinterBackend> makePdfPrinterBackend(const QString& file);

// For the scope of the object every print goes into the PDF file `file`, as
// onto the one printer there is; after it the printing state starts afresh
// over the default backend (what was selected before is not kept: meant for
// where no printer is installed). Throws PrinterError when no PDF file
// printer is installed.
class ScopedPdfPrinting {
public:
    explicit ScopedPdfPrinting(const QString& file);
    ~ScopedPdfPrinting();
    ScopedPdfPrinting(const ScopedPdfPrinting&) = delete;
    ScopedPdfPrinting& operator=(const ScopedPdfPrinting&) = delete;
};

} // namespace pemvora::report
