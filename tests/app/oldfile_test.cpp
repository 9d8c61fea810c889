// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The old cheque program's banck.mdb brought into Pemvora: Jet text and
// headers, the read tables' JSON, the conversion of each value, the import
// of the fixtures (tests/app/fixtures/jet, written by make_fixtures.py, with
// what was put in beside them) compared row by row, hostile files, the
// reading process's limits, the offer at start-up, and pemvora-cli import-old.

#include "app/capitals/fen.h"
#include "app/cheque/chequejournal.h"
#include "app/data/chequebook.h"
#include "app/data/connection.h"
#include "app/data/idcounter.h"
#include "app/data/operatorpasswords.h"
#include "app/data/printjournal.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/tdata.h"
#include "app/oldfile/isolatedread.h"
#include "app/oldfile/jetfile.h"
#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldfilejson.h"
#include "app/oldfile/oldimport.h"
#include "app/startup/oldfileoffer.h"
#include "platform/value/numbertext.h"
#include "tests/app/clirun.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/small_disk.h"

#include <QCryptographicHash>
#include <QFile>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/mount.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>

namespace pemvora::oldfile {
namespace {

namespace fs = std::filesystem;
using data::testing::TempDir;
using ::testing::HasSubstr;

// The fixtures' folder, fixed at build time through the PEMVORA_JET_FIXTURES macro.
const fs::path kFixtures = PEMVORA_JET_FIXTURES;

// Reads old files by running the command-line program as a separate reading process. Thirty
// seconds leaves room for a busy machine; only the hanging-reader test sets a shorter limit.
ReadingProcess cliReader()
{
    ReadingProcess p;
    p.program = PEMVORA_CLI_PATH;
    p.timeLimit = std::chrono::seconds(30);
    return p;
}

// Hex SHA-256 of the whole file, used before and after an operation to prove the operation left
// the file as it was. A file that cannot be opened gives "unreadable", so two missing files
// compare as equal.
std::string sha256(const fs::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return "unreadable";
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

// The rows the fixture writer put into the given fixture, read from the JSON file beside it.
// nlohmann's parse throws on a missing or malformed file, so the test fails loudly.
nlohmann::json fixtureRows(const std::string& name)
{
    std::ifstream in(kFixtures / (name + ".json"));
    return nlohmann::json::parse(in);
}

// Reads the named columns of a table in rowid order, which is the order the rows were inserted in,
// so row r here lines up with row r of the fixture's JSON.
std::vector<std::vector<Value>> storedRows(const std::string& database, const std::string& table,
                                           const std::vector<std::string>& columns)
{
    data::Connection db;
    db.open(database, data::kDatabasePassword);
    std::string list;
    // Joins the names with commas: {"zphm", "date"} gives "zphm, date".
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    data::Statement s = db.prepare("SELECT " + list + " FROM " + table + " ORDER BY rowid");
    std::vector<std::vector<Value>> rows;
    while (s.step()) {
        std::vector<Value> row;
        // The second argument is true only for the column named "date", so that column is read as
        // a date-time value while every other column is read plainly.
        for (int i = 0; i < s.columnCount(); ++i) row.push_back(s.value(i, columns[i] == "date"));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Jet text and headers ----

TEST(JetText, ReadsEveryFormTheFileStores)
{
    struct Case {
        const char* what;
        std::string stored;
        std::string text;
    };
    // The byte strings are built with explicit lengths because several of them contain NUL bytes,
    // and the const char* constructor would stop at the first one.
    const Case cases[] = {
        {"UCS-2", std::string("\x27\x59\x3e\x4e", 4), "大举"},
        {"compressed ASCII", std::string("\xff\xfe" "10203301", 10), "10203301"},
        {"compressed, switching to two bytes and back", std::string("\xff\xfe" "AB\0\x27\x59\0C", 9), "AB大C"},
        {"a surrogate pair", std::string("\x42\xd8\xb7\xdf", 4), "𠮷"},
        {"a lone surrogate", std::string("\x42\xd8\x41\x00", 4), "\xEF\xBF\xBD" "A"},
        {"an odd last byte", std::string("\x41\x00\x42", 3), "A"},
        {"nothing", std::string(), ""},
    };
    // jetTextToUtf8 takes the bytes exactly as the file stores them; each case pairs them with the
    // UTF-8 text expected, and an empty input gives empty text.
    for (const Case& c : cases) EXPECT_EQ(jetTextToUtf8(c.stored), c.text) << c.what;
}

TEST(JetFormat, TellsAJetFileByItsFirstPage)
{
    // Builds the start of a first page: four leading bytes, a 16-byte name copied with its NULs,
    // one version byte and three zeros, 24 bytes in all; the version byte sits at offset 20.
    const auto header = [](const char* name, char version) {
        std::string h("\0\1\0\0", 4);
        h += std::string(name, 16);
        h += std::string(1, version) + std::string(3, '\0');
        return h;
    };
    EXPECT_EQ(jetFormatOf(header("Standard Jet DB\0", 1)), JetFormat::Jet4);
    EXPECT_EQ(jetFormatOf(header("Standard Jet DB\0", 0)), JetFormat::Jet3);
    EXPECT_EQ(jetFormatOf(header("Standard ACE DB\0", 3)), JetFormat::Ace);
    EXPECT_EQ(jetFormatOf(header("Standard Jet DB\0", 9)), JetFormat::NotJet);
    // Cut at 20 bytes, the header ends just before the version byte, and that short header counts
    // as not Jet.
    EXPECT_EQ(jetFormatOf(header("Standard Jet DB\0", 1).substr(0, 20)), JetFormat::NotJet);
    EXPECT_EQ(jetFormatOf("SQLite format 3\0\0\0\0\0\0\0\0\0"), JetFormat::NotJet);
    EXPECT_EQ(jetFormatOf(""), JetFormat::NotJet);
    EXPECT_EQ(jetFormatOfFile(kFixtures / "banck-jet4.mdb"), JetFormat::Jet4);
    EXPECT_EQ(jetFormatOfFile(kFixtures / "other-program.accdb"), JetFormat::Ace);
    // A missing file is answered with NotJet, not with an exception.
    EXPECT_EQ(jetFormatOfFile(kFixtures / "no-such-file.mdb"), JetFormat::NotJet);
}

// ---- The tables as JSON between the processes ----

TEST(OldFileJson, CarriesEveryKindOfValueExactly)
{
    // Every kind of value goes through toJson and back, including the extremes: the lowest
    // currency, NaN, negative zero, 0.1 + 0.2, text outside the Basic Multilingual Plane, and
    // empty text.
    OldFile file;
    file.format = "Jet 4.0 (Access 2000)";
    file.otherTables = {"tmp_print"};
    OldTable t;
    t.name = "ZPJE";
    t.columns = {"ZPJE", "date", "zphm"};
    t.otherColumns = {"bz"};
    t.rows = {{OldValue::ofCurrency(INT64_MIN), OldValue::ofDateTime(39512.383680555555), OldValue::ofText("😀한")},
              {OldValue::ofDouble(std::nan("")), OldValue::ofSingle(2045.67f), OldValue::null()},
              {OldValue::ofDouble(-0.0), OldValue::ofDecimal("12.3456"), OldValue::ofOther("OLE")},
              {OldValue::ofInteger(-7), OldValue::ofDouble(0.1 + 0.2), OldValue::ofText("")}};
    file.tables = {t};
    // The whole file goes through JSON and back, as it does between the reading process and the
    // importer.
    const OldFile back = fromJson(toJson(file));
    ASSERT_EQ(back.tables.size(), 1u);
    EXPECT_EQ(back.format, file.format);
    EXPECT_EQ(back.otherTables, file.otherTables);
    EXPECT_EQ(back.tables[0].otherColumns, t.otherColumns);
    ASSERT_EQ(back.tables[0].rows.size(), t.rows.size());
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const OldValue& a = t.rows[r][c];
            const OldValue& b = back.tables[0].rows[r][c];
            EXPECT_EQ(a.kind, b.kind) << r << "," << c;
            EXPECT_EQ(a.integer, b.integer) << r << "," << c;
            // The doubles are compared as bit patterns: with ==, NaN would never equal itself and
            // -0.0 would equal 0.0, so neither case would be tested.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.real), std::bit_cast<std::uint64_t>(b.real)) << r << "," << c;
            EXPECT_EQ(a.text, b.text) << r << "," << c;
        }
}

TEST(OldFileJson, RefusesWhatTheReaderNeverWrites)
{
    // Each case breaks one rule: empty input, not an object, no tables, an unknown table named
    // Orders, a repeated column, an unknown column, a row wider than its columns, value objects
    // the reader never writes, and two tables whose names differ only in case.
    const char* cases[] = {
        "",
        "[]",
        R"({"format":"x"})",
        R"({"format":"x","tables":[{"name":"Orders","columns":[],"rows":[]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["ytmc","ytmc"],"rows":[]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["evil"],"rows":[]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["ytmc"],"rows":[[1,2]]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["ytmc"],"rows":[[{"d":"12"}]]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["ytmc"],"rows":[[{"q":1}]]}]})",
        R"({"format":"x","tables":[{"name":"YT","columns":["ytmc"],"rows":[]},{"name":"yt","columns":[],"rows":[]}]})",
    };
    // Each case must throw OldFileError and no other exception type.
    for (const char* c : cases) EXPECT_THROW(fromJson(c), OldFileError) << c;
}

// ---- Converting what was read ----

OldFile oneCheque(const OldValue& amount, const OldValue& date = OldValue::ofDateTime(39512.5))
{
    // An old file with every table the old program has, all of them empty except ZPJE, which holds
    // one cheque with the amount and date under test. Callers read that cheque from
    // plan.tables[3], so ZPJE has to come fourth in oldProgramTables.
    OldFile file;
    file.format = "Jet 4.0 (Access 2000)";
    for (const OldTableLayout& l : oldProgramTables()) {
        OldTable t;
        t.name = l.table;
        if (t.name == "ZPJE") {
            t.columns = {"ZPJE", "date", "zphm"};
            t.rows = {{amount, date, OldValue::ofText("10203301")}};
        }
        file.tables.push_back(t);
    }
    return file;
}

TEST(ImportPlan, TakesAmountsAsExactFenAndFlagsTheOthers)
{
    struct Case {
        const char* what;
        OldValue amount;
        Value stored;
        const char* flag;   // "" for none
    };
    // Currency is counted in ten-thousandths: 20456700 gives 2045.67, 100 gives 0.01, and 123456
    // gives 12.3456, which is flagged for having more than two decimals. The double 0.1 + 0.2 is
    // stored as the 0.3 its text says.
    const Case cases[] = {
        {"currency", OldValue::ofCurrency(20456700), Value(2045.67), ""},
        {"currency, a fen", OldValue::ofCurrency(100), Value(0.01), ""},
        {"currency with four decimals", OldValue::ofCurrency(123456), Value(12.3456), "金额 12.3456 多于两位小数"},
        {"a negative currency", OldValue::ofCurrency(-500000), Value(-50.0), "金额 -50.00 是负数"},
        {"zero", OldValue::ofCurrency(0), Value(0.0), "金额为零"},
        {"no amount", OldValue::null(), Value::null(), "没有金额"},
        {"a double", OldValue::ofDouble(120034.56), Value(120034.56), ""},
        {"a double's binary rest", OldValue::ofDouble(0.1 + 0.2), Value(0.3), ""},
        {"a double with three decimals", OldValue::ofDouble(12.345), Value(12.345), "金额 12.345 多于两位小数"},
        {"not a number", OldValue::ofDouble(std::nan("")), Value::null(), "不是数"},
        {"a single", OldValue::ofSingle(2045.67f), Value(2045.67), ""},
        {"a whole number", OldValue::ofInteger(8000), Value(8000.0), ""},
        {"a scaled decimal", OldValue::ofDecimal("356.80"), Value(356.8), ""},
        {"a text amount", OldValue::ofText("4700.00"), Value(4700.0), ""},
        {"a text that is no amount", OldValue::ofText("四千七"), Value("四千七"), "不是可以打印的金额"},
        {"a date in the amount", OldValue::ofDateTime(1.0), Value::null(), "不是数"},
    };
    for (const Case& c : cases) {
        // A new plan for each case, so the only flags are the ones this amount raises.
        const ImportPlan plan = planImport(oneCheque(c.amount), false);
        const ImportPlan::Table& cheques = plan.tables[3];
        ASSERT_EQ(cheques.name, "ZPJE");
        EXPECT_EQ(cheques.rows[0][0], c.stored) << c.what << ": " << cheques.rows[0][0].toText();
        std::string flags;
        for (const ImportFlag& f : plan.report.flags) flags += f.what + "\n";
        if (*c.flag)
            EXPECT_THAT(flags, HasSubstr(c.flag)) << c.what;
        else
            EXPECT_EQ(flags, "") << c.what;
        // An amount is summed exactly when it is stored as a double with no more-than-two-decimals
        // flag, so -50.0 and 0.0 are summed despite their flags, while NaN, a null, text and
        // 12.3456 are left out of the sum.
        const bool summed = plan.report.amountsSummed == 1;
        EXPECT_EQ(summed, c.stored.isDouble() && std::string(c.flag).find("多于") == std::string::npos) << c.what;
    }
}

TEST(ImportPlan, TakesDatesToTheSecondAndFlagsThoseItCannotRead)
{
    struct Case {
        OldValue date;
        const char* stored;   // "" for NULL
        const char* flag;
    };
    // A day count with a fraction becomes a time to the second; 39512.999999999 rounds up to
    // midnight of the next day. A count as huge as 1e12 and text that is no date are both stored
    // as NULL and flagged.
    const Case cases[] = {
        {OldValue::ofDateTime(39512.383680555555), "2008-03-05 09:12:30", ""},
        {OldValue::ofDateTime(39512.999999999), "2008-03-06 00:00:00", ""},
        {OldValue::ofText("2008-03-05 09:12:30"), "2008-03-05 09:12:30", ""},
        {OldValue::null(), "", "没有出票日期"},
        {OldValue::ofDateTime(1e12), "", "出票日期读不出来"},
        {OldValue::ofText("三月五日"), "", "出票日期读不出来"},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = planImport(oneCheque(OldValue::ofCurrency(10000), c.date), false);
        const Value& stored = plan.tables[3].rows[0][1];
        // A NULL is compared as "", the way the stored column in the cases writes it.
        EXPECT_EQ(stored.isNull() ? "" : data::dateTimeToSql(stored.dateTime()), c.stored);
        std::string flags;
        for (const ImportFlag& f : plan.report.flags) flags += f.what;
        if (*c.flag) EXPECT_THAT(flags, HasSubstr(c.flag)); else EXPECT_EQ(flags, "");
    }
}

TEST(ImportPlan, RefusesAFileWithoutTheTablesUnlessPartial)
{
    OldFile file = oneCheque(OldValue::ofCurrency(10000));
    // Keeps only the first four tables of the layout.
    file.tables.erase(file.tables.begin() + 4, file.tables.end());   // no admin, no USE_DW
    try {
        planImport(file, false);
        FAIL() << "imported without admin and USE_DW";
    } catch (const ImportRefused& e) {
        EXPECT_THAT(e.what(), HasSubstr("缺少表 admin、USE_DW"));
        EXPECT_THAT(e.what(), HasSubstr("--partial"));
    }
    // With partial set, the same file is planned, and the report names the missing tables in
    // layout order.
    EXPECT_EQ(planImport(file, true).report.missingTables, (std::vector<std::string>{"admin", "USE_DW"}));

    OldFile other;
    other.otherTables = {"Customers", "Orders"};
    // A file holding none of the old program's tables is refused even when partial is set.
    EXPECT_THROW(planImport(other, true), ImportRefused);
}

// ---- The fixtures imported ----

struct Imported {
    ImportReport report;
    std::string database;
};

// Reads the fixture through the separate reading process and imports it into new.mdb under dir.
// The importing operator and the clock are fixed, so every journal entry the import writes carries
// a name and time the tests can check.
Imported importFixture(const TempDir& dir, const std::string& name, bool partial = false)
{
    const fs::path jet = kFixtures / (name + ".mdb");
    const OldFile old = readOldFileApart(jet, cliReader());
    ImportOptions options;
    options.partial = partial;
    options.operatorName = "导入员";
    options.now = [] { return encodeDateTime({2026, 12, 13}, {10, 15, 2}); };
    Imported result{importOldFile(old, jet.string(), dir.file("new.mdb"), options), dir.file("new.mdb")};
    return result;
}

// Compares every stored row with what the fixture writer put in.
void expectRowsAsWritten(const std::string& database, const nlohmann::json& written)
{
    // Tables the fixture's JSON leaves out are skipped. For each stored value, the written value
    // is found by the column's name in the JSON and then compared by kind: a password, a null, an
    // amount held as text or as a double, a date, an integer or text.
    for (const OldTableLayout& layout : oldProgramTables()) {
        if (!written.contains(layout.table)) continue;
        const nlohmann::json& table = written[layout.table];
        std::vector<std::string> columns;
        for (const char* c : layout.columns) columns.push_back(c);
        const auto rows = storedRows(database, layout.table, columns);
        ASSERT_EQ(rows.size(), table["rows"].size()) << layout.table;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const std::string& column = columns[i];
                const auto at = std::find(table["columns"].begin(), table["columns"].end(), column);
                const nlohmann::json& want = table["rows"][r][at - table["columns"].begin()];
                const Value& got = rows[r][i];
                const std::string where = fmt::format("{} row {} {}", layout.table, r + 1, column);
                if (column == "password") {
                    // Hashed, never as typed; the old password (a missing
                    // one is an empty one) still logs in.
                    const std::string typed = want.is_null() ? std::string() : want.get<std::string>();
                    EXPECT_TRUE(data::isPasswordHash(got.toText())) << where;
                    EXPECT_TRUE(data::passwordMatches(got, typed)) << where;
                    EXPECT_FALSE(data::passwordMatches(got, typed + "x")) << where;
                } else if (want.is_null()) {
                    EXPECT_TRUE(got.isNull()) << where << ": " << got.toText();
                } else if (column == "ZPJE" && want.is_string()) {
                    // Whole fen exactly; more decimals as they were.
                    const std::string text = want.get<std::string>();
                    // Fen::read gives a fen count only for an amount in whole fen: "2045.67" gives
                    // 204567 fen, stored as 2045.67, while text with more decimals is stored as
                    // strtod reads it.
                    const app::Fen::Reading fen = app::Fen::read(text);
                    if (fen.fen)
                        EXPECT_EQ(got, Value(static_cast<double>(fen.fen->count()) / 100.0)) << where;
                    else
                        EXPECT_EQ(got, Value(std::strtod(text.c_str(), nullptr))) << where;
                } else if (column == "ZPJE") {
                    // A double is the amount its text (15 digits) says, else as it was.
                    const double d = want.get<double>();
                    // The double is first written as text, so 0.1 + 0.2 reads as "0.3" and is
                    // stored as 30 fen; a double whose text is not whole fen is stored unchanged.
                    const app::Fen::Reading fen = app::Fen::read(formatNumber(d));
                    EXPECT_EQ(got, Value(fen.fen ? static_cast<double>(fen.fen->count()) / 100.0 : d)) << where;
                } else if (column == "date") {
                    ASSERT_TRUE(got.isDateTime()) << where;
                    EXPECT_EQ(data::dateTimeToSql(got.dateTime()), want.get<std::string>()) << where;
                } else if (want.is_number_integer()) {
                    EXPECT_EQ(got, Value(want.get<long long>())) << where;
                } else {
                    EXPECT_EQ(got, Value(want.get<std::string>())) << where;
                }
            }
    }
}

TEST(OldFileImport, EveryRowOfTheFixtureArrivesAsWrittenAndTheReportSaysSo)
{
    TempDir dir;
    const fs::path jet = kFixtures / "banck-jet4.mdb";
    // The fixture's hash is taken before the import and compared at the end, proving the import
    // only read the file.
    const std::string before = sha256(jet);
    const Imported imported = importFixture(dir, "banck-jet4");
    const nlohmann::json written = fixtureRows("banck-jet4");
    expectRowsAsWritten(imported.database, written);

    // The report: rows per table, the sum before and after, what is flagged.
    const ImportReport& report = imported.report;
    std::vector<std::pair<std::string, long long>> counts;
    for (const auto& t : report.tables) {
        counts.emplace_back(t.name, t.written);
        // Each table writes every row it reads; nothing is dropped silently.
        EXPECT_EQ(t.read, t.written) << t.name;
    }
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, long long>>{
                          {"BANK", 3}, {"YT", 5}, {"skdw", 5}, {"ZPJE", 161}, {"admin", 3}, {"USE_DW", 1}}));
    // The expected sum is rebuilt from the written rows: null amounts are skipped, and only
    // amounts Fen::read accepts are added and counted. Two of the 161 fail that, which gives the
    // 159 cheques named in the report.
    std::int64_t fen = 0;
    long long whole = 0;
    for (const auto& row : written["ZPJE"]["rows"]) {
        if (row[0].is_null()) continue;
        if (const auto f = app::Fen::read(row[0].get<std::string>()).fen) fen += f->count(), ++whole;
    }
    EXPECT_EQ(report.fenBefore, fen);
    EXPECT_EQ(report.fenAfter, fen);
    EXPECT_EQ(report.amountsSummed, whole);
    EXPECT_EQ(report.amountsLeftOut, 2);
    EXPECT_EQ(report.otherTables, std::vector<std::string>{"tmp_print"});
    EXPECT_EQ(report.tables[2].ignoredColumns, std::vector<std::string>{"lxdh"});
    EXPECT_EQ(report.tables[3].ignoredColumns, std::vector<std::string>{"bz"});
    std::vector<std::string> flags;
    for (const ImportFlag& f : report.flags) flags.push_back(fmt::format("{} {} {}: {}", f.table, f.row, f.key, f.what));
    // The flags are checked in full and in order, each given as table, row number, key and what
    // was found.
    EXPECT_EQ(flags, (std::vector<std::string>{
                         "skdw 3 编号 3: skdw“首尔한빛贸易公司”含 GBK 没有的字符 “한”(U+D55C)、“빛”(U+BE5B),照原样导入(支票上印不出)",
                         "skdw 4 编号 4: skdw“𠮷野家餐饮有限公司”含 GBK 没有的字符 “𠮷”(U+20BB7),照原样导入(支票上印不出)",
                         "ZPJE 6 支票号码 20451123: 金额 12.3456 多于两位小数,照原样导入",
                         "ZPJE 7 支票号码 20451124: 金额 -50.00 是负数,照原样导入",
                         "ZPJE 8 支票号码 20451125: 没有金额(空值),照原样导入",
                         "ZPJE 9 支票号码 20451126: 没有出票日期(空值)",
                         "ZPJE 10 支票号码 40120086: 付款行编号 3 不在表 BANK 中(那一行已删除?),支票显示时该项为空"
                         "(数据库服务器上存为空)",
                     }));
    const std::string text = report.text();
    EXPECT_THAT(text, HasSubstr(fmt::format("金额合计(整分的金额,159 张支票):旧版 {} 分", fen)));
    EXPECT_THAT(text, HasSubstr("ZPJE:旧版 161 行,导入 161 行;未导入的列 1 个:bz"));

