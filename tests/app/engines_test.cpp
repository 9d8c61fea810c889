// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// What the two engines must agree on, and what only the server does:
// a register moved file -> engine -> file comes back the same; the server's
// layout has every table and column of the file's; a change made from a stale
// reading is refused on the server, naming what the other seat changed.

#include "app/data/databasefile.h"
#include "app/data/dataset.h"
#include "app/data/migration.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <functional>
#include <memory>

#include <algorithm>
#include <cctype>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;

namespace {

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every row of every copied table, in table order, as text: the columns the
// file has (the server's bookkeeping columns left out), rowids included.
std::vector<std::string> contents(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    std::vector<std::string> lines;
    for (const std::string& table : migratedTables()) {
        Statement s = db.prepare("SELECT * FROM " + table + " ORDER BY rowid");
        std::vector<int> shown;
        std::string header = table + ":";
        for (int i = 0; i < s.columnCount(); ++i) {
            const std::string name = lower(s.columnName(i));
            if (name == "rowid" || name == kRowVersionColumn) continue;
            shown.push_back(i);
            header += " " + name;
        }
        lines.push_back(header);
        Statement ids = db.prepare("SELECT rowid FROM " + table + " ORDER BY rowid");
        while (s.step()) {
            ids.step();
            std::string line = table == "admin" || table == "print_journal" ? "" : ids.value(0).toText();
            for (int i : shown) {
                const Value v = s.value(i, true);
                line += " | " + (v.isNull() ? std::string("NULL")
                                            : v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText());
            }
            lines.push_back(line);
        }
    }
    return lines;
}

class Engines : public ::testing::TestWithParam<TestEngine> {};

} // namespace

// A file with gaps in its rowids, a deleted payee's mark, cents, NULLs and
// text of every width goes to the engine and back to a new file unchanged;
// a second copy into the engine's database is refused and changes nothing.
TEST_P(Engines, AFileMovedToTheEngineAndBackIsTheSame)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('한국 😀 “引号”', 8, 'hg')",
        "INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('已删除', 9, NULL)",
        "DELETE FROM skdw WHERE dw_dh = 9",
        "INSERT INTO id_counter (table_name, last_id) VALUES ('skdw', 9)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES "
        "(99999999.99, '2026-12-31 23:59:59', '00000001', 2, 1, 1, 8)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (0.01, NULL, '00000002', NULL, NULL, NULL, NULL)",
        "DELETE FROM ZPJE WHERE zphm = '20451121'",
        "INSERT INTO admin (user_name, password) VALUES ('出纳', '')",
        "INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, printer_name, "
        "pdf_file, template_file, offset_x, offset_y, printed_values) VALUES "
        "(1, '10203301', '2026-12-13 10:15:07', 'admin', '打印', NULL, '/tmp/a.pdf', 'carry.frf', -5, 12, '{}')",
    });
    TestDatabase middle(GetParam());
    const MigrationResult there = migrateDatabase(source.address(), middle.address());
    EXPECT_EQ(there.chequeCount, 8);
    EXPECT_EQ(there.amountFen, 15625543 - 35680 + 9999999999 + 1);

    TempDir back;
    const MigrationResult home = migrateDatabase(middle.address(), back.file("back.mdb"));
    EXPECT_EQ(home.chequeCount, there.chequeCount);
    EXPECT_EQ(home.amountFen, there.amountFen);
    const std::vector<std::string> before = contents(source.address());
    EXPECT_EQ(contents(back.file("back.mdb")), before);
    EXPECT_EQ(contents(middle.address()).size(), before.size());

    // The new payee on the engine gets an id after every id held, the deleted one's too.
    TData data(middle.address());
    EXPECT_EQ(data.newPayeeId(), 10);

    // A target with cheques is refused whole, unless the cheques are to be added.
    try {
        migrateDatabase(source.address(), middle.address());
        ADD_FAILURE() << "copied into a target with cheques";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("holds 8 cheque(s) already"));
    }
    EXPECT_EQ(contents(middle.address()).size(), before.size());

    // So is one without cheques that accounts for forms: its books, voided
    // blank forms and history would be deleted by the copy.
    const struct {
        std::vector<std::string> sql;
        const char* held;
    } accounting[] = {
        {{"INSERT INTO BANK (bank_name, bank_zh, bank_dh) VALUES ('工商银行', '999888', 1)",
          "INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, registered_at, "
          "registered_by) VALUES (1, 1, 1, '7000001', 5, '2026-12-13 09:00:00', 'admin')"},
         "holds 1 cheque book(s) already"},
        {{"INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) VALUES "
          "('7000002', '卡纸', '2026-12-13 10:20:00', 'admin')",
          "INSERT INTO cheque_history (history_id, cheque_number, changed_at, operator_name, action, changes) "
          "VALUES (1, '7000003', '2026-12-13 10:00:00', 'admin', '修改', '[]')"},
         "holds 1 voided number(s), 1 history row(s) already"},
    };
    for (const auto& c : accounting) {
        SCOPED_TRACE(c.held);
        TestDatabase target(GetParam());
        for (const std::string& statement : c.sql) target.run({statement});
        const std::vector<std::string> held = contents(target.address());
        try {
            migrateDatabase(source.address(), target.address());
            ADD_FAILURE() << "copied over a target that accounts for forms";
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.held));
        }
        EXPECT_EQ(contents(target.address()), held);
    }
}

