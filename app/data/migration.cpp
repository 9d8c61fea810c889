// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/migration.h"

#include "app/data/backup.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/printjournal.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/statementlines.h"
#include "app/data/tdata.h"
#include "platform/file/safe_file.h"

#include <fmt/format.h>

#include <QString>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace pemvora::data {

namespace {

// A folder of its own in the system's temporary folder, removed with all it
// holds when it goes.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "pemvora-migrate-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw DatabaseError(DbErrorKind::Other,
                                fmt::format("Cannot make a temporary folder: {}", std::strerror(errno)));
        path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Opens the source to be read as it is. A file of an older layout is
// upgraded in a copy made in `scratch`, never in place: the source may be a
// backup, which nothing writes over, and a copy only reads it. A server
// database is upgraded as opening it with Pemvora does.
void openSource(Connection& from, const std::string& source, std::optional<ScratchFolder>& scratch)
{
    from.open(source, kDatabasePassword);
    const bool olderFile = from.engine() == Engine::File && holdsChequeTables(from) && layoutVersion(from) >= 0 &&
                           layoutVersion(from) < currentLayoutVersion();
    if (!olderFile) {
        upgradeDatabase(from);   // refuses what is no cheque database or a newer one
        return;
    }
    from.close();
    scratch.emplace();
    const std::filesystem::path copy = backupDatabase(source, {.folder = scratch->path(), .keep = 0});
    openAtCurrentLayout(from, copy.string());
}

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

// The cheques' amounts: those that are a whole number of fen summed, the
// others (12.345, infinity, 1e308, a text another program stored) kept as
// they read, so that a copy is checked for every amount, whatever it holds.
struct AmountTotal {
    std::int64_t fen = 0;
    std::vector<std::string> others;   // sorted
    bool operator==(const AmountTotal&) const = default;
};

AmountTotal amountTotal(Connection& db)
{
    Statement s = db.prepare("SELECT ZPJE FROM ZPJE");
    AmountTotal total;
    while (s.step()) {
        const Value v = s.value(0);
        if (v.isNull() || v.isEmpty()) continue;
        if (v.isNumber()) {
            const double yuan = v.toNumber();
            // Within the range a sum of fen holds exactly.
            if (std::isfinite(yuan) && std::fabs(yuan) < 9e13) {
                const auto fen = static_cast<std::int64_t>(std::llround(yuan * 100.0));
                std::int64_t sum = 0;
                if (static_cast<double>(fen) / 100.0 == yuan && !__builtin_add_overflow(total.fen, fen, &sum)) {
                    total.fen = sum;
                    continue;
                }
            }
            total.others.push_back(fmt::format("{}", yuan));
            continue;
        }
        total.others.push_back(v.toText());
    }
    std::sort(total.others.begin(), total.others.end());
    return total;
}

// The columns of the source's table that the target has too.
std::vector<std::string> sharedColumns(Connection& from, Connection& to, const std::string& table)
{
    const std::vector<std::string> targetColumns = columnsOf(to, table);
    std::vector<std::string> columns;
    for (const std::string& c : columnsOf(from, table))
        if (std::any_of(targetColumns.begin(), targetColumns.end(), [&](const std::string& x) { return sameName(x, c); }))
            columns.push_back(c);
    return columns;
}

// Which of the columns hold dates, by their declared type.
std::vector<bool> dateColumns(Statement& rows, int first, std::size_t count)
{
    std::vector<bool> dates;
    for (std::size_t i = 0; i < count; ++i) dates.push_back(isDateTimeDeclType(rows.declType(first + static_cast<int>(i))));
    return dates;
}

std::size_t indexOf(const std::vector<std::string>& columns, std::string_view name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i], name)) return i;
    return columns.size();
}

// ---- Adding a register to one that holds cheques (--append) ----
//
// Nothing keeps its id: a bank, purpose, payee or operator the target has by
// the same name is the target's (its own row stays as it is), any other is
// added under the next free id, and the cheques added point at the target's
// ids. The target's unit and id counters stay; prints are numbered on.

