// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the PDF export of prepared reports (".frp" files).
//
// What the prepared-report reader accepts is exported to PDF as a user's
// "export" would: every page at its own paper, however large or small, every
// object drawn as the printer draws it. The export either writes a whole PDF
// file or, for a page the PDF writer cannot take, refuses with ExportError or a
// runtime error and leaves no file; nothing crashes, hangs or overflows.

#include "fuzz/report_fuzz_support.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace pemvora;
using namespace pemvora::report;

[[noreturn]] void fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "PDF export: %s %s\n", what, detail);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The PDF writer measures and embeds fonts, which need an application.
    fuzzsupport::offscreenApplication("fuzz_pdf_export");
    static QTemporaryDir folder;
    fuzzsupport::silentUiAndFreshVirtualPrinter();
    if (!folder.isValid()) fail("no temporary folder");
    resetEngine();

    TfrReport report;
    engine().CurrentReport = &report;
    TfrEMFPages& pages = PreparedPages(report);
    try {
        pages.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const PreparedReportError&) {
        return 0;
    }

    const std::string file = folder.filePath(QStringLiteral("export.pdf")).toStdString();
    QFile::remove(QString::fromStdString(file));
    bool written = false;
    try {
        TfrPdfExportFilter pdf;
        written = ExportPreparedPages(report, pdf, file);
    } catch (const std::runtime_error&) {
        // A refusal with a message (ExportError is one) leaves no file.
        if (QFile::exists(QString::fromStdString(file))) fail("a refused export left a file");
        engine().CurrentReport = nullptr;
        return 0;
    }
    if (!written) fail("the export was cancelled with nobody to cancel it");
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::ReadOnly) || !out.read(5).startsWith("%PDF-")) fail("the export wrote no PDF file");
    engine().CurrentReport = nullptr;
    return 0;
}