// Each cheque with the names of its bank, purpose and payee, by number.
std::vector<std::string> chequesByName(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    Statement s = db.prepare("SELECT Z.zphm, B.bank_name, Y.ytmc, S.skdw FROM ZPJE Z "
                             "LEFT JOIN BANK B ON B.bank_dh = Z.yh_h LEFT JOIN YT Y ON Y.ytdh = Z.yt_h "
                             "LEFT JOIN skdw S ON S.dw_dh = Z.dw_h ORDER BY Z.zphm");
    std::vector<std::string> lines;
    while (s.step())
        lines.push_back(fmt::format("{} {} {} {}", s.value(0).toText(), s.value(1).toText(), s.value(2).toText(),
                                    s.value(3).toText()));
    return lines;
}

long long rowsOf(const std::string& address, const std::string& sql)
{
    Connection db;
    db.open(address, kDatabasePassword);
    Statement s = db.prepare(sql);
    s.step();
    return s.value(0).toInteger();
}

// A register added to one that holds cheques: the target's rows stay, the
// banks, purposes, payees and operators it has by name are its own (under
// other ids than the source's), the others are added, every cheque added
// keeps the names it had, and a reference to a row the source lacks is left
// empty. Added again, the cheques it holds already are refused and nothing
// changes; without --append the target is refused.
TEST_P(Engines, ARegisterAddedToAnotherKeepsEveryChequesNames)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({
        "INSERT INTO skdw (skdw, dw_dh) VALUES ('新收款单位', 20)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (12.34, '2026-12-13', '80000001', 2, 1, 1, 20)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (5, '2026-12-13', '80000002', 2, 1, 1, 77)",
        "INSERT INTO admin (user_name, password) VALUES ('出纳', '')",
        "INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, printer_name, "
        "pdf_file, template_file, offset_x, offset_y, printed_values) VALUES "
        "(1, '80000001', '2026-12-13 10:15:07', 'admin', '打印', NULL, '/tmp/a.pdf', 'carry.frf', 0, 0, '{}')",
    });
    TestDatabase target(GetParam(), {.demo = true});
    target.run({
        "DELETE FROM ZPJE",
        "UPDATE skdw SET dw_dh = dw_dh + 100",
        "INSERT INTO skdw (skdw, dw_dh) VALUES ('目标单位', 1)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-01', 'T1', 2, 1, 1, 1)",
    });
    std::vector<std::string> expected = chequesByName(source.address());
    const std::vector<std::string> targetBefore = chequesByName(target.address());
    expected.insert(expected.end(), targetBefore.begin(), targetBefore.end());
    std::sort(expected.begin(), expected.end());

    const MigrationResult added = migrateDatabase(source.address(), target.address(), {.append = true});
    EXPECT_EQ(added.chequeCount, 10);
    EXPECT_EQ(chequesByName(target.address()), expected);
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM skdw WHERE skdw = '北京华联商厦有限公司'"), 1);
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM skdw WHERE skdw = '新收款单位'"), 1);
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM admin"), 2);
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM print_journal WHERE cheque_number = '80000001'"), 1);
    // A payee added later on the target gets an id after every id held.
    TData data(target.address());
    EXPECT_GT(data.newPayeeId(), rowsOf(target.address(), "SELECT MAX(dw_dh) FROM skdw"));

    const std::vector<std::string> after = contents(target.address());
    try {
        migrateDatabase(source.address(), target.address(), {.append = true});
        ADD_FAILURE() << "the same cheques were added twice";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("is in '"));
    }
    EXPECT_EQ(contents(target.address()), after);
    EXPECT_THROW(migrateDatabase(source.address(), target.address()), DatabaseError);
    EXPECT_EQ(contents(target.address()), after);
}

