// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/file_driver.h"

#include "app/data/backup.h"
#include "app/data/sqlvalue.h"
#include "platform/file/safe_file.h"

#include <sqlcipher/sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace pemvora::data {

namespace {

// Builds the one error shown both for an empty existing file and for SQLITE_NOTADB, so a wrong
// password and a file that is not a database read the same. The engine text comes from the result
// code alone because no connection may be open yet.
DatabaseError notAChequeDatabase(const std::string& path)
{
    return DatabaseError(DbErrorKind::NotADatabase,
                         fmt::format("The database file '{}' cannot be read: the password is "
                                     "wrong or the file is not a cheque database (or is damaged)",
                                     path),
                         path, sqlite3_errstr(SQLITE_NOTADB));
}

// Maps the schema model's column types to SQLite declared types. A file needs no separate row
// identity column, and its keys are written as a plain PRIMARY KEY clause.
class FileDialect final : public SqlDialect {
public:
    std::string typeName(ColumnType type) const override
    {
        switch (type) {
        case ColumnType::Text: return "TEXT";
        case ColumnType::SmallInt: return "SMALLINT";
        // Integer and BigInt share INTEGER because SQLite stores both as 64-bit integers. Amount
        // is stored as REAL, the same as Real.
        case ColumnType::Integer:
        case ColumnType::BigInt: return "INTEGER";
        case ColumnType::Real:
        case ColumnType::Amount: return "REAL";
        case ColumnType::DateTime: return "DATETIME";
        // SQLite's own row identity under the column's name.
        case ColumnType::Identity: return "INTEGER PRIMARY KEY";
        }
        // Reached only for an enum value the switch does not list; such a column becomes TEXT.
        return "TEXT";
    }
    // Empty because the Identity column itself becomes SQLite's row identity through INTEGER
    // PRIMARY KEY, so no extra column is named.
    std::string rowIdentityColumn() const override { return {}; }
    std::string keyClause() const override { return "PRIMARY KEY"; }
    // The rules the first layout lacked are the program's checks on a file
    // (schema_model.h, Enforcement).
    bool enforces(Enforcement enforcement) const override { return enforcement == Enforcement::Everywhere; }
};

// Owns one prepared sqlite3_stmt and finalizes it when destroyed. It reports failures through its
// connection's raise, so each error names the file; the connection must outlive the statement.
class FileStatement final : public StatementDriver {
public:
    FileStatement(FileConnection& connection, sqlite3_stmt* stmt) : connection_(connection), stmt_(stmt) {}
    ~FileStatement() override { sqlite3_finalize(stmt_); }

    void bind(const std::vector<Value>& params) override
    {
        // More values than placeholders is an error, while fewer is allowed. Placeholders not
        // bound start as NULL and keep an earlier binding after reset.
        const int expected = sqlite3_bind_parameter_count(stmt_);
        if (static_cast<int>(params.size()) > expected)
            throw DatabaseError(DbErrorKind::Usage,
                                fmt::format("The statement takes {} parameter(s) but {} were given", expected,
                                            params.size()));
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] binds to ?1.
            const int rc = bindValue(stmt_, static_cast<int>(i) + 1, params[i]);
            if (rc != SQLITE_OK) connection_.raise(rc, "Cannot bind a parameter");
        }
    }
    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The statement's own SQL goes into the message, and sqlite3_sql may give null. raise
        // never returns, so nothing follows it.
        const char* sql = sqlite3_sql(stmt_);
        connection_.raise(rc, fmt::format("Statement failed ({})", sql ? sql : ""));
    }
    // sqlite3_reset does not clear bindings, so running the statement again without calling bind
    // reuses the last values.
    void reset() override { sqlite3_reset(stmt_); }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    std::string columnName(int column) const override
    {
        const char* name = sqlite3_column_name(stmt_, column);
        return name ? name : "";
    }
    // These pointers belong to SQLite and live until the statement is finalized. tableName and
    // originName are null for a computed column.
    const char* declType(int column) const override { return sqlite3_column_decltype(stmt_, column); }
    const char* tableName(int column) const override { return sqlite3_column_table_name(stmt_, column); }
    const char* originName(int column) const override { return sqlite3_column_origin_name(stmt_, column); }
    // A file's dates are text.
    Value value(int column, bool dateColumn) const override { return columnValue(stmt_, column, dateColumn); }

    // Gives the storage class of the current row's cell. Blobs fall into Text.
    CellKind kind(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL: return CellKind::Null;
        case SQLITE_INTEGER: return CellKind::Integer;
        case SQLITE_FLOAT: return CellKind::Real;
        default: return CellKind::Text;
        }
    }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string_view text(int column) const override
    {
        // Text is read before its byte count, so the count matches the converted text. The view
        // points into SQLite's buffer and is valid only until the next step, reset or conversion
        // of this column.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }

private:
    FileConnection& connection_;
    sqlite3_stmt* stmt_;
};

