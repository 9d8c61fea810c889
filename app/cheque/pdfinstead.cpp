// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/pdfinstead.h"

#include <fmt/format.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace pemvora::app {

// Both the question and the proposed file name come from the caller, so one window's wording
// reaches the operator unchanged.
std::optional<std::string> offerPdfInstead(ui::UiServices& ui, const std::string& what, const std::string& name)
{
    // Any answer other than Yes declines, and nothing else is asked.
    if (ui.question(fmt::format(pdftext::kNoPrinter, what), pdftext::kCaption) != ui::Answer::Yes) return std::nullopt;
    const std::optional<std::string> chosen =
        ui.saveFileName(pdftext::kDialogCaption, QDir::home().filePath(QString::fromStdString(name)).toStdString(),
                        {pdftext::kFilter});
    // A cancelled dialog and an empty name both count as declining.
    if (!chosen || chosen->empty()) return std::nullopt;
    QString file = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath();
    // The suffix test ignores case, so "Sheet.PDF" is kept as typed while "sheet" becomes
    // "sheet.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    return file.toStdString();
}

} // namespace pemvora::app