// The life of the cheques added goes with them: books under new numbers and
// the target's id of their account, voided numbers and history rows pointing
// at the target's rows of their cheques; a book that shares a number with one
// of the target's, or a number the target voided already, stops the copy.
TEST_P(Engines, ARegisterAddedToAnotherBringsItsBooksVoidsAndHistory)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({
        "INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, registered_at, "
        "registered_by) VALUES (1, 2, 2, '20451101', 50, '2026-12-01 09:00:00', 'admin')",
        "INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) "
        "VALUES ('20451121', 4, '写错', '2026-12-02 09:00:00', 'admin')",
        "INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) "
        "VALUES ('20451122', '卡纸', '2026-12-02 09:05:00', 'admin')",
        "INSERT INTO cheque_history (history_id, cheque_row, cheque_number, changed_at, operator_name, action, "
        "changes, reason) VALUES (1, 4, '20451121', '2026-12-02 09:00:00', 'admin', '作废', '[]', '写错')",
    });
    TestDatabase target(GetParam(), {.demo = true});
    target.run({
        "DELETE FROM ZPJE",
        "UPDATE BANK SET bank_dh = bank_dh + 10",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-01', 'T1', 2, 11, 1, 1)",
        "INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, registered_at, "
        "registered_by) VALUES (1, 11, 1, '90000001', 25, '2026-12-01 09:00:00', 'admin')",
        "INSERT INTO cheque_history (history_id, cheque_row, cheque_number, changed_at, operator_name, action, "
        "changes) VALUES (1, 1, 'T1', '2026-12-01 09:00:00', 'admin', '新增', '[]')",
    });
    migrateDatabase(source.address(), target.address(), {.append = true});
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM cheque_book"), 2);
    EXPECT_EQ(rowsOf(target.address(), "SELECT bank_dh FROM cheque_book WHERE first_number = '20451101'"), 12);
    EXPECT_EQ(rowsOf(target.address(), "SELECT book_id FROM cheque_book WHERE first_number = '20451101'"), 2);
    EXPECT_EQ(rowsOf(target.address(), "SELECT history_id FROM cheque_history WHERE cheque_number = '20451121'"), 2);
    const std::int64_t row = rowsOf(target.address(), "SELECT rowid FROM ZPJE WHERE zphm = '20451121'");
    EXPECT_EQ(rowsOf(target.address(), "SELECT cheque_row FROM cheque_history WHERE cheque_number = '20451121'"), row);
    EXPECT_EQ(rowsOf(target.address(), "SELECT cheque_row FROM voided_number WHERE cheque_number = '20451121'"), row);
    EXPECT_EQ(rowsOf(target.address(), "SELECT count(*) FROM voided_number WHERE cheque_row IS NULL"), 1);

    // A second register whose book or voided number the target holds already.
    for (const char* sql : {"INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, "
                            "registered_at, registered_by) VALUES (1, 1, 1, '90000020', 10, '2026-12-01', 'admin')",
                            "INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) "
                            "VALUES ('20451122', '卡纸', '2026-12-02', 'admin')"}) {
        SCOPED_TRACE(sql);
        TestDatabase other(TestEngine::File);
        other.run({"INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('其他银行', '1', '其他', 1)",
                   "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-01', 'O1', 2, 1, 1, 1)",
                   sql});
        const std::vector<std::string> before = contents(target.address());
        try {
            migrateDatabase(other.address(), target.address(), {.append = true});
            ADD_FAILURE() << "copied";
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("is in '"));
        }
        EXPECT_EQ(contents(target.address()), before);
    }
}

