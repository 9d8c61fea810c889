// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many backups of the database the program keeps: the setting
// "backup/keep" of Pemvora's settings ($XDG_CONFIG_HOME/pemvora/Pemvora/Pemvora.conf),
// 30 when it is missing or not a number; 0 keeps every backup.

#include "app/data/backup.h"

#include <QSettings>

namespace pemvora::app {

inline int backupsKept()
{
    const QSettings settings(QStringLiteral("Pemvora"), QStringLiteral("Pemvora"));
    bool number = false;
    const int keep = settings.value(QStringLiteral("backup/keep"), data::kDefaultBackupsKept).toInt(&number);
    return number && keep >= 0 ? keep : data::kDefaultBackupsKept;
}

} // namespace pemvora::app