// The rows of a statement without values, as text.
std::vector<std::vector<std::string>> textRows(FileConnection& db, const std::string& sql)
{
    // A NULL cell becomes an empty string, so callers cannot tell NULL from ''. Every row has
    // columnCount entries.
    std::vector<std::vector<std::string>> rows;
    std::unique_ptr<StatementDriver> s = db.prepare(sql);
    while (s->step()) {
        std::vector<std::string> row;
        for (int i = 0; i < s->columnCount(); ++i) row.emplace_back(s->kind(i) == CellKind::Null ? "" : s->text(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A name as an SQL string (pragmas take no bound values).
std::string literal(std::string_view name)
{
    // Each single quote is doubled: O'Neil becomes 'O''Neil'.
    std::string text = "'";
    for (char c : name) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text + "'";
}

} // namespace

const SqlDialect& FileConnection::dialect()
{
    // Built on first use and shared by every connection.
    static const FileDialect dialect;
    return dialect;
}

std::string FileConnection::reportedType(ColumnType type)
{
    // The catalogue gives the declared type; a row identity's is INTEGER.
    return lowerName(type == ColumnType::Identity ? "INTEGER" : dialect().typeName(type));
}

void FileConnection::raise(int rc, std::string_view context) const
{
    // The primary code is the low byte of an extended code: SQLITE_IOERR_WRITE is 778 (3<<8 | 10),
    // which masks to SQLITE_IOERR, 10.
    const int primary = rc & 0xff;
    // Prefers the connection's last message; before a handle exists, only the generic text for rc
    // is available.
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // What the engine said, after what was being done, on a line of its own.
    const auto fault = [&](DbErrorKind kind, const std::string& sentence) {
        return DatabaseError(kind, fmt::format("{}\n{}: {}", sentence, context, detail), path_, detail);
    };
    // SQLite keeps the system's errno of a failed read or write.
    const auto systemReason = [&](int otherwise) {
        // When SQLite recorded no errno, the errno chosen by the case is described instead: ENOSPC
        // for a full disk, EIO for an I/O fault.
        const int system = db_ ? sqlite3_system_errno(db_) : 0;
        return std::string(std::strerror(system != 0 ? system : otherwise));
    };
    switch (primary) {
    case SQLITE_NOTADB:
        throw notAChequeDatabase(path_);
    // SQLITE_BUSY comes back only after the busy timeout set at open has run out.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DatabaseError(DbErrorKind::Locked,
                            fmt::format("{}: the database file '{}' is locked by another program; "
                                        "try again when it is free",
                                        context, path_),
                            path_, detail);
    case SQLITE_CORRUPT:
        throw fault(DbErrorKind::Damaged, fmt::format("The database file '{}' is damaged; restore its latest "
                                                      "backup (pemvora-cli restore BACKUP)",
                                                      path_));
    // A file opened for reading only, or a journal its folder cannot take.
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        throw fault(DbErrorKind::ReadOnly, fmt::format("The database file '{}' or its folder cannot be written; "
                                                       "check their permissions",
                                                       path_));
    // Constraint failures and unlisted codes carry the context and engine text only, with no path
    // or advice.
    case SQLITE_CONSTRAINT:
        throw DatabaseError(DbErrorKind::Constraint, fmt::format("{}: {}", context, detail));
    // "database or disk is full": its page limit is far beyond any cheque
    // database, the disk is full.
    case SQLITE_FULL:
        throw fault(DbErrorKind::DiskFull, fmt::format("The disk holding the database file '{}' is full ({}); free "
                                                       "some space and try again",
                                                       path_, systemReason(ENOSPC)));
    case SQLITE_IOERR:
        throw fault(DbErrorKind::DiskFault, fmt::format("The database file '{}' could not be read or written ({}); "
                                                        "check the disk, and restore the latest backup if the "
                                                        "fault stays",
                                                        path_, systemReason(EIO)));
    default:
        throw DatabaseError(DbErrorKind::Other, fmt::format("{}: {}", context, detail));
    }
}

FileConnection::FileConnection(const std::string& path, const std::string& password, Mode mode, int busyTimeoutMs)
    : path_(path)
{
    std::error_code ec;
    // With ec, exists does not throw; a path that cannot be checked counts as not existing.
    const bool exists = std::filesystem::exists(path, ec);
    if (mode == Mode::Existing && !exists)
        throw DatabaseError(DbErrorKind::MissingFile, fmt::format("The database file '{}' does not exist", path));
    if (mode == Mode::CreateNew && exists)
        throw DatabaseError(DbErrorKind::Usage, fmt::format("The file '{}' exists already", path));
    // SQLite takes an empty file for an empty database; it holds no cheques.
    if (mode == Mode::Existing && std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) == 0 && !ec)
        throw notAChequeDatabase(path);

    // A connection is used by one thread (the programs have no other), so
    // SQLite need not lock it at every call: reading 100,000 rows calls it a
    // million times.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // Without SQLITE_OPEN_CREATE, a missing file fails with SQLITE_CANTOPEN instead of being made,
    // which is handled below.
    if (mode == Mode::CreateNew) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // sqlite3_open_v2 can hand back a handle even when it fails, and it must be closed.
        // Closing null does nothing.
        sqlite3_close(db);
        // A file that is gone by the time it is opened is reported as missing, the same as the
        // check above.
        if ((rc & 0xff) == SQLITE_CANTOPEN && !std::filesystem::exists(path, ec))
            throw DatabaseError(DbErrorKind::MissingFile, fmt::format("The database file '{}' does not exist", path));
        throw DatabaseError(DbErrorKind::Other, fmt::format("Cannot open the database file '{}': {}", path, detail));
    }
    // db_ is set before the try block so raise can read the engine's message and the catch block
    // can close the handle.
    db_ = db;
    // A locked file is waited on for up to busyTimeoutMs before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
        // An empty password means no encryption (SQLCipher refuses an empty key).
        if (!password.empty()) {
            // The key must be set before any statement reads the file.
            rc = sqlite3_key(db_, password.data(), static_cast<int>(password.size()));
            if (rc != SQLITE_OK) raise(rc, fmt::format("Cannot open the database file '{}'", path));
        }
        // The key is only checked when the first page is read.
        std::unique_ptr<StatementDriver> check = prepare("SELECT count(*) FROM sqlite_master");
        // The count is discarded. Reading the first page makes a wrong key fail here with
        // SQLITE_NOTADB, which raise turns into notAChequeDatabase.
        check->step();
        // References of the tables that declare them hold on a file too.
        execute("PRAGMA foreign_keys = ON", {});
        // A page cache that can hold a large cheque file decrypted (64 MiB at
        // most, taken only as pages are read), so that reading the register
        // again does not decrypt the file again.
        execute("PRAGMA cache_size = -65536", {});
        // Made last, so protection exists only for a connection that opened.
        protected_ = std::make_unique<file::ProtectedFile>(path, backupFolderFor(path).string());
    } catch (const DatabaseError& e) {
        // A constructor that throws gets no destructor call, so the handle is closed here and
        // cleared.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // The raised message starts with the failing statement's context; this one names only the
        // file.
        if (e.kind() == DbErrorKind::Locked)
            throw DatabaseError(DbErrorKind::Locked,
                                fmt::format("The database file '{}' is locked by another program; "
                                            "try again when it is free",
                                            path),
                                path, e.engineText());
        throw;
    }
}

