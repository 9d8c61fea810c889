// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Upgrades of the database file: a file of the first layout (the six tables
// as make-db wrote them before the layout had a version, kept as a fixture)
// opens, is upgraded after a backup and keeps every row; a step that fails
// leaves the file as it was; a file of a newer layout is refused untouched.

#include "app/data/backup.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/chequevoid.h"
#include "app/data/dataset.h"
#include "app/data/idcounter.h"
#include "app/data/migration.h"
#include "app/data/printjournal.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "tests/app/clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const char* const kTables[] = {"ZPJE", "YT", "BANK", "skdw", "admin", "USE_DW"};

// Every row of the six tables as text, table by table, in table order: the
// columns of the first layout (later layouts add columns at the end), but
// the operators' passwords, which the upgrade hashes.
std::vector<std::string> allRows(const std::string& path)
{
    Connection db;
    db.open(path, kDatabasePassword);
    std::vector<std::string> rows;
    for (const char* table : kTables) {
        std::string columns;
        for (const Column& c : firstLayout().table(table)->columns)
            if (std::string(table) != "admin" || c.name != "password")
                columns += (columns.empty() ? "" : ", ") + c.name;
        Statement select = db.prepare(fmt::format("SELECT {} FROM {}", columns, table));
        while (select.step()) {
            std::string row = table;
            for (int c = 0; c < select.columnCount(); ++c) row.append("|").append(select.value(c).toText());
            rows.push_back(row);
        }
    }
    return rows;
}

int versionOf(const std::string& path)
{
    Connection db;
    db.open(path, kDatabasePassword);
    return layoutVersion(db);
}

bool hasColumn(const std::string& path, const std::string& table, const std::string& column)
{
    Connection db;
    db.open(path, kDatabasePassword);
    Statement info = db.prepare(fmt::format("PRAGMA table_info({})", table));
    while (info.step())
        if (info.value(1).toText() == column) return true;
    return false;
}

std::string firstLayoutFile(const TempDir& dir)
{
    const std::string path = dir.file("banck.mdb");
    fs::copy_file(PEMVORA_FIXTURES "/banck-layout0.mdb", path);
    return path;
}

} // namespace

TEST(Upgrade, FileOfTheFirstLayoutOpensUpgradedWithEveryRowAndABackup)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    const std::vector<std::string> before = allRows(path);
    ASSERT_EQ(before.size(), 8u + 6u + 5u + 7u + 1u + 1u);   // cheques, purposes, banks, payees, operator, unit
    ASSERT_EQ(versionOf(path), 0);

    {
        TData data(path);
        EXPECT_EQ(data.ZPJE.recordCount(), 8);
        EXPECT_TRUE(data.login("admin", "579"));
    }
    EXPECT_EQ(versionOf(path), currentLayoutVersion());
    EXPECT_EQ(allRows(path), before);
    EXPECT_TRUE(hasColumn(path, kPrintJournalTable, "printed_values"));
    const std::vector<fs::path> backups = listBackups(backupFolderFor(path), path);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(versionOf(backups[0].string()), 0);
    EXPECT_EQ(allRows(backups[0].string()), before);

    // Up to date now: the next opening takes no backup.
    { TData again(path); }
    EXPECT_EQ(listBackups(backupFolderFor(path), path).size(), 1u);
    // A new file is written at the current layout.
    TempDir fresh;
    EXPECT_EQ(versionOf(makeDatabase(fresh)), currentLayoutVersion());
}

// Migrating reads its source: a file of an older layout (a backup, say) is
// upgraded in a copy, and stays as it was, with no backup taken beside it.
TEST(Upgrade, MigratingFromAFileOfAnOlderLayoutLeavesItAsItWas)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    const std::string bytes = readFile(path);
    const std::vector<std::string> before = allRows(path);
    const std::string target = dir.file("new.mdb");
    migrateDatabase(path, target);
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_FALSE(fs::exists(backupFolderFor(path)));
    EXPECT_EQ(versionOf(target), currentLayoutVersion());
    EXPECT_EQ(allRows(target), before);
}

