// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/server_driver.h"

#include "app/data/connection.h"

#include "app/data/databaseerror.h"
#include "app/data/sqlvalue.h"
#include "platform/value/numbertext.h"

#include <libpq-fe.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace pemvora::data {

namespace {

// Type oids of the server's built-in types (pg_type.dat).
enum : unsigned {
    // Only these oids get their own handling in declType, value and kind. Any other type is read
    // as text.
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kText = 25, kVarchar = 1043,
};

// Trims trailing newlines and spaces from a libpq message and turns null into empty text. Newlines
// inside the message stay.
std::string firstLine(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace

// Rewrites ? and ?N placeholders into the server's $N form. Quoted text and comments are copied as
// they are, so a ? inside them stays. For example, "WHERE b = ? AND c = '?'" gives "WHERE b = $1
// AND c = '?'", and "?2, ?1" gives "$2, $1".
std::string numberPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int counted = 0;
    bool numbered = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // Scans to the closing quote of the same kind, stepping over doubled pairs such as
        // 'it''s'. An unclosed quote runs to the end of the text.
        if (c == '\'' || c == '"') {
            // Quoted text or a quoted name, its doubled quotes included.
            std::size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // The min keeps the copy inside the text when no closing quote was found. Setting i to
            // j lets the loop's increment step past the quote.
            out.append(sql.substr(i, std::min(j + 1, sql.size()) - i));
            i = j;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            std::size_t j = i + 1;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            // A ? followed by digits keeps its number. Once one appears, a plain ? anywhere after
            // it throws.
            if (j > i + 1) {
                if (counted > 0)
                    throw DatabaseError(DbErrorKind::Usage,
                                        fmt::format("The statement mixes ? and ?N parameters ({})", sql));
                numbered = true;
                out += '$';
                out.append(sql.substr(i + 1, j - i - 1));
                i = j - 1;
            } else {
                if (numbered)
                    throw DatabaseError(DbErrorKind::Usage,
                                        fmt::format("The statement mixes ? and ?N parameters ({})", sql));
                // Plain marks are numbered in order of appearance, from $1.
                out += fmt::format("${}", ++counted);
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Gives the text libpq sends for a parameter; nullopt is sent as SQL NULL. Booleans become "1" or
// "0", and date-times use the same SQL text as dateTimeToSql.
std::optional<std::string> valueAsServerText(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null: return std::nullopt;
    case ValueKind::Integer: return std::to_string(value.integer());
    case ValueKind::Double: return fmt::format("{}", value.dbl());
    case ValueKind::Boolean: return std::string(value.boolean() ? "1" : "0");
    case ValueKind::String: return value.string();
    case ValueKind::DateTime: return dateTimeToSql(value.dateTime());
    }
    // Reached only for a kind the switch does not list.
    return std::nullopt;
}

namespace {

// ASCII letters are lowered, so "Password" matches. The other two search terms are looked for as
// they stand.
bool namesThePassword(std::string_view message)
{
    std::string lower(message);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("password") != std::string::npos || lower.find("密码") != std::string::npos ||
           lower.find("口令") != std::string::npos;
}

} // namespace

// ---- ServerConnection ----

ServerConnection::ServerConnection(const std::string& address, const std::string& password, int lockTimeoutMs)
    : shown_(addressWithoutPassword(address))
{
    // The max turns a zero or negative setting into 1 ms. The ISO date style and UTC zone are what
    // ServerStatement::value relies on when it parses timestamps.
    const std::string options =
        fmt::format("-c DateStyle=ISO,YMD -c TimeZone=UTC -c lock_timeout={}", std::max(lockTimeoutMs, 1));
    // The address may ask for more (sslmode=require); these are the defaults
    // it overrides, and then what the program needs whatever it says.
    std::vector<const char*> keys = {"sslmode", "connect_timeout", "application_name", "dbname"};
    // The final 1 passed to PQconnectdbParams lets libpq read the address, given as dbname, as a
    // connection string. Its settings override the keys before it, while keys after it, such as
    // client_encoding and options, override the address.
    std::vector<const char*> values = {"prefer", "10", "pemvora", address.c_str()};
    // The pointers refer to address, password and options, all of which stay alive through the
    // PQconnectdbParams call.
    if (!password.empty()) keys.push_back("password"), values.push_back(password.c_str());
    keys.push_back("client_encoding"), values.push_back("UTF8");
    keys.push_back("options"), values.push_back(options.c_str());
    // libpq needs the null pair to find the end of both arrays.
    keys.push_back(nullptr), values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string detail = conn_ ? firstLine(PQerrorMessage(conn_)) : "out of memory";
        // True when the server asked for a password and none was given.
        const bool wantsPassword = conn_ && PQconnectionNeedsPassword(conn_);
        // A password that was given and then the connection failed: refused
        // only when the server says so (a missing database, too many
        // connections fail after a right password). libpq gives no code for
        // it; the server's words name the password, in its translations too.
        const bool refused = conn_ && PQconnectionUsedPassword(conn_) && namesThePassword(detail);
        // The constructor throws after this, so the destructor never runs and the handle has to be
        // freed here.
        PQfinish(conn_);
        conn_ = nullptr;
        if (wantsPassword || refused)
            throw DatabaseError(DbErrorKind::Password,
                                fmt::format("The database server '{}' did not accept the password: {}", shown_,
                                            detail));
        throw DatabaseError(DbErrorKind::ConnectionLost,
                            fmt::format("Cannot connect to the database server '{}'; check the network and the "
                                        "server\n{}",
                                        shown_, detail),
                            shown_, detail);
    }
    // Notices (an identity column made, a table already there) are not for the operator.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

ServerConnection::~ServerConnection()
{
    PQfinish(conn_);
}

bool ServerConnection::inTransaction() const
{
    // Reports a lost transaction as still open so the caller sends ROLLBACK, the only statement
    // reconnectIfDropped then lets through. While the connection is down, the state noted last
    // stands in for libpq's.
    if (transactionLost_) return true;   // so that it is rolled back
    if (PQstatus(conn_) != CONNECTION_OK) return transactionOpen_;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void ServerConnection::noteTransaction()
{
    // Called after each successful statement, so that after a drop the connection still knows
    // whether a transaction was open.
    if (PQstatus(conn_) == CONNECTION_OK) transactionOpen_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

namespace {

// Matches exactly the text that rollback() sends.
bool isRollback(std::string_view sql) { return sql == "ROLLBACK"; }

// A statement that only reads: run again on a new connection, it does nothing
// twice.
bool isRead(std::string_view sql)
{
    // Skips leading blanks and parentheses, then compares six letters without regard to case, so
    // "(select" counts. A statement that begins with WITH does not.
    const std::size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos || sql.size() - start < 6) return false;
    std::string word(sql.substr(start, 6));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "SELECT";
}

bool failed(const PGresult* result)
{
    // A null result counts as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

} // namespace

bool ServerConnection::isDrop(const pg_result* result) const
{
    // A connection libpq no longer holds as OK counts as dropped, whatever the result says.
    if (PQstatus(conn_) != CONNECTION_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view code = state ? state : "";
    // A connection exception, or the server ending the session (shut down,
    // restarted, the session terminated by an administrator).
    return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

bool ServerConnection::mayRetryAfterDrop(const pg_result* result)
{
    // Marks the connection dropped, so the next statement reconnects. A retry is allowed only
    // outside a transaction, because on a new connection the statement would run without the work
    // before it.
    if (!isDrop(result)) return false;
    dropped_ = true;
    return !transactionOpen_;
}

void ServerConnection::reconnectIfDropped(std::string_view sql)
{
    // Runs before every statement and does nothing while the connection is up and no transaction
    // was lost.
    const bool dropped = dropped_ || PQstatus(conn_) != CONNECTION_OK;
    if (!dropped && !transactionLost_) return;
    // From here on, every statement except ROLLBACK throws, so a caller cannot go on as if the
    // first part of its change were still stored.
    if (dropped && transactionOpen_) transactionLost_ = true;
    if (transactionLost_) {
        if (!isRollback(sql)) {
            std::string detail = firstLine(PQerrorMessage(conn_));
            if (detail.empty()) detail = "the connection was closed";
            throw DatabaseError(DbErrorKind::ConnectionLost,
                                fmt::format("The connection to the database server '{}' was lost in the middle of "
                                            "a change: nothing of the change was stored\n{}",
                                            shown_, detail),
                                shown_, detail);
        }
        // The server ended the transaction with the connection: the rollback
        // asked for has happened, whether or not a connection can be made now.
        transactionLost_ = false;
    }
    transactionOpen_ = false;
    // PQreset closes the connection and opens it again with the parameters it was made with.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string detail = firstLine(PQerrorMessage(conn_));
        throw DatabaseError(DbErrorKind::ConnectionLost,
                            fmt::format("Cannot connect to the database server '{}' again; check the network and "
                                        "the server\n{}",
                                        shown_, detail),
                            shown_, detail);
    }
    dropped_ = false;
    // What was prepared on the dropped connection is gone with it.
    ++connection_;
    toRelease_.clear();
}

void ServerConnection::raise(pg_result* result, std::string_view context)
{
    // Always throws. The code, the drop test and the message are read before PQclear frees the
    // result. The tests run in order: constraint class, lock codes, drop, write refusal, disk,
    // then everything else.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const bool drop = isDrop(result);
    std::string detail = result ? firstLine(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : "";
    if (detail.empty()) detail = firstLine(PQerrorMessage(conn_));
    PQclear(result);
    if (code.rfind("23", 0) == 0) throw DatabaseError(DbErrorKind::Constraint, fmt::format("{}: {}", context, detail));
    if (code == "40001" || code == "40P01" || code == "55P03")
        throw DatabaseError(DbErrorKind::Locked,
                            fmt::format("{}: the database '{}' is busy with another seat's change; try again "
                                        "({})",
                                        context, shown_, detail),
                            shown_, detail);
    if (drop) {
        dropped_ = true;
        // A drop inside a transaction marks it lost, so reconnectIfDropped refuses everything
        // until a ROLLBACK.
        if (transactionOpen_) transactionLost_ = true;
        throw DatabaseError(DbErrorKind::ConnectionLost,
                            fmt::format("The connection to the database server '{}' was lost; the next action "
                                        "connects again\n{}: {}",
                                        shown_, context, detail),
                            shown_, detail);
    }
    // No right to write, or a server, database or user that only reads.
    if (code == "42501" || code == "25006")
        throw DatabaseError(DbErrorKind::WriteRefused,
                            fmt::format("The database server refuses changes to the database '{}'; ask its "
                                        "administrator\n{}: {}",
                                        shown_, context, detail),
                            shown_, detail);
    if (code == "53100")
        throw DatabaseError(DbErrorKind::DiskFull,
                            fmt::format("The disk of the database server '{}' is full; ask its administrator\n{}: {}",
                                        shown_, context, detail),
                            shown_, detail);
    throw DatabaseError(DbErrorKind::Other, fmt::format("{}: {}", context, detail));
}

void ServerConnection::noteChanges(pg_result* result)
{
    // PQcmdTuples gives the row count as text, and empty text for commands without one, which
    // becomes 0.
    const char* tuples = PQcmdTuples(result);
    changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
}

// Sends the text in one round trip with parameters in text form; a null parameter is sent as SQL
// NULL. A read is retried once after a drop outside a transaction. The caller owns the returned
// result and must PQclear it.
pg_result* ServerConnection::run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                          std::string_view context)
{
    reconnectIfDropped(sql);
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const auto exec = [&] {
        return PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0);
    };
    PGresult* result = exec();
    if (failed(result) && isRead(sql) && mayRetryAfterDrop(result)) {
        PQclear(result);
        reconnectIfDropped(sql);
        result = exec();
    }
    if (failed(result)) raise(result, context);
    noteTransaction();
    return result;
}

void ServerConnection::release(const std::string& statementName, unsigned connection)
{
    // A statement from an earlier connection went with that connection, so nothing is sent for it.
    if (connection != connection_) return;
    // A statement of a failed transaction cannot be released until it ends.
    toRelease_.push_back(statementName);
    // Names wait in toRelease_ while the transaction has failed or the connection is down. The
    // next release sends them all in one batch, and its result is not checked.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR || PQstatus(conn_) != CONNECTION_OK) return;
    std::string sql;
    for (const std::string& name : toRelease_) sql += "DEALLOCATE " + name + ";";
    toRelease_.clear();
    PQclear(PQexec(conn_, sql.c_str()));
}

std::unique_ptr<StatementDriver> ServerConnection::prepare(std::string_view sql)
{
    // Placeholders are rewritten first. The reconnect test gets the caller's text, so the ROLLBACK
    // check sees what was asked. Names come from a counter that is never reset, so a name is never
    // used twice, even after a reconnect.
    const std::string text = numberPlaceholders(sql);
    reconnectIfDropped(sql);
    const std::string name = fmt::format("pemvora_{}", nextStatement_++);
    PGresult* prepared = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    if (failed(prepared) && mayRetryAfterDrop(prepared)) {
        // Preparing changes nothing: again on a new connection.
        PQclear(prepared);
        reconnectIfDropped(sql);
        prepared = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    }
    if (failed(prepared)) raise(prepared, fmt::format("Cannot run the statement ({})", sql));
    PQclear(prepared);
    // The description gives the parameter count and the column types. It passes to
    // ServerStatement, which clears it, and on failure the just-prepared name is released before
    // raising.
    PGresult* description = PQdescribePrepared(conn_, name.c_str());
    if (!description || PQresultStatus(description) != PGRES_COMMAND_OK) {
        release(name, connection_);
        raise(description, fmt::format("Cannot run the statement ({})", sql));
    }
    return std::make_unique<ServerStatement>(*this, name, description, std::string(sql), text);
}

void ServerConnection::execute(std::string_view sql, const std::vector<Value>& params)
{
    std::vector<std::optional<std::string>> texts;
    for (const Value& v : params) texts.push_back(valueAsServerText(v));
    // The caller's text is only used in the error message. The statement runs with its
    // placeholders numbered.
    PGresult* result = run(numberPlaceholders(sql), texts, fmt::format("Statement failed ({})", sql));
    noteChanges(result);
    PQclear(result);
}

void ServerConnection::readTable(unsigned table)
{
    // A single query fills both caches for every column of the table with that oid. A table the
    // query does not find gets no entry, so each later lookup queries again.
    PGresult* result = run("SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                           "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                           "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped",
                           {std::to_string(table)}, "Cannot read the columns of a table");
    for (int i = 0; i < PQntuples(result); ++i) {
        tables_[table] = PQgetvalue(result, i, 0);
        columns_[{table, std::atoi(PQgetvalue(result, i, 1))}] = PQgetvalue(result, i, 2);
    }
    PQclear(result);
}

const std::string* ServerConnection::tableName(unsigned table)
{
    // libpq gives oid 0 for a result column that comes from no table, such as an expression.
    if (table == 0) return nullptr;
    if (!tables_.count(table)) readTable(table);
    const auto found = tables_.find(table);
    return found == tables_.end() ? nullptr : &found->second;
}

const std::string* ServerConnection::columnName(unsigned table, int column)
{
    // Only positive numbers name a table column.
    if (table == 0 || column <= 0) return nullptr;
    if (!tables_.count(table)) readTable(table);
    const auto found = columns_.find({table, column});
    return found == columns_.end() ? nullptr : &found->second;
}

// ---- ServerStatement ----

ServerStatement::ServerStatement(ServerConnection& session, std::string name, pg_result* description, std::string sql,
                         std::string serverSql)
    : session_(session), name_(std::move(name)), sql_(std::move(sql)), serverSql_(std::move(serverSql)),
      connection_(session.connection()), description_(description)
{
    // Every parameter slot starts as NULL until bind fills it.
    parameterCount_ = PQnparams(description_);
    params_.assign(static_cast<std::size_t>(parameterCount_), std::nullopt);
}

ServerStatement::~ServerStatement()
{
    PQclear(result_);
    PQclear(description_);
    // The connection number goes along, so a name from a dropped session is never deallocated on
    // the new one.
    session_.release(name_, connection_);
}

void ServerStatement::bind(const std::vector<Value>& params)
{
    if (static_cast<int>(params.size()) > parameterCount_)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The statement takes {} parameter(s) but {} were given", parameterCount_,
                                        params.size()));
    // With fewer values than slots, the rest keep what they held: NULL, or a value from an earlier
    // bind.
    for (std::size_t i = 0; i < params.size(); ++i) params_[i] = valueAsServerText(params[i]);
}

bool ServerStatement::step()
{
    // Executes on the first step after construction or reset, then walks the rows. row_ starts at
    // -1, so the first step moves to row 0, and a result without rows returns false at once.
    if (!result_) {
        std::vector<const char*> values;
        for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
        const auto exec = [&] {
            // After a reconnect, the statement is prepared again under the same name before it
            // executes, and then takes the new connection's number.
            if (connection_ != session_.connection()) {
                // Prepared on a connection the server dropped since: again, under its name.
                PGresult* prepared = PQprepare(session_.handle(), name_.c_str(), serverSql_.c_str(), 0, nullptr);
                if (failed(prepared)) return prepared;
                PQclear(prepared);
                connection_ = session_.connection();
            }
            return PQexecPrepared(session_.handle(), name_.c_str(), parameterCount_, values.data(), nullptr,
                                  nullptr, 0);
        };
        session_.reconnectIfDropped(sql_);
        PGresult* result = exec();
        // The same single retry for reads as run allows.
        if (failed(result) && isRead(sql_) && session_.mayRetryAfterDrop(result)) {
            PQclear(result);
            session_.reconnectIfDropped(sql_);
            result = exec();
        }
        if (failed(result)) session_.raise(result, fmt::format("Statement failed ({})", sql_));
        session_.noteChanges(result);
        session_.noteTransaction();
        result_ = result;
        row_ = -1;
    }
    // row_ stops at the row count, so steps after the end keep returning false without running the
    // statement again.
    if (row_ < PQntuples(result_)) ++row_;
    return row_ < PQntuples(result_);
}

void ServerStatement::reset()
{
    // The bound parameters stay, so the next step runs the statement again with them.
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
}

int ServerStatement::columnCount() const { return PQnfields(description_); }

std::string ServerStatement::columnName(int column) const
{
    const char* name = PQfname(description_, column);
    return name ? name : "";
}

const char* ServerStatement::declType(int column) const
{
    // A computed column has no declared type. Types not listed are reported as TEXT, so an int4
    // column gives "INTEGER" and a json column gives "TEXT".
    if (PQftable(description_, column) == InvalidOid) return nullptr;
    switch (PQftype(description_, column)) {
    case kBool: return "BOOLEAN";
    case kInt2: return "SMALLINT";
    case kInt4: return "INTEGER";
    case kInt8: return "BIGINT";
    case kFloat4: return "REAL";
    case kFloat8: return "DOUBLE PRECISION";
    case kNumeric: return "NUMERIC";
    case kDate: return "DATE";
    case kTimestamp: return "TIMESTAMP";
    case kTimestampTz: return "TIMESTAMP WITH TIME ZONE";
    case kVarchar: return "VARCHAR";
    default: return "TEXT";
    }
}

const char* ServerStatement::tableName(int column) const
{
    const std::string* name = session_.tableName(PQftable(description_, column));
    return name ? name->c_str() : nullptr;
}

const char* ServerStatement::originName(int column) const
{
    const std::string* name = session_.columnName(PQftable(description_, column), PQftablecol(description_, column));
    return name ? name->c_str() : nullptr;
}

bool ServerStatement::onRow(int column) const
{
    // Guards every accessor: nothing has run yet, the statement is before the first or past the
    // last row, or the column is out of range.
    return result_ && row_ >= 0 && row_ < PQntuples(result_) && column >= 0 && column < PQnfields(result_);
}

Value ServerStatement::value(int column, bool) const
{
    if (!onRow(column) || PQgetisnull(result_, row_, column)) return Value::null();
    const char* text = PQgetvalue(result_, row_, column);
    const std::string_view view(text, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
    // The server sends every value as text, and it is parsed by its type oid.
    switch (PQftype(result_, column)) {
    case kBool: return Value(view == "t");
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        long long n = 0;
        // The result of from_chars is not checked. When it fails, n keeps 0.
        std::from_chars(view.data(), view.data() + view.size(), n);
        return Value(n);
    }
    case kNumeric:
        // A numeric without a point or an exponent that fits in long long becomes an integer.
        // Anything else falls through to double: "12" gives 12, "12.50" gives 12.5, and a 25-digit
        // number overflows from_chars and becomes a double.
        if (view.find_first_of(".eE") == std::string_view::npos) {
            long long n = 0;
            const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), n);
            if (ec == std::errc() && end == view.data() + view.size()) return Value(n);
        }
        [[fallthrough]];
    case kFloat4:
    // libpq ends every value with a NUL, so strtod can take the raw pointer.
    case kFloat8: return Value(std::strtod(text, nullptr));
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // "2008-03-05 14:07:00[.fff][+00]": the zone (always UTC here) is dropped.
        std::string_view stamp = view;
        // 19 is the length of "YYYY-MM-DD hh:mm:ss". Looking for a sign from there skips the
        // date's dashes, so "2008-03-05 14:07:00+00" is cut to its first 19 characters. Text that
        // does not parse is returned as it is.
        if (stamp.size() > 19) {
            const std::size_t zone = stamp.find_first_of("+-", 19);
            if (zone != std::string_view::npos) stamp = stamp.substr(0, zone);
        }
        if (const auto dt = dateTimeFromSql(stamp)) return Value(*dt);
        return Value(view);
    }
    default: return Value(view);
    }
}

