#pragma once
// The PostgreSQL side of Connection and Statement, on libpq.
//
// Statements are written once, with "?" (or "?N") for their values, and run on
// either engine: here each "?" outside quoted text and comments becomes "$n".
// Values travel as text (NULL as no value) and the server infers their types
// from the statement; results come back as text and are turned into our
// values by the column's type: integers, reals, time stamps, text.
//
// A connection the server dropped (a restart of the server, a network that
// went away for a while) is made again: a statement that only reads runs again
// on the new one at once, one that writes fails (it may or may not have been
// done) and the next statement connects again; what was prepared before is
// prepared again. Within
// a transaction that lost its connection nothing connects again until the
// transaction is rolled back: the server rolled back its part already, and a
// COMMIT on a new connection would report as stored what was lost.

#include "app/data/connection.h"
#include "platform/value/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pemvora::data {

// "?" and "?N" placeholders as "$n", outside quoted text and comments.
// Throws DatabaseError (Usage) for a statement that mixes both kinds.
std::string numberPlaceholders(std::string_view sql);

// The address as it may be shown: the password of a URI left out.
std::string addressWithoutPassword(std::string_view address);

class PgSession;

class PgStatement {
public:
    PgStatement(PgSession& session, std::string name, pg_result* description, std::string sql,
                std::string serverSql);
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(const std::vector<Value>& params);
    bool step();
    void reset();
    int columnCount() const;
    std::string columnName(int column) const;
    const char* declType(int column) const;
    const char* tableName(int column) const;
    const char* originName(int column) const;
    Value value(int column) const;

private:
    PgSession& session_;
    std::string name_;
    std::string sql_;
    std::string serverSql_;      // as prepared, with $n
    unsigned connection_ = 0;    // the session's connection it was prepared on
    pg_result* description_ = nullptr;
    pg_result* result_ = nullptr;
    int row_ = -1;
    int parameterCount_ = 0;
    std::vector<std::optional<std::string>> params_;
};

class PgSession {
public:
    // Connects to the server at `address` (a libpq URI). A statement waits
    // at most `lockTimeoutMs` for a row or table another seat holds. Throws
    // DatabaseError naming the address without its password.
    PgSession(const std::string& address, const std::string& password, int lockTimeoutMs);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    PgStatementPtr prepare(std::string_view sql);
    // One statement with its values, in one round trip.
    void execute(std::string_view sql, const std::vector<Value>& params);
    int changes() const { return changes_; }
    bool inTransaction() const;
    const std::string& shownAddress() const { return shown_; }

    // Throws the DatabaseError for a failed result (which it clears).
    [[noreturn]] void raise(pg_result* result, std::string_view context);
    // Runs the statement with text values; the caller owns the result. Failures throw.
    pg_result* run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                   std::string_view context);
    void noteChanges(pg_result* result);
    // Frees the statement prepared on `connection` (no more than forgotten
    // when that connection is gone).
    void release(const std::string& statementName, unsigned connection);

    // Connects again when the server dropped the connection, before `sql`
    // runs; refuses anything but a ROLLBACK while a transaction that lost its
    // connection has not been rolled back. Throws DatabaseError.
    void reconnectIfDropped(std::string_view sql);
    // After a failed call: whether the server dropped the connection outside
    // a transaction, so that a call that changes nothing may be made again.
    bool mayRetryAfterDrop(const pg_result* result);
    // Counts the connections made: a statement prepared on an earlier one is
    // prepared again.
    unsigned connection() const { return connection_; }
    // Notes, after a call that reached the server, whether a transaction is open.
    void noteTransaction();

    // The table and column names of a result column's origin (cached).
    const std::string* tableName(unsigned table);
    const std::string* columnName(unsigned table, int column);

    pg_conn* handle() const { return conn_; }

private:
    void readTable(unsigned table);
    // Whether the call that gave `result` failed because the connection is gone.
    bool isDrop(const pg_result* result) const;

    pg_conn* conn_ = nullptr;
    unsigned connection_ = 1;
    bool dropped_ = false;           // a failure said the connection is gone
    bool transactionOpen_ = false;   // as the server last said
    bool transactionLost_ = false;   // its connection dropped; only a ROLLBACK ends it
    std::string shown_;
    int changes_ = 0;
    unsigned long nextStatement_ = 1;
    std::vector<std::string> toRelease_;
    std::map<unsigned, std::string> tables_;
    std::map<std::pair<unsigned, int>, std::string> columns_;
};

// A value as the text the server reads for it; nothing for NULL.
std::optional<std::string> valueAsServerText(const Value& value);

} // namespace pemvora::data
