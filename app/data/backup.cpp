// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/backup.h"

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/file_driver.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"

#include <sqlcipher/sqlite3.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>
#include <thread>

namespace pemvora::data {

namespace fs = std::filesystem;

namespace {

// The tables a cheque database of the layout holds (names compared without
// regard to case).
std::vector<std::string> requiredTables(int layout)
{
    std::vector<std::string> tables;
    for (const Table& t : schemaAtLayout(layout).tables) tables.push_back(t.name);
    return tables;
}

// How long a copy waits for another program's write to end before it gives up.
constexpr auto kLockPatience = std::chrono::seconds(20);
constexpr int kLockPatienceMs = 20000;

struct BackupName {
    std::string stem;        // "banck"
    std::string extension;   // ".mdb"
};

BackupName nameParts(const std::string& databasePath)
{
    const fs::path file = fs::path(databasePath).filename();
    return {file.stem().string(), file.extension().string()};
}

std::string timeStamp(std::chrono::system_clock::time_point now)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The order key of a backup's file name "STEM-YYYYMMDD-HHMMSS[-N]EXT", or
// nothing when the name is not one of a backup of this database.
std::optional<std::pair<std::string, long>> backupKey(const std::string& name, const BackupName& parts)
{
    const std::string prefix = parts.stem + "-";
    if (name.size() < prefix.size() + 15 + parts.extension.size()) return std::nullopt;
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    if (name.compare(name.size() - parts.extension.size(), parts.extension.size(), parts.extension) != 0)
        return std::nullopt;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - parts.extension.size());
    const std::string stamp = middle.substr(0, 15);
    if (!allDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !allDigits(stamp.substr(9, 6))) return std::nullopt;
    if (middle.size() == 15) return std::make_pair(stamp, 1L);
    const std::string sequence = middle.substr(15);
    if (sequence[0] != '-' || sequence.size() > 6 || !allDigits(sequence.substr(1))) return std::nullopt;
    return std::make_pair(stamp, std::stol(sequence.substr(1)));
}

std::string randomSuffix()
{
    std::random_device random;
    return fmt::format(".tmp-{}-{:08x}", ::getpid(), random());
}

void removeWithCompanions(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(path.string() + suffix, ec);
}

// Removes temporaries ("NAME.tmp-PID-XXXXXXXX...") in the folder whose writer
// is gone: what a backup killed half-way left behind.
void removeStaleTemporaries(const fs::path& folder, const BackupName& parts)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, parts.stem.size() + 1, parts.stem + "-") != 0) continue;
        const std::size_t at = name.find(".tmp-");
        if (at == std::string::npos) continue;
        const std::string rest = name.substr(at + 5);
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) || dash > 9) continue;
        const pid_t writer = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        if (writer == ::getpid() || writer <= 0) continue;
        if (::kill(writer, 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
    }
}

void syncPath(const fs::path& path, bool directory)
{
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The sequence after the highest one a file "STEM-TIME[-N]SUFFIXEXT" of
// this second has in the folder. A name the pruning of older backups freed is
// not taken again: its number would sort the new backup before older ones of
// the same second, and the next pruning would remove it instead of them.
int nextSequence(const fs::path& folder, const BackupName& parts, const std::string& stamp, const std::string& suffix)
{
    const std::string head = parts.stem + "-" + stamp;
    const std::string tail = suffix + parts.extension;
    int highest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) continue;
        const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
        if (middle.empty()) highest = std::max(highest, 1);
        else if (middle.size() <= 4 && middle[0] == '-' && allDigits(middle.substr(1)))
            highest = std::max(highest, std::stoi(middle.substr(1)));
    }
    return highest + 1;
}