FileConnection::~FileConnection()
{
    // The protection is released before the file is closed.
    protected_.reset();
    sqlite3_close_v2(db_);
}

std::unique_ptr<StatementDriver> FileConnection::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Passing the size lets sql be a view without a terminator. tail points just past the first
    // statement.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc, fmt::format("Cannot run the statement ({})", sql));
    }
    // A text of only spaces or comments prepares with SQLITE_OK but gives no statement.
    if (!stmt) throw DatabaseError(DbErrorKind::Usage, fmt::format("The statement is empty ({})", sql));
    // Wrapped before the tail check, so the statement is finalized if that check throws.
    auto result = std::make_unique<FileStatement>(*this, stmt);
    // Only whitespace and semicolons may follow: "SELECT 1; " passes, while "SELECT 1; SELECT 2"
    // throws.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
            throw DatabaseError(DbErrorKind::Usage, fmt::format("Only one statement can be run at a time ({})", sql));
    return result;
}

void FileConnection::execute(std::string_view sql, const std::vector<Value>& params)
{
    // Steps to completion and discards any rows the statement yields.
    std::unique_ptr<StatementDriver> stmt = prepare(sql);
    stmt->bind(params);
    while (stmt->step()) {
    }
}

std::int64_t FileConnection::insert(std::string_view sql, const std::vector<Value>& params)
{
    execute(sql, params);
    // Gives the row id of this connection's latest successful insert; if the statement inserted
    // nothing, it is the earlier value.
    return sqlite3_last_insert_rowid(db_);
}

