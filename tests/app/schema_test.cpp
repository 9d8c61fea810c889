// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One description of the tables for both engines. A database made from
// nothing, and one of every earlier layout brought up to date, holds exactly
// what the description says, as each engine's own catalogue reports it; and
// the file and the server agree with each other column by column.

#include "app/data/file_driver.h"
#include "app/data/schema.h"
#include "app/data/server_driver.h"
#include "app/data/sqlvalue.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;
namespace fs = std::filesystem;

namespace {

struct EngineFacts {
    const SqlDialect& dialect;
    std::string (*reportedType)(ColumnType);
};

EngineFacts factsOf(TestEngine engine)
{
    if (engine == TestEngine::File) return {FileConnection::dialect(), &FileConnection::reportedType};
    return {ServerConnection::dialect(), &ServerConnection::reportedType};
}

Catalogue expectedOn(TestEngine engine, const Schema& schema = currentSchema())
{
    const EngineFacts facts = factsOf(engine);
    return expectedCatalogue(schema, facts.dialect, facts.reportedType);
}

Catalogue catalogueOf(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    return db.driver().readCatalogue();
}

// The rows of the tables of a layout, their columns of that layout (the row
// version left out): what an upgrade from it must keep. (The operators'
// passwords are hashed by it: operatorpasswords_test follows them.)
std::map<std::string, std::vector<std::string>> rowsOf(const std::string& address, const Schema& layout)
{
    Connection db;
    db.open(address, kDatabasePassword);
    std::map<std::string, std::vector<std::string>> rows;
    for (const Table& table : layout.tables) {
        std::string columns;
        for (const Column& c : table.columns)
            if (c.name != kRowVersionColumn && !(table.name == "admin" && c.name == "password"))
                columns += (columns.empty() ? "" : ", ") + c.name;
        Statement s = db.prepare(fmt::format("SELECT {} FROM {} ORDER BY rowid", columns, table.name));
        auto& lines = rows[table.name];
        while (s.step()) {
            std::string row;
            for (int c = 0; c < s.columnCount(); ++c) {
                const Value v = s.value(c, true);
                row += '|';
                row += v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText();
            }
            lines.push_back(row);
        }
    }
    return rows;
}

class Schemas : public ::testing::TestWithParam<TestEngine> {};

TEST_P(Schemas, ANewDatabaseHoldsWhatTheDescriptionSays)
{
    TestDatabase database(GetParam(), {.demo = true});
    EXPECT_EQ(catalogueDifferences(expectedOn(GetParam()), catalogueOf(database.address())), "");
    Connection db;
    db.open(database.address(), kDatabasePassword);
    EXPECT_EQ(layoutVersion(db), currentLayoutVersion());
}

// What was printed, voided or changed stays as it was written: the engine
// refuses to change or delete such rows, whoever asks (on the server the
// tables' owner, who may do anything else), and a copy still carries them.
TEST_P(Schemas, RecordsThatAreNeverRewrittenRefuseChangesFromAnyone)
{
    TestDatabase database(GetParam(), {.demo = true});
    Connection db;
    db.open(database.address(), kDatabasePassword);
    db.execute("INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, template_file, "
               "offset_x, offset_y, printed_values) VALUES (1, '10203301', '2026-12-13 10:15:07', 'admin', '打印', "
               "'carry.frf', 0, 0, '{}')");
    db.execute("INSERT INTO voided_number (cheque_number, reason, voided_at, operator_name) VALUES "
               "('10203399', '卡纸', '2026-12-13 10:20:00', 'admin')");
    db.execute("INSERT INTO cheque_history (history_id, cheque_number, changed_at, operator_name, action, changes) "
               "VALUES (1, '10203301', '2026-12-13 10:00:00', 'admin', '修改', '[]')");
    const std::vector<std::string> attempts = {
        "UPDATE print_journal SET cheque_number = '99999999'",
        "DELETE FROM print_journal",
        "UPDATE voided_number SET reason = ''",
        "DELETE FROM voided_number WHERE cheque_number = '10203399'",
        "UPDATE cheque_history SET operator_name = 'someone else'",
        "DELETE FROM cheque_history",
    };
    for (const std::string& sql : attempts) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.execute(sql), DatabaseError);
    }
    if (GetParam() == TestEngine::Server) { EXPECT_THROW(db.execute("TRUNCATE print_journal"), DatabaseError); }
    Statement kept = db.prepare("SELECT (SELECT count(*) FROM print_journal WHERE cheque_number = '10203301') + "
                                "(SELECT count(*) FROM voided_number WHERE reason = '卡纸') + "
                                "(SELECT count(*) FROM cheque_history WHERE operator_name = 'admin')");
    ASSERT_TRUE(kept.step());
    EXPECT_EQ(kept.integer(0), 3);
    // Other tables change as ever.
    db.execute("UPDATE ZPJE SET ZPJE = 1 WHERE zphm = '10203301'");
    EXPECT_EQ(db.changes(), 1);
}