// A new file written for a copy that then fails (the source lacks a table
// its layout has) is removed: the target is left as it was, not there.
// Amounts another program stored that are no whole number of fen (infinity,
// a number beyond any sum, three decimals) travel as they are and are
// counted, not left out of the check nor added into an overflowing sum.
TEST_P(Engines, AmountsThatAreNoFenAreCopiedAndCountedApart)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1e999, NULL, '00000001', 2, 1, 1, 1)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (-1e999, NULL, '00000002', 2, 1, 1, 1)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (-1e308, NULL, '00000003', 2, 1, 1, 1)",
        "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (12.345, NULL, '00000004', 2, 1, 1, 1)",
    });
    TestDatabase target(GetParam());
    const MigrationResult copied = migrateDatabase(source.address(), target.address());
    EXPECT_EQ(copied.chequeCount, 11);
    EXPECT_EQ(copied.amountFen, 15625543);
    EXPECT_EQ(copied.otherAmounts, 4);
    Connection db;
    db.open(target.address(), kDatabasePassword);
    Statement s = db.prepare("SELECT ZPJE FROM ZPJE WHERE zphm < '1' ORDER BY zphm");
    std::vector<double> amounts;
    while (s.step()) amounts.push_back(s.value(0).toNumber());
    ASSERT_EQ(amounts.size(), 4u);
    EXPECT_EQ(amounts[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(amounts[1], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(amounts[2], -1e308);
    EXPECT_EQ(amounts[3], 12.345);
}

TEST(Migration, AFileWrittenForACopyThatFailsIsRemoved)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({"DROP TABLE print_journal"});
    TempDir dir;
    const std::string target = dir.file("new.mdb");
    EXPECT_THROW(migrateDatabase(source.address(), target), DatabaseError);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + "-journal"));
}