    // Every cheque printed before the import; the counters past every id named.
    data::Connection db;
    data::openAtCurrentLayout(db, imported.database);
    // The import writes one print entry per cheque, in the cheques' order; its origin marks it as
    // imported, and its operator and time come from the options.
    const auto prints = data::readPrints(db);
    ASSERT_EQ(prints.size(), 161u);
    EXPECT_EQ(prints.front().chequeNumber, "10203301");
    EXPECT_EQ(prints.front().origin, "导入");
    EXPECT_EQ(prints.front().operatorName, "导入员");
    EXPECT_EQ(prints.front().printedAt, "2026-12-13 10:15:02");
    EXPECT_EQ(prints.back().chequeNumber, "50336019");
    // The recorded highest ids follow the largest id each table holds, so newId hands out 5 for
    // BANK once 4 is taken.
    EXPECT_EQ(data::recordedHighestId(db, "BANK"), 4);
    EXPECT_EQ(data::recordedHighestId(db, "YT"), 6);
    EXPECT_EQ(data::recordedHighestId(db, "skdw"), 7);
    // The boxes of the newer forms the old program never had stay empty: the
    // old cheques' passwords and notes were written by hand.
    for (const char* filled : {"SELECT count(*) FROM ZPJE WHERE zfmm IS NOT NULL OR fjxx IS NOT NULL",
                               "SELECT count(*) FROM BANK WHERE bank_hh IS NOT NULL",
                               "SELECT count(*) FROM skdw WHERE dw_zh IS NOT NULL OR dw_yh IS NOT NULL"}) {
        data::Statement count = db.prepare(filled);
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.value(0).toInteger(), 0) << filled;
    }
    db.close();
    data::TData tdata(imported.database);
    EXPECT_EQ(tdata.newId(data::Reference::Bank), 5);
    // The old passwords still log in after hashing, and an operator without a password logs in
    // with an empty one.
    EXPECT_TRUE(tdata.login("王会计", "kj2008"));
    EXPECT_TRUE(tdata.login("出纳", ""));