CellKind ServerStatement::kind(int column) const
{
    if (!onRow(column) || PQgetisnull(result_, row_, column)) return CellKind::Null;
    // Booleans count as integers. Numeric is always Real here, even when value() returns an
    // integer for it.
    switch (PQftype(result_, column)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return CellKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return CellKind::Real;
    default: return CellKind::Text;
    }
}

std::int64_t ServerStatement::integer(int column) const
{
    const Value v = value(column, false);
    // NULL, text and values outside a row give 0.
    return v.isNumber() ? v.toInteger() : 0;
}

double ServerStatement::real(int column) const
{
    const Value v = value(column, false);
    return v.isNumber() ? v.toNumber() : 0.0;
}

std::string_view ServerStatement::text(int column) const
{
    if (!onRow(column) || PQgetisnull(result_, row_, column)) return {};
    // The view points into the result and is valid until reset, the next execution, or the
    // statement's end.
    return {PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column))};
}

// ---- The connection's schema and transactions ----

namespace {

// The table of one row that records the layout version.
constexpr const char* kLayoutTable = "pemvora_layout";

class ServerDialect final : public SqlDialect {
public:
    std::string typeName(ColumnType type) const override
    {
        switch (type) {
        case ColumnType::Text: return "text";
        case ColumnType::SmallInt: return "smallint";
        case ColumnType::Integer: return "integer";
        case ColumnType::BigInt: return "bigint";
        case ColumnType::Real:
        case ColumnType::Amount: return "double precision";
        case ColumnType::DateTime: return "timestamp(0)";
        // The rows' identity is "rowid"; this one numbers a column of its own.
        case ColumnType::Identity: return "bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE";
        }
        return "text";
    }
    // GENERATED ALWAYS rejects a given rowid unless the insert says OVERRIDING SYSTEM VALUE, which
    // insertKeepingRowIdentity adds.
    std::string rowIdentityColumn() const override { return "rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY"; }
    // rowid is the primary key, so key columns are written UNIQUE. This also makes
    // expectedCatalogue expect them as unique rather than primary keys.
    std::string keyClause() const override { return "UNIQUE"; }
    // Every rule is kept as a constraint here, ServerOnly ones included.
    bool enforces(Enforcement) const override { return true; }
};

} // namespace