// The target is never the source or a backup of it, by any name: copied into
// itself the database would lose its rows, and a backup written over would be
// lost. Each is refused before anything is written, both files as they were.
TEST(Upgrade, MigratingIntoTheSourceOrABackupOfItIsRefused)
{
    TempDir dir;
    const std::string path = makeDatabase(dir);
    const std::string backup = backupDatabase(path).string();
    ASSERT_TRUE(fs::create_directory(dir.file("elsewhere")));
    const std::string backupNamed = dir.file("elsewhere/banck-20261214-000000.mdb");
    fs::copy_file(backup, backupNamed);
    const std::string linked = dir.file("link.mdb");
    fs::create_symlink(path, linked);
    for (const bool append : {false, true}) {
        const std::string dotted = (fs::path(path).parent_path() / "." / fs::path(path).filename()).string();
        for (const std::string& target : {path, linked, dotted, backup, backupNamed}) {
            SCOPED_TRACE(target + (append ? " --append" : ""));
            const std::string sourceBytes = readFile(path), targetBytes = readFile(target);
            try {
                migrateDatabase(path, target, {.append = append});
                ADD_FAILURE() << "copied";
            } catch (const DatabaseError& e) {
                EXPECT_THAT(e.what(), HasSubstr("nothing was copied"));
            }
            EXPECT_EQ(readFile(path), sourceBytes);
            EXPECT_EQ(readFile(target), targetBytes);
        }
    }
}

TEST(Upgrade, AFileOfLayoutTwoGetsAnEmptyPrintJournalAndKeepsItsRows)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    {
        // Brought to layout 2 as the program before the journal left it, with a deleted payee's mark.
        Connection db;
        db.open(path, kDatabasePassword);
        const std::vector<UpgradeStep> layoutTwo(upgradeSteps().begin(), upgradeSteps().begin() + 2);
        ASSERT_TRUE(upgradeDatabase(db, layoutTwo).has_value());
        recordHighestId(db, "skdw", 9);
        ASSERT_EQ(layoutVersion(db), 2);
        ASSERT_FALSE(hasColumn(path, kPrintJournalTable, "cheque_number"));
    }
    const std::vector<std::string> before = allRows(path);
    {
        TData data(path);
        EXPECT_EQ(recordedHighestId(data.ADO1, "skdw"), 9);
        EXPECT_TRUE(readPrints(data.ADO1).empty());
        // The new table takes a print at once.
        std::vector<PrintEntry> printed(1);
        printed[0].chequeNumber = "10203301";
        printed[0].printedAt = "2026-12-13 10:15:07";
        printed[0].values = "{}";
        appendPrints(data.ADO1, printed);
    }
    EXPECT_EQ(versionOf(path), currentLayoutVersion());
    EXPECT_EQ(allRows(path), before);
    Connection db;
    db.open(path, kDatabasePassword);
    ASSERT_EQ(readPrints(db).size(), 1u);
    EXPECT_EQ(readPrints(db)[0].chequeNumber, "10203301");
    // The backup before this step is the layout-2 file.
    std::vector<int> backupVersions;
    for (const fs::path& b : listBackups(backupFolderFor(path), path)) backupVersions.push_back(versionOf(b.string()));
    std::sort(backupVersions.begin(), backupVersions.end());
    EXPECT_EQ(backupVersions, (std::vector<int>{0, 2}));
}

TEST(Upgrade, StepsRunInOrderInOneTransaction)
{
    const std::vector<UpgradeStep> steps = {
        {"recorded", [](Connection&) {}},
        {"a journal table", [](Connection& db) { db.execute("CREATE TABLE journal (at DATETIME, what TEXT)"); }},
        {"a note on cheques", [](Connection& db) { db.execute("ALTER TABLE ZPJE ADD COLUMN note TEXT"); }},
    };
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    const std::vector<std::string> before = allRows(path);
    {
        Connection db;
        db.open(path, kDatabasePassword);
        EXPECT_TRUE(upgradeDatabase(db, steps).has_value());
        EXPECT_EQ(layoutVersion(db), 3);
        EXPECT_FALSE(upgradeDatabase(db, steps).has_value());
    }
    EXPECT_TRUE(hasColumn(path, "journal", "what"));
    EXPECT_TRUE(hasColumn(path, "ZPJE", "note"));
    EXPECT_EQ(allRows(path), before);   // the first layout's columns, the new one aside

    // A step that fails: the steps before it are undone too, nothing changes.
    TempDir dir2;
    const std::string second = firstLayoutFile(dir2);
    const std::string bytes = readFile(second);
    std::vector<UpgradeStep> failing = steps;
    failing[2].apply = [](Connection& db) { db.execute("ALTER TABLE no_such_table ADD COLUMN x TEXT"); };
    {
        Connection db;
        db.open(second, kDatabasePassword);
        try {
            upgradeDatabase(db, failing);
            ADD_FAILURE() << "the failing step went unnoticed";
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), HasSubstr("to layout version 3 (a note on cheques)"));
            EXPECT_THAT(e.what(), HasSubstr("left as it was"));
        }
        EXPECT_EQ(layoutVersion(db), 0);
    }
    EXPECT_EQ(readFile(second), bytes);
}