    EXPECT_EQ(sha256(jet), before);
}

TEST(OldFileImport, DoublesAreReadAsTheProgramReadsAStoredAmount)
{
    TempDir dir;
    const Imported imported = importFixture(dir, "banck-jet4-double");
    expectRowsAsWritten(imported.database, fixtureRows("banck-jet4-double"));
    const auto rows = storedRows(imported.database, "ZPJE", {"ZPJE"});
    EXPECT_EQ(rows[2][0], Value(0.3));      // 0.1 + 0.2 in the old file: 30 fen
    EXPECT_EQ(rows[3][0], Value(12.345));   // as it was
    ASSERT_EQ(imported.report.flags.size(), 3u);
    EXPECT_EQ(imported.report.flags[2].what, "金额 12.345 多于两位小数,照原样导入");
    EXPECT_EQ(imported.report.fenBefore, 204567 + 10 + 30 + 12003456 + 800000);
}

TEST(OldFileImport, AFileMissingTablesIsImportedOnlyWhenAskedFor)
{
    TempDir dir;
    try {
        importFixture(dir, "banck-jet4-partial");
        FAIL() << "imported without admin and USE_DW";
    } catch (const ImportRefused& e) {
        EXPECT_THAT(e.what(), HasSubstr("缺少表 admin、USE_DW"));
    }
    EXPECT_FALSE(fs::exists(dir.file("new.mdb")));
    const Imported imported = importFixture(dir, "banck-jet4-partial", true);
    expectRowsAsWritten(imported.database, fixtureRows("banck-jet4-partial"));
    EXPECT_THAT(imported.report.text(), HasSubstr("旧版文件没有的表(未导入):admin、USE_DW"));
}