// Gives the whole temporary file the next free name "STEM-TIME[-N]SUFFIXEXT"
// of its second in its folder; a file of that name is never replaced.
fs::path publish(const fs::path& temporary, const fs::path& folder, const BackupName& parts,
                 const std::string& stamp, const std::string& suffix)
{
    syncPath(temporary, false);
    for (int sequence = nextSequence(folder, parts, stamp, suffix); sequence < 1000; ++sequence) {
        const std::string name = sequence == 1
                                     ? fmt::format("{}-{}{}{}", parts.stem, stamp, suffix, parts.extension)
                                     : fmt::format("{}-{}-{}{}{}", parts.stem, stamp, sequence, suffix,
                                                   parts.extension);
        const fs::path target = folder / name;
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            syncPath(folder, true);
            return target;
        }
        const int error = errno;
        if (error != EEXIST)
            throw BackupFolderError(error == ENOSPC || error == EDQUOT ? BackupFolderError::Cause::DiskFull
                                                                       : BackupFolderError::Cause::NotWritten,
                                    fmt::format("Cannot write the backup '{}': {}", target.string(),
                                                std::strerror(error)),
                                    folder, error, std::strerror(error));
    }
    throw DatabaseError(DbErrorKind::Other,
                        fmt::format("Cannot name the backup in '{}': too many of the same second", folder.string()));
}

// Copies the whole of `source` into `target` through SQLite's online backup,
// in one step that holds a read lock on the source, so the copy is one
// consistent state even while other programs write. Waits for their writes.
void copyOnline(Connection& source, Connection& target, const std::string& what)
{
    // Files only: a server's backups are its own (refuseServer).
    FileConnection& from = *asFile(&source.driver());
    FileConnection& to = *asFile(&target.driver());
    sqlite3_backup* copy = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!copy) to.raise(sqlite3_errcode(to.handle()), what);
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(copy, -1);
        if (rc == SQLITE_DONE) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(copy);
    // The copy is this program's own new file: a lock that outlasted the
    // wait is another program's on the database, and is said of it.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw DatabaseError(DbErrorKind::Locked,
                            fmt::format("{}: the database file '{}' is locked by another program; try again when "
                                        "it is free",
                                        what, source.path()),
                            source.path(), sqlite3_errstr(rc));
    if (rc != SQLITE_DONE) to.raise(rc, what);
    if (finished != SQLITE_OK) to.raise(finished, what);
}

// A backup of the open database into `folder`; nothing named as a backup
// when it fails.
fs::path writeBackup(Connection& source, const fs::path& folder, const BackupName& parts,
                     std::chrono::system_clock::time_point now, const std::string& suffix = "")
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        // A folder that exists as something else says nothing itself.
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        throw BackupFolderError(BackupFolderError::Cause::FolderNotMade,
                                fmt::format("Cannot make the backup folder '{}': {}", folder.string(), ec.message()),
                                folder, ec.value(), ec.message());
    }
    const std::string stamp = timeStamp(now);
    int code = 0;
    const fs::path named = folder / (parts.stem + "-" + stamp + parts.extension);
    if (const std::string fault = folderFaultFor(named.string(), code); !fault.empty())
        throw BackupFolderError(BackupFolderError::Cause::NotWritten,
                                fmt::format("Cannot write '{}': {}", named.string(), fault), folder, code,
                                std::strerror(code));
    removeStaleTemporaries(folder, parts);
    const fs::path temporary = folder / (parts.stem + "-" + stamp + parts.extension + randomSuffix());
    try {
        {
            Connection target;
            target.open(temporary.string(), kDatabasePassword, Connection::Mode::CreateNew);
            copyOnline(source, target, fmt::format("Cannot back up '{}'", source.path()));
        }
        return publish(temporary, folder, parts, stamp, suffix);
    } catch (const DatabaseError& e) {
        removeWithCompanions(temporary);
        // A fault of the copy being written is the folder's (its disk, its
        // rights), not the database's: the engine named the temporary.
        const bool ofTheCopy = e.database() == temporary.string();
        if (ofTheCopy && e.kind() == DbErrorKind::DiskFull)
            throw BackupFolderError(BackupFolderError::Cause::DiskFull,
                                    fmt::format("Cannot back up '{}' into '{}': the disk is full ({})", source.path(),
                                                folder.string(), e.engineText()),
                                    folder, 0, e.engineText());
        if (ofTheCopy && (e.kind() == DbErrorKind::ReadOnly || e.kind() == DbErrorKind::DiskFault))
            throw BackupFolderError(BackupFolderError::Cause::NotWritten,
                                    fmt::format("Cannot back up '{}' into '{}': {}", source.path(), folder.string(),
                                                e.engineText()),
                                    folder, 0, e.engineText());
        throw;
    } catch (...) {
        removeWithCompanions(temporary);
        throw;
    }
}