// The rows of the tables whose rows are never rewritten, in the order they
// were written, every column but the row identity.
std::vector<std::string> recordsNeverRewritten(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    std::vector<std::string> lines;
    for (const char* table : {"print_journal", "voided_number", "cheque_history"}) {
        Statement s = db.prepare(fmt::format("SELECT * FROM {} ORDER BY rowid", table));
        while (s.step()) {
            std::string line = table;
            for (int i = 0; i < s.columnCount(); ++i) {
                if (lower(s.columnName(i)) == "rowid") continue;
                const Value v = s.value(i, true);
                line += " | " + (v.isNull() ? std::string("NULL")
                                            : v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText());
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// Every way of changing those rows, each refused by the database itself.
void expectChangesRefused(const std::string& address)
{
    SCOPED_TRACE(address);
    Connection db;
    db.open(address, kDatabasePassword);
    for (const char* sql : {"UPDATE print_journal SET cheque_number = '99999999'", "DELETE FROM print_journal",
                            "UPDATE voided_number SET reason = ''", "DELETE FROM voided_number",
                            "UPDATE cheque_history SET changes = '[]'", "DELETE FROM cheque_history"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.execute(sql), DatabaseError);
    }
}

// What was printed, voided or changed travels with a register moved between
// the engines, row for row: file -> engine -> file, and on the server from one
// database to another; and each copy refuses to change them as the original
// does. On the private server the tests' user is the superuser and owns the
// tables: the trigger refuses even it.
TEST_P(Engines, RecordsThatAreNeverRewrittenTravelWithTheRegisterAndStayRefused)
{
    TestDatabase source(TestEngine::File, {.demo = true});
    source.run({
        "INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, printer_name, "
        "pdf_file, template_file, offset_x, offset_y, printed_values) VALUES "
        "(1, '10203301', '2026-12-13 10:15:07', 'admin', '打印', 'Office', NULL, 'carry.frf', -5, 12, "
        "'{\"dx\": \"贰仟零肆拾伍元陆角柒分\"}')",
        "INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, printer_name, "
        "pdf_file, template_file, offset_x, offset_y, printed_values) VALUES "
        "(2, '10203301', '2026-12-13 10:16:00', '王出纳', '批量打印', NULL, '/tmp/again.pdf', 'carry.frf', 0, 0, '{}')",
        "INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) VALUES "
        "('10203301', 1, '金额写错', '2026-12-13 10:20:00', 'admin')",
        "INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) VALUES "
        "('10203399', NULL, '卡纸 😀', '2026-12-13 10:21:00', 'admin')",
        "INSERT INTO cheque_history (history_id, cheque_row, cheque_number, changed_at, operator_name, action, "
        "changes, reason) VALUES (1, 1, '10203301', '2026-12-13 10:00:00', 'admin', '修改', "
        "'[{\"field\": \"ZPJE\", \"from\": \"2045.67\", \"to\": \"2045.68\"}]', NULL)",
        "INSERT INTO cheque_history (history_id, cheque_row, cheque_number, changed_at, operator_name, action, "
        "changes, reason) VALUES (2, 1, '10203301', '2026-12-13 10:20:00', 'admin', '作废', '[]', '金额写错')",
    });
    const std::vector<std::string> records = recordsNeverRewritten(source.address());
    ASSERT_EQ(records.size(), 6u);

    TestDatabase middle(GetParam());
    migrateDatabase(source.address(), middle.address());
    std::string last = middle.address();
    std::unique_ptr<TestDatabase> second;
    if (GetParam() == TestEngine::Server) {
        // The tests' user may do anything else on these tables.
        Connection db;
        db.open(middle.address(), {});
        Statement who = db.prepare("SELECT count(*) FROM pg_roles r, pg_tables t WHERE r.rolname = current_user "
                                   "AND r.rolsuper AND t.tablename = 'print_journal' AND t.tableowner = current_user");
        ASSERT_TRUE(who.step());
        EXPECT_EQ(who.integer(0), 1) << "the tests' user is not the superuser owning the tables";
        second = std::make_unique<TestDatabase>(TestEngine::Server);
        migrateDatabase(middle.address(), second->address());
        last = second->address();
    }
    TempDir back;
    migrateDatabase(last, back.file("back.mdb"));
    for (const std::string& copy : {middle.address(), last, back.file("back.mdb")}) {
        EXPECT_EQ(recordsNeverRewritten(copy), records) << copy;
        expectChangesRefused(copy);
        EXPECT_EQ(recordsNeverRewritten(copy), records) << copy;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Engines, ::testing::ValuesIn(enginesUnderTest()), engineName);

namespace {

std::vector<TestEngine> serverOnly()
{
    std::vector<TestEngine> engines = enginesUnderTest();
    std::erase(engines, TestEngine::File);
    return engines;
}

class ServerDatabase : public ::testing::TestWithParam<TestEngine> {};

// Each table's columns, as the database names them, sorted.
std::vector<std::string> layout(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    std::vector<std::string> tables;
    for (const char* table : {"ZPJE", "YT", "BANK", "skdw", "admin", "USE_DW", "id_counter", "print_journal"}) {
        Statement s = db.prepare(std::string("SELECT * FROM ") + table);
        std::vector<std::string> columns;
        for (int i = 0; i < s.columnCount(); ++i) {
            const std::string name = lower(s.columnName(i));
            if (name != "rowid" && name != kRowVersionColumn) columns.push_back(name);
        }
        std::sort(columns.begin(), columns.end());
        std::string line = table;
        for (const std::string& c : columns) line += " " + c;
        tables.push_back(line);
    }
    return tables;
}

} // namespace

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerDatabase);

// make-db on a server writes the layout a new file has, at the same version.
TEST_P(ServerDatabase, HasTheFilesTablesAndColumnsAtTheSameLayoutVersion)
{
    TestDatabase file(TestEngine::File);
    TestDatabase server(TestEngine::Server);
    EXPECT_EQ(layout(server.address()), layout(file.address()));
    Connection db;
    db.open(server.address(), {});
    EXPECT_EQ(layoutVersion(db), currentLayoutVersion());
    // Nothing is written over: a second make-db is refused.
    EXPECT_THROW(writeChequeDatabase(server.address(), {.demo = true}), DatabaseError);
}

// Two seats read the same cheque (on a server, or in a file that they share
// in a network folder); the second one's change, made from what it read
// before the first one saved, is refused naming the change, and the first
// one's stays. Read again, it can be changed.
void aChangeFromAStaleReadingIsRefused(TestEngine engine)
{
    TestDatabase server(engine, {.demo = true});
    TData first(server.address(), 50), second(server.address(), 50);
    for (TData* seat : {&first, &second}) ASSERT_TRUE(seat->ZPJE.locate("zphm", Value("20451120")));
    first.ZPJE.edit();
    first.ZPJE.setValue("ZPJE", Value(120000.0));
    first.ZPJE.post();

    second.ZPJE.edit();
    second.ZPJE.setValue("yt_h", Value(1));
    try {
        second.ZPJE.post();
        FAIL() << "a stale change was written";
    } catch (const RowChangedError& e) {
        ASSERT_EQ(e.changes().size(), 1u);
        EXPECT_EQ(lower(e.changes()[0].column), "zpje");
        EXPECT_EQ(e.changes()[0].before, "120034.56");
        EXPECT_EQ(e.changes()[0].now, "120000");
    }
    EXPECT_EQ(second.ZPJE.state(), DatasetState::Edit);

    TData reader(server.address());
    ASSERT_TRUE(reader.ZPJE.locate("zphm", Value("20451120")));
    EXPECT_EQ(reader.ZPJE.value("ZPJE"), Value(120000.0));
    EXPECT_EQ(reader.ZPJE.value("yt_h"), Value(5));

    second.ZPJE.cancel();
    second.ZPJE.close();
    second.ZPJE.open();
    ASSERT_TRUE(second.ZPJE.locate("zphm", Value("20451120")));
    second.ZPJE.edit();
    second.ZPJE.setValue("yt_h", Value(1));
    second.ZPJE.post();
    EXPECT_EQ(second.ZPJE.value("ZPJE"), Value(120000.0));
}

TEST_P(ServerDatabase, AChangeFromAStaleReadingIsRefusedNamingTheChange)
{
    aChangeFromAStaleReadingIsRefused(TestEngine::Server);
}

TEST(FileSeats, AChangeFromAStaleReadingIsRefusedNamingTheChange)
{
    aChangeFromAStaleReadingIsRefused(TestEngine::File);
}

// A payee that a cheque of another seat uses is never deleted: the check
// counts it, and the foreign key refuses what the check could not see.
TEST_P(ServerDatabase, APayeeInUseIsNotDeletedFromAnotherSeat)
{
    TestDatabase server(TestEngine::Server, {.demo = true});
    TData seat(server.address(), 50);
    Dataset payees(seat.ADO1, "payees");
    payees.setSql({"select * from skdw"});
    payees.open();
    ASSERT_TRUE(payees.locate("dw_dh", Value(2)));
    EXPECT_EQ(seat.deleteReferenceRow(Reference::Payee, payees), message::referenceInUse(Reference::Payee, 1));
    // Even a delete that skips the check is refused by the server.
    EXPECT_THROW(seat.ADO1.execute("DELETE FROM skdw WHERE dw_dh = 2"), DatabaseError);
    ASSERT_TRUE(payees.locate("dw_dh", Value(3)));   // used by none
    EXPECT_EQ(seat.deleteReferenceRow(Reference::Payee, payees), std::nullopt);
}

// The server drops a seat's connection (a restart, a network gone for a
// while): a read connects again and runs; a write that finds the drop out
// fails naming it (it may or may not have been done) and the next one
// connects again; statements prepared before are prepared again; and a
// transaction that lost its connection is never reported stored: its later
// statements and its commit are refused until it is rolled back.
TEST_P(ServerDatabase, ASeatConnectsAgainAfterTheServerDroppedItAndStoresNoHalfChange)
{
    TestDatabase server(TestEngine::Server, {.demo = true});
    Connection seat;
    seat.open(server.address(), kDatabasePassword);
    const auto scalar = [](Connection& db, const std::string& sql, const std::vector<Value>& params = {}) {
        Statement s = db.prepare(sql);
        s.bind(params);
        EXPECT_TRUE(s.step());
        return s.value(0).toInteger();
    };
    const auto drop = [&] {
        const std::int64_t pid = scalar(seat, "SELECT pg_backend_pid()");
        Connection admin;
        admin.open(server.address(), kDatabasePassword);
        admin.execute("SELECT pg_terminate_backend(CAST(? AS integer))", {Value(static_cast<long long>(pid))});
        return pid;
    };
    const auto insert = [&](const std::string& number) {
        seat.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (1, '2026-12-13', ?, 2, 1, 1, 1)",
                     {Value(number)});
    };
    const auto stored = [&](const std::string& number) {
        Connection reader;
        reader.open(server.address(), kDatabasePassword);
        return scalar(reader, "SELECT count(*) FROM ZPJE WHERE zphm = ?", {Value(number)});
    };
    const auto failsWith = [](const std::function<void()>& action, const std::string& words) {
        try {
            action();
            ADD_FAILURE() << "no error; expected one saying \"" << words << "\"";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    };

    // Outside a transaction: reads, a statement prepared before, writes.
    Statement prepared = seat.prepare("SELECT count(*) FROM ZPJE WHERE zphm = ?");
    const std::int64_t first = drop();
    EXPECT_NE(scalar(seat, "SELECT pg_backend_pid()"), first) << "a read on a new connection";
    drop();
    prepared.bind({Value("10203301")});
    ASSERT_TRUE(prepared.step()) << "a statement prepared before the drop";
    EXPECT_EQ(prepared.value(0).toInteger(), 1);
    prepared = Statement();
    drop();
    failsWith([&] { insert("70000001"); }, "was lost");
    insert("70000002");

    // Within a transaction, and a savepoint within it.
    {
        Transaction change(seat);
        insert("70000003");
        {
            Transaction inner(seat);
            insert("70000004");
            drop();
            failsWith([&] { insert("70000005"); }, "was lost");
            failsWith([&] { insert("70000006"); }, "in the middle of a change");
        }
        failsWith([&] { change.commit(); }, "in the middle of a change");
    }
    for (const char* number : {"70000001", "70000003", "70000004", "70000005", "70000006"})
        EXPECT_EQ(stored(number), 0) << number;
    EXPECT_EQ(stored("70000002"), 1);

    // Rolled back, the seat works on: a write, and a table read again as F5 does.
    insert("70000007");
    EXPECT_EQ(stored("70000007"), 1);
    TData window(server.address(), 50);
    const std::int64_t before = window.ZPJE.recordCount();
    Connection admin;
    admin.open(server.address(), kDatabasePassword);
    admin.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                  "AND pid <> pg_backend_pid()");
    window.ZPJE.close();   // F5
    window.ZPJE.open();
    EXPECT_EQ(window.ZPJE.recordCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerDatabase, ::testing::ValuesIn(serverOnly()), engineName);