struct AppendRule {
    const char* table;
    const char* idColumn;                  // renumbered
    std::vector<const char*> nameColumns;  // a row the target has by these is the target's
};

const std::vector<AppendRule>& appendRules()
{
    static const std::vector<AppendRule> rules = {
        {"BANK", "bank_dh", {"bank_name", "bank_zh"}}, {"YT", "ytdh", {"ytmc"}}, {"skdw", "dw_dh", {"skdw"}},
        {"admin", "id", {"user_name"}},                {"ZPJE", "", {}},          {"print_journal", "print_id", {}},
    };
    return rules;
}

// The references of a cheque, by the table whose ids they hold.
const std::pair<const char*, const char*> kChequeReferences[] = {{"yh_h", "BANK"}, {"yt_h", "YT"}, {"dw_h", "skdw"}};

using IdMap = std::map<std::int64_t, std::int64_t>;

std::int64_t largestId(Connection& to, const std::string& table, const std::string& idColumn)
{
    Statement s = to.prepare(fmt::format("SELECT MAX({}) FROM {}", idColumn, table));
    return s.step() && s.value(0).isNumber() ? s.value(0).toInteger() : 0;
}

// The columns as a SELECT and an INSERT name them ("a, b"), and the INSERT's
// marks for their values ("?, ?").
std::pair<std::string, std::string> namesAndMarks(const std::vector<std::string>& columns)
{
    std::string names, marks;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
    }
    return {names, marks};
}

// Adds one row of the source's `table` (its `row`th) to the target; a row the
// target refuses stops the whole append, named.
void addRow(Statement& insert, const std::vector<Value>& values, long long row, const std::string& table,
            const Connection& to)
{
    insert.reset();
    insert.bind(values);
    try {
        insert.step();
    } catch (const DatabaseError& e) {
        throw DatabaseError(e, fmt::format("Cannot add row {} of table {} to '{}': {}. Nothing was "
                                                  "copied",
                                                  row, table, to.path(), e.what()));
    }
}

// Adds the source's rows of one table; returns how many were added.
long long appendTable(Connection& from, Connection& to, const AppendRule& rule, std::map<std::string, IdMap>& ids)
{
    const std::string table = rule.table;
    const std::vector<std::string> columns = sharedColumns(from, to, table);
    if (columns.empty()) return 0;
    const std::size_t idAt = *rule.idColumn ? indexOf(columns, rule.idColumn) : columns.size();
    std::vector<std::size_t> nameAt;
    for (const char* name : rule.nameColumns) nameAt.push_back(indexOf(columns, name));

    std::map<std::vector<std::string>, std::int64_t> known;   // the target's rows by name
    std::int64_t next = idAt < columns.size() ? largestId(to, table, rule.idColumn) : 0;
    if (!nameAt.empty() && idAt < columns.size()) {
        std::string select = fmt::format("SELECT {}", rule.idColumn);
        for (const char* name : rule.nameColumns) select += fmt::format(", {}", name);
        Statement s = to.prepare(fmt::format("{} FROM {}", select, table));
        while (s.step()) {
            std::vector<std::string> key;
            for (std::size_t i = 0; i < nameAt.size(); ++i) key.push_back(s.value(static_cast<int>(i) + 1).toText());
            known.emplace(std::move(key), s.value(0).toInteger());
        }
    }

    const auto [list, marks] = namesAndMarks(columns);
    Statement rows = from.prepare(fmt::format("SELECT {} FROM {} ORDER BY rowid", list, table));
    const std::vector<bool> dates = dateColumns(rows, 0, columns.size());
    Statement insert = to.prepare(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, list, marks));
    Statement sameNumber = to.prepare("SELECT count(*) FROM ZPJE WHERE zphm = ?");
    IdMap& mine = ids[table];
    long long added = 0;
    for (long long row = 1; rows.step(); ++row) {
        std::vector<Value> values;
        for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(rows.value(static_cast<int>(i), dates[i]));
        if (!nameAt.empty()) {
            std::vector<std::string> key;
            for (std::size_t at : nameAt) key.push_back(at < values.size() ? values[at].toText() : std::string());
            if (const auto found = known.find(key); found != known.end()) {
                if (idAt < values.size() && values[idAt].isNumber()) mine[values[idAt].toInteger()] = found->second;
                continue;
            }
            if (idAt < values.size()) known.emplace(std::move(key), next + 1);
        }
        if (idAt < values.size()) {
            if (values[idAt].isNumber()) mine[values[idAt].toInteger()] = next + 1;
            values[idAt] = Value(static_cast<long long>(++next));
        }
        if (table == "ZPJE") {
            for (const auto& [column, referenced] : kChequeReferences) {
                const std::size_t at = indexOf(columns, column);
                if (at == values.size() || !values[at].isNumber()) continue;
                // A reference to a row the source does not have would name
                // another row in the target: it is left without one.
                const IdMap& map = ids[referenced];
                const auto found = map.find(values[at].toInteger());
                values[at] = found != map.end() ? Value(static_cast<long long>(found->second)) : Value::null();
            }
            const std::size_t numberAt = indexOf(columns, "zphm");
            if (numberAt < values.size()) {
                sameNumber.reset();
                sameNumber.bind({values[numberAt]});
                if (sameNumber.step() && sameNumber.value(0).toInteger() > 0)
                    throw DatabaseError(DbErrorKind::Constraint,
                                        fmt::format("Cheque {} of '{}' is in '{}' already. Nothing was copied",
                                                    values[numberAt].toText(), from.path(), to.path()));
            }
        }
        addRow(insert, values, row, table, to);
        ++added;
    }
    return added;
}

