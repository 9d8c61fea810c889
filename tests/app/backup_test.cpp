// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Backups, restores and checks of the cheque database: copies taken while
// another process writes, backups killed half-way, damaged and foreign files
// offered for a restore, the rotation of old backups, and what the program
// tells the operator about its own backups.

#include "app/cheque/databasebackup.h"
#include "app/data/backup.h"
#include "app/data/connection.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "tests/app/clirun.h"
#include "tests/support/recording_ui.h"
#include "tests/support/small_disk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

// Passed to posix_spawn so that spawned children get the test's environment.
extern char** environ;

using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

// The cheque numbers stored in a database, in table order, as numbers.
std::vector<int> chequeNumbers(const std::string& path)
{
    // std::stoi needs every zphm to be decimal digits, which holds for cheques made by
    // insertCheque.
    Connection db;
    db.open(path, kDatabasePassword);
    Statement rows = db.prepare("SELECT zphm FROM ZPJE");
    std::vector<int> numbers;
    while (rows.step()) numbers.push_back(std::stoi(rows.value(0).string()));
    return numbers;
}

void insertCheque(Connection& db, int number)
{
    // The amount is number * 1.25 and the cheque number is the number as text, so chequeNumbers
    // reads the same number back.
    db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (?, ?, ?, 2, 1, 1, 1)",
               {number * 1.25, "2026-12-01 00:00:00", std::to_string(number)});
}