// The database a restore replaces: "STEM-TIME-replaced.mdb".
constexpr const char* kReplacedSuffix = "-replaced";

// Keeps the newest `keep` backups of the database in the folder (and `spare`).
void removeOldBackups(const fs::path& folder, const std::string& databasePath, int keep, const fs::path& spare)
{
    if (keep <= 0) return;
    std::vector<fs::path> backups = listBackups(folder, databasePath);
    if (static_cast<int>(backups.size()) <= keep) return;
    backups.resize(backups.size() - keep);
    std::error_code ec;
    for (const fs::path& old : backups)
        if (old != spare) fs::remove(old, ec);
}

// A byte-for-byte copy of a database that does not open, kept as
// "STEM-TIME-damaged.mdb" (its journal beside it, when there is one).
fs::path keepDamaged(const fs::path& databasePath, const fs::path& folder, const BackupName& parts,
                     std::chrono::system_clock::time_point now)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path temporary = folder / (parts.stem + "-damaged" + randomSuffix());
    try {
        fs::copy_file(databasePath, temporary, fs::copy_options::overwrite_existing);
        const fs::path kept = publish(temporary, folder, parts, timeStamp(now), "-damaged");
        const fs::path journal = databasePath.string() + "-journal";
        if (fs::exists(journal, ec)) fs::copy_file(journal, kept.string() + "-journal", ec);
        return kept;
    } catch (const fs::filesystem_error& e) {
        removeWithCompanions(temporary);
        throw DatabaseError(DbErrorKind::ReadOnly, fmt::format("Cannot keep a copy of '{}' in '{}': {}",
                                                               databasePath.string(), folder.string(),
                                                               e.code().message()));
    }
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
    {
        rc_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        if (rc_ == SQLITE_OK)
            rc_ = sqlite3_key(db_, kDatabasePassword, static_cast<int>(std::strlen(kDatabasePassword)));
        // A file another program is writing is waited for as every connection waits.
        if (rc_ == SQLITE_OK) sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
    }
    ~ReadOnlyFile() { sqlite3_close_v2(db_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool opened() const { return rc_ == SQLITE_OK; }
    std::string error() const { return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc_); }

    // One column of every row (the first by default), or the error of SQLite.
    bool rows(const char* sql, std::vector<std::string>& out, int& rc, int column = 0) const
    {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) break;
            const unsigned char* text = sqlite3_column_text(stmt, column);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Another program held the file locked for longer than the wait: the file is
// busy, which says nothing of whether it is whole.
void refuseIfLocked(int rc, const std::string& path)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DatabaseError(DbErrorKind::Locked,
                            fmt::format("The database file '{}' is locked by another program; try again when it is free",
                                        path),
                            path, sqlite3_errstr(rc));
}

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
    return text;
}

} // namespace

namespace {

// Backups, restores and checks are of files; a server keeps its own.
void refuseServer(const std::string& address)
{
    if (isServerAddress(address))
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("'{}' is a database on a PostgreSQL server: it is backed up, restored and "
                                        "checked with the server's own tools (pg_dump, pg_restore), not by Pemvora",
                                        addressWithoutPassword(address)));
}

} // namespace

fs::path backupFolderFor(const std::string& databasePath)
{
    std::error_code ec;
    return fs::absolute(fs::path(databasePath), ec).parent_path() / kBackupFolderName;
}