const SqlDialect& ServerConnection::dialect()
{
    // A function-local static, built once on first use and shared by every connection.
    static const ServerDialect dialect;
    return dialect;
}

std::string ServerConnection::reportedType(ColumnType type)
{
    // These are the type names format_type reports in readCatalogue. The identity clause and
    // UNIQUE are not part of the type, so Identity reports "bigint".
    switch (type) {
    case ColumnType::DateTime: return "timestamp(0) without time zone";
    case ColumnType::Identity: return "bigint";
    default: return dialect().typeName(type);
    }
}

std::int64_t ServerConnection::insert(std::string_view sql, const std::vector<Value>& params)
{
    // Every table has its identity column "rowid".
    std::unique_ptr<StatementDriver> stmt = prepare(std::string(sql) + " RETURNING rowid");
    stmt->bind(params);
    if (!stmt->step()) throw DatabaseError(DbErrorKind::Other, fmt::format("The row was not stored ({})", sql));
    return stmt->integer(0);
}

// These go through execute, so noteTransaction follows each one. The text "ROLLBACK" is what
// reconnectIfDropped lets through after a lost transaction.
void ServerConnection::begin() { execute("BEGIN", {}); }
void ServerConnection::commit() { execute("COMMIT", {}); }
void ServerConnection::rollback() { execute("ROLLBACK", {}); }
void ServerConnection::savepoint(std::string_view name) { execute(fmt::format("SAVEPOINT {}", name), {}); }
void ServerConnection::releaseSavepoint(std::string_view name) { execute(fmt::format("RELEASE {}", name), {}); }
void ServerConnection::rollbackToSavepoint(std::string_view name)
{
    execute(fmt::format("ROLLBACK TO {}", name), {});
}

