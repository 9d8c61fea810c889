// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/databasefile.h"

#include "app/data/connection.h"
#include "app/data/operatorpasswords.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "platform/file/input_file.h"
#include "platform/file/safe_file.h"

#include <QFile>

#include <fmt/format.h>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace pemvora::data {

namespace fs = std::filesystem;

namespace {

// Fills the lookup tables first and the cheques last. Each lookup table is numbered 1, 2, 3… in
// array order, so a cheque's bank, purpose and payee numbers count from 1 into those arrays: bank
// 4 is the fourth entry of `banks`.
void insertDemoData(Connection& db)
{
    struct Bank { const char* name; const char* account; const char* form; };
    const Bank banks[] = {
        {"工商银行北京海淀支行", "0200004909020112345", "工商银行"},
        {"建设银行北京朝阳支行", "11001028600056012345", "建设银行"},
        {"农业银行北京丰台支行", "11250101040012345", "农业银行"},
        {"北京市清河农村信用合作社", "0701012012345678", "信用联社"},
        {"招商银行北京分行营业部", "110902345610801", "其他"},
    };
    // `++id` hands 1 to the first row. The counter is set back to 0 before each table, so every
    // table's numbering starts at 1.
    int id = 0;
    for (const Bank& b : banks)
        db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES (?, ?, ?, ?)",
                   {b.name, b.account, b.form, ++id});

    const char* purposes[] = {"货款", "办公用品", "差旅费", "工资", "房租", "水电费"};
    id = 0;
    for (const char* p : purposes)
        db.execute("INSERT INTO YT (ytmc, ytdh) VALUES (?, ?)", {p, ++id});

    struct Payee { const char* name; const char* code; };
    const Payee payees[] = {
        {"北京华联商厦有限公司", "hlsx"},
        {"北京市自来水集团有限责任公司", "zls"},
        {"国网北京市电力公司", "dlgs"},
        {"北京宏达办公设备有限公司", "hdbg"},
        {"中关村科技园物业管理有限公司", "wygl"},
        {"北京顺通货运有限公司", "sthy"},
        {"北京瑞丰科技有限公司", "rfkj"},
    };
    id = 0;
    for (const Payee& p : payees)
        db.execute("INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES (?, ?, ?)", {p.name, ++id, p.code});

    db.execute("INSERT INTO USE_DW (uses_dwmc, uses_dwfr, uses_dwdh, uses_addrs, uses_lxr, uses_yb, "
               "E_MAIL) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {"北京瑞丰科技有限公司", "王建国", "010-62751234", "北京市海淀区中关村南大街5号",
                "李娜", "100081", "caiwu@ruifeng-tech.com.cn"});

    // The fields go, in order, to ZPJE, date, zphm, lb, yh_h, yt_h and dw_h. The last three must
    // be numbers given out above: 1–5, 1–6 and 1–7.
    struct Cheque { double amount; const char* date; const char* number; int type; int bank, purpose, payee; };
    const Cheque cheques[] = {
        {2045.67, "2008-03-05 09:12:00", "10203301", 2, 1, 1, 1},
        {8000.00, "2008-03-10 10:30:00", "10203302", 1, 1, 4, 7},
        {120034.56, "2008-04-02 14:05:00", "20451120", 2, 2, 5, 5},
        {356.80, "2008-04-15 11:20:00", "20451121", 2, 2, 2, 4},
        {1268.40, "2008-05-06 15:45:00", "30077815", 2, 3, 6, 2},
        {4700.00, "2008-05-20 09:00:00", "40120086", 1, 4, 3, 7},
        {19850.00, "2008-06-03 16:10:00", "50336019", 2, 5, 1, 6},
    };
    for (const Cheque& c : cheques)
        db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {c.amount, c.date, c.number, c.type, c.bank, c.purpose, c.payee});
}