std::vector<fs::path> listBackups(const fs::path& folder, const std::string& databasePath)
{
    const BackupName parts = nameParts(databasePath);
    std::vector<std::pair<std::pair<std::string, long>, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (auto key = backupKey(entry.path().filename().string(), parts)) found.emplace_back(*key, entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> result;
    for (auto& f : found) result.push_back(std::move(f.second));
    return result;
}

fs::path backupDatabase(const std::string& databasePath, const BackupOptions& options)
{
    refuseServer(databasePath);
    Connection source;
    source.open(databasePath, kDatabasePassword, Connection::Mode::Existing, kLockPatienceMs);
    const fs::path folder = options.folder ? *options.folder : backupFolderFor(databasePath);
    const fs::path made = writeBackup(source, folder, nameParts(databasePath),
                                      options.now.value_or(std::chrono::system_clock::now()));
    removeOldBackups(folder, databasePath, options.keep, made);
    return made;
}

CheckResult checkDatabase(const std::string& path)
{
    refuseServer(path);
    CheckResult result;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        result.problems.push_back(fmt::format("the file '{}' does not exist", path));
        return result;
    }
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0) {
        result.problems.push_back(fmt::format("'{}' is empty or not a file", path));
        return result;
    }
    ReadOnlyFile file(path);
    if (!file.opened()) {
        result.problems.push_back(fmt::format("'{}' cannot be opened: {}", path, file.error()));
        return result;
    }
    std::vector<std::string> tables;
    int rc = SQLITE_OK;
    if (!file.rows("SELECT name FROM sqlite_master WHERE type = 'table'", tables, rc)) {
        refuseIfLocked(rc, path);
        if ((rc & 0xff) == SQLITE_NOTADB)
            result.problems.push_back(fmt::format(
                "'{}' is not a cheque database or is protected by another password", path));
        else
            result.problems.push_back(fmt::format("'{}' cannot be read: {}", path, file.error()));
        return result;
    }
    std::vector<std::string> findings;
    if (!file.rows("PRAGMA integrity_check", findings, rc)) {
        refuseIfLocked(rc, path);
        result.problems.push_back(fmt::format("the integrity check of '{}' failed: {}", path, file.error()));
    } else {
        for (const std::string& finding : findings)
            if (finding != "ok") result.problems.push_back(finding);
    }
    std::vector<std::string> version;
    if (!file.rows("PRAGMA user_version", version, rc)) refuseIfLocked(rc, path);
    if (!version.empty()) {
        const long long layout = std::strtoll(version.front().c_str(), nullptr, 10);
        // Opened, such a file could not be upgraded: no step leads from it.
        if (layout < 0)
            result.problems.push_back(fmt::format("'{}' records layout version {}, which no cheque database has", path,
                                                  layout));
        result.layout = static_cast<int>(std::clamp(layout, 0LL, 1'000'000LL));
    }
    std::vector<std::string> present;
    for (const std::string& t : tables) present.push_back(lower(t));
    result.tables = requiredTables(result.layout);
    // The tables and columns the file's layout holds: a file with every
    // table's name but other columns is no cheque database either.
    const std::vector<std::string> shortfalls =
        layoutShortfalls(result.layout, [&](const std::string& table) {
            std::optional<std::vector<std::string>> columns;
            if (std::find(present.begin(), present.end(), lower(table)) == present.end()) return columns;
            columns.emplace();
            int columnsRc = SQLITE_OK;
            file.rows(fmt::format("PRAGMA table_info('{}')", table).c_str(), *columns, columnsRc, 1);
            return columns;
        });
    result.problems.insert(result.problems.end(), shortfalls.begin(), shortfalls.end());
    result.ok = result.problems.empty();
    return result;
}