// The life of the cheques added: their books, voided numbers and history.
// A book's account and a row's cheque point at the target's; a book that
// shares a number with one of the target's, or a number the target voided
// already, stops the copy as a cheque number does. Returns the rows added by
// table.
std::map<std::string, long long> appendChequeLife(Connection& from, Connection& to,
                                                  const std::map<std::string, IdMap>& ids)
{
    std::map<std::string, long long> added;
    // The source's cheque rows to the target's, by their numbers (unique in
    // the target once added).
    IdMap chequeRows;
    {
        Statement source = from.prepare("SELECT rowid, zphm FROM ZPJE");
        Statement target = to.prepare("SELECT rowid FROM ZPJE WHERE zphm = ? ORDER BY rowid DESC");
        while (source.step()) {
            target.reset();
            target.bind({source.value(1)});
            if (target.step()) chequeRows[source.value(0).toInteger()] = target.value(0).toInteger();
        }
    }
    const auto mappedRow = [&](const Value& row) {
        if (!row.isNumber()) return Value::null();
        const auto found = chequeRows.find(row.toInteger());
        return found == chequeRows.end() ? Value::null() : Value(static_cast<long long>(found->second));
    };
    const auto stop = [&](const std::string& what) {
        throw DatabaseError(DbErrorKind::Constraint,
                            fmt::format("{} of '{}' is in '{}' already. Nothing was copied", what, from.path(), to.path()));
    };

    const IdMap& banks = ids.at("BANK");
    const std::vector<ChequeBook> held = readBooks(to);
    std::int64_t bookId = 0;
    for (const ChequeBook& b : held) bookId = std::max(bookId, b.id);
    for (ChequeBook book : readBooks(from)) {
        const auto bank = banks.find(book.bankId);
        if (bank == banks.end())
            throw DatabaseError(DbErrorKind::Constraint,
                                fmt::format("Cheque book {} of '{}' is of an account it does not list. Nothing was copied",
                                            book.id, from.path()));
        for (const ChequeBook& other : held)
            if (booksOverlap(book, other))
                stop(fmt::format("Cheque book {}-{}", book.firstNumber, book.lastNumber()));
        to.execute("INSERT INTO cheque_book (book_id, bank_dh, cheque_type, first_number, form_count, taken_on, taken_by, "
                   "registered_at, registered_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {Value(static_cast<long long>(++bookId)), Value(static_cast<long long>(bank->second)),
                    Value(book.chequeType), Value(book.firstNumber), Value(book.formCount),
                    book.takenOn.empty() ? Value::null() : Value(*dateTimeFromSql(book.takenOn)),
                    book.takenBy.empty() ? Value::null() : Value(book.takenBy), Value(book.registeredAt),
                    Value(book.registeredBy)});
        ++added["cheque_book"];
    }

    Statement voided = from.prepare(
        "SELECT cheque_number, cheque_row, reason, voided_at, operator_name FROM voided_number ORDER BY rowid");
    Statement heldVoid = to.prepare("SELECT 1 FROM voided_number WHERE cheque_number = ?");
    while (voided.step()) {
        heldVoid.reset();
        heldVoid.bind({voided.value(0)});
        if (heldVoid.step()) stop(fmt::format("Voided number {}", voided.value(0).toText()));
        to.execute("INSERT INTO voided_number (cheque_number, cheque_row, reason, voided_at, operator_name) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {voided.value(0), mappedRow(voided.value(1)), voided.value(2), voided.value(3), voided.value(4)});
        ++added["voided_number"];
    }

    std::int64_t historyId = largestId(to, "cheque_history", "history_id");
    Statement history = from.prepare("SELECT cheque_row, cheque_number, changed_at, operator_name, action, changes, "
                                     "reason FROM cheque_history ORDER BY history_id");
    while (history.step()) {
        to.execute("INSERT INTO cheque_history (history_id, cheque_row, cheque_number, changed_at, operator_name, "
                   "action, changes, reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {Value(static_cast<long long>(++historyId)), mappedRow(history.value(0)), history.value(1),
                    history.value(2), history.value(3), history.value(4), history.value(5), history.value(6)});
        ++added["cheque_history"];
    }
    return added;
}