// SQLite's companions of a database file.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// PATH.tmp-PID-RANDOM: the writing process is part of the name, so a later
// run can tell the temporaries of a writer that was killed from those of one
// still at work.
std::string temporaryNameBeside(const std::string& path)
{
    // The random part only tells apart names made by the same process. For a 32-bit result, {:08x}
    // gives exactly the eight hex digits that writerOfTemporary insists on. For example, "/d/c.db"
    // written by process 4321 becomes "/d/c.db.tmp-4321-0a1b2c3d".
    std::random_device random;
    return fmt::format("{}.tmp-{}-{:08x}", path, ::getpid(), random());
}

void removeQuietly(const std::string& path)
{
    // Failures are collected in `ec` and ignored. The companion files are removed too, so a failed
    // write leaves none of SQLite's side files behind.
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* suffix : kCompanionSuffixes) fs::remove(path + suffix, ec);
}

// The writer's process id of a temporary name of ours for `file`
// ("FILE.tmp-PID-XXXXXXXX", maybe followed by a companion suffix); 0 when the
// name is not one of ours.
pid_t writerOfTemporary(const std::string& name, const std::string& file)
{
    const std::string prefix = file + ".tmp-";
    // A name that does not start with "FILE.tmp-" is never ours, so it returns 0.
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    for (const char* suffix : kCompanionSuffixes) {
        const std::string_view s(suffix);
        // At most one companion suffix is stripped. The strict `>` keeps a rest that is only the
        // suffix from becoming empty and passing as a name.
        if (rest.size() > s.size() && rest.ends_with(s)) {
            rest.remove_suffix(s.size());
            break;
        }
    }
    const std::size_t dash = rest.find('-');
    // `find` returns the first dash. It must sit at positions 1–9, giving a pid of one to nine
    // digits, and be followed by exactly eight characters. For "4321-0a1b2c3d", dash is 4 and the
    // size is 13 = 4 + 1 + 8.
    if (dash == std::string::npos || dash == 0 || dash > 9 || rest.size() != dash + 1 + 8) return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        // At most nine decimal digits keep the value below 10^9, so it fits a 32-bit pid_t. A pid
        // written as "0" yields 0, which callers treat as not ours.
        pid = pid * 10 + (rest[i] - '0');
    }
    for (std::size_t i = dash + 1; i < rest.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(rest[i]))) return 0;
    return pid;
}

// Signal 0 only probes for the process. EPERM, a live process of another user, counts as present,
// so only ESRCH reports it gone.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes what earlier writes of `path` left behind when they were killed
// half-way: our temporaries whose writing process no longer exists.
void removeStaleTemporaries(const fs::path& folder, const std::string& path)
{
    // Entries are matched by file name alone, because the iterator lists only the one folder.
    const std::string file = fs::path(path).filename().string();
    std::error_code ec;
    // If the folder cannot be read, `ec` is set and the loop runs zero times. Failed removals are
    // ignored as well.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const pid_t writer = writerOfTemporary(name, file);
        // This process's own temporaries are left alone, as are those of any writer still alive.
        if (writer > 0 && writer != ::getpid() && processIsGone(writer)) fs::remove(entry.path(), ec);
    }
}

} // namespace

void writeServerDatabase(const std::string& address, const DatabaseFileOptions& options)
{
    Connection db;
    // The server connection is opened with empty options. Commit is reached only when writeTables
    // returns without throwing.
    db.open(address, {});
    Transaction tx(db);
    writeTables(db, options);
    tx.commit();
}

void writeTables(Connection& db, const DatabaseFileOptions& options)
{
    // Every table of the schema is checked before anything is made, so a database that already
    // holds some of them is refused before any write.
    for (const Table& table : currentSchema().tables)
        if (db.tableExists(table.name))
            throw DatabaseError(DbErrorKind::Usage,
                                fmt::format("The database '{}' holds a table {} already; the tables are "
                                            "made in an empty database only",
                                            db.path(), table.name));
    // The tables are made at the first layout and then brought forward by the upgrade steps from
    // layout 0.
    writeFirstLayout(db);
    applyUpgradeSteps(db, 0);   // a new database is written at the current layout
    // A `rows` callback replaces both the first operator and the demo rows, so `demo` has no
    // effect when it is set.
    if (options.rows) {
        options.rows(db);
    } else {
        // Only the hash of the first operator's password is stored.
        db.execute("INSERT INTO admin (user_name, password) VALUES (?, ?)", {"admin", hashPassword("579")});
        if (options.demo) insertDemoData(db);
    }
    // Runs last, after the rows of either branch are in.
    catchUpNumbering(db);
}