// Rows changed by the latest INSERT, UPDATE or DELETE on this connection.
int FileConnection::changes() const { return sqlite3_changes(db_); }

// With autocommit off, a transaction is open. A connection without a handle counts as having none.
bool FileConnection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// The write lock at once: two writers never both read and then one fail at
// its first write.
void FileConnection::begin() { execute("BEGIN IMMEDIATE", {}); }
void FileConnection::commit() { execute("COMMIT", {}); }
void FileConnection::rollback() { execute("ROLLBACK", {}); }
// Savepoint names are placed in the SQL text as given, not bound, so they must be plain
// identifiers.
void FileConnection::savepoint(std::string_view name) { execute(fmt::format("SAVEPOINT {}", name), {}); }
void FileConnection::releaseSavepoint(std::string_view name) { execute(fmt::format("RELEASE {}", name), {}); }
void FileConnection::rollbackToSavepoint(std::string_view name) { execute(fmt::format("ROLLBACK TO {}", name), {}); }
// The transaction holds the whole file already.
void FileConnection::lockForNumbering(std::string_view) {}

bool FileConnection::tableExists(std::string_view table)
{
    // COLLATE NOCASE matches a table name in any letter case.
    std::unique_ptr<StatementDriver> s =
        prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    s->bind({Value(table)});
    return s->step();
}

bool FileConnection::columnExists(std::string_view table, std::string_view column)
{
    // cid, name, type, notnull, dflt_value, pk
    for (const auto& row : textRows(*this, fmt::format("PRAGMA table_info({})", literal(table))))
        if (lowerName(row[1]) == lowerName(column)) return true;
    return false;
}

void FileConnection::createTable(const Table& table) { execute(createTableSql(table, dialect()), {}); }

void FileConnection::addColumn(const Table& table, const Column& column)
{
    execute(addColumnSql(table, column, dialect()), {});
}

void FileConnection::createIndex(const Index& index) { execute(createIndexSql(index), {}); }

void FileConnection::protectRows(std::string_view table)
{
    // Makes two triggers, such as BANK_no_update and BANK_no_delete. readCatalogue counts them by
    // their RAISE(ABORT text. A second call for the same table fails because the trigger names
    // already exist.
    for (const char* change : {"UPDATE", "DELETE"})
        execute(fmt::format("CREATE TRIGGER {0}_no_{1} BEFORE {2} ON {0} BEGIN SELECT RAISE(ABORT, 'the rows of "
                            "{0} are never changed or deleted'); END",
                            table, lowerName(change), change),
                {});
}

// Ids are numbered from what the file holds (TData::newId).
void FileConnection::createSequence(const IdSequence&) {}
// No sequences exist, so callers number ids from what the file holds.
std::optional<std::int64_t> FileConnection::nextSequenceValue(const IdSequence&) { return std::nullopt; }
void FileConnection::catchUpNumbering(const std::vector<Table>&, const std::vector<IdSequence>&) {}

