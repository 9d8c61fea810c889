// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/i18n/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pemvora::i18n {

bool wantsChinese(const QLocale& locale) { return locale.language() == QLocale::Chinese; }

bool installTranslations(const QLocale& locale)
{
    if (!wantsChinese(locale)) return false;
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // Simplified Chinese whatever the region: the program speaks to mainland units.
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    auto* ours = new QTranslator(app);
    if (ours->load(chinese, QStringLiteral("pemvora"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(ours);
    // Qt's own dialogs (file, colour, font, message box buttons), from Debian's
    // qt6-translations-l10n; without it they stay English.
    auto* qt = new QTranslator(app);
    if (qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Dates, month and day names (the calendar of a date box) follow the locale.
    QLocale::setDefault(chinese);
    return true;
}

} // namespace pemvora::i18n