RestoreResult restoreDatabase(const std::string& backupPath, const std::string& databasePath,
                              const BackupOptions& options)
{
    refuseServer(databasePath);
    std::error_code ec;
    if (!fs::exists(backupPath, ec))
        throw DatabaseError(DbErrorKind::MissingFile, fmt::format("The backup '{}' does not exist", backupPath));
    if (!fs::is_regular_file(backupPath, ec))
        throw DatabaseError(DbErrorKind::Usage, fmt::format("The backup '{}' is not a file", backupPath));
    if (fs::exists(databasePath, ec) && fs::equivalent(backupPath, databasePath, ec))
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("'{}' is the database itself and cannot be restored over it", backupPath));

    // What is checked is what is put in place: a copy beside the database.
    const fs::path databaseFile = fs::absolute(fs::path(databasePath), ec);
    const fs::path staging = databaseFile.string() + randomSuffix();
    RestoreResult result;
    try {
        try {
            fs::copy_file(backupPath, staging);
        } catch (const fs::filesystem_error& e) {
            throw DatabaseError(DbErrorKind::ReadOnly,
                                fmt::format("Cannot copy '{}' beside '{}': {}", backupPath, databasePath,
                                            e.code().message()));
        }
        const CheckResult check = checkDatabase(staging.string());
        if (!check.ok) {
            std::string problems = joined(check.problems);
            // The messages name the copy; the operator knows the file by its own name.
            for (std::size_t at; (at = problems.find(staging.string())) != std::string::npos;)
                problems.replace(at, staging.string().size(), backupPath);
            throw DatabaseError(DbErrorKind::NotADatabase,
                                fmt::format("The backup '{}' cannot be restored: {}; nothing was changed",
                                            backupPath, problems));
        }
        // A newer program's backup would be put in place and then refused at
        // every opening: the operator keeps the database that works.
        if (check.layout > currentLayoutVersion())
            throw DatabaseError(DbErrorKind::NotADatabase,
                                fmt::format("The backup '{}' cannot be restored: it has layout {}, newer than the "
                                            "layout {} this program knows; restore it with the newer program. "
                                            "Nothing was changed",
                                            backupPath, check.layout, currentLayoutVersion()));

        const fs::path folder = options.folder ? *options.folder : backupFolderFor(databasePath);
        const BackupName parts = nameParts(databasePath);
        const auto now = options.now.value_or(std::chrono::system_clock::now());

        Connection live;
        bool opened = false;
        try {
            live.open(databasePath, kDatabasePassword, Connection::Mode::Existing, kLockPatienceMs);
            opened = true;
        } catch (const DatabaseError& e) {
            if (e.kind() != DbErrorKind::MissingFile && e.kind() != DbErrorKind::NotADatabase) throw;
        }

        if (opened) {
            // The rows go into the open file through SQLite, inside its own
            // transaction: other programs with the file open stay right, and a
            // crash half-way leaves the old rows.
            try {
                // Named apart from the backups, so that their rotation never
                // removes the only copy of the rows the restore takes back.
                result.replacedKeptAs = writeBackup(live, folder, parts, now, kReplacedSuffix);
            } catch (const DatabaseError&) {
                result.replacedKeptAs = keepDamaged(databaseFile, folder, parts, now);
            }
            Connection restored;
            restored.open(staging.string(), kDatabasePassword);
            copyOnline(restored, live, fmt::format("Cannot restore '{}' into '{}'", backupPath, databasePath));
            restored.close();
            live.close();
            removeWithCompanions(staging);
        } else {
            if (fs::exists(databaseFile, ec)) {
                result.replacedKeptAs = keepDamaged(databaseFile, folder, parts, now);
                // A journal of the old file must never be rolled into the new one.
                fs::remove(databaseFile.string() + "-journal", ec);
            }
            syncPath(staging, false);
            fs::rename(staging, databaseFile);
            syncPath(databaseFile.parent_path(), true);
        }
    } catch (const fs::filesystem_error& e) {
        removeWithCompanions(staging);
        throw DatabaseError(DbErrorKind::ReadOnly,
                            fmt::format("Cannot restore '{}': {}", backupPath, e.code().message()));
    } catch (...) {
        removeWithCompanions(staging);
        throw;
    }
    return result;
}

} // namespace pemvora::data
