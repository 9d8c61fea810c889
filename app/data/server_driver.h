// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The driver of a database on a PostgreSQL server, on libpq.
//
// Statements are written once, with "?" (or "?N") for their values, and run on
// either engine: here each "?" outside quoted text and comments becomes "$n".
// Values travel as text (NULL as no value) and the server infers their types
// from the statement; results come back as text and are turned into our
// values by the column's type: integers, reals, time stamps, text.
//
// Every table has its row identity as a column "rowid" (the order rows were
// stored in, as a file keeps it); ids that several seats take at once come
// from sequences; the layout version is the one row of a table of its own.
//
// A connection the server dropped (a restart of the server, a network that
// went away for a while) is made again: a statement that only reads runs again
// on the new one at once, one that writes fails (it may or may not have been
// done) and the next statement connects again; what was prepared before is
// prepared again. Within a transaction that lost its connection nothing
// connects again until the transaction is rolled back: the server rolled back
// its part already, and a COMMIT on a new connection would report as stored
// what was lost.

#include "app/data/driver.h"
#include "app/data/schema_model.h"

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

// A value as the text the server reads for it; nothing for NULL.
std::optional<std::string> valueAsServerText(const Value& value);

class ServerConnection;

class ServerStatement final : public StatementDriver {
public:
    ServerStatement(ServerConnection& session, std::string name, pg_result* description, std::string sql,
                    std::string serverSql);
    ~ServerStatement() override;

    void bind(const std::vector<Value>& params) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    std::string columnName(int column) const override;
    const char* declType(int column) const override;
    const char* tableName(int column) const override;
    const char* originName(int column) const override;
    // The server's columns carry their types: a date is a date whatever asked.
    Value value(int column, bool dateColumn) const override;
    CellKind kind(int column) const override;
    std::int64_t integer(int column) const override;
    double real(int column) const override;
    std::string_view text(int column) const override;

private:
    bool onRow(int column) const;

    ServerConnection& session_;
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

class ServerConnection final : public ConnectionDriver {
public:
    // Connects to the server at `address` (a libpq URI). A statement waits
    // at most `lockTimeoutMs` for a row or table another seat holds. Throws
    // DatabaseError naming the address without its password.
    ServerConnection(const std::string& address, const std::string& password, int lockTimeoutMs);
    ~ServerConnection() override;

    const std::string& shownName() const override { return shown_; }
    std::unique_ptr<StatementDriver> prepare(std::string_view sql) override;
    void execute(std::string_view sql, const std::vector<Value>& params) override;
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params) override;
    int changes() const override { return changes_; }

    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void savepoint(std::string_view name) override;
    void releaseSavepoint(std::string_view name) override;
    void rollbackToSavepoint(std::string_view name) override;
    void lockForNumbering(std::string_view table) override;

    bool enforces(Enforcement enforcement) const override { return dialect().enforces(enforcement); }
    bool tableExists(std::string_view table) override;
    bool columnExists(std::string_view table, std::string_view column) override;
    void createTable(const Table& table) override;
    void addColumn(const Table& table, const Column& column) override;
    void createIndex(const Index& index) override;
    void protectRows(std::string_view table) override;
    void createSequence(const IdSequence& sequence) override;
    std::optional<std::int64_t> nextSequenceValue(const IdSequence& sequence) override;
    void catchUpNumbering(const std::vector<Table>& tables, const std::vector<IdSequence>& sequences) override;
    std::string insertKeepingRowIdentity(std::string_view table, std::string_view columns,
                                         std::string_view marks) const override;
    int layoutVersion() override;
    void recordLayoutVersion(int version) override;
    bool holdsALayout() override;
    Catalogue readCatalogue() override;

    static const SqlDialect& dialect();
    // How the server's catalogue names each type.
    static std::string reportedType(ColumnType type);

    // ---- For the statements ----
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
    std::int64_t largest(const std::string& sql, const std::vector<Value>& params = {});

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

} // namespace pemvora::data
