#pragma once
// A connection to the cheque database: one password-protected SQLCipher file,
// or a database on a PostgreSQL server when the address is a libpq URI
// ("postgresql://..." or "postgres://..."). Callers write one statement for
// both, with "?" for each value; the server's side is in pgengine.h.
//
// Opening a file keys the connection before any statement and then reads from
// the file, because a wrong key only shows at the first read. An existing
// database is opened read-write and never created: a missing file is an error,
// so a mistyped path can never leave a new empty database behind. A server
// database is never created either; its password comes from the address, the
// caller, or libpq's own ~/.pgpass, and is never kept by us.

#include "app/data/databaseerror.h"
#include "platform/value/value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pemvora::file { class ProtectedFile; }

namespace pemvora::data {

inline constexpr int kDefaultBusyTimeoutMs = 2000;

class Connection;
class PgSession;
class PgStatement;

enum class Engine { File, Server };

// Deleters defined where the server's side is complete.
struct PgStatementDeleter { void operator()(PgStatement* stmt) const; };
struct PgSessionDeleter { void operator()(PgSession* session) const; };
using PgStatementPtr = std::unique_ptr<PgStatement, PgStatementDeleter>;
using PgSessionPtr = std::unique_ptr<PgSession, PgSessionDeleter>;

// True for a libpq URI: the database is on a PostgreSQL server.
bool isServerAddress(std::string_view address);

// One prepared statement; move-only, finalised on destruction.
class Statement {
public:
    Statement() = default;
    Statement(Connection& connection, sqlite3_stmt* stmt) : connection_(&connection), stmt_(stmt) {}
    Statement(Connection& connection, PgStatementPtr stmt);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds the values to the parameters 1..n; too many values is an error.
    void bind(const std::vector<Value>& params);
    // Runs to the next row: true while there is one.
    bool step();
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    const char* declType(int column) const;     // may be null (an expression)
    const char* tableName(int column) const;    // the table a column comes from, or null
    const char* originName(int column) const;   // its name in that table, or null
    Value value(int column, bool dateColumn = false) const;

    // The file's statement; null on a server.
    sqlite3_stmt* handle() const { return stmt_; }

private:
    Connection* connection_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    PgStatementPtr pg_;
};

class Connection {
public:
    enum class Mode { Existing, CreateNew };

    Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Opens (Existing) or creates (CreateNew: the file must not exist yet) the
    // database at `path` with the password. Throws DatabaseError with a message
    // that names the file: missing, wrong password / not a database, locked.
    // Opening an open connection does nothing. For a server address the
    // password is the file's and is not used: `serverPassword` (when not
    // empty) is sent to the server instead, and the mode does not matter (the
    // database must exist on the server).
    void open(const std::string& path, const std::string& password, Mode mode = Mode::Existing,
              int busyTimeoutMs = kDefaultBusyTimeoutMs, const std::string& serverPassword = {});
    void close();
    bool isOpen() const { return db_ != nullptr || pg_ != nullptr; }
    // The file, or the server address without its password: for messages.
    const std::string& path() const { return path_; }
    Engine engine() const { return pg_ ? Engine::Server : Engine::File; }

    // Prepares exactly one statement (trailing blanks and one ";" allowed).
    Statement prepare(std::string_view sql);
    // Prepares, binds and runs one statement to its end.
    void execute(std::string_view sql, const std::vector<Value>& params = {});

    // Runs one INSERT and returns the rowid of the new row.
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params = {});
    // Whether the database has a table of that name (as the statement writes it).
    bool tableExists(std::string_view table);

    std::int64_t lastInsertRowid() const;   // the file only
    int changes() const;
    bool inTransaction() const;

    // Throws the DatabaseError for an SQLite result code, with `context` first.
    [[noreturn]] void raise(int rc, std::string_view context) const;

    // The file's connection; null on a server.
    sqlite3* handle() const { return db_; }
    PgSession* server() const { return pg_.get(); }

private:
    sqlite3* db_ = nullptr;
    PgSessionPtr pg_;
    std::string path_;
    // No output of the program is written over the open file or its backups.
    std::unique_ptr<file::ProtectedFile> protected_;
};

// One transaction (or a savepoint inside an open one). Rolls back unless
// commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection& connection_;
    bool nested_ = false;
    bool done_ = false;
};

} // namespace pemvora::data