TEST(OldFileImport, ADatabaseThatHoldsChequesIsRefusedAndOneWithoutIsFilled)
{
    TempDir dir;
    const OldFile old = readOldFileApart(kFixtures / "banck-jet4.mdb", cliReader());
    const std::string demo = dir.file("demo.mdb");
    data::DatabaseFileOptions withDemo;
    withDemo.demo = true;
    // A database written with the demo rows holds seven cheques, and the import must refuse it.
    data::writeChequeDatabase(demo, withDemo);
    const std::string before = sha256(demo);
    try {
        importOldFile(old, "banck.mdb", demo, {});
        FAIL() << "imported into a database with cheques";
    } catch (const ImportRefused& e) {
        EXPECT_THAT(e.what(), HasSubstr("已经有 7 张支票"));
        EXPECT_THAT(e.what(), HasSubstr("migrate --append"));
    }
    // The refusal leaves the database exactly as it was, byte for byte.
    EXPECT_EQ(sha256(demo), before);

    // No cheques, but a cheque book: the import would delete the book with no
    // word of it (and a voided form of it would refuse the delete).
    const std::string booked = dir.file("booked.mdb");
    data::writeChequeDatabase(booked, withDemo);
    data::testing::runSql(booked, {"DELETE FROM ZPJE"});
    {
        data::Connection db;
        db.open(booked, data::kDatabasePassword);
        // A cheque book in an otherwise empty database is also refused, and the message names
        // cheque_book and its one row.
        data::ChequeBook book{0, 1, data::kTransferCheque, "90000001", 5, "", "", "2026-12-01 09:00:00", "admin"};
        data::registerBook(db, book);
    }
    const std::string bookedBefore = sha256(booked);
    try {
        importOldFile(old, "banck.mdb", booked, {});
        FAIL() << "imported into a database with a cheque book";
    } catch (const ImportRefused& e) {
        EXPECT_THAT(e.what(), HasSubstr("表 cheque_book 中已经有 1 行记录"));
    }
    EXPECT_EQ(sha256(booked), bookedBefore);

    const std::string empty = dir.file("empty.mdb");
    data::writeChequeDatabase(empty, {});
    // A freshly written database without cheques or books is filled. Its default operator is
    // replaced by the old file's three.
    importOldFile(old, "banck.mdb", empty, {});
    EXPECT_EQ(storedRows(empty, "ZPJE", {"zphm"}).size(), 161u);
    EXPECT_EQ(storedRows(empty, "admin", {"user_name"}).size(), 3u);   // its admin/579 gave way

    const std::string jetCopy = dir.file("copy.mdb");
    fs::copy_file(kFixtures / "banck-jet4.mdb", jetCopy);
    // A Jet file given as the target is refused and is not overwritten.
    EXPECT_THROW(importOldFile(old, "banck.mdb", jetCopy, {}), ImportRefused);
    EXPECT_EQ(sha256(jetCopy), sha256(kFixtures / "banck-jet4.mdb"));
}