// Another seat may number rows of the table at the same moment: it is held
// until the transaction ends.
void ServerConnection::lockForNumbering(std::string_view table)
{
    execute(fmt::format("LOCK TABLE {} IN EXCLUSIVE MODE", table), {});
}

bool ServerConnection::tableExists(std::string_view table)
{
    // A server folds unquoted names to small letters.
    std::unique_ptr<StatementDriver> s = prepare("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = "
                                                 "current_schema() AND tablename = lower(?)");
    s->bind({Value(table)});
    return s->step();
}

bool ServerConnection::columnExists(std::string_view table, std::string_view column)
{
    std::unique_ptr<StatementDriver> s = prepare("SELECT 1 FROM information_schema.columns WHERE table_schema = "
                                                 "current_schema() AND table_name = lower(?) AND column_name = lower(?)");
    s->bind({Value(table), Value(column)});
    return s->step();
}

void ServerConnection::createTable(const Table& table) { execute(createTableSql(table, dialect()), {}); }

void ServerConnection::addColumn(const Table& table, const Column& column)
{
    execute(addColumnSql(table, column, dialect()), {});
}

void ServerConnection::createIndex(const Index& index) { execute(createIndexSql(index), {}); }

void ServerConnection::protectRows(std::string_view table)
{
    // Raised as "insufficient privilege": the owner of the table is refused too.
    execute("CREATE OR REPLACE FUNCTION pemvora_refuse_change() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
            "RAISE EXCEPTION 'the rows of % are never changed or deleted', TG_TABLE_NAME USING ERRCODE = '42501'; "
            "END $body$",
            {});
    execute(fmt::format("CREATE TRIGGER {0}_no_change BEFORE UPDATE OR DELETE ON {0} FOR EACH ROW EXECUTE FUNCTION "
                        "pemvora_refuse_change()",
                        table),
            {});
    execute(fmt::format("CREATE TRIGGER {0}_no_truncate BEFORE TRUNCATE ON {0} FOR EACH STATEMENT EXECUTE FUNCTION "
                        "pemvora_refuse_change()",
                        table),
            {});
}