TEST(Upgrade, FileOfANewerLayoutIsRefusedUnchanged)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    const int newer = currentLayoutVersion() + 4;
    runSql(path, {fmt::format("PRAGMA user_version = {}", newer)});
    const std::string bytes = readFile(path);
    const std::string versions = fmt::format("layout version {}", newer);
    const std::string known = fmt::format("up to {}", currentLayoutVersion());

    try {
        TData data(path);
        ADD_FAILURE() << "a newer file was opened";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr(versions));
        EXPECT_THAT(e.what(), HasSubstr(known));
        EXPECT_THAT(e.what(), HasSubstr("Nothing was changed"));
    }
    const CliRun run = cli(dir, "cheques");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(versions));
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_FALSE(fs::exists(backupFolderFor(path)));
}

// A layout below 0 (an edited or damaged file) is no layout: refused
// unchanged where it once crashed every program that opened it, and no
// backup that check or restore take for a good one.
TEST(Upgrade, FileOfANegativeLayoutIsRefusedUnchanged)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    runSql(path, {"PRAGMA user_version = -1"});
    const std::string bytes = readFile(path);
    try {
        TData data(path);
        ADD_FAILURE() << "a file of layout -1 was opened";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotADatabase);
        EXPECT_THAT(e.what(), HasSubstr("layout version -1, which no cheque database has"));
    }
    for (const char* args : {"cheques", "check"}) {
        const CliRun run = cli(dir, args);
        EXPECT_EQ(run.exitCode, 1) << args;
        EXPECT_THAT(run.err + run.out, HasSubstr("layout version -1")) << args;
    }
    EXPECT_FALSE(checkDatabase(path).ok);
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_FALSE(fs::exists(backupFolderFor(path)));
}

// A file of layout 4 (before cheque books, voids and history) opens upgraded
// with every row: a cheque its journal printed is 已打印, the others 未打印,
// and the new tables take a book and a void at once.
TEST(Upgrade, AFileOfLayoutFourKeepsItsRowsAndItsChequesTheirStates)
{
    TempDir dir;
    const std::string path = firstLayoutFile(dir);
    {
        Connection db;
        db.open(path, kDatabasePassword);
        const std::vector<UpgradeStep> layoutFour(upgradeSteps().begin(), upgradeSteps().begin() + 4);
        ASSERT_TRUE(upgradeDatabase(db, layoutFour).has_value());
        std::vector<PrintEntry> printed(1);
        printed[0].chequeNumber = "20451120";
        printed[0].printedAt = "2026-12-13 10:15:07";
        printed[0].values = "{}";
        appendPrints(db, printed);
        ASSERT_EQ(layoutVersion(db), 4);
        ASSERT_FALSE(db.tableExists("cheque_history"));
    }
    const std::vector<std::string> before = allRows(path);
    {
        TData data(path);
        EXPECT_EQ(chequeStatus(data.ADO1, "20451120").state, ChequeState::Printed);
        data.ZPJE.open();
        int unprinted = 0;
        for (data.ZPJE.first(); !data.ZPJE.eof(); data.ZPJE.next())
            if (chequeStatus(data.ADO1, data.ZPJE.text("zphm")).state == ChequeState::Unprinted) ++unprinted;
        EXPECT_EQ(unprinted, 7);
        ChequeBook book;
        book.bankId = 2;
        book.firstNumber = "20451101";
        book.formCount = 50;
        book.registeredAt = "2026-12-13 10:20:00";
        book.registeredBy = "admin";
        registerBook(data.ADO1, book);
        voidStoredCheque(data.ADO1, {"20451121", "写错", "2026-12-13 10:21:00", "admin"});
        EXPECT_EQ(proposeNumber(data.ADO1, 2, kTransferCheque)->number, "20451101");
        EXPECT_EQ(readHistory(data.ADO1, "20451121").size(), 1u);
    }
    EXPECT_EQ(versionOf(path), currentLayoutVersion());
    EXPECT_EQ(allRows(path), before);
}