std::string folderFaultFor(const std::string& path, int& code)
{
    std::error_code ec;
    // The error of `absolute` is ignored. The folder is the parent of the absolute path, so a bare
    // file name is checked against the working folder.
    const fs::path folder = fs::absolute(fs::path(path), ec).parent_path();
    code = 0;
    if (!fs::is_directory(folder, ec)) {
        code = ENOENT;
        return fmt::format("the folder '{}' does not exist", folder.string());
    }
    // Write and search rights on the folder are what creating a file in it needs. Returning an
    // empty string means it can be written, with `code` left at 0.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    code = errno;
    return fmt::format("the folder '{}': {}", folder.string(), std::strerror(code));
}

void writeChequeDatabase(const std::string& path, const DatabaseFileOptions& options)
{
    // A server address skips every file step below: no temporary, no rename and no --force.
    if (isServerAddress(path)) return writeServerDatabase(path, options);
    std::error_code ec;
    // Only a regular file is ever replaced: a FIFO, a device or a folder by
    // the name is refused, --force or not, before anything is written.
    if (fs::exists(path, ec)) {
        try {
            // Only the NotAFile fault becomes an error. Any other fault of this check is
            // swallowed, and the checks that follow decide.
            file::requireRegularFile(path);
        } catch (const file::InputFileError& e) {
            if (e.fault() == file::InputFault::NotAFile)
                throw DatabaseError(DbErrorKind::Usage,
                                    fmt::format("Cannot write '{}': {}; a database is written as a new file", path,
                                                e.reason()));
        }
    }
    if (!options.force && fs::exists(path, ec))
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The file '{}' exists already; use --force to replace it", path));

    // The folder is checked before the temporary is created, so its fault is reported rather than
    // the database library's failure on the temporary.
    int folderCode = 0;
    if (const std::string fault = folderFaultFor(path, folderCode); !fault.empty())
        // A folder there that takes no file is read-only to us (the old
        // file's import says so in the operator's words); a missing one is not.
        throw DatabaseError(folderCode == ENOENT ? DbErrorKind::Other : DbErrorKind::ReadOnly,
                            fmt::format("Cannot write '{}': {}", path, fault));
    // The same folder that folderFaultFor checked; the temporaries live in it.
    const fs::path folder = fs::absolute(fs::path(path), ec).parent_path();

    // Stale temporaries are removed before the new name is made, so only dead writers' leftovers
    // go.
    removeStaleTemporaries(folder, path);
    const std::string temporary = temporaryNameBeside(path);
    try {
        Connection db;
        db.open(temporary, kDatabasePassword, Connection::Mode::CreateNew);
        Transaction tx(db);
        writeTables(db, options);
        tx.commit();
        // Closed before beforePublish and before the rename, so the file moved into place is
        // whole.
        db.close();
        if (options.beforePublish) options.beforePublish();

        // Synced and renamed (linked without --force: never over a file that
        // appeared meanwhile) as every file is published.
        try {
            file::SafeFile::adopt(QFile::decodeName(temporary.c_str()), QFile::decodeName(path.c_str()))
                .commit(options.force ? file::Publish::Replace : file::Publish::KeepExisting);
        } catch (const file::FileWriteError& e) {
            // The file appeared between the exists check above and publishing. It gets the same
            // message as that check.
            if (e.code() == EEXIST && !options.force)
                throw DatabaseError(DbErrorKind::Usage,
                                    fmt::format("The file '{}' exists already; use --force to replace it", path));
            throw DatabaseError(DbErrorKind::Other, e.what());
        }
    } catch (const fs::filesystem_error& e) {
        // Any failure after the temporary's name is made removes it and its companions. A
        // filesystem error is turned into a DatabaseError; everything else is rethrown unchanged.
        removeQuietly(temporary);
        throw DatabaseError(DbErrorKind::Other, fmt::format("Cannot write '{}': {}", path,
                                                            e.code().message()));
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
}

} // namespace pemvora::data