TEST(OldFileImport, InPlaceTheNewFileTakesTheNameAndTheOldOneIsKeptBeside)
{
    TempDir dir;
    const fs::path jet = dir.path() / "banck.mdb";
    fs::copy_file(kFixtures / "banck-jet4.mdb", jet);
    const std::string before = sha256(jet);
    const DateTime day = encodeDate(2026, 12, 13);
    // The aside name adds the old-version mark and the day to the file name. When that name is
    // taken, a -2 is appended.
    EXPECT_EQ(asideName(jet, day), dir.path() / "banck-旧版-20261213.mdb");
    std::ofstream(dir.path() / "banck-旧版-20261213.mdb") << "taken";
    const fs::path aside = asideName(jet, day);
    EXPECT_EQ(aside, dir.path() / "banck-旧版-20261213-2.mdb");

    const OldFile old = readOldFileApart(jet, cliReader());
    // The old file moves to the aside name unchanged, and a new non-Jet database takes its name.
    importInPlaceOfOldFile(old, jet, aside, {});
    EXPECT_EQ(sha256(aside), before);
    EXPECT_FALSE(isJetFile(jet));
    EXPECT_EQ(storedRows(jet.string(), "ZPJE", {"zphm"}).size(), 161u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"banck-旧版-20261213-2.mdb", "banck-旧版-20261213.mdb", "banck.mdb"}));

    // A failure leaves the old file as it was, and nothing beside it.
    TempDir again;
    const fs::path other = again.path() / "banck.mdb";
    fs::copy_file(kFixtures / "banck-jet4.mdb", other);
    std::ofstream(again.path() / "taken.mdb") << "taken";
    // The aside name is already taken, so the import is refused before anything moves; the folder
    // keeps only its two files.
    EXPECT_THROW(importInPlaceOfOldFile(old, other, again.path() / "taken.mdb", {}), ImportRefused);
    EXPECT_EQ(sha256(other), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(again.path())) ++files;
    EXPECT_EQ(files, 2u);
}