void ServerConnection::createSequence(const IdSequence& sequence)
{
    execute(fmt::format("CREATE SEQUENCE {}", sequence.name), {});
}

std::optional<std::int64_t> ServerConnection::nextSequenceValue(const IdSequence& sequence)
{
    // The sequence name is passed as text for nextval to resolve. The step's result is not
    // checked, and integer gives 0 when there is no row.
    std::unique_ptr<StatementDriver> s = prepare("SELECT nextval(?)");
    s->bind({Value(sequence.name)});
    s->step();
    return s->integer(0);
}

std::int64_t ServerConnection::largest(const std::string& sql, const std::vector<Value>& params)
{
    std::unique_ptr<StatementDriver> s = prepare(sql);
    s->bind(params);
    // Returns the first column of the first row, or 0 when there is no row or the value is NULL.
    // An empty table's max gives 0.
    return s->step() && s->kind(0) != CellKind::Null ? s->integer(0) : 0;
}

void ServerConnection::catchUpNumbering(const std::vector<Table>& tables, const std::vector<IdSequence>& sequences)
{
    // Moves the sequence so that its next value is one more than `highest`
    // (or than what it gave already).
    const auto catchUp = [&](const std::string& sequence, std::int64_t highest) {
        // Takes last_value when the sequence has given it already, and one less otherwise, so a
        // fresh sequence at 1 counts as 0. With highest 0, setval(seq, 1, false) makes the next
        // value 1. With 41, setval(seq, 41, true) makes it 42.
        highest = std::max(highest, largest(fmt::format("SELECT CASE WHEN is_called THEN last_value ELSE "
                                                        "last_value - 1 END FROM {}",
                                                        sequence)));
        execute("SELECT setval(?, ?, ?)", {Value(sequence), Value(static_cast<long long>(std::max<std::int64_t>(highest, 1))),
                                            Value(highest > 0)});
    };
    for (const IdSequence& s : sequences) {
        // Past the ids stored, and past those deleted rows left as marks.
        std::int64_t highest = largest(fmt::format("SELECT max({}) FROM {}", s.column, s.table));
        // Where an id_counter table exists, the largest last_id recorded there for this table also
        // moves the sequence.
        if (tableExists("id_counter"))
            highest = std::max(highest, largest("SELECT max(last_id) FROM id_counter WHERE lower(table_name) = lower(?)",
                                                {Value(s.table)}));
        catchUp(s.name, highest);
    }
    for (const Table& t : tables) {
        // rowid and every Identity column may be numbered by a sequence. pg_get_serial_sequence
        // gives NULL for a column without one, and that column is skipped.
        std::vector<std::string> numbered = {"rowid"};
        for (const Column& c : t.columns)
            if (c.type == ColumnType::Identity) numbered.push_back(c.name);
        for (const std::string& column : numbered) {
            std::unique_ptr<StatementDriver> name = prepare("SELECT pg_get_serial_sequence(?, ?)");
            name->bind({Value(lowerName(t.name)), Value(column)});
            if (!name->step() || name->kind(0) == CellKind::Null) continue;
            catchUp(std::string(name->text(0)), largest(fmt::format("SELECT max({}) FROM {}", column, t.name)));
        }
    }
}