std::string FileConnection::insertKeepingRowIdentity(std::string_view table, std::string_view columns,
                                                     std::string_view marks) const
{
    // INTEGER PRIMARY KEY takes an explicit value, so a plain INSERT keeps the given ids.
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, marks);
}

int FileConnection::layoutVersion()
{
    // user_version is 0 on a file that never recorded one.
    std::unique_ptr<StatementDriver> version = prepare("PRAGMA user_version");
    version->step();
    return static_cast<int>(version->integer(0));
}

void FileConnection::recordLayoutVersion(int version)
{
    // A pragma takes no bound values; the version is our own number.
    execute(fmt::format("PRAGMA user_version = {}", version), {});
}

// A file is made with its tables.
bool FileConnection::holdsALayout() { return true; }

Catalogue FileConnection::readCatalogue()
{
    Catalogue catalogue;
    // Leaves out SQLite's internal tables, whose names start with sqlite_.
    for (const auto& row : textRows(*this, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                           "'sqlite%' ORDER BY name")) {
        CatalogueTable table{lowerName(row[0]), {}};
        // cid, name, type, notnull, dflt_value, pk
        for (const auto& c : textRows(*this, fmt::format("PRAGMA table_info({})", literal(row[0])))) {
            CatalogueColumn column;
            column.name = lowerName(c[1]);
            column.type = lowerName(c[2]);
            // pk gives the column's position in the key, counting from 1, so any nonzero value
            // marks a key member. A NULL default reads as empty.
            column.notNull = c[3] == "1";
            column.defaultValue = c[4];
            column.primaryKey = c[5] != "0";
            table.columns.push_back(column);
        }
        // seq, name, unique, origin, partial: the key's and the unique
        // constraints' indexes mark their column; indexes made on purpose
        // are listed.
        for (const auto& i : textRows(*this, fmt::format("PRAGMA index_list({})", literal(row[0])))) {
            std::vector<std::string> columns;
            for (const auto& ic : textRows(*this, fmt::format("PRAGMA index_info({})", literal(i[1]))))
                columns.push_back(lowerName(ic[2]));
            // Origin "c" is an index made with CREATE INDEX and "u" a UNIQUE constraint; the
            // primary key's own index ("pk") is skipped. Only one-column unique constraints mark a
            // column, and a key column is never marked unique.
            if (i[3] == "c") {
                catalogue.indexes.push_back({lowerName(i[1]), table.name, columns, i[2] == "1"});
            } else if (i[3] == "u" && columns.size() == 1) {
                for (CatalogueColumn& c : table.columns)
                    if (c.name == columns[0] && !c.primaryKey) c.unique = true;
            }
        }
        // id, seq, table, from, to, ...
        for (const auto& f : textRows(*this, fmt::format("PRAGMA foreign_key_list({})", literal(row[0]))))
            for (CatalogueColumn& c : table.columns)
                if (c.name == lowerName(f[3])) c.references = lowerName(f[2] + "." + f[4]);
        // A reference reads as "table.column", lowered.
        catalogue.tables.push_back(std::move(table));
    }
    // A table is protected when both its changes are refused.
    std::map<std::string, int> refusals;
    // Every trigger that aborts counts, whatever its name. A table needs at least two to be listed
    // as protected.
    for (const auto& row : textRows(*this, "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'trigger'"))
        if (row[1].find("RAISE(ABORT") != std::string::npos) ++refusals[lowerName(row[0])];
    for (const auto& [table, count] : refusals)
        if (count >= 2) catalogue.protectedTables.push_back(table);
    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    // Sorting after lowering gives an order that ignores the letter case of the stored names.
    std::sort(catalogue.tables.begin(), catalogue.tables.end(), byName);
    std::sort(catalogue.indexes.begin(), catalogue.indexes.end(), byName);
    return catalogue;
}

// Null for any driver that is not a file connection.
FileConnection* asFile(ConnectionDriver* driver) { return dynamic_cast<FileConnection*>(driver); }

} // namespace pemvora::data
