#include "app/data/connection.h"

#include "app/data/backup.h"
#include "app/data/pgengine.h"
#include "app/data/sqlvalue.h"
#include "platform/file/safe_file.h"

#include <sqlcipher/sqlite3.h>

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pemvora::data {

bool isServerAddress(std::string_view address)
{
    return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

// ---- Statement ----

Statement::Statement(Connection& connection, PgStatementPtr stmt)
    : connection_(&connection), pg_(std::move(stmt))
{
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_), pg_(std::move(other.pg_))
{
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        connection_ = other.connection_;
        stmt_ = other.stmt_;
        pg_ = std::move(other.pg_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bind(const std::vector<Value>& params)
{
    if (pg_) return pg_->bind(params);
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<int>(params.size()) > expected)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The statement takes {} parameter(s) but {} were given",
                                        expected, params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int rc = bindValue(stmt_, static_cast<int>(i) + 1, params[i]);
        if (rc != SQLITE_OK) connection_->raise(rc, "Cannot bind a parameter");
    }
}

bool Statement::step()
{
    if (pg_) return pg_->step();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const char* sql = sqlite3_sql(stmt_);
    connection_->raise(rc, fmt::format("Statement failed ({})", sql ? sql : ""));
}

void Statement::reset()
{
    if (pg_) return pg_->reset();
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return pg_ ? pg_->columnCount() : sqlite3_column_count(stmt_); }
std::string Statement::columnName(int column) const
{
    if (pg_) return pg_->columnName(column);
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}
const char* Statement::declType(int column) const
{
    return pg_ ? pg_->declType(column) : sqlite3_column_decltype(stmt_, column);
}
const char* Statement::tableName(int column) const
{
    return pg_ ? pg_->tableName(column) : sqlite3_column_table_name(stmt_, column);
}
const char* Statement::originName(int column) const
{
    return pg_ ? pg_->originName(column) : sqlite3_column_origin_name(stmt_, column);
}
Value Statement::value(int column, bool dateColumn) const
{
    // The server's columns carry their types; a file's dates are text.
    return pg_ ? pg_->value(column) : columnValue(stmt_, column, dateColumn);
}

// ---- Connection ----

namespace {

DatabaseError notAChequeDatabase(const std::string& path)
{
    return DatabaseError(DbErrorKind::NotADatabase,
                         fmt::format("The database file '{}' cannot be read: the password is "
                                     "wrong or the file is not a cheque database",
                                     path));
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::raise(int rc, std::string_view context) const
{
    const int primary = rc & 0xff;
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    switch (primary) {
    case SQLITE_NOTADB:
        throw notAChequeDatabase(path_);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DatabaseError(DbErrorKind::Locked,
                            fmt::format("{}: the database file '{}' is locked by another program; "
                                        "try again when it is free",
                                        context, path_));
    case SQLITE_READONLY:
        throw DatabaseError(DbErrorKind::ReadOnly,
                            fmt::format("{}: the database file '{}' cannot be written ({})",
                                        context, path_, detail));
    case SQLITE_CONSTRAINT:
        throw DatabaseError(DbErrorKind::Constraint, fmt::format("{}: {}", context, detail));
    case SQLITE_FULL: {
        // "database or disk is full": SQLite keeps no errno for a short write,
        // and its page limit is far beyond any cheque database: the disk is.
        const int system = db_ ? sqlite3_system_errno(db_) : 0;
        const int code = system != 0 ? system : ENOSPC;
        throw DatabaseError(DbErrorKind::Other, fmt::format("{}: the database file '{}' cannot be written ({})",
                                                            context, path_,
                                                            std::strerror(code)));
    }
    default:
        throw DatabaseError(DbErrorKind::Other, fmt::format("{}: {}", context, detail));
    }
}

void Connection::open(const std::string& path, const std::string& password, Mode mode,
                      int busyTimeoutMs, const std::string& serverPassword)
{
    if (isOpen()) return;
    if (isServerAddress(path)) {
        path_ = addressWithoutPassword(path);
        pg_ = PgSessionPtr(new PgSession(path, serverPassword, busyTimeoutMs));
        return;
    }
    path_ = path;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (mode == Mode::Existing && !exists)
        throw DatabaseError(DbErrorKind::MissingFile,
                            fmt::format("The database file '{}' does not exist", path));
    if (mode == Mode::CreateNew && exists)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The file '{}' exists already", path));
    // SQLite takes an empty file for an empty database; it holds no cheques.
    if (mode == Mode::Existing && std::filesystem::is_regular_file(path, ec)
        && std::filesystem::file_size(path, ec) == 0 && !ec)
        throw notAChequeDatabase(path);

    // A connection is used by one thread (the programs have no other), so
    // SQLite need not lock it at every call: reading 100,000 rows calls it a
    // million times.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::CreateNew) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        if ((rc & 0xff) == SQLITE_CANTOPEN && !std::filesystem::exists(path, ec))
            throw DatabaseError(DbErrorKind::MissingFile,
                                fmt::format("The database file '{}' does not exist", path));
        throw DatabaseError(DbErrorKind::Other,
                            fmt::format("Cannot open the database file '{}': {}", path, detail));
    }
    db_ = db;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
        // An empty password means no encryption (SQLCipher refuses an empty key).
        if (!password.empty()) {
            rc = sqlite3_key(db_, password.data(), static_cast<int>(password.size()));
            if (rc != SQLITE_OK) raise(rc, fmt::format("Cannot open the database file '{}'", path));
        }
        // The key is only checked when the first page is read.
        Statement check = prepare("SELECT count(*) FROM sqlite_master");
        check.step();
        protected_ = std::make_unique<file::ProtectedFile>(path, backupFolderFor(path).string());
    } catch (const DatabaseError& e) {
        close();
        if (e.kind() == DbErrorKind::Locked)
            throw DatabaseError(DbErrorKind::Locked,
                                fmt::format("The database file '{}' is locked by another program; "
                                            "try again when it is free",
                                            path));
        throw;
    }
}

void Connection::close()
{
    pg_.reset();
    protected_.reset();
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

Statement Connection::prepare(std::string_view sql)
{
    if (pg_) return Statement(*this, pg_->prepare(sql));
    if (!db_) throw DatabaseError(DbErrorKind::Usage, "The database connection is not open");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc, fmt::format("Cannot run the statement ({})", sql));
    }
    if (!stmt)
        throw DatabaseError(DbErrorKind::Usage, fmt::format("The statement is empty ({})", sql));
    Statement result(*this, stmt);
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
            throw DatabaseError(DbErrorKind::Usage,
                                fmt::format("Only one statement can be run at a time ({})", sql));
    return result;
}

void Connection::execute(std::string_view sql, const std::vector<Value>& params)
{
    if (pg_) return pg_->execute(sql, params);
    Statement stmt = prepare(sql);
    stmt.bind(params);
    while (stmt.step()) {
    }
}

std::int64_t Connection::insert(std::string_view sql, const std::vector<Value>& params)
{
    if (!pg_) {
        execute(sql, params);
        return lastInsertRowid();
    }
    // Every table of a server database has its identity column "rowid".
    Statement stmt = prepare(std::string(sql) + " RETURNING rowid");
    stmt.bind(params);
    if (!stmt.step()) throw DatabaseError(DbErrorKind::Other, fmt::format("The row was not stored ({})", sql));
    return stmt.value(0).toInteger();
}

bool Connection::tableExists(std::string_view table)
{
    // A server folds unquoted names to small letters.
    Statement s = prepare(pg_ ? "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                "AND tablename = lower(?)"
                              : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    s.bind({Value(table)});
    return s.step();
}

std::int64_t Connection::lastInsertRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int Connection::changes() const { return pg_ ? pg_->changes() : sqlite3_changes(db_); }
bool Connection::inTransaction() const
{
    if (pg_) return pg_->inTransaction();
    return db_ && !sqlite3_get_autocommit(db_);
}

// ---- Transaction ----

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    nested_ = connection_.inTransaction();
    // A file takes its write lock at once, so that two writers never both
    // read and then one fail at its first write.
    const char* begin = connection_.engine() == Engine::File ? "BEGIN IMMEDIATE" : "BEGIN";
    connection_.execute(nested_ ? "SAVEPOINT pemvora_write" : begin);
}

void Transaction::commit()
{
    connection_.execute(nested_ ? "RELEASE pemvora_write" : "COMMIT");
    done_ = true;
}

Transaction::~Transaction()
{
    if (done_) return;
    try {
        if (nested_) {
            connection_.execute("ROLLBACK TO pemvora_write");
            connection_.execute("RELEASE pemvora_write");
        } else if (connection_.inTransaction()) {
            connection_.execute("ROLLBACK");
        }
    } catch (const DatabaseError&) {
        // Nothing more can be done here; SQLite rolls back on close.
    }
}

} // namespace pemvora::data
