#include "app/data/migration.h"

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace pemvora::data {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The table's columns as the database names them, its row identity left out.
std::vector<std::string> columnsOf(Connection& db, const std::string& table)
{
    Statement s = db.prepare(fmt::format("SELECT * FROM {} WHERE 1 = 0", table));
    std::vector<std::string> names;
    for (int i = 0; i < s.columnCount(); ++i) {
        const std::string name = s.columnName(i);
        if (!sameName(name, "rowid")) names.push_back(name);
    }
    return names;
}

long long countRows(Connection& db, const std::string& table)
{
    Statement s = db.prepare(fmt::format("SELECT count(*) FROM {}", table));
    s.step();
    return s.value(0).toInteger();
}

// The cheques' amounts summed in fen (amounts that are no number are not counted).
std::int64_t amountSum(Connection& db)
{
    Statement s = db.prepare("SELECT ZPJE FROM ZPJE");
    std::int64_t fen = 0;
    while (s.step()) {
        const Value v = s.value(0);
        if (v.isNumber()) fen += std::llround(v.toNumber() * 100.0);
    }
    return fen;
}

void openAtCurrentLayout(Connection& db, const std::string& address)
{
    db.open(address, kDatabasePassword);
    upgradeDatabase(db);
}

} // namespace

const std::vector<std::string>& migratedTables()
{
    static const std::vector<std::string> tables = {"BANK", "YT", "skdw", "ZPJE", "admin", "USE_DW", "id_counter",
                                                    "print_journal"};
    return tables;
}

MigrationResult migrateDatabase(const std::string& source, const std::string& target, const MigrationOptions& options)
{
    Connection from;
    openAtCurrentLayout(from, source);

    std::error_code ec;
    if (!isServerAddress(target) && !std::filesystem::exists(target, ec)) writeChequeDatabase(target, {});
    if (isServerAddress(target)) {
        Connection probe;
        probe.open(target, {});
        if (!probe.tableExists(kLayoutTable)) {
            probe.close();
            writeServerDatabase(target, {});
        }
    }
    Connection to;
    openAtCurrentLayout(to, target);
    const bool server = to.engine() == Engine::Server;

    Transaction tx(to);
    const long long chequesBefore = countRows(to, "ZPJE");
    if (chequesBefore > 0 && !options.append)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The target '{}' holds {} cheque(s) already; nothing was copied. Use "
                                        "--append to add the cheques of '{}' to them",
                                        to.path(), chequesBefore, from.path()));
    const std::int64_t sumBefore = options.append ? amountSum(to) : 0;

    std::vector<long long> expected;
    if (!options.append) {
        // The new target's own rows (its first operator, the counters) give
        // way to the source's, the cheques first for their references.
        for (auto t = migratedTables().rbegin(); t != migratedTables().rend(); ++t)
            to.execute(fmt::format("DELETE FROM {}", *t));
    }
    for (const std::string& table : migratedTables()) expected.push_back(options.append ? countRows(to, table) : 0);

    MigrationResult result;
    for (std::size_t t = 0; t < migratedTables().size(); ++t) {
        const std::string& table = migratedTables()[t];
        const std::vector<std::string> targetColumns = columnsOf(to, table);
        std::vector<std::string> columns;
        for (const std::string& c : columnsOf(from, table))
            if (std::any_of(targetColumns.begin(), targetColumns.end(), [&](const std::string& x) { return sameName(x, c); }))
                columns.push_back(c);
        if (columns.empty()) continue;

        // A copy keeps the row identities (the table order the program reads
        // in) unless it is added after rows the target has. The operators'
        // id and the prints' number are their identity in a file.
        const bool keepRowid = !options.append && table != "admin" && table != "print_journal";
        std::string list = keepRowid ? "rowid" : "";
        std::string marks = keepRowid ? "?" : "";
        for (const std::string& c : columns) {
            if (!list.empty()) list += ", ", marks += ", ";
            list += c;
            marks += '?';
        }
        std::string select = "SELECT rowid";
        for (const std::string& c : columns) select += ", " + c;
        Statement rows = from.prepare(fmt::format("{} FROM {} ORDER BY rowid", select, table));
        const std::string insertSql =
            fmt::format("INSERT INTO {} ({}){} VALUES ({})", table, list,
                        keepRowid && server ? " OVERRIDING SYSTEM VALUE" : "", marks);
        long long copied = 0;
        std::vector<bool> dates;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const char* type = rows.declType(static_cast<int>(i) + 1);
            std::string upper = type ? type : "";
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            dates.push_back(upper.find("DATE") != std::string::npos || upper.find("TIME") != std::string::npos);
        }
        while (rows.step()) {
            std::vector<Value> values;
            if (keepRowid) values.push_back(rows.value(0));
            for (std::size_t i = 0; i < columns.size(); ++i)
                values.push_back(rows.value(static_cast<int>(i) + 1, dates[i]));
            try {
                to.execute(insertSql, values);
            } catch (const DatabaseError& e) {
                throw DatabaseError(e.kind(), fmt::format("Cannot copy row {} of table {} to '{}': {}. Nothing "
                                                          "was copied",
                                                          copied + 1, table, to.path(), e.what()));
            }
            ++copied;
        }
        expected[t] += copied;
        result.tables.push_back({table, copied});
    }
    if (server) catchUpIdSequences(to);

    // Counted again on both sides before the copy is made to stay.
    for (std::size_t t = 0; t < migratedTables().size(); ++t) {
        const std::string& table = migratedTables()[t];
        const long long stored = countRows(to, table);
        if (stored != expected[t])
            throw DatabaseError(DbErrorKind::Other,
                                fmt::format("Table {}: '{}' would hold {} row(s), {} were expected. Nothing was "
                                            "copied",
                                            table, to.path(), stored, expected[t]));
    }
    const std::int64_t sourceSum = amountSum(from);
    const std::int64_t targetSum = amountSum(to);
    if (targetSum != sumBefore + sourceSum)
        throw DatabaseError(DbErrorKind::Other,
                            fmt::format("The amounts of '{}' would sum to {} fen, {} were expected. Nothing was "
                                        "copied",
                                        to.path(), targetSum, sumBefore + sourceSum));
    result.chequeCount = countRows(to, "ZPJE");
    result.amountFen = targetSum;
    tx.commit();
    return result;
}

} // namespace pemvora::data