// The statement lines: numbered on after the target's, on the target's ids
// of their accounts, their keys with them. A line the target holds already
// (the same statement imported on both sides) is not added again; where only
// the source's has a cheque, the target's line takes it. A line of an account
// the source no longer lists belongs to no account there and is left out.
// Lines keep the cheques they pay by number, as the cheques do.
long long appendStatementLines(Connection& from, Connection& to, const IdMap& banks)
{
    const std::string table = kStatementLineTable;
    const std::vector<std::string> columns = sharedColumns(from, to, table);
    const std::size_t idAt = indexOf(columns, "line_id"), bankAt = indexOf(columns, "bank_dh"),
                      keyAt = indexOf(columns, "line_key"), chequeAt = indexOf(columns, "cheque_number"),
                      kindAt = indexOf(columns, "match_kind");
    if (idAt == columns.size() || bankAt == columns.size() || keyAt == columns.size() || chequeAt == columns.size()
        || kindAt == columns.size())
        return 0;
    const auto [list, marks] = namesAndMarks(columns);
    Statement rows = from.prepare(fmt::format("SELECT {} FROM {} ORDER BY line_id", list, table));
    const std::vector<bool> dates = dateColumns(rows, 0, columns.size());
    Statement insert = to.prepare(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, list, marks));
    Statement held = to.prepare(fmt::format("SELECT line_id, cheque_number FROM {} WHERE line_key = ?", table));
    std::int64_t next = largestId(to, table, "line_id");
    long long added = 0;
    for (long long row = 1; rows.step(); ++row) {
        std::vector<Value> values;
        for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(rows.value(static_cast<int>(i), dates[i]));
        if (!values[bankAt].isNumber()) continue;
        const auto bank = banks.find(values[bankAt].toInteger());
        if (bank == banks.end()) continue;
        values[bankAt] = Value(static_cast<long long>(bank->second));
        values[keyAt] = Value(keyForAccount(values[keyAt].toText(), bank->second));
        held.reset();
        held.bind({values[keyAt]});
        if (held.step()) {
            const std::int64_t heldId = held.value(0).toInteger();
            const bool heldWithout = held.kind(1) == CellKind::Null;
            held.reset();
            if (heldWithout && !values[chequeAt].isNull())
                matchStoredLine(to, heldId, values[chequeAt].toText(), values[kindAt].toText().c_str());
            continue;
        }
        values[idAt] = Value(static_cast<long long>(++next));
        addRow(insert, values, row, table, to);
        ++added;
    }
    return added;
}

