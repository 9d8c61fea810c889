// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/report/canvas/pdf_structure.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QString>

#include <stdexcept>

namespace pemvora::report::testing {

void packIntoObjectStreams(const QString& path)
{
    // The packed copy is written beside the original and then takes its name.
    const QString packed = path + ".packed";
    {
        // The inner scope closes the reader and writer before the files are swapped.
        QPDF pdf;
        pdf.processFile(QFile::encodeName(path).constData());
        QPDFWriter writer(pdf, QFile::encodeName(packed).constData());
        // qpdf_o_generate moves every object that may be compressed into object streams.
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }
    if (!QFile::remove(path) || !QFile::rename(packed, path))
        throw std::runtime_error("the packed PDF file cannot take the original's place");
}

bool crossReferencesRight(const QString& path)
{
    QPDF pdf;
    // Warnings are kept quiet but still counted, so anyWarnings reports them.
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(path).constData());
    // Reading every object forces each cross-reference entry to be followed, so a wrong offset
    // turns into a warning.
    pdf.getAllObjects();
    return !pdf.anyWarnings();
}

} // namespace pemvora::report::testing
