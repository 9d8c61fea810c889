/*
 * Keeps one process-wide PrintingContext behind printing(), built on first use over whatever the
 * installed default factory makes. When there is no factory, or the factory returns nullptr, the
 * context's constructor puts the virtual printer in its place. resetPrinting destroys the current
 * context before building the next one. ScopedPdfPrinting uses it to swap in a PDF backend for its
 * lifetime, and on destruction rebuilds over the default factory.
 */
#include "report/printer/printing_context.h"

namespace pemvora::report {

PrintingContext::PrintingContext(std::unique_ptr<PrinterBackend> backend) : backend_(std::move(backend))
{
    if (!backend_) backend_ = std::make_unique<VirtualPrinterBackend>();
    printer_.Startup(backend_.get());
    // Read after Startup, so it holds the paper the backend reported; newPagePaperSize falls back
    // to A4 whenever this is not positive.
    defaultPaperSize_ = printer_.PaperSize;
}

namespace {
std::unique_ptr<PrintingContext>& current()
{
    static std::unique_ptr<PrintingContext> context;
    return context;
}

PrinterBackendFactory& defaultFactory()
{
    static PrinterBackendFactory factory;
    return factory;
}

PdfBackendFactory& pdfFactory()
{
    static PdfBackendFactory factory;
    return factory;
}

// nullptr stands for the virtual printer (the context's constructor makes it).
std::unique_ptr<PrinterBackend> makeDefaultBackend()
{
    return defaultFactory() ? defaultFactory()() : nullptr;
}
} // namespace

void setDefaultPrinterBackend(PrinterBackendFactory factory) { defaultFactory() = std::move(factory); }

PrintingContext& printing()
{
    if (!current()) current() = std::make_unique<PrintingContext>(makeDefaultBackend());
    return *current();
}

void resetPrinting(std::unique_ptr<PrinterBackend> backend)
{
    // The old context and its backend are destroyed first, so they are gone before the new backend
    // runs its start-up.
    current().reset();
    current() = std::make_unique<PrintingContext>(backend ? std::move(backend) : makeDefaultBackend());
}

bool noPrinterInstalled() { return printing().backend().printerNames().empty(); }

void setPdfPrinterBackend(PdfBackendFactory factory) { pdfFactory() = std::move(factory); }

std::unique_ptr<PrinterBackend> makePdfPrinterBackend(const QString& file)
{
    return pdfFactory() ? pdfFactory()(file) : nullptr;
}

ScopedPdfPrinting::ScopedPdfPrinting(const QString& file)
{
    std::unique_ptr<PrinterBackend> pdf = makePdfPrinterBackend(file);
    if (!pdf) throw PrinterError("no PDF file printer is installed");
    resetPrinting(std::move(pdf));
}

ScopedPdfPrinting::~ScopedPdfPrinting() { resetPrinting(nullptr); }

} // namespace pemvora::report