// ---- Hostile files ----

TEST(OldFileImport, DamagedAndForeignFilesAreRefusedOrReportedNeverCrashOrHang)
{
    TempDir dir;
    const std::string jet = data::testing::readFile((kFixtures / "banck-jet4.mdb").string());
    std::vector<std::pair<std::string, std::string>> files;
    // The cuts include 0 and short headers, then page boundaries at multiples of 4096 and points
    // just short of them.
    for (std::size_t cut : {0, 20, 100, 4095, 4096, 8192, 12288, 16000, 40960, 65536, 81919})
        files.emplace_back(fmt::format("cut at {}", cut), jet.substr(0, cut));
    // A fixed seed makes the damaged pages the same on every run, so a failure can be repeated.
    std::mt19937 random(20261213);
    for (int page : {1, 2, 3, 4, 5, 9, 12, 19}) {
        std::string damaged = jet;
        // Page n covers bytes n*4096 through n*4096+4095, so each case damages exactly one page.
        for (int i = 0; i < 4096; ++i) damaged[page * 4096 + i] = static_cast<char>(random());
        files.emplace_back(fmt::format("random page {}", page), damaged);
    }
    files.emplace_back("a page of random bytes", std::string(jet.substr(0, 4096)) + std::string(4096, '\x5a'));
    files.emplace_back("not Jet at all", "hello, this is not a database\n");
    data::writeChequeDatabase(dir.file("pemvora.mdb"), {});
    files.emplace_back("Pemvora's own file", data::testing::readFile(dir.file("pemvora.mdb")));
    files.emplace_back("another program's", data::testing::readFile((kFixtures / "other-program.mdb").string()));
    files.emplace_back("an .accdb", data::testing::readFile((kFixtures / "other-program.accdb").string()));

    int refused = 0, imported = 0;
    // Each file must either import with the fen sums before and after equal and a target written,
    // or be refused with a message that is neither empty nor the reader's crash message and with
    // no target left. Either way it must take under 20 s and leave the source unchanged.
    for (const auto& [what, bytes] : files) {
        const fs::path file = dir.path() / "hostile.mdb";
        const fs::path target = dir.path() / "target.mdb";
        fs::remove(target);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const std::string before = sha256(file);
        const auto start = std::chrono::steady_clock::now();
        try {
            const OldFile old = readOldFileApart(file, cliReader());
            const ImportReport report = importOldFile(old, file.string(), target.string(), {});
            EXPECT_TRUE(fs::exists(target)) << what;
            EXPECT_EQ(report.fenBefore, report.fenAfter) << what;
            ++imported;
        } catch (const std::exception& e) {
            EXPECT_STRNE(e.what(), "") << what;
            EXPECT_FALSE(fs::exists(target)) << what;
            EXPECT_THAT(std::string(e.what()), ::testing::Not(HasSubstr("异常终止"))) << what;
            ++refused;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << what;
        EXPECT_EQ(sha256(file), before) << what;
        std::size_t left = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++left;
        // The folder holds the hostile file, the target and pemvora.mdb, so a fourth entry would
        // be something the import left behind.
        EXPECT_LE(left, 3u) << what << ": something was left beside";
    }
    // Most damaged files are refused, but at least one still imports, so the test exercises both
    // paths.
    EXPECT_GT(refused, 10);
    EXPECT_GT(imported, 0);
}

// ---- The reading process ----

TEST(ReadingProcess, AReaderThatHangsCrashesOrTalksNonsenseIsEndedAndNamed)
{
    TempDir dir;
    // Only the reader that hangs meets its time limit: the others are given
    // time enough for a busy machine (100 MB through a pipe may take seconds).
    struct Case {
        const char* script;
        const char* message;
        std::chrono::seconds limit = std::chrono::seconds(30);
    };
    // The cases cover a reader that hangs, one killed by a signal, one returning JSON of the wrong
    // shape, one that fails with its reason on standard error, and 100 MB of zeros. The error must
    // carry the message expected for each.
    const Case cases[] = {
        {"exec sleep 60", "超过 1 秒仍未结束", std::chrono::seconds(1)},
        {"kill -SEGV $$", "异常终止"},
        {"echo '{\"format\": 1}'", "交回的数据不对"},
        {"echo 'line one' >&2; echo '“x”读不出来' >&2; exit 1", "“x”读不出来"},
        {"head -c 100000000 /dev/zero", "交回的数据不对"},
    };
    for (const Case& c : cases) {
        const fs::path script = dir.path() / "reader.sh";
        // The script is rewritten in place for each case and made executable by its owner only.
        std::ofstream(script, std::ios::trunc) << "#!/bin/sh\n" << c.script << "\n";
        fs::permissions(script, fs::perms::owner_all);
        ReadingProcess process;
        process.program = script;
        process.timeLimit = c.limit;
        const auto start = std::chrono::steady_clock::now();
        try {
            readOldFileApart(kFixtures / "banck-jet4.mdb", process);
            ADD_FAILURE() << c.script << " was taken";
        } catch (const OldFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.script;
        }
        // Each reader is ended within its limit plus ten seconds, even the one that would sleep
        // for a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.limit + std::chrono::seconds(10)) << c.script;
    }
}

// ---- The offer at start-up ----

TEST(OldFileOffer, NoLeavesTheFileAsItWasAndYesPutsTheNewFileInItsPlace)
{
    TempDir dir;
    const fs::path jet = dir.path() / "banck.mdb";
    fs::copy_file(kFixtures / "banck-jet4.mdb", jet);
    const std::string before = sha256(jet);
    const auto now = [] { return encodeDateTime({2026, 12, 13}, {10, 15, 2}); };

    testsupport::RecordingUi ui;
    ui.answers = {ui::Answer::No};
    // Declining leaves the old file unchanged and the folder holding that one file.
    EXPECT_EQ(app::offerOldFileImport(jet, ui, cliReader(), now), app::OfferOutcome::Declined);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].caption, "提示");
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::YesNo);
    EXPECT_THAT(ui.shown[0].text, HasSubstr("是旧版支票程序的数据库(Jet 4.0 (Access 2000))"));
    EXPECT_THAT(ui.shown[0].text, HasSubstr("改名为“banck-旧版-20261213.mdb”"));
    EXPECT_EQ(sha256(jet), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    ui.answers = {ui::Answer::Yes};
    EXPECT_EQ(app::offerOldFileImport(jet, ui, cliReader(), now), app::OfferOutcome::Imported);
    // The shown list runs across both calls: first the declined question, then the accepted
    // question, then the result.
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_THAT(ui.shown[2].text, HasSubstr("旧版数据已导入!"));
    EXPECT_THAT(ui.shown[2].text, HasSubstr("旧版文件现在的名字:" + (dir.path() / "banck-旧版-20261213.mdb").string()));
    // The report's name carries the day and time the fixed clock returns, so its path can be
    // predicted.
    const fs::path report = dir.path() / "banck-导入报告-20261213-101502.txt";
    EXPECT_THAT(ui.shown[2].text, HasSubstr("完整的报告已保存为“" + report.string() + "”"));
    EXPECT_THAT(data::testing::readFile(report.string()), HasSubstr("ZPJE 第 10 行(支票号码 40120086)"));
    EXPECT_EQ(sha256(dir.path() / "banck-旧版-20261213.mdb"), before);
    data::TData opened(jet.string());
    // The old file's operators log in to the new file in its place.
    EXPECT_TRUE(opened.login("admin", "579"));
    EXPECT_TRUE(ui.errors.empty());

    // 打印 of an imported cheque asks first: the old program printed it.
    app::ChequeJournal journal(opened.ADO1, [] { return "admin"; }, app::journaltext::kFromWindow);
    // lastPrint finds the entry the import wrote, and the reprint question names it as printed by
    // the old program before the import.
    const auto last = journal.lastPrint("50336019");
    ASSERT_TRUE(last);
    EXPECT_EQ(app::reprintQuestion(*last), "支票“50336019”已于 2026-12-13 10:15 导入之前 打印到“旧版程序”,是否再次打印?");
}

