#include "app/data/pgengine.h"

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
#include <regex>

namespace pemvora::data {

namespace {

// Type oids of the server's built-in types (pg_type.dat).
enum : unsigned {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kText = 25, kVarchar = 1043,
};

std::string firstLine(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

} // namespace

std::string numberPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int counted = 0;
    bool numbered = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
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
                out += fmt::format("${}", ++counted);
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string addressWithoutPassword(std::string_view address)
{
    // scheme://user:password@host... -> scheme://user@host...
    static const std::regex userinfo(R"(^([A-Za-z]+://[^:@/?]*):[^@/?]*@)");
    std::string shown = std::regex_replace(std::string(address), userinfo, "$1@",
                                           std::regex_constants::format_first_only);
    // ...?password=... among the parameters.
    static const std::regex parameter(R"(([?&])password=[^&]*&?)", std::regex::icase);
    shown = std::regex_replace(shown, parameter, "$1");
    while (!shown.empty() && (shown.back() == '&' || shown.back() == '?')) shown.pop_back();
    return shown;
}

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
    return std::nullopt;
}

void PgStatementDeleter::operator()(PgStatement* stmt) const { delete stmt; }
void PgSessionDeleter::operator()(PgSession* session) const { delete session; }

namespace {

bool namesThePassword(std::string_view message)
{
    std::string lower(message);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("password") != std::string::npos || lower.find("密码") != std::string::npos ||
           lower.find("口令") != std::string::npos;
}

} // namespace

// ---- PgSession ----

PgSession::PgSession(const std::string& address, const std::string& password, int lockTimeoutMs)
    : shown_(addressWithoutPassword(address))
{
    const std::string options =
        fmt::format("-c DateStyle=ISO,YMD -c TimeZone=UTC -c lock_timeout={}", std::max(lockTimeoutMs, 1));
    // The address may ask for more (sslmode=require); these are the defaults
    // it overrides, and then what the program needs whatever it says.
    std::vector<const char*> keys = {"sslmode", "connect_timeout", "application_name", "dbname"};
    std::vector<const char*> values = {"prefer", "10", "pemvora", address.c_str()};
    if (!password.empty()) keys.push_back("password"), values.push_back(password.c_str());
    keys.push_back("client_encoding"), values.push_back("UTF8");
    keys.push_back("options"), values.push_back(options.c_str());
    keys.push_back(nullptr), values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string detail = conn_ ? firstLine(PQerrorMessage(conn_)) : "out of memory";
        const bool wantsPassword = conn_ && PQconnectionNeedsPassword(conn_);
        // A password that was given and then the connection failed: refused
        // only when the server says so (a missing database, too many
        // connections fail after a right password). libpq gives no code for
        // it; the server's words name the password, in its translations too.
        const bool refused = conn_ && PQconnectionUsedPassword(conn_) && namesThePassword(detail);
        PQfinish(conn_);
        conn_ = nullptr;
        if (wantsPassword || refused)
            throw DatabaseError(DbErrorKind::Password,
                                fmt::format("The database server '{}' did not accept the password: {}", shown_,
                                            detail));
        throw DatabaseError(DbErrorKind::MissingFile,
                            fmt::format("Cannot connect to the database server '{}': {}", shown_, detail));
    }
    // Notices (an identity column made, a table already there) are not for the operator.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgSession::~PgSession()
{
    PQfinish(conn_);
}

bool PgSession::inTransaction() const
{
    if (transactionLost_) return true;   // so that it is rolled back
    if (PQstatus(conn_) != CONNECTION_OK) return transactionOpen_;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PgSession::noteTransaction()
{
    if (PQstatus(conn_) == CONNECTION_OK) transactionOpen_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

namespace {

bool isRollback(std::string_view sql) { return sql == "ROLLBACK"; }

// A statement that only reads: run again on a new connection, it does nothing
// twice.
bool isRead(std::string_view sql)
{
    const std::size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos || sql.size() - start < 6) return false;
    std::string word(sql.substr(start, 6));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "SELECT";
}

bool failed(const PGresult* result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

} // namespace

bool PgSession::isDrop(const pg_result* result) const
{
    if (PQstatus(conn_) != CONNECTION_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view code = state ? state : "";
    // A connection exception, or the server ending the session (shut down,
    // restarted, the session terminated by an administrator).
    return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03";
}

bool PgSession::mayRetryAfterDrop(const pg_result* result)
{
    if (!isDrop(result)) return false;
    dropped_ = true;
    return !transactionOpen_;
}

void PgSession::reconnectIfDropped(std::string_view sql)
{
    const bool dropped = dropped_ || PQstatus(conn_) != CONNECTION_OK;
    if (!dropped && !transactionLost_) return;
    if (dropped && transactionOpen_) transactionLost_ = true;
    if (transactionLost_) {
        if (!isRollback(sql))
            throw DatabaseError(DbErrorKind::Other,
                                fmt::format("The connection to the database server '{}' was lost in the middle of "
                                            "a change: nothing of the change was stored",
                                            shown_));
        // The server ended the transaction with the connection: the rollback
        // asked for has happened, whether or not a connection can be made now.
        transactionLost_ = false;
    }
    transactionOpen_ = false;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw DatabaseError(DbErrorKind::MissingFile,
                            fmt::format("Cannot connect to the database server '{}' again: {}", shown_,
                                        firstLine(PQerrorMessage(conn_))));
    dropped_ = false;
    // What was prepared on the dropped connection is gone with it.
    ++connection_;
    toRelease_.clear();
}

void PgSession::raise(pg_result* result, std::string_view context)
{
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
                                        context, shown_, detail));
    if (drop) {
        dropped_ = true;
        if (transactionOpen_) transactionLost_ = true;
        throw DatabaseError(DbErrorKind::Other,
                            fmt::format("{}: the connection to the database server '{}' was lost ({}); the next "
                                        "action connects again",
                                        context, shown_, detail));
    }
    if (code == "42501")
        throw DatabaseError(DbErrorKind::ReadOnly, fmt::format("{}: the database '{}' may not be written ({})",
                                                               context, shown_, detail));
    throw DatabaseError(DbErrorKind::Other, fmt::format("{}: {}", context, detail));
}

void PgSession::noteChanges(pg_result* result)
{
    const char* tuples = PQcmdTuples(result);
    changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
}

pg_result* PgSession::run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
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

void PgSession::release(const std::string& statementName, unsigned connection)
{
    if (connection != connection_) return;
    // A statement of a failed transaction cannot be released until it ends.
    toRelease_.push_back(statementName);
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR || PQstatus(conn_) != CONNECTION_OK) return;
    std::string sql;
    for (const std::string& name : toRelease_) sql += "DEALLOCATE " + name + ";";
    toRelease_.clear();
    PQclear(PQexec(conn_, sql.c_str()));
}

PgStatementPtr PgSession::prepare(std::string_view sql)
{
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
    PGresult* description = PQdescribePrepared(conn_, name.c_str());
    if (!description || PQresultStatus(description) != PGRES_COMMAND_OK) {
        release(name, connection_);
        raise(description, fmt::format("Cannot run the statement ({})", sql));
    }
    return PgStatementPtr(new PgStatement(*this, name, description, std::string(sql), text));
}

void PgSession::execute(std::string_view sql, const std::vector<Value>& params)
{
    std::vector<std::optional<std::string>> texts;
    for (const Value& v : params) texts.push_back(valueAsServerText(v));
    PGresult* result = run(numberPlaceholders(sql), texts, fmt::format("Statement failed ({})", sql));
    noteChanges(result);
    PQclear(result);
}

void PgSession::readTable(unsigned table)
{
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

const std::string* PgSession::tableName(unsigned table)
{
    if (table == 0) return nullptr;
    if (!tables_.count(table)) readTable(table);
    const auto found = tables_.find(table);
    return found == tables_.end() ? nullptr : &found->second;
}

const std::string* PgSession::columnName(unsigned table, int column)
{
    if (table == 0 || column <= 0) return nullptr;
    if (!tables_.count(table)) readTable(table);
    const auto found = columns_.find({table, column});
    return found == columns_.end() ? nullptr : &found->second;
}

// ---- PgStatement ----

PgStatement::PgStatement(PgSession& session, std::string name, pg_result* description, std::string sql,
                         std::string serverSql)
    : session_(session), name_(std::move(name)), sql_(std::move(sql)), serverSql_(std::move(serverSql)),
      connection_(session.connection()), description_(description)
{
    parameterCount_ = PQnparams(description_);
    params_.assign(static_cast<std::size_t>(parameterCount_), std::nullopt);
}

PgStatement::~PgStatement()
{
    PQclear(result_);
    PQclear(description_);
    session_.release(name_, connection_);
}

void PgStatement::bind(const std::vector<Value>& params)
{
    if (static_cast<int>(params.size()) > parameterCount_)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The statement takes {} parameter(s) but {} were given", parameterCount_,
                                        params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) params_[i] = valueAsServerText(params[i]);
}

bool PgStatement::step()
{
    if (!result_) {
        std::vector<const char*> values;
        for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
        const auto exec = [&] {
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
    if (row_ < PQntuples(result_)) ++row_;
    return row_ < PQntuples(result_);
}

void PgStatement::reset()
{
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
}

int PgStatement::columnCount() const { return PQnfields(description_); }

std::string PgStatement::columnName(int column) const
{
    const char* name = PQfname(description_, column);
    return name ? name : "";
}

const char* PgStatement::declType(int column) const
{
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

const char* PgStatement::tableName(int column) const
{
    const std::string* name = session_.tableName(PQftable(description_, column));
    return name ? name->c_str() : nullptr;
}

const char* PgStatement::originName(int column) const
{
    const std::string* name = session_.columnName(PQftable(description_, column), PQftablecol(description_, column));
    return name ? name->c_str() : nullptr;
}

Value PgStatement::value(int column) const
{
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 || column >= PQnfields(result_))
        return Value::null();
    if (PQgetisnull(result_, row_, column)) return Value::null();
    const char* text = PQgetvalue(result_, row_, column);
    const std::string_view view(text, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
    switch (PQftype(result_, column)) {
    case kBool: return Value(view == "t");
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        long long n = 0;
        std::from_chars(view.data(), view.data() + view.size(), n);
        return Value(n);
    }
    case kNumeric:
        if (view.find_first_of(".eE") == std::string_view::npos) {
            long long n = 0;
            const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), n);
            if (ec == std::errc() && end == view.data() + view.size()) return Value(n);
        }
        [[fallthrough]];
    case kFloat4:
    case kFloat8: return Value(std::strtod(text, nullptr));
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // "2008-03-05 14:07:00[.fff][+00]": the zone (always UTC here) is dropped.
        std::string_view stamp = view;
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

} // namespace pemvora::data