std::string ServerConnection::insertKeepingRowIdentity(std::string_view table, std::string_view columns,
                                                       std::string_view marks) const
{
    // OVERRIDING SYSTEM VALUE lets copied rows keep their rowid despite GENERATED ALWAYS.
    // catchUpNumbering then has to move the sequences past them.
    return fmt::format("INSERT INTO {} ({}) OVERRIDING SYSTEM VALUE VALUES ({})", table, columns, marks);
}

int ServerConnection::layoutVersion()
{
    // Without the table the database holds no layout of ours.
    if (!tableExists(kLayoutTable)) return 0;
    // The first row's version, or 0 for a layout table without rows.
    return static_cast<int>(largest(fmt::format("SELECT version FROM {}", kLayoutTable)));
}

void ServerConnection::recordLayoutVersion(int version)
{
    // The table is made on the first record, through createTable, so it gets a rowid too. Deleting
    // before inserting keeps it at one row.
    if (!tableExists(kLayoutTable)) {
        Column version;
        version.name = "version";
        version.type = ColumnType::Integer;
        version.notNull = true;
        createTable(Table{kLayoutTable, {version}});
    }
    execute(fmt::format("DELETE FROM {}", kLayoutTable), {});
    execute(fmt::format("INSERT INTO {} (version) VALUES (?)", kLayoutTable), {Value(version)});
}