TEST(OldFileOffer, AnotherProgramsFileIsNamedAndLeftAsItWas)
{
    TempDir dir;
    const fs::path jet = dir.path() / "banck.mdb";
    fs::copy_file(kFixtures / "other-program.mdb", jet);
    const std::string before = sha256(jet);
    testsupport::RecordingUi ui;
    ui.answers = {ui::Answer::Yes};
    // A Jet file without the old program's tables fails and is left untouched; the error lists the
    // six tables looked for.
    EXPECT_EQ(app::offerOldFileImport(jet, ui, cliReader()), app::OfferOutcome::Failed);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_THAT(ui.errors[0], HasSubstr("旧版数据没有导入:这个 Jet 文件不是旧版支票程序的数据库"));
    EXPECT_THAT(ui.errors[0], HasSubstr("ZPJE、YT、BANK、skdw、admin、USE_DW"));
    EXPECT_THAT(ui.errors[0], HasSubstr("没有改动!"));
    EXPECT_EQ(sha256(jet), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The new file that cannot be written beside the old one (a full disk, a
// folder that cannot be written) is said in the operator's words, naming the
// folder and what to do, with the system's or the engine's words on the
// 详细信息 line; the old file stays as it was. The disk is a small tmpfs, so
// it needs root.
TEST(OldFileOffer, ANewFileThatCannotBeWrittenIsSaidInChineseAndTheOldFileStays)
{
    // Each case either fills the small disk or remounts it read-only, and the error message must
    // begin with the operator's words with {0} as the folder and {1} as the old file.
    const struct {
        bool full;   // else mounted read-only
        const char* told;
    } cases[] = {
        {true, "文件夹“{0}”所在的磁盘已满,新的数据库文件写不下,旧版数据没有导入!\n旧文件“{1}”没有改动。"
               "请清理该磁盘的空间后再启动本程序。\n\n详细信息:"},
        {false, "文件夹“{0}”不能写入,无法在那里建立新的数据库文件,旧版数据没有导入!\n旧文件“{1}”没有改动。"
                "请检查该文件夹的权限(本程序须能写入它)后再启动本程序。\n\n详细信息:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full ? "a full disk" : "a folder that cannot be written");
        testsupport::SmallDisk disk;
        // Without root no tmpfs is mounted, and the rest of the test is skipped.
        if (!disk.mounted()) GTEST_SKIP() << "the small disk needs root to mount a tmpfs";
        const fs::path folder = fs::path(disk.path("banck.mdb").toStdString()).parent_path();
        const fs::path jet = folder / "banck.mdb";
        fs::copy_file(kFixtures / "banck-jet4.mdb", jet);
        const std::string before = sha256(jet);
        if (c.full) disk.fill();
        else ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

        testsupport::RecordingUi ui;
        ui.answers = {ui::Answer::Yes};
        EXPECT_EQ(app::offerOldFileImport(jet, ui, cliReader()), app::OfferOutcome::Failed);
        ASSERT_EQ(ui.errors.size(), 1u);
        // fmt::runtime is needed because the format text comes from the table and is not a
        // compile-time constant.
        const std::string told = fmt::format(fmt::runtime(c.told), folder.string(), jet.string());
        EXPECT_EQ(ui.errors[0].substr(0, told.size()), told) << ui.errors[0];
        // The details line after the operator's words must not be empty.
        EXPECT_GT(ui.errors[0].size(), told.size()) << "no details";
        EXPECT_EQ(sha256(jet), before);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != ".filler") left.push_back(entry.path().filename().string());
        // The filler file that takes up the disk's space is left out, and nothing else may remain
        // beside the old file.
        EXPECT_EQ(left, std::vector<std::string>{"banck.mdb"});
    }
}

// ---- pemvora-cli import-old ----

TEST(ImportOldCommand, PrintsAndKeepsTheReportAndFailsWithTheReason)
{
    TempDir dir;
    fs::copy_file(kFixtures / "banck-jet4.mdb", dir.path() / "old.mdb");
    fs::copy_file(kFixtures / "other-program.mdb", dir.path() / "other.mdb");
    // The command runs in dir, so the relative names are resolved there.
    const auto ok = data::testing::cli(dir, "import-old old.mdb --to new.mdb");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_THAT(ok.out, HasSubstr("旧版数据导入报告"));
    EXPECT_THAT(ok.out, HasSubstr("标出的行:7 处"));
    std::string kept;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".txt" && e.path().filename().string().rfind("new-导入报告-", 0) == 0)
            kept = e.path().string();
    ASSERT_FALSE(kept.empty());
    EXPECT_THAT(ok.out, HasSubstr("报告已保存为 " + kept));
    EXPECT_THAT(data::testing::readFile(kept), HasSubstr("ZPJE:旧版 161 行,导入 161 行"));

    struct Case {
        std::string args;
        int exitCode;
        const char* error;
    };
    // The first case repeats the successful run: new.mdb now holds 161 cheques, so it is refused.
    // The other failures exit with 1, while a missing --to is a usage error and exits with 2.
    const Case cases[] = {
        {"import-old old.mdb --to new.mdb", 1, "已经有 161 张支票"},
        {"import-old other.mdb --to other-new.mdb", 1, "不是旧版支票程序的数据库"},
        {"import-old missing.mdb --to x.mdb", 1, "不存在"},
        {"import-old new.mdb --to x.mdb", 1, "不是 Jet 数据库文件"},
        {"import-old old.mdb", 2, "--to is required"},
    };
    for (const Case& c : cases) {
        const auto run = data::testing::cli(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.error)) << c.args;
    }
    // The refused runs leave no target file behind.
    EXPECT_FALSE(fs::exists(dir.path() / "other-new.mdb"));
    EXPECT_FALSE(fs::exists(dir.path() / "x.mdb"));
}

// ---- Into a server's database ----

class ServerImport : public ::testing::TestWithParam<data::testing::TestEngine> {};

TEST_P(ServerImport, AnEmptyDatabaseGetsTheTablesAndTheRowsAndOneWithChequesIsRefused)
{
    // The test needs the server's socket. serverOnly below instantiates it only when that variable
    // is set.
    const char* socket = std::getenv("PEMVORA_PG_SOCKET");
    ASSERT_TRUE(socket);
    // A database name made from the process id keeps test runs that happen side by side apart; any
    // leftover from an earlier run is dropped first.
    const std::string name = fmt::format("pemvora_import_{}", ::getpid());
    const std::string address = data::testing::TestDatabase::addressOf(name);
    {
        data::Connection admin;
        admin.open(data::testing::TestDatabase::addressOf("pemvora"), {});
        admin.execute("DROP DATABASE IF EXISTS " + name);
        admin.execute("CREATE DATABASE " + name);
    }
    const OldFile old = readOldFileApart(kFixtures / "banck-jet4.mdb", cliReader());
    const ImportReport report = importOldFile(old, "banck.mdb", address, {});
    EXPECT_EQ(report.fenAfter, report.fenBefore);
    {
        data::Connection db;
        data::openAtCurrentLayout(db, address);
        EXPECT_EQ(data::readPrints(db).size(), 161u);
        // The id sequences continue after the highest imported ids: 5 for banks after 4, and 8 for
        // payees after 7.
        data::Statement next = db.prepare("SELECT nextval('bank_ids'), nextval('payee_ids')");
        ASSERT_TRUE(next.step());
        EXPECT_EQ(next.value(0).toInteger(), 5);
        EXPECT_EQ(next.value(1).toInteger(), 8);
        // A reference the server's keys cannot hold is empty there.
        data::Statement cheque = db.prepare("SELECT yh_h, yt_h FROM ZPJE WHERE zphm = '40120086'");
        ASSERT_TRUE(cheque.step());
        // Bank 3 is missing from BANK, so the server stores that cheque's bank as NULL while its
        // YT reference, 3, is kept.
        EXPECT_TRUE(cheque.value(0).isNull());
        EXPECT_EQ(cheque.value(1).toInteger(), 3);
    }
    // A second import is refused, because the database now holds cheques.
    EXPECT_THROW(importOldFile(old, "banck.mdb", address, {}), ImportRefused);
    data::Connection admin;
    admin.open(data::testing::TestDatabase::addressOf("pemvora"), {});
    // WITH (FORCE) drops the database even if a connection to it is still open.
    admin.execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

std::vector<data::testing::TestEngine> serverOnly()
{
    // Without the socket variable the list is empty, and the macro below keeps an empty suite from
    // being reported as an error.
    if (!std::getenv("PEMVORA_PG_SOCKET")) return {};
    return {data::testing::TestEngine::Server};
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerImport);
INSTANTIATE_TEST_SUITE_P(ServerImport, ServerImport, ::testing::ValuesIn(serverOnly()), data::testing::engineName);

} // namespace
} // namespace pemvora::oldfile
