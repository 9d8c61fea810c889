// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's language: Chinese under a Chinese locale (zh_*), English
// otherwise. Chinese installs our translation of the report engine's windows
// and messages and Qt's own for its dialogs; English installs nothing, so the
// texts stay as written in the source.

#include <QLocale>

namespace pemvora::i18n {

// Whether `locale` asks for Chinese.
bool wantsChinese(const QLocale& locale);

// Installs the translators `locale` asks for into the running application
// (a QCoreApplication must exist). Returns whether Chinese was installed.
bool installTranslations(const QLocale& locale = QLocale::system());

} // namespace pemvora::i18n