bool ServerConnection::holdsALayout() { return tableExists(kLayoutTable); }

Catalogue ServerConnection::readCatalogue()
{
    // Runs a query and returns every cell as text, with NULL as empty text.
    const auto rows = [&](const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        std::unique_ptr<StatementDriver> s = prepare(sql);
        while (s->step()) {
            std::vector<std::string> row;
            for (int i = 0; i < s->columnCount(); ++i) row.emplace_back(s->text(i));
            out.push_back(std::move(row));
        }
        return out;
    };
    Catalogue catalogue;
    // The layout's own record is not a table of the schema.
    for (const auto& t : rows(fmt::format("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = "
                                          "current_schema() AND tablename <> '{}' ORDER BY tablename",
                                          kLayoutTable))) {
        CatalogueTable table{lowerName(t[0]), {}};
        for (const auto& c : rows(fmt::format(
                 "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                 "coalesce(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_catalog.pg_attribute a "
                 "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                 "WHERE a.attrelid = '{}'::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                 table.name))) {
            CatalogueColumn column;
            column.name = lowerName(c[0]);
            column.type = lowerName(c[1]);
            column.notNull = c[2] == "t";
            // "1" for 1, "'x'::text" for 'x': the value as it was written.
            column.defaultValue = c[3].substr(0, c[3].find("::"));
            table.columns.push_back(column);
        }
        // The one-column keys, unique constraints and references.
        for (const auto& k : rows(fmt::format(
                 "SELECT c.contype, a.attname, coalesce(r.relname, ''), coalesce(ra.attname, '') "
                 "FROM pg_catalog.pg_constraint c "
                 "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
                 "LEFT JOIN pg_catalog.pg_class r ON r.oid = c.confrelid "
                 "LEFT JOIN pg_catalog.pg_attribute ra ON ra.attrelid = c.confrelid AND ra.attnum = c.confkey[1] "
                 "WHERE c.conrelid = '{}'::regclass AND array_length(c.conkey, 1) = 1",
                 table.name))) {
            // Only constraints on a single column are read. Each is matched to its column by
            // lowered name: 'p' primary key, 'u' unique, 'f' a reference to "table.column".
            for (CatalogueColumn& column : table.columns) {
                if (column.name != lowerName(k[1])) continue;
                if (k[0] == "p") column.primaryKey = true;
                if (k[0] == "u") column.unique = true;
                if (k[0] == "f") column.references = lowerName(k[2] + "." + k[3]);
            }
        }
        catalogue.tables.push_back(std::move(table));
    }
    // Indexes made on purpose: not those behind a constraint.
    for (const auto& i : rows("SELECT ic.relname, t.relname, ix.indisunique, "
                              "(SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(ix.indkey) WITH "
                              "ORDINALITY AS k(attnum, n) JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND "
                              "a.attnum = k.attnum) "
                              "FROM pg_catalog.pg_index ix JOIN pg_catalog.pg_class ic ON ic.oid = ix.indexrelid "
                              "JOIN pg_catalog.pg_class t ON t.oid = ix.indrelid "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                              "WHERE n.nspname = current_schema() AND NOT EXISTS (SELECT 1 FROM "
                              "pg_catalog.pg_constraint c WHERE c.conindid = ix.indexrelid)")) {
        // Unique and primary constraints have their own indexes, which the NOT EXISTS leaves out.
        // This matches expectedCatalogue, which lists only the schema's indexes.
        CatalogueIndex index{lowerName(i[0]), lowerName(i[1]), {}, i[2] == "t"};
        // Splits the comma list. Running to start <= size takes the last name, so "bank,number"
        // gives bank and number, and empty text gives one empty name.
        for (std::size_t start = 0; start <= i[3].size();) {
            const std::size_t comma = std::min(i[3].find(',', start), i[3].size());
            index.columns.push_back(lowerName(i[3].substr(start, comma - start)));
            start = comma + 1;
        }
        catalogue.indexes.push_back(std::move(index));
    }
    // Sequences of our own, not those that number identity columns.
    for (const auto& q : rows("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                              "n.oid = c.relnamespace WHERE c.relkind = 'S' AND n.nspname = current_schema() AND "
                              "NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d WHERE d.objid = c.oid AND "
                              "d.deptype = 'i') ORDER BY c.relname"))
        catalogue.sequences.push_back(lowerName(q[0]));
    // Tables whose changes a trigger refuses, row by row and as a whole.
    for (const auto& t : rows("SELECT c.relname FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class c ON c.oid = "
                              "g.tgrelid JOIN pg_catalog.pg_proc p ON p.oid = g.tgfoid JOIN pg_catalog.pg_namespace n "
                              "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND p.proname = "
                              "'pemvora_refuse_change' GROUP BY c.relname HAVING count(*) >= 2 ORDER BY c.relname"))
        catalogue.protectedTables.push_back(lowerName(t[0]));
    // Tables and indexes are sorted again by byte order, as expectedCatalogue sorts them.
    // Sequences and protected tables keep the order of the query's ORDER BY.
    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    std::sort(catalogue.tables.begin(), catalogue.tables.end(), byName);
    std::sort(catalogue.indexes.begin(), catalogue.indexes.end(), byName);
    return catalogue;
}

} // namespace pemvora::data