// Gives 1..n, or an empty vector when n <= 0. Used to state that a copy holds a gapless run of
// cheques starting at 1.
std::vector<int> oneTo(int n)
{
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// The error_code overload turns a missing folder into an empty set instead of an exception, so
// tests can state that no folder content was created.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
    return names;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The sqlcipher client holding the database in a write transaction under an
// exclusive lock, as another program does while it saves, until released.
class LockHolder {
public:
    // The child's standard input is the read end of a pipe, and its other outputs go to /dev/null.
    // The parent keeps only the write end, in input_. When pipe or spawn fails, pid_ stays or
    // becomes -1, and holds() then reports false instead of hanging.
    explicit LockHolder(const std::string& db)
    {
        int in[2];
        if (::pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        // The child must not keep the write end open, or closing input_ in release would never
        // give it end of input.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = "sqlcipher", file = db;
        char* argv[] = {program.data(), file.data(), nullptr};
        if (posix_spawnp(&pid_, "sqlcipher", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        input_ = in[1];
        // It waits for readers to finish, holds() among them, as a program does.
        say(fmt::format(".timeout 20000\nPRAGMA key='{}';\nBEGIN EXCLUSIVE;\n", kDatabasePassword));
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { release(); }

    // Whether the lock is held: a reader that does not wait is turned away.
    bool holds(const std::string& db) const
    {
        // Polls up to 500 times, 20 ms apart, about 10 s in all. Each try opens the existing
        // database, and only a Locked error counts as held. A successful open or any other error
        // means the client has not locked it yet.
        for (int tries = 0; pid_ > 0 && tries < 500; ++tries) {
            try {
                Connection reader;
                reader.open(db, kDatabasePassword, Connection::Mode::Existing, 0);
            } catch (const DatabaseError& e) {
                if (e.kind() == DbErrorKind::Locked) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Ends the transaction and the client.
    void release()
    {
        // COMMIT ends the exclusive transaction, closing the pipe lets the client exit, and
        // waitpid reaps it. A second call finds both descriptors at -1 and does nothing, so the
        // destructor can follow an explicit release.
        if (input_ >= 0) {
            say("COMMIT;\n");
            ::close(input_);
            input_ = -1;
        }
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // A failed or short write is ignored. A client missing its commands never takes the lock, and
    // holds() shows that.
    void say(const std::string& lines) const
    {
        // A client that took nothing in shows in holds().
        const ssize_t written = input_ >= 0 ? ::write(input_, lines.data(), lines.size()) : 0;
        (void)written;
    }

    pid_t pid_ = -1;
    int input_ = -1;
};

} // namespace

// First the lock is held for the whole check, which must give up with the lock message and exit
// code 1, and only after the full busy timeout. Then the lock is released part-way, and the same
// check must succeed.
TEST(Check, WaitsForADatabaseAnotherProgramHoldsThenSaysItIsLockedNotDamaged)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    {
        LockHolder other(db);
        ASSERT_TRUE(other.holds(db)) << "the sqlcipher client did not lock the database";
        const auto started = std::chrono::steady_clock::now();
        const CliRun busy = cli(dir, "check");
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(busy.exitCode, 1);
        EXPECT_THAT(busy.err, HasSubstr("The database file 'banck.mdb' is locked by another program; "
                                        "try again when it is free"));
        EXPECT_THAT(busy.err, Not(HasSubstr("damaged")));
        EXPECT_EQ(busy.out, "");
        // It waited as every connection waits before it gave up.
        EXPECT_GE(waited, std::chrono::milliseconds(kDefaultBusyTimeoutMs));
    }
    {
        // Released while the check waits: the check goes on and finds it whole.
        LockHolder other(db);
        ASSERT_TRUE(other.holds(db)) << "the sqlcipher client did not lock the database";
        // The release comes after a quarter of the busy timeout, while the check is still waiting
        // for the lock.
        std::thread releaser([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kDefaultBusyTimeoutMs / 4));
            other.release();
        });
        const CliRun check = cli(dir, "check");
        releaser.join();
        EXPECT_EQ(check.exitCode, 0) << check.err;
        EXPECT_THAT(check.out, HasSubstr("banck.mdb: ok"));
    }
}

TEST(Backup, CopyTakenWhileAnotherProcessSavesHoldsAPrefixOfItsCheques)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    // The forked child inserts 500 cheques, one statement and a 2 ms pause each, while the parent
    // keeps backing the file up.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int status = 0;
        try {
            Connection connection;
            connection.open(db, kDatabasePassword);
            // One save at a time, as an operator saves: between saves others get the file.
            for (int number = 1; number <= 500; ++number) {
                insertCheque(connection, number);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (...) {
            status = 1;
        }
        // _exit keeps the forked child from running the test framework's exit handling. Only its
        // status reaches the parent.
        _exit(status);
    }

    BackupOptions options;
    // keep = 0 keeps every backup, so each copy taken during the run stays to be checked.
    options.keep = 0;
    int writerStatus = -1;
    // Backups repeat while the writer runs, and one more follows its exit, so the last copy must
    // hold all 500 cheques.
    while (waitpid(writer, &writerStatus, WNOHANG) == 0) {
        backupDatabase(db, options);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    backupDatabase(db, options);
    ASSERT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << "the writer failed";

    const std::vector<fs::path> backups = listBackups(backupFolderFor(db), db);
    ASSERT_GE(backups.size(), 2u);
    int takenMidway = 0;
    for (const fs::path& backup : backups) {
        const CheckResult check = checkDatabase(backup.string());
        ASSERT_TRUE(check.ok) << backup << ": " << (check.problems.empty() ? "" : check.problems[0]);
        const std::vector<int> numbers = chequeNumbers(backup.string());
        // Every copy must hold exactly cheques 1..k for some k, so no copy has a gap or half a
        // save.
        ASSERT_EQ(numbers, oneTo(static_cast<int>(numbers.size()))) << backup;
        if (!numbers.empty() && numbers.size() < 500) ++takenMidway;
    }
    // The copies really were taken while the writer worked, and the last one has everything.
    EXPECT_GT(takenMidway, 0);
    EXPECT_EQ(chequeNumbers(backups.back().string()), oneTo(500));
    EXPECT_EQ(chequeNumbers(db), oneTo(500));
}

TEST(Backup, KilledHalfWayLeavesTheDatabaseWholeAndNoBackupNamedAsOne)
{
    TempDir dir;
    // Large enough that a copy takes a while: some 20 MB of cheques.
    const std::string db = makeDatabase(
        dir, {"INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 80000) "
              "SELECT x, '2026-12-01', printf('%d', x) || '-' || hex(randomblob(100)), 2, 1, 1, 1 FROM n"});
    const std::string before = readFile(db);
    const fs::path folder = backupFolderFor(db);

    for (const int delayMs : {0, 5, 30}) {
        SCOPED_TRACE(fmt::format("killed {} ms after the copy began", delayMs));
        const char* argv[] = {PEMVORA_CLI_PATH, "backup", "--db", db.c_str(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, PEMVORA_CLI_PATH, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // Wait for the temporary copy to appear, then kill the copier.
        bool copying = false;
        // Polls up to 20000 times, 200 µs apart (about 4 s), for a file whose name holds ".tmp-"
        // in the backup folder. That file shows the copy has begun.
        for (int tries = 0; tries < 20000 && !copying; ++tries) {
            for (const std::string& name : filesIn(folder))
                if (name.find(".tmp-") != std::string::npos) copying = true;
            if (!copying) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Three delays make the kill land at different points of the copy.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(copying);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before it could be killed";

        // What the killed copier left behind is never listed as a backup, and the database bytes
        // are untouched.
        EXPECT_TRUE(listBackups(folder, db).empty());
        EXPECT_EQ(readFile(db), before);
        EXPECT_TRUE(checkDatabase(db).ok);
    }

    // The next backup is whole and clears what the killed ones left.
    const fs::path made = backupDatabase(db);
    // The folder then holds only the new backup, so leftovers of killed runs were removed.
    EXPECT_EQ(filesIn(folder), std::set<std::string>{made.filename().string()});
    EXPECT_TRUE(checkDatabase(made.string()).ok);
    EXPECT_EQ(chequeNumbers(made.string()).size(), 80000u);
}

TEST(Backup, KeepsTheNewestBackupsOfItsDatabaseOnly)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    const fs::path folder = backupFolderFor(db);
    fs::create_directories(folder);
    // 33 older backups (two of them in the same second), and files that are no backups of it.
    std::vector<std::string> seeded;
    // Worked numbers: 31 daily names plus the two extra copies of the first second make 33. With
    // the new backup that is 34, and the four oldest are removed, leaving 29 seeded ones plus the
    // new one.
    for (int day = 1; day <= 31; ++day) seeded.push_back(fmt::format("banck-202601{:02}-080000.mdb", day));
    // The suffixed copies go right after the plain name of the same second, which is the order
    // listBackups is expected to return.
    seeded.insert(seeded.begin() + 1, "banck-20260101-080000-2.mdb");
    seeded.insert(seeded.begin() + 2, "banck-20260101-080000-3.mdb");
    for (const std::string& name : seeded) writeBytes((folder / name).string(), "old");
    // Another database's name, a time without seconds and a suffix that is no number: none of
    // these counts as a backup of banck.mdb, so rotation leaves them.
    const std::set<std::string> strangers = {"notes.txt", "other-20250101-080000.mdb", "banck-20250101-0800.mdb",
                                             "banck-20250101-080000-damaged.mdb"};
    for (const std::string& name : strangers) writeBytes((folder / name).string(), "keep me");

    BackupOptions options;
    options.now = std::chrono::system_clock::now();
    const fs::path made = backupDatabase(db, options);

    std::vector<std::string> expected(seeded.begin() + 4, seeded.end());   // the four oldest go
    expected.push_back(made.filename().string());
    std::vector<std::string> kept;
    for (const fs::path& p : listBackups(folder, db)) kept.push_back(p.filename().string());
    EXPECT_EQ(kept, expected);
    for (const std::string& name : strangers) EXPECT_TRUE(fs::exists(folder / name)) << name;

    // A clock set back never costs the backup just made.
    options.now = std::chrono::system_clock::now() - std::chrono::hours(24 * 365 * 2);
    const fs::path early = backupDatabase(db, options);
    EXPECT_TRUE(fs::exists(early));
    EXPECT_EQ(listBackups(folder, db).size(), 31u);
}

// Backups made faster than one a second keep the newest: the name pruning
// freed is not taken again by a newer backup of the same second.
TEST(Backup, BackupsOfOneSecondKeepTheNewest)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    BackupOptions options;
    options.now = std::chrono::system_clock::now();
    options.keep = 2;
    std::vector<std::string> made;
    // All six backups share one `now`, so they fall in the same second. Only made[4] and made[5]
    // may remain, and all six names must differ.
    for (int i = 0; i < 6; ++i) made.push_back(backupDatabase(db, options).filename().string());
    std::vector<std::string> kept;
    for (const fs::path& p : listBackups(backupFolderFor(db), db)) kept.push_back(p.filename().string());
    EXPECT_EQ(kept, (std::vector<std::string>{made[4], made[5]}));
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), made.size());
}

TEST(Backup, BackupOfAMissingOrForeignDatabaseFailsWithoutLeavingAFile)
{
    TempDir dir;
    // A 4096-byte file of 'x' stands where the database is expected. Both the default database and
    // a missing --db file must fail with a message and leave the backup folder empty.
    writeBytes(dir.file("banck.mdb"), std::string(4096, 'x'));
    for (const char* args : {"backup", "backup --db absent.mdb"}) {
        const CliRun run = cli(dir, args);
        EXPECT_EQ(run.exitCode, 1) << args;
        EXPECT_FALSE(run.err.empty()) << args;
    }
    EXPECT_TRUE(filesIn(dir.path() / "backup").empty());
}

namespace {

// One refused restore: a trace name, a text the error must contain, and a function that writes the
// offered file, possibly from a good backup.
struct ForeignFile {
    const char* name;
    const char* expectedMessage;
    std::function<void(const TempDir&, const std::string& path, const std::string& goodBackup)> make;
};

// Creates a fresh database with the given key and empty tables of the names the check looks for.
// all = false leaves out USE_DW, which the restore then reports as missing.
void tablesWithKey(const std::string& path, const std::string& key, bool all)
{
    Connection db;
    db.open(path, key, Connection::Mode::CreateNew);
    for (const char* table : {"ZPJE", "YT", "BANK", "skdw", "admin"}) db.execute(fmt::format("CREATE TABLE {} (a)", table));
    if (all) db.execute("CREATE TABLE USE_DW (a)");
}

} // namespace

TEST(Restore, RefusesDamagedAndForeignFilesAndChangesNothing)
{
    const ForeignFile cases[] = {
        {"truncated at a page", "malformed",
         [](const TempDir&, const std::string& path, const std::string& good) {
             const std::string bytes = readFile(good);
             // Half the size rounded down to a multiple of 1024, e.g. 100000 bytes give 50000 and
             // then 49152.
             writeBytes(path, bytes.substr(0, bytes.size() / 2 / 1024 * 1024));
         }},
        {"truncated mid-page", "",
         [](const TempDir&, const std::string& path, const std::string& good) {
             const std::string bytes = readFile(good);
             writeBytes(path, bytes.substr(0, bytes.size() - 300));
         }},
        {"plain SQLite file", "not a cheque database",
         [](const TempDir&, const std::string& path, const std::string&) { tablesWithKey(path, "", true); }},
        {"another password", "not a cheque database",
         [](const TempDir&, const std::string& path, const std::string&) { tablesWithKey(path, "Another7", true); }},
        {"a table missing", "USE_DW are missing",
         [](const TempDir&, const std::string& path, const std::string&) {
             tablesWithKey(path, kDatabasePassword, false);
         }},
        {"the print journal missing at layout 3", "print_journal are missing",
         [](const TempDir&, const std::string& path, const std::string& good) {
             writeBytes(path, readFile(good));
             Connection connection;
             connection.open(path, kDatabasePassword);
             // A real backup with print_journal dropped, which the current layout requires.
             connection.execute("DROP TABLE print_journal");
         }},
        {"random bytes", "not a cheque database",
         [](const TempDir&, const std::string& path, const std::string&) {
             std::string bytes(8192, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
             writeBytes(path, bytes);
         }},
        {"empty file", "empty", [](const TempDir&, const std::string& path, const std::string&) { writeBytes(path, ""); }},
    };
    // Each case gets a fresh database with 20 cheques and a good backup. The restore must fail,
    // and the database bytes, the folder's files (apart from stderr.txt) and the backups must all
    // stay as they were.
    for (const ForeignFile& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string db = makeDatabase(dir);
        {
            Connection connection;
            connection.open(db, kDatabasePassword);
            Transaction tx(connection);
            for (int number = 1; number <= 20; ++number) insertCheque(connection, number);
            tx.commit();
        }
        const fs::path good = backupDatabase(db);
        const std::string offered = dir.file("offered.mdb");
        c.make(dir, offered, good.string());
        const std::string before = readFile(db);
        const std::set<std::string> filesBefore = filesIn(dir.path());
        const std::set<std::string> backupsBefore = filesIn(backupFolderFor(db));

        const CliRun run = cli(dir, "restore offered.mdb");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("The backup 'offered.mdb' cannot be restored"));
        EXPECT_THAT(run.err, HasSubstr(c.expectedMessage));
        EXPECT_THAT(run.err, HasSubstr("nothing was changed"));
        EXPECT_EQ(readFile(db), before);
        std::set<std::string> filesAfter = filesIn(dir.path());
        filesAfter.erase("stderr.txt");
        EXPECT_EQ(filesAfter, filesBefore);
        EXPECT_EQ(filesIn(backupFolderFor(db)), backupsBefore);

        // Checking the offered file on its own reports it as damaged too.
        const CliRun check = cli(dir, "check --db offered.mdb");
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_THAT(check.err, HasSubstr("damaged or not a cheque database"));
    }
}

TEST(Restore, RefusesABackupOfANewerLayoutAndChangesNothing)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    {
        Connection writer;
        writer.open(db, kDatabasePassword);
        insertCheque(writer, 1);
    }
    const fs::path backup = backupDatabase(db);
    {
        Connection newer;
        newer.open(backup.string(), kDatabasePassword);
        // Marks the backup copy with a layout one above the current one, through the database's
        // user_version.
        newer.execute(fmt::format("PRAGMA user_version = {}", currentLayoutVersion() + 1));
    }
    const std::string before = readFile(db);
    const std::set<std::string> backupsBefore = filesIn(backupFolderFor(db));

    const CliRun run = cli(dir, fmt::format("restore '{}'", backup.string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(fmt::format("it has layout {}, newer than the layout {}", currentLayoutVersion() + 1,
                                               currentLayoutVersion())));
    EXPECT_THAT(run.err, HasSubstr("Nothing was changed"));
    EXPECT_EQ(readFile(db), before);
    EXPECT_EQ(filesIn(backupFolderFor(db)), backupsBefore);
    std::set<std::string> files = filesIn(dir.path());
    files.erase("stderr.txt");
    // Only the backup folder and the database remain, so neither a temporary file nor a replaced
    // copy was left beside the database.
    EXPECT_EQ(files, (std::set<std::string>{"backup", "banck.mdb"}));
}

TEST(Restore, PutsTheBackupInPlaceAndKeepsTheReplacedDatabase)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    Connection writer;
    writer.open(db, kDatabasePassword);
    for (int number = 1; number <= 3; ++number) insertCheque(writer, number);
    const fs::path backup = backupDatabase(db);
    // Cheque 4 is written after the backup, so the restore visibly drops it. The writer's
    // connection stays open through the restore.
    insertCheque(writer, 4);

    // Another program has the database open meanwhile.
    TData reader(db);
    ASSERT_EQ(reader.ZPJE.recordCount(), 4);

    const CliRun run = cli(dir, fmt::format("restore '{}'", backup.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Restored "));
    EXPECT_EQ(chequeNumbers(db), oneTo(3));
    EXPECT_TRUE(checkDatabase(db).ok);
    // The database replaced is kept apart from the backups, as
    // banck-TIME-replaced.mdb: their rotation never removes it.
    EXPECT_EQ(listBackups(backupFolderFor(db), db), std::vector<fs::path>{backup});
    std::vector<std::string> replaced;
    for (const std::string& name : filesIn(backupFolderFor(db)))
        if (name.ends_with("-replaced.mdb")) replaced.push_back(name);
    ASSERT_EQ(replaced.size(), 1u);
    const fs::path kept = backupFolderFor(db) / replaced[0];
    EXPECT_THAT(run.out, HasSubstr("The replaced database is kept as " + kept.string()));
    EXPECT_EQ(chequeNumbers(kept.string()), oneTo(4));
    // Three backups with keep = 1 make the rotation run; the replaced file must outlive it.
    for (int i = 0; i < 3; ++i) backupDatabase(db, {.keep = 1});
    EXPECT_TRUE(fs::exists(kept)) << "the rotation of backups removed the database a restore replaced";
    // The open connections read the restored rows.
    reader.ZPJE.close();
    reader.ZPJE.open();
    EXPECT_EQ(reader.ZPJE.recordCount(), 3);
    insertCheque(writer, 9);
    EXPECT_EQ(chequeNumbers(db), (std::vector<int>{1, 2, 3, 9}));
    // Nothing of the restore is left beside the database.
    std::set<std::string> files = filesIn(dir.path());
    files.erase("stderr.txt");
    EXPECT_EQ(files, (std::set<std::string>{"backup", "banck.mdb"}));
}

// A restore brings back the print journal, the voided numbers and the change
// history as the backup holds them (the database's own triggers refuse to
// rewrite those rows, never a restore, which puts the backup's pages in
// place); the rows written since are in the replaced database kept in backup/,
// and the restored tables still refuse changes.
TEST(Restore, BringsBackTheRecordsThatAreNeverRewritten)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    // Joins the print journal, the voided numbers and the history into one text, so a whole set of
    // records compares at once.
    const auto records = [](const std::string& path) {
        Connection c;
        c.open(path, kDatabasePassword);
        Statement s = c.prepare("SELECT (SELECT group_concat(cheque_number || '@' || printed_at) FROM print_journal), "
                                "(SELECT group_concat(cheque_number || ' ' || reason) FROM voided_number), "
                                "(SELECT group_concat(history_id || ' ' || action) FROM cheque_history)");
        s.step();
        return s.value(0).toText() + "; " + s.value(1).toText() + "; " + s.value(2).toText();
    };
    const auto print = [](const std::string& at) {
        // print_id is the next count. The doubled braces reach the SQL as a literal {}.
        return fmt::format("INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, "
                           "template_file, offset_x, offset_y, printed_values) VALUES ((SELECT count(*) + 1 FROM "
                           "print_journal), '10203301', '{}', 'admin', '打印', 'carry.frf', 0, 0, '{{}}')",
                           at);
    };
    runSql(db, {print("2026-12-13 10:15:07"),
                "INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) VALUES "
                "('10203399', '卡纸', '2026-12-13 10:20:00', 'admin')",
                "INSERT INTO cheque_history (history_id, cheque_number, changed_at, operator_name, action, changes) "
                "VALUES (1, '10203301', '2026-12-13 10:00:00', 'admin', '修改', '[]')"});
    const std::string backedUp = records(db);
    ASSERT_EQ(backedUp, "10203301@2026-12-13 10:15:07; 10203399 卡纸; 1 修改");
    const fs::path backup = backupDatabase(db);
    // This second print, made after the backup, must be gone after the restore and kept in the
    // replaced file.
    runSql(db, {print("2026-12-14 09:00:00")});

    const CliRun run = cli(dir, fmt::format("restore '{}'", backup.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(records(db), backedUp);
    std::string replaced;
    for (const std::string& name : filesIn(backupFolderFor(db)))
        if (name.ends_with("-replaced.mdb")) replaced = (backupFolderFor(db) / name).string();
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(records(replaced), "10203301@2026-12-13 10:15:07,10203301@2026-12-14 09:00:00; 10203399 卡纸; 1 修改");
    Connection restored;
    restored.open(db, kDatabasePassword);
    // Each of these changes must still be refused by the restored database.
    for (const char* change : {"DELETE FROM print_journal", "UPDATE voided_number SET reason = ''",
                               "DELETE FROM cheque_history"})
        EXPECT_THROW(restored.execute(change), DatabaseError) << change;
    EXPECT_EQ(records(db), backedUp);
}

TEST(Restore, ReplacesADatabaseThatNoLongerOpensAndKeepsItsBytes)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    {
        Connection connection;
        connection.open(db, kDatabasePassword);
        for (int number = 1; number <= 5; ++number) insertCheque(connection, number);
    }
    const fs::path backup = backupDatabase(db);
    // 4096 'z' bytes replace the database, which the check then reports as damaged.
    const std::string damaged(4096, 'z');
    writeBytes(db, damaged);
    const CliRun check = cli(dir, "check");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_THAT(check.err, HasSubstr("banck.mdb: damaged or not a cheque database"));

    const CliRun run = cli(dir, fmt::format("restore '{}'", backup.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(chequeNumbers(db), oneTo(5));
    const CliRun after = cli(dir, "check");
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_THAT(after.out, HasSubstr("banck.mdb: ok"));
    // The tables of a cheque's life are looked for and listed.
    for (const char* table : {"\n  cheque_book\n", "\n  voided_number\n", "\n  cheque_history\n"})
        EXPECT_THAT(after.out, HasSubstr(table));

    std::vector<std::string> keptDamaged;
    for (const std::string& name : filesIn(backupFolderFor(db)))
        if (name.find("-damaged.mdb") != std::string::npos) keptDamaged.push_back(name);
    ASSERT_EQ(keptDamaged.size(), 1u);
    // The unreadable file is kept byte for byte in the backup folder, under a name containing
    // "-damaged.mdb".
    EXPECT_EQ(readFile((backupFolderFor(db) / keptDamaged[0]).string()), damaged);
}

TEST(ProgramBackups, OnRequestSaysWhereOnExitOnlyWhenItFails)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    pemvora::testsupport::RecordingUi ui;

    // keep is 5. A requested backup shows one information message naming the file and the number
    // kept.
    EXPECT_TRUE(pemvora::app::DatabaseBackup(db, ui, 5).onRequest());
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::vector<fs::path> made = listBackups(backupFolderFor(db), db);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, pemvora::ui::Icon::Information);
    EXPECT_THAT(ui.shown[0].text, HasSubstr("数据库已备份到：\n" + made[0].string()));
    EXPECT_THAT(ui.shown[0].text, HasSubstr("最新的 5 份"));

    // On exit a successful backup is made but shows nothing.
    EXPECT_TRUE(pemvora::app::DatabaseBackup(db, ui, 5).onExit());
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(listBackups(backupFolderFor(db), db).size(), 2u);

    // 0 keeps every backup, and says so.
    EXPECT_TRUE(pemvora::app::DatabaseBackup(db, ui, 0).onRequest());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_THAT(ui.shown[1].text, HasSubstr("备份文件夹保留所有备份。"));
    EXPECT_EQ(listBackups(backupFolderFor(db), db).size(), 3u);
    ui.shown.erase(ui.shown.begin() + 1);

    // A database that is no longer there: the operator is told, nothing is written.
    const std::string gone = dir.file("gone.mdb");
    // For a missing database, both the requested backup and the exit backup show one warning
    // naming the file, and no backup is added.
    for (const bool onExit : {false, true}) {
        ui.shown.clear();
        pemvora::app::DatabaseBackup backup(gone, ui, 5);
        EXPECT_FALSE(onExit ? backup.onExit() : backup.onRequest());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].icon, pemvora::ui::Icon::Warning);
        EXPECT_THAT(ui.shown[0].text, HasSubstr(onExit ? "退出前备份数据库失败" : "数据库备份失败"));
        EXPECT_THAT(ui.shown[0].text, HasSubstr("gone.mdb"));
    }
    EXPECT_EQ(listBackups(backupFolderFor(db), db).size(), 3u);
}

// A database another program holds for longer than a backup waits is named
// as the database, never as the backup's temporary file, and said to be
// unchanged; no backup is left.
TEST(ProgramBackups, ADatabaseAnotherProgramHoldsIsNamedAndSaidToBeUnchanged)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    const std::string before = readFile(db);
    {
        LockHolder other(db);
        ASSERT_TRUE(other.holds(db)) << "the sqlcipher client did not lock the database";
        pemvora::testsupport::RecordingUi ui;
        EXPECT_FALSE(pemvora::app::DatabaseBackup(db, ui, 5).onRequest());
        ASSERT_EQ(ui.shown.size(), 1u);
        const std::string& told = ui.shown[0].text;
        EXPECT_EQ(ui.shown[0].icon, pemvora::ui::Icon::Warning);
        // rfind with position 0 only matches at the start, so this states that the message begins
        // with this text.
        EXPECT_EQ(told.rfind("数据库备份失败：\n数据库文件“" + db +
                                 "”正被另一个程序使用,无法备份,备份没有完成!\n请稍候再备份;若一直如此,请关闭其他正在"
                                 "使用该数据库的程序(另一个 Pemvora,或正在恢复、检查它的 pemvora-cli)后再备份。\n\n"
                                 "详细信息:",
                             0),
                  0u)
            << told;
        EXPECT_TRUE(told.ends_with("\n\n数据库本身没有改变。")) << told;
        EXPECT_THAT(told, Not(HasSubstr(".tmp-")));
    }
    EXPECT_EQ(readFile(db), before);
    EXPECT_TRUE(listBackups(backupFolderFor(db), db).empty());
    EXPECT_EQ(filesIn(backupFolderFor(db)), std::set<std::string>{});
}

// A folder the backup cannot be written into (a read-only disk) is named as
// the reason, as a new database's folder is, not the temporary file that the
// database library failed to create; nothing is left there.
TEST(Backup, AFolderThatTakesNoFileIsNamedAsTheReason)
{
    TempDir dir;
    makeDatabase(dir);
    // Mounting the read-only disk needs root; the test is skipped otherwise.
    pemvora::testsupport::SmallDisk readOnly(pemvora::testsupport::SmallDisk::Mount::ReadOnly);
    if (!readOnly.mounted()) GTEST_SKIP() << "a read-only disk needs root to mount a tmpfs (" << std::strerror(errno) << ")";
    const std::string folder = readOnly.path("").toStdString();
    const CliRun backup = cli(dir, "backup --to '" + folder + "'");
    EXPECT_EQ(backup.exitCode, 1);
    EXPECT_THAT(backup.err, HasSubstr("Cannot write '" + folder));
    EXPECT_THAT(backup.err, HasSubstr("': the folder '"));
    EXPECT_THAT(backup.err, HasSubstr("': Read-only file system"));
    EXPECT_THAT(backup.err, Not(HasSubstr(".tmp-")));
    EXPECT_EQ(filesIn(folder), std::set<std::string>{});
    // The program's backup says it of its folder, in its words.
    const fs::path backups = backupFolderFor(dir.file("banck.mdb"));
    // The program's backup folder becomes a link to the read-only mount, so DatabaseBackup writes
    // there and must name that folder.
    fs::create_directory_symlink(folder, backups);
    pemvora::testsupport::RecordingUi ui;
    EXPECT_FALSE(pemvora::app::DatabaseBackup(dir.file("banck.mdb"), ui, 5).onRequest());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0].text, HasSubstr("无法把备份写入备份文件夹“" + backups.string() + "”,备份没有完成!"));
    EXPECT_THAT(ui.shown[0].text, HasSubstr("详细信息:Read-only file system"));
    EXPECT_THAT(ui.shown[0].text, Not(HasSubstr(".tmp-")));
}

// A backup folder that cannot be made (a file has its name) or whose disk is
// full is said as the backup's fault, naming the folder, never as a change of
// the database that was lost; the database is unchanged and no backup or
// temporary is left. The full disk is a small tmpfs, so it needs root.
TEST(ProgramBackups, AFolderThatCannotBeMadeOrIsFullIsSaidAsTheBackupsFault)
{
    TempDir dir;
    const std::string db = makeDatabase(dir);
    const std::string before = readFile(db);
    const fs::path folder = backupFolderFor(db);
    // A file takes the backup folder's name, so the folder cannot be made. The message must be
    // exactly this for both the requested backup and the exit backup.
    writeBytes(folder.string(), "not a folder");
    for (const bool onExit : {false, true}) {
        SCOPED_TRACE(onExit ? "on exit" : "on request");
        pemvora::testsupport::RecordingUi ui;
        pemvora::app::DatabaseBackup backup(db, ui, 5);
        EXPECT_FALSE(onExit ? backup.onExit() : backup.onRequest());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, fmt::format("{}：\n无法建立备份文件夹“{}”:那里已有一个同名的文件,备份没有完成!\n"
                                                "请把该文件改名或移走后再备份。\n\n详细信息:Not a directory\n\n"
                                                "数据库本身没有改变。",
                                                onExit ? "退出前备份数据库失败" : "数据库备份失败", folder.string()));
    }
    EXPECT_EQ(readFile(folder.string()), "not a folder");
    // The blocking file goes before the link to the full disk takes its name.
    fs::remove(folder);

    pemvora::testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "the full disk needs root to mount a tmpfs (" << std::strerror(errno) << ")";
    fs::create_directory_symlink(disk.path("").toStdString(), folder);
    disk.fill();
    pemvora::testsupport::RecordingUi ui;
    EXPECT_FALSE(pemvora::app::DatabaseBackup(db, ui, 5).onRequest());
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& told = ui.shown[0].text;
    EXPECT_THAT(told, HasSubstr("数据库备份失败：\n备份文件夹“" + folder.string() +
                                "”所在的磁盘已满,备份没有完成!\n请清理该磁盘的空间后再备份。"));
    EXPECT_THAT(told, HasSubstr("\n\n数据库本身没有改变。"));
    EXPECT_THAT(told, Not(HasSubstr(".tmp-")));
    EXPECT_THAT(told, Not(HasSubstr("修改没有保存")));
    // fill leaves .filler on the disk; it must be the only file after the failed backup.
    EXPECT_EQ(filesIn(folder), std::set<std::string>{".filler"});
    EXPECT_EQ(readFile(db), before);
}
