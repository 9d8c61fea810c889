#pragma once
// A connection to the cheque database: one password-protected SQLCipher file,
// or a database on a PostgreSQL server when the address is a libpq URI
// ("postgresql://..." or "postgres://..."). Callers write one statement for
// both, with "?" for each value; each engine is a driver behind the one
// interface of driver.h (file_driver.h, server_driver.h).
//
// An existing database is opened and never created: a missing file is an
// error, so a mistyped path can never leave a new empty database behind. A
// server database is never created either; its password comes from the
// address, the caller, or libpq's own ~/.pgpass, and is never kept by us.

#include "app/data/databaseerror.h"
#include "app/data/driver.h"
#include "platform/value/value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::data {

inline constexpr int kDefaultBusyTimeoutMs = 2000;

class Connection;

enum class Engine { File, Server };

// True for a libpq URI: the database is on a PostgreSQL server.
bool isServerAddress(std::string_view address);

// The address as it may be shown: the password of a URI left out.
std::string addressWithoutPassword(std::string_view address);

// One prepared statement; move-only, finalised on destruction.
class Statement {
public:
    Statement() = default;
    explicit Statement(std::unique_ptr<StatementDriver> driver) : driver_(std::move(driver)) {}

    // Binds the values to the parameters 1..n; too many values is an error.
    void bind(const std::vector<Value>& params) { driver_->bind(params); }
    // Runs to the next row: true while there is one.
    bool step() { return driver_->step(); }
    void reset() { driver_->reset(); }

    int columnCount() const { return driver_->columnCount(); }
    std::string columnName(int column) const { return driver_->columnName(column); }
    const char* declType(int column) const { return driver_->declType(column); }     // may be null (an expression)
    const char* tableName(int column) const { return driver_->tableName(column); }   // or null
    const char* originName(int column) const { return driver_->originName(column); } // or null
    Value value(int column, bool dateColumn = false) const { return driver_->value(column, dateColumn); }

    // The current row's cells by kind, for readers of many rows (driver.h).
    CellKind kind(int column) const { return driver_->kind(column); }
    std::int64_t integer(int column) const { return driver_->integer(column); }
    double real(int column) const { return driver_->real(column); }
    std::string_view text(int column) const { return driver_->text(column); }

private:
    std::unique_ptr<StatementDriver> driver_;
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
    bool isOpen() const { return driver_ != nullptr; }
    // The file, or the server address without its password: for messages.
    const std::string& path() const { return path_; }
    // Which engine: only for what is meant to differ between them and says
    // so (a file's backup, a server's own tools).
    Engine engine() const { return engine_; }

    // Prepares exactly one statement (trailing blanks and one ";" allowed).
    Statement prepare(std::string_view sql) { return Statement(driver().prepare(sql)); }
    // Prepares, binds and runs one statement to its end.
    void execute(std::string_view sql, const std::vector<Value>& params = {}) { driver().execute(sql, params); }
    // Runs one INSERT and returns the row identity of the new row.
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params = {})
    {
        return driver().insert(sql, params);
    }
    // Whether the database has a table of that name (as the statement writes it).
    bool tableExists(std::string_view table) { return driver().tableExists(table); }
    int changes() const { return driver().changes(); }
    bool inTransaction() const { return driver_ && driver_->inTransaction(); }

    // The engine's driver: for the schema and the transactions.
    ConnectionDriver& driver() const;

private:
    std::unique_ptr<ConnectionDriver> driver_;
    std::string path_;
    Engine engine_ = Engine::File;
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
