// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backups of the cheque database, their check and their restore.
//
// A backup is a consistent copy taken through SQLite's online backup while
// other programs may go on writing; it keeps the database's key, so it is as
// well protected as the database. Backups live in the folder "backup" beside
// the database, one file per backup named after the database and the time,
// "banck-20260305-091200.mdb"; only the newest are kept. Every file is written
// under a temporary name and renamed only when whole, so a backup cut short
// (power, kill -9) never carries a backup's name.

#include "app/data/databaseerror.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pemvora::data {

inline constexpr int kDefaultBackupsKept = 30;
inline constexpr const char* kBackupFolderName = "backup";

struct BackupOptions {
    // The folder to write into; by default "backup" beside the database.
    std::optional<std::filesystem::path> folder{};
    // How many backups of this database to keep in the folder (the newest);
    // 0 keeps all of them.
    int keep = kDefaultBackupsKept;
    // The time the backup is named after (tests choose it).
    std::optional<std::chrono::system_clock::time_point> now{};
};

// A backup that could not be written into its folder; the database itself is
// never changed by it. The kind is ReadOnly, or DiskFull when the folder's
// disk is full; what() names the database and the folder in English.
class BackupFolderError : public DatabaseError {
public:
    enum class Cause {
        FolderNotMade,   // the folder is not there and cannot be made (a file of its name, no rights)
        NotWritten,      // the backup cannot be written into it
        DiskFull,        // its disk (or the user's quota there) is full
    };
    BackupFolderError(Cause cause, const std::string& message, std::filesystem::path folder, int code,
                      std::string reason)
        : DatabaseError(cause == Cause::DiskFull ? DbErrorKind::DiskFull : DbErrorKind::ReadOnly, message),
          cause_(cause), folder_(std::move(folder)), code_(code), reason_(std::move(reason)) {}
    Cause cause() const { return cause_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The errno of the call that failed (0 when the engine reported it).
    int code() const { return code_; }
    // The system's or the engine's words, for support.
    const std::string& reason() const { return reason_; }

private:
    Cause cause_;
    std::filesystem::path folder_;
    int code_;
    std::string reason_;
};

// The folder "backup" beside the database file.
std::filesystem::path backupFolderFor(const std::string& databasePath);

// Copies the database into a new backup and removes the oldest backups of the
// same database beyond `keep`. Returns the backup's path. Throws DatabaseError
// (nothing named as a backup is left behind) when the database cannot be read,
// BackupFolderError when the folder cannot be made or written or its disk is full.
std::filesystem::path backupDatabase(const std::string& databasePath, const BackupOptions& options = {});

// The backups of `databasePath` in `folder`, oldest first.
std::vector<std::filesystem::path> listBackups(const std::filesystem::path& folder,
                                               const std::string& databasePath);

struct CheckResult {
    bool ok = false;
    std::vector<std::string> problems;   // in words, one per finding; empty when ok
    int layout = 0;                      // the layout version the file records
    std::vector<std::string> tables;     // the tables looked for
};

// Opens the file read-only with the key, runs SQLite's integrity check and
// looks for the tables its layout version holds (the six tables of the cheque
// application, and those the upgrades added). Never changes the file. A file
// that another program keeps locked for longer than a connection waits
// (kDefaultBusyTimeoutMs) is busy, not damaged: DatabaseError (Locked).
CheckResult checkDatabase(const std::string& path);

struct RestoreResult {
    // Where the database that was replaced was kept (empty when there was
    // no database yet).
    std::filesystem::path replacedKeptAs;
};

// Puts the backup `backupPath` in the place of the database. The backup is
// copied and checked first; a damaged or foreign file is refused with
// DatabaseError and nothing is changed. The database it replaces is kept in
// the backup folder first: as a backup when it opens, otherwise byte for byte
// as "NAME-TIME-damaged.mdb". Another program that has the database open sees
// the restored rows at its next read.
RestoreResult restoreDatabase(const std::string& backupPath, const std::string& databasePath,
                              const BackupOptions& options = {});

} // namespace pemvora::data
