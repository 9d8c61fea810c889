// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/databasebackup.h"

#include "app/data/backup.h"
#include "app/data/connection.h"
#include "app/data/databaseerrortext.h"

#include <fmt/format.h>

#include <cerrno>
#include <exception>

namespace pemvora::app {

DatabaseBackup::DatabaseBackup(std::string databasePath, ui::UiServices& ui, int keep)
    : databasePath_(std::move(databasePath)), ui_(ui), keep_(keep)
{
}

// Only the operator's request reports a success; both paths report failures.
bool DatabaseBackup::onRequest() { return run(true, backuptext::kFailed); }

bool DatabaseBackup::onExit()
{
    // A server's database is backed up by the server's own means, not at each exit of a seat.
    if (data::isServerAddress(databasePath_)) return true;
    return run(false, backuptext::kFailedOnExit);
}

// Picks the operator's words by the error's type. A local database held by another program gets
// its own message naming the file, plus the engine's text when there is any. A backup-folder error
// is worded by its cause, and anything else falls back to data::operatorText.
std::string DatabaseBackup::reason(const std::exception& error)
{
    const auto* folder = dynamic_cast<const data::BackupFolderError*>(&error);
    const auto* fault = dynamic_cast<const data::DatabaseError*>(&error);
    if (!folder && fault && fault->kind() == data::DbErrorKind::Locked && !fault->database().empty() &&
        !data::isServerAddress(fault->database())) {
        std::string said = fmt::format(fmt::runtime(backuptext::kDatabaseLocked), fault->database());
        if (!fault->engineText().empty())
            said += fmt::format(fmt::runtime(backuptext::kDetails), fault->engineText());
        return said;
    }
    if (!folder) return data::operatorText(error);
    using Cause = data::BackupFolderError::Cause;
    // Past disk-full and not-written causes, an errno of ENOTDIR or EEXIST means something that is
    // not a folder already has the folder's name; any other code means the folder could not be
    // made.
    const char* text = folder->cause() == Cause::DiskFull ? backuptext::kFolderDiskFull
                       : folder->cause() == Cause::NotWritten
                           ? backuptext::kFolderNotWritten
                           : folder->code() == ENOTDIR || folder->code() == EEXIST ? backuptext::kFolderIsAFile
                                                                                    : backuptext::kFolderNotMade;
    std::string said = fmt::format(fmt::runtime(text), folder->folder().string());
    if (!folder->reason().empty()) said += fmt::format(fmt::runtime(backuptext::kDetails), folder->reason());
    return said;
}

bool DatabaseBackup::run(bool tellSuccess, const char* failure)
{
    std::string made;
    try {
        data::BackupOptions options;
        options.keep = keep_;
        made = data::backupDatabase(databasePath_, options).string();
    } catch (const std::exception& e) {
        ui_.message(fmt::format(fmt::runtime(failure), reason(e)), backuptext::kCaption, ui::Icon::Warning);
        return false;
    }
    if (tellSuccess)
        // 0 keeps every backup.
        ui_.message(keep_ > 0 ? fmt::format(fmt::runtime(backuptext::kDone), made, keep_)
                              : fmt::format(fmt::runtime(backuptext::kDoneKeepingAll), made),
                    backuptext::kCaption, ui::Icon::Information);
    return true;
}

} // namespace pemvora::app