// A file of each earlier layout, as the programs of its time wrote it (with
// cheques, prints and a deleted payee's mark where its layout had them).
TEST(Schemas, AFileOfEveryEarlierLayoutIsBroughtToTheDescribedLayoutWithItsRows)
{
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(fmt::format("layout {}", layout));
        TempDir dir;
        const std::string path = dir.file("banck.mdb");
        fs::copy_file(fmt::format("{}/banck-layout{}.mdb", PEMVORA_FIXTURES, layout), path);
        {
            Connection db;
            db.open(path, kDatabasePassword);
            ASSERT_EQ(layoutVersion(db), layout);
            EXPECT_EQ(catalogueDifferences(expectedOn(TestEngine::File, schemaAtLayout(layout)), db.driver().readCatalogue()),
                      "");
        }
        const Schema fixtureLayout = schemaAtLayout(layout);
        const auto before = rowsOf(path, fixtureLayout);
        ASSERT_FALSE(before.at("ZPJE").empty());
        { TData data(path); }
        EXPECT_EQ(catalogueDifferences(expectedOn(TestEngine::File), catalogueOf(path)), "");
        EXPECT_EQ(rowsOf(path, fixtureLayout), before);
        Connection db;
        db.open(path, kDatabasePassword);
        EXPECT_EQ(layoutVersion(db), currentLayoutVersion());
        Statement versions = db.prepare("SELECT count(*) FROM ZPJE WHERE row_version = 1");
        ASSERT_TRUE(versions.step());
        EXPECT_EQ(versions.integer(0), static_cast<std::int64_t>(before.at("ZPJE").size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Schemas, ::testing::ValuesIn(enginesUnderTest()), engineName);

// ---- On the server ----

std::vector<TestEngine> serverOnly()
{
    std::vector<TestEngine> engines = enginesUnderTest();
    std::erase(engines, TestEngine::File);
    return engines;
}

class ServerSchema : public ::testing::TestWithParam<TestEngine> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerSchema);

// A server database that the program before this layout made (kept as the
// server's own dump) is brought to the described layout with its rows.
TEST_P(ServerSchema, ADatabaseOfTheLayoutBeforeIsBroughtToTheDescribedLayoutWithItsRows)
{
    const char* bin = std::getenv("PEMVORA_PG_BIN");
    ASSERT_NE(bin, nullptr) << "the private server names its programs";
    const std::string name = fmt::format("pemvora_layout3_{}", ::getpid());
    const std::string address = TestDatabase::addressOf(name);
    {
        Connection admin;
        admin.open(std::getenv("PEMVORA_PG_URI"), {});
        admin.execute("DROP DATABASE IF EXISTS " + name);
        admin.execute("CREATE DATABASE " + name);
    }
    const std::string load = fmt::format("'{}/psql' -q -v ON_ERROR_STOP=1 -o /dev/null -f '{}/server-layout3.sql' '{}'",
                                         bin, PEMVORA_FIXTURES, address);
    ASSERT_EQ(std::system(load.c_str()), 0) << load;
    {
        Connection db;
        db.open(address, {});
        EXPECT_EQ(layoutVersion(db), 3);
    }
    const Schema layoutThree = schemaAtLayout(3);
    const auto before = rowsOf(address, layoutThree);
    ASSERT_EQ(before.at("ZPJE").size(), 7u);
    ASSERT_EQ(before.at("print_journal").size(), 2u);
    { TData data(address); }
    EXPECT_EQ(catalogueDifferences(expectedOn(TestEngine::Server), catalogueOf(address)), "");
    EXPECT_EQ(rowsOf(address, layoutThree), before);
    Connection admin;
    admin.open(std::getenv("PEMVORA_PG_URI"), {});
    admin.execute("DROP DATABASE " + name + " WITH (FORCE)");
}

// The engines' types by their own names mapped back to ours: a column agrees
// when a type of the description could give both engines' reports.
std::set<ColumnType> typesReportedAs(const std::string& reported, std::string (*reportedType)(ColumnType))
{
    std::set<ColumnType> types;
    for (ColumnType t : {ColumnType::Text, ColumnType::SmallInt, ColumnType::Integer, ColumnType::BigInt,
                         ColumnType::Real, ColumnType::Amount, ColumnType::DateTime, ColumnType::Identity})
        if (reportedType(t) == reported) types.insert(t);
    return types;
}

TEST_P(ServerSchema, TheFileAndTheServerAgreeColumnByColumn)
{
    TestDatabase file(TestEngine::File);
    TestDatabase server(TestEngine::Server);
    const Catalogue onFile = catalogueOf(file.address());
    const Catalogue onServer = catalogueOf(server.address());
    ASSERT_EQ(onFile.tables.size(), onServer.tables.size());
    for (std::size_t t = 0; t < onFile.tables.size(); ++t) {
        const CatalogueTable& f = onFile.tables[t];
        CatalogueTable s = onServer.tables[t];
        SCOPED_TRACE(f.name);
        ASSERT_EQ(f.name, s.name);
        // The server's row identity is a column of its own; the file's is SQLite's.
        ASSERT_FALSE(s.columns.empty());
        EXPECT_EQ(s.columns.front().name, "rowid");
        s.columns.erase(s.columns.begin());
        ASSERT_EQ(f.columns.size(), s.columns.size());
        const Table& described = *currentSchema().table(f.name);
        for (std::size_t c = 0; c < f.columns.size(); ++c) {
            SCOPED_TRACE(f.columns[c].name);
            EXPECT_EQ(f.columns[c].name, s.columns[c].name);
            std::set<ColumnType> both;
            const auto onF = typesReportedAs(f.columns[c].type, &FileConnection::reportedType);
            const auto onS = typesReportedAs(s.columns[c].type, &ServerConnection::reportedType);
            std::set_intersection(onF.begin(), onF.end(), onS.begin(), onS.end(), std::inserter(both, both.end()));
            EXPECT_TRUE(both.count(described.columns[c].type)) << f.columns[c].type << " / " << s.columns[c].type;
            EXPECT_EQ(f.columns[c].defaultValue, s.columns[c].defaultValue);
            const Column& d = described.columns[c];
            if (d.type != ColumnType::Identity) { EXPECT_EQ(f.columns[c].notNull, s.columns[c].notNull); }
            // A key is a key on both, as each engine makes one.
            EXPECT_EQ(f.columns[c].primaryKey || f.columns[c].unique, d.key || d.type == ColumnType::Identity ||
                                                                          (d.unique == Enforcement::Everywhere));
            EXPECT_EQ(s.columns[c].primaryKey || s.columns[c].unique, d.key || d.type == ColumnType::Identity ||
                                                                          d.unique.has_value());
        }
    }
    EXPECT_EQ(onFile.indexes, onServer.indexes);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerSchema, ::testing::ValuesIn(serverOnly()), engineName);

} // namespace