// The accounts' column mappings, on the target's ids; an account the target
// has a mapping for keeps its own.
long long appendStatementFormats(Connection& from, Connection& to, const IdMap& banks)
{
    Statement rows = from.prepare(fmt::format("SELECT bank_dh, mapping FROM {} ORDER BY rowid", kStatementFormatTable));
    long long added = 0;
    while (rows.step()) {
        if (!rows.value(0).isNumber()) continue;
        const auto bank = banks.find(rows.value(0).toInteger());
        if (bank == banks.end() || statementFormat(to, bank->second)) continue;
        setStatementFormat(to, bank->second, rows.value(1).toText());
        ++added;
    }
    return added;
}

} // namespace

const std::vector<std::string>& migratedTables()
{
    // Every table of the layout, those that others refer to first.
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> names;
        for (const Table& t : currentSchema().tables) names.push_back(t.name);
        return names;
    }();
    return tables;
}

MigrationResult migrateDatabase(const std::string& source, const std::string& target, const MigrationOptions& options)
{
    // The source file and its backups are never the target, by any name:
    // copied into itself a database would lose its rows, and a backup
    // written over would be lost.
    if (!isServerAddress(source) && !isServerAddress(target)) {
        const std::string reason =
            file::targetReasonAgainst(QString::fromStdString(target), source, backupFolderFor(source).string());
        if (!reason.empty())
            throw DatabaseError(DbErrorKind::Usage, fmt::format("Cannot write \"{}\": {}; nothing was copied", target, reason));
    }
    std::optional<ScratchFolder> sourceCopy;   // declared first: closed last
    Connection from;
    openSource(from, source, sourceCopy);

    std::error_code ec;
    // A file written for the copy goes again when the copy fails: the target
    // is then as it was, not there. (Declared before the connection to it, so
    // that the file is closed first.)
    struct RemovedUnlessKept {
        std::string path;
        bool keep = false;
        ~RemovedUnlessKept()
        {
            if (keep || path.empty()) return;
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            std::filesystem::remove(path + "-journal", ignored);
        }
    } made;
    if (!isServerAddress(target) && !std::filesystem::exists(target, ec)) {
        made.path = target;
        writeChequeDatabase(target, {});
    }
    if (isServerAddress(target)) {
        Connection probe;
        probe.open(target, {});
        if (!holdsChequeTables(probe)) {
            probe.close();
            writeServerDatabase(target, {});
        }
    }
    Connection to;
    openAtCurrentLayout(to, target);

    Transaction tx(to);
    const long long chequesBefore = countRows(to, "ZPJE");
    if (chequesBefore > 0 && !options.append)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The target '{}' holds {} cheque(s) already; nothing was copied. Use "
                                        "--append to add the cheques of '{}' to them",
                                        to.path(), chequesBefore, from.path()));
    // A target without cheques may still account for forms: its cheque
    // books, voided numbers, history, journal or statement lines would be
    // deleted by a copy that replaces its rows.
    if (!options.append) {
        std::string held;
        for (const auto& [table, what] : {std::pair{kChequeBookTable, "cheque book(s)"},
                                          std::pair{kVoidedNumberTable, "voided number(s)"},
                                          std::pair{kChequeHistoryTable, "history row(s)"},
                                          std::pair{kPrintJournalTable, "print(s) in the journal"},
                                          std::pair{kStatementLineTable, "statement line(s)"}})
            if (const long long rows = countRows(to, table); rows > 0)
                held += fmt::format("{}{} {}", held.empty() ? "" : ", ", rows, what);
        if (!held.empty())
            throw DatabaseError(DbErrorKind::Usage,
                                fmt::format("The target '{}' holds {} already; nothing was copied. Use --append to "
                                            "add the register of '{}' to it",
                                            to.path(), held, from.path()));
    }
    const AmountTotal before = options.append ? amountTotal(to) : AmountTotal{};

    std::vector<long long> expected;
    if (!options.append) {
        // The new target's own rows (its first operator, the counters) give
        // way to the source's, the cheques first for their references.
        for (auto t = migratedTables().rbegin(); t != migratedTables().rend(); ++t)
            to.execute(fmt::format("DELETE FROM {}", *t));
    }
    for (const std::string& table : migratedTables()) expected.push_back(options.append ? countRows(to, table) : 0);

    MigrationResult result;
    if (options.append) {
        std::map<std::string, IdMap> ids;
        for (const AppendRule& rule : appendRules()) {
            const long long added = appendTable(from, to, rule, ids);
            const auto t = std::find(migratedTables().begin(), migratedTables().end(), rule.table);
            expected[static_cast<std::size_t>(t - migratedTables().begin())] += added;
            result.tables.push_back({rule.table, added});
        }
        const auto addedTo = [&](const char* table, long long added) {
            const auto t = std::find(migratedTables().begin(), migratedTables().end(), table);
            expected[static_cast<std::size_t>(t - migratedTables().begin())] += added;
            result.tables.push_back({table, added});
        };
        for (const auto& [table, added] : appendChequeLife(from, to, ids)) addedTo(table.c_str(), added);
        addedTo(kStatementFormatTable, appendStatementFormats(from, to, ids["BANK"]));
        addedTo(kStatementLineTable, appendStatementLines(from, to, ids["BANK"]));
    }
    for (std::size_t t = 0; t < migratedTables().size() && !options.append; ++t) {
        const std::string& table = migratedTables()[t];
        const std::vector<std::string> columns = sharedColumns(from, to, table);
        if (columns.empty()) continue;

        // A copy keeps the row identities (the table order the program reads
        // in). The operators' id and the prints' number are their identity in a file.
        const bool keepRowid = table != "admin" && table != "print_journal";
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
        const std::string insertSql = keepRowid ? to.driver().insertKeepingRowIdentity(table, list, marks)
                                                : fmt::format("INSERT INTO {} ({}) VALUES ({})", table, list, marks);
        long long copied = 0;
        const std::vector<bool> dates = dateColumns(rows, 1, columns.size());
        Statement insert = to.prepare(insertSql);
        while (rows.step()) {
            std::vector<Value> values;
            if (keepRowid) values.push_back(rows.value(0));
            for (std::size_t i = 0; i < columns.size(); ++i)
                values.push_back(rows.value(static_cast<int>(i) + 1, dates[i]));
            try {
                insert.reset();
                insert.bind(values);
                insert.step();
            } catch (const DatabaseError& e) {
                throw DatabaseError(e, fmt::format("Cannot copy row {} of table {} to '{}': {}. Nothing "
                                                          "was copied",
                                                          copied + 1, table, to.path(), e.what()));
            }
            ++copied;
        }
        expected[t] += copied;
        result.tables.push_back({table, copied});
    }
    catchUpNumbering(to);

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
    const AmountTotal copiedFrom = amountTotal(from);
    const AmountTotal copied = amountTotal(to);
    AmountTotal expectedTotal = before;
    const bool sumFits = !__builtin_add_overflow(before.fen, copiedFrom.fen, &expectedTotal.fen);
    expectedTotal.others.insert(expectedTotal.others.end(), copiedFrom.others.begin(), copiedFrom.others.end());
    std::sort(expectedTotal.others.begin(), expectedTotal.others.end());
    if (!sumFits || !(copied == expectedTotal))
        throw DatabaseError(DbErrorKind::Other,
                            fmt::format("The amounts of '{}' would sum to {} fen (and {} other amount(s)), {} fen (and "
                                        "{} other amount(s)) were expected. Nothing was copied",
                                        to.path(), copied.fen, copied.others.size(), expectedTotal.fen,
                                        expectedTotal.others.size()));
    result.chequeCount = countRows(to, "ZPJE");
    result.amountFen = copied.fen;
    result.otherAmounts = static_cast<long long>(copied.others.size());
    tx.commit();
    made.keep = true;
    return result;
}

} // namespace pemvora::data
