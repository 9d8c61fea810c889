// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/dataset.h"

#include "app/data/sqlvalue.h"
#include "platform/value/numbertext.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>

namespace pemvora::data {

namespace {

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The comparison is byte by byte through `tolower`, and strings of different lengths are never
    // equal.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string quoteIdentifier(std::string_view name)
{
    // Each embedded double quote is doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// How a statement reads one table: the table, and the statement rewritten to
// also return the rowid (first column) in rowid order.
struct TablePlan {
    std::string table;
    std::string sql;
};

// Blanks out quoted text and comments so keywords are only found in the
// statement itself; positions stay the same.
std::string maskQuoted(std::string_view sql)
{
    // Only the inside of quotes and of "--" comments becomes spaces; the delimiters stay. The
    // length is kept, so match positions found in the masked text index the original statement
    // too.
    std::string out(sql);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        char close = 0;
        if (c == '\'' || c == '"' || c == '`') close = c;
        else if (c == '[') close = ']';
        if (close) {
            // An unclosed quote blanks everything to the end. `i` lands on the closing character,
            // and the loop's `++i` steps past it.
            std::size_t j = i + 1;
            while (j < out.size() && out[j] != close) out[j++] = ' ';
            i = j;
        } else if (c == '-' && i + 1 < out.size() && out[i + 1] == '-') {
            std::size_t j = i;
            while (j < out.size() && out[j] != '\n') out[j++] = ' ';
            i = j;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            // Comments are left to the general case: treat as not one table.
            return {};
        }
    }
    return out;
}

std::optional<TablePlan> planOneTable(std::string_view sql)
{
    const std::string masked = maskQuoted(sql);
    // An empty statement also comes back empty from maskQuoted, so it is never planned.
    if (masked.empty()) return std::nullopt;
    // Accepts a select list, one unquoted table name and an optional where clause, with an
    // optional trailing semicolon. The lazy `*?` keeps that semicolon out of the where group.
    static const std::regex shape(
        R"(^\s*select\s+([\s\S]+?)\s+from\s+([A-Za-z_][A-Za-z0-9_]*)(\s+where\s[\s\S]*?)?\s*;?\s*$)",
        std::regex::icase);
    std::smatch m;
    if (!std::regex_match(masked, m, shape)) return std::nullopt;
    const std::string list = m.str(1);
    // Parentheses, such as calls or subqueries, or a leading DISTINCT or ALL make the list not a
    // plain column list, so the statement is run as written.
    static const std::regex notPlain(R"([(]|^\s*(distinct|all)\b)", std::regex::icase);
    if (std::regex_search(list, notPlain)) return std::nullopt;
    if (m[3].matched) {
        // A comma, a subquery, a join or ordering words in the where clause send the statement to
        // the general, read-only path.
        static const std::regex notSimple(
            R"(\b(order|group|limit|union|intersect|except|join|having|select)\b|,)",
            std::regex::icase);
        if (std::regex_search(m.str(3), notSimple)) return std::nullopt;
    }
    TablePlan plan;
    // The table as the statement writes it (unquoted): a server folds it to
    // small letters in what we write as it did in the statement.
    plan.table = std::string(sql.substr(m.position(2), m.length(2)));
    // Cut from the original statement, not the masked one, so quoted text inside survives.
    const std::string originalList(sql.substr(m.position(1), m.length(1)));
    const std::string where =
        m[3].matched ? std::string(sql.substr(m.position(3), m.length(3))) : std::string();
    // Group 3 keeps its leading space. For example, "select a, b from T where a = 1;" becomes
    // "SELECT T.rowid, a, b FROM T where a = 1 ORDER BY T.rowid".
    plan.sql = fmt::format("SELECT {0}.rowid, {1} FROM {0}{2} ORDER BY {0}.rowid", plan.table,
                           originalList, where);
    return plan;
}

// Equality for locate, and for telling whether a stored row still holds what
// was read: the whole value, numbers by value, Null only with Null.
bool sameValue(const Value& a, const Value& b)
{
    // Empty and Null count as the same thing, and each is equal to nothing else.
    if (a.isEmptyOrNull() || b.isEmptyOrNull()) return a.isEmptyOrNull() && b.isEmptyOrNull();
    const auto numeric = [](const Value& v) { return v.isNumber() || v.isBoolean(); };
    // Booleans compare as numbers, so true equals 1.
    if (numeric(a) && numeric(b)) return a.toNumber() == b.toNumber();
    if (a.isDateTime() && b.isDateTime()) return a.dateTime() == b.dateTime();
    const auto asText = [](const Value& v) {
        // A date against a text compares the date's SQL text with that text.
        return v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText();
    };
    return asText(a) == asText(b);
}

} // namespace

Dataset::Dataset(Connection& connection, std::string name)
    : connection_(connection), name_(std::move(name))
{
}

Dataset::~Dataset()
{
    // The list is copied first, because a listener may detach itself while being told.
    const auto listeners = listeners_;
    for (DatasetListener* l : listeners) l->datasetDestroyed(*this);
}

template <typename F> void Dataset::notify(F&& f)
{
    // A listener may detach itself (or another) while being told.
    const auto listeners = listeners_;
    for (DatasetListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void Dataset::addListener(DatasetListener* listener)
{
    // Adding a listener twice keeps one entry, so it is told once.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Dataset::removeListener(DatasetListener* listener)
{
    std::erase(listeners_, listener);
}

void Dataset::setSql(std::vector<std::string> lines)
{
    // Closing first means the rows held never belong to a statement other than `sql_`.
    close();
    sql_ = std::move(lines);
}

std::string Dataset::sqlText() const
{
    std::string text;
    for (std::size_t i = 0; i < sql_.size(); ++i) {
        if (i) text += '\n';
        text += sql_[i];
    }
    return text;
}

void Dataset::rethrow(const DatabaseError& e, std::string_view action) const
{
    // The action and the name are prefixed, with "dataset" when unnamed. A RowChangedError keeps
    // its type and its list of changes.
    if (const auto* changed = dynamic_cast<const RowChangedError*>(&e))
        throw RowChangedError(fmt::format("{} {}: {}", action, name_.empty() ? "dataset" : name_, e.what()),
                              changed->changes());
    throw DatabaseError(e, fmt::format("{} {}: {}", action, name_.empty() ? "dataset" : name_,
                                              e.what()));
}

void Dataset::open()
{
    // Already open means nothing is reread, not even new parameters; rerun closes first for that.
    if (isOpen()) return;
    const std::string sql = sqlText();
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::string table;
    bool versioned = false;
    try {
        Statement stmt;
        int first = 0;
        if (const auto plan = planOneTable(sql)) {
            try {
                // If the rewritten statement fails to prepare, `first` stays 0 and the statement
                // runs as written.
                stmt = connection_.prepare(plan->sql);
                first = 1;
                table = plan->table;
            } catch (const DatabaseError&) {
                // Not readable that way after all: run it as written, read-only.
            }
        }
        if (first == 0) stmt = connection_.prepare(sql);
        stmt.bind(params_);
        // A table's row identity ("rowid", a column of its own on a server)
        // and its row version are the dataset's bookkeeping, not fields.
        std::vector<int> read;   // the statement's column of each field
        int versionAt = -1;
        // Starts at `first`, so the added rowid column 0 never becomes a field.
        for (int i = first; i < stmt.columnCount(); ++i) {
            const char* origin = stmt.originName(i);
            if (origin && equalNoCase(origin, "rowid")) continue;
            if (origin && equalNoCase(origin, kRowVersionColumn)) {
                versionAt = i;
                continue;
            }
            Column c;
            c.name = stmt.columnName(i);
            c.date = isDateTimeDeclType(stmt.declType(i));
            c.declared = stmt.declType(i) ? stmt.declType(i) : "";
            const char* from = stmt.tableName(i);
            c.origin = origin ? origin : "";
            // Any field that is not a column of the planned table, including an expression with no
            // origin, clears `table`. That makes the dataset read-only.
            if (!origin || !from || !equalNoCase(from, table)) table.clear();
            columns.push_back(std::move(c));
            read.push_back(i);
        }
        while (stmt.step()) {
            Row row;
            row.serial = nextSerial_++;
            // Without a plan, every rowid is 0.
            row.rowid = first ? stmt.value(0).integer() : 0;
            row.values.reserve(columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i)
                row.values.push_back(stmt.value(read[i], columns[i].date));
            if (versionAt >= 0) row.version = stmt.value(versionAt);
            rows.push_back(std::move(row));
        }
        // Versioned only when a version column was read and the single table survived every field.
        versioned = versionAt >= 0 && !table.empty();
    } catch (const DatabaseError& e) {
        rethrow(e, "Cannot open");
    }
    // Nothing is assigned until the whole read succeeded. A failure has already thrown through
    // rethrow and leaves the dataset closed.
    table_ = std::move(table);
    versioned_ = versioned;
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    // An empty result leaves no current row (-1) and sets eof.
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    state_ = DatasetState::Browse;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::close()
{
    // Closing a closed dataset does nothing and sends no notification.
    if (!isOpen()) return;
    state_ = DatasetState::Inactive;
    rows_.clear();
    columns_.clear();
    original_.clear();
    table_.clear();
    versioned_ = false;
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::rerun(std::vector<std::string> lines, std::vector<Value> params)
{
    close();
    sql_.clear();
    // setSql closes again, but the dataset is already closed, so that does nothing.
    setSql(std::move(lines));
    params_ = std::move(params);
    open();
}

void Dataset::requireOpen() const
{
    if (!isOpen())
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("Cannot perform this operation on a closed dataset ({})", name_));
}

void Dataset::requireModifiable() const
{
    if (!canModify())
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("The dataset {} is read-only: its statement does not read "
                                        "the columns of one table",
                                        name_));
}

void Dataset::requireColumn(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("{}: column index {} out of range", name_, column));
}

int Dataset::recordCount() const
{
    const int n = static_cast<int>(rows_.size());
    // A pending new row is not counted until it is posted.
    return state_ == DatasetState::Insert ? n - 1 : n;
}

void Dataset::moveTo(int index)
{
    // Listeners are told even when the index does not change.
    cur_ = index;
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::first()
{
    requireOpen();
    // A pending change is posted if modified, otherwise cancelled, before the cursor moves. The
    // same holds for every navigation below.
    checkBrowseMode();
    bof_ = true;
    eof_ = rows_.empty();
    moveTo(rows_.empty() ? -1 : 0);
}

void Dataset::last()
{
    requireOpen();
    checkBrowseMode();
    bof_ = rows_.empty();
    eof_ = rows_.empty();
    // On an empty dataset this leaves no current row (-1).
    moveTo(static_cast<int>(rows_.size()) - 1);
}

void Dataset::next()
{
    requireOpen();
    checkBrowseMode();
    // At the last row the cursor stays and only eof is set, so no record change is sent.
    if (cur_ + 1 < static_cast<int>(rows_.size())) {
        bof_ = false;
        moveTo(cur_ + 1);
    } else {
        eof_ = true;
    }
}

void Dataset::prior()
{
    requireOpen();
    checkBrowseMode();
    if (cur_ > 0) {
        eof_ = false;
        moveTo(cur_ - 1);
    } else {
        bof_ = true;
    }
}

void Dataset::setRecNo(int recNo)
{
    requireOpen();
    checkBrowseMode();
    if (rows_.empty()) return;
    // Record numbers count from 1 and are clamped. On 5 rows, 0 goes to index 0 and 99 to index 4.
    const int index = std::clamp(recNo, 1, static_cast<int>(rows_.size())) - 1;
    bof_ = eof_ = false;
    moveTo(index);
}

bool Dataset::locate(std::string_view column, const Value& value)
{
    requireOpen();
    // An unknown field name throws here, before any pending change is posted.
    const int c = fieldByName(column);
    checkBrowseMode();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The first row in order that holds an equal value wins.
        if (sameValue(rows_[i].values[c], value)) {
            bof_ = eof_ = false;
            moveTo(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

std::int64_t Dataset::rowid() const
{
    // A pending new row has no stored rowid yet, so 0 is returned.
    if (cur_ < 0 || state_ == DatasetState::Insert) return 0;
    return rows_[cur_].rowid;
}

Value Dataset::versionRead() const
{
    if (cur_ < 0 || state_ == DatasetState::Insert) return Value::null();
    return rows_[static_cast<std::size_t>(cur_)].version;
}

std::int64_t Dataset::rowidAt(int row) const
{
    if (row < 0 || row >= rowCount()) return 0;
    return rows_[static_cast<std::size_t>(row)].rowid;
}

Bookmark Dataset::bookmark() const
{
    if (cur_ < 0) return {};
    // Serials keep counting across close and open, so a bookmark taken before a reopen matches no
    // row, and gotoBookmark returns false.
    return {rows_[cur_].serial};
}

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    requireOpen();
    checkBrowseMode();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].serial == bookmark.serial) {
            bof_ = eof_ = false;
            moveTo(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

const std::string& Dataset::fieldName(int column) const
{
    requireColumn(column);
    return columns_[column].name;
}

std::vector<std::string> Dataset::fieldNames() const
{
    std::vector<std::string> names;
    for (const Column& c : columns_) names.push_back(c.name);
    return names;
}

int Dataset::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (equalNoCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int Dataset::fieldByName(std::string_view name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(DbErrorKind::Usage, fmt::format("{}: field '{}' not found", name_, name));
    return index;
}

bool Dataset::isDateField(int column) const
{
    requireColumn(column);
    return columns_[column].date;
}

const std::string& Dataset::declaredType(int column) const
{
    requireColumn(column);
    return columns_[column].declared;
}

Value Dataset::value(int column) const
{
    requireOpen();
    requireColumn(column);
    if (cur_ < 0) return Value::null();
    return rows_[cur_].values[column];
}

bool Dataset::changedInPendingRow(std::string_view name) const
{
    const int column = fieldByName(name);
    // Every field of a pending new row counts as changed. In Edit, fields compare with `==`
    // against the snapshot, not with sameValue.
    if (state_ == DatasetState::Insert) return true;
    if (state_ != DatasetState::Edit) return false;
    return !(rows_[cur_].values[column] == original_[column]);
}

Value Dataset::valueAt(int row, int column) const
{
    requireOpen();
    requireColumn(column);
    // Row indexes include a pending new row, which is always last.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return Value::null();
    return rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(column)];
}

void Dataset::setValue(int column, Value value)
{
    requireOpen();
    requireColumn(column);
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("Dataset {} is not in edit or insert mode", name_));
    // Empty becomes Null, so post leaves such a field out of an INSERT and the table's default
    // applies.
    if (value.isEmpty()) value = Value::null();
    rows_[cur_].values[column] = std::move(value);
    modified_ = true;
    notify([this, column](DatasetListener& l) { l.fieldChanged(*this, column); });
}

void Dataset::edit()
{
    requireOpen();
    // Calling edit again while editing does nothing. On an empty dataset, editing starts a new row
    // instead.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
    requireModifiable();
    if (rows_.empty()) {
        append();
        return;
    }
    // This snapshot decides both which columns an UPDATE writes and what the conflict checks
    // compare against.
    original_ = rows_[cur_].values;
    modified_ = false;
    state_ = DatasetState::Edit;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
}

void Dataset::append(const std::vector<std::pair<std::string, Value>>& initial)
{
    requireOpen();
    checkBrowseMode();
    requireModifiable();
    Row row;
    row.serial = nextSerial_++;
    row.values.assign(columns_.size(), Value::null());
    for (const auto& [name, value] : initial)
        row.values[fieldByName(name)] = value.isEmpty() ? Value::null() : value;
    // Remembered so that cancel can return the cursor to where the new row was started from.
    curBeforeAppend_ = cur_;
    rows_.push_back(std::move(row));
    cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = eof_ = false;
    modified_ = false;
    state_ = DatasetState::Insert;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

std::vector<Value> Dataset::readStoredRow(std::int64_t rowid, Value* version)
{
    std::string list;
    for (const Column& c : columns_) {
        if (!list.empty()) list += ", ";
        list += quoteIdentifier(c.origin);
    }
    // The version is always the last column read, at index `columns_.size()`.
    if (versioned_) list += std::string(list.empty() ? "" : ", ") + kRowVersionColumn;
    Statement stmt = connection_.prepare(
        fmt::format("SELECT {} FROM {} WHERE rowid = ?", list, table_));
    stmt.bind({Value(static_cast<long long>(rowid))});
    // Having no row with that rowid means another seat deleted it.
    if (!stmt.step())
        throwGone();
    std::vector<Value> values;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        values.push_back(stmt.value(static_cast<int>(i), columns_[i].date));
    if (version) *version = versioned_ ? stmt.value(static_cast<int>(columns_.size())) : Value::null();
    return values;
}

void Dataset::rereadCurrentRow()
{
    requireOpen();
    // Does nothing outside Browse, with no current row, or on a read-only dataset.
    if (state_ != DatasetState::Browse || cur_ < 0 || table_.empty()) return;
    Row& row = rows_[static_cast<std::size_t>(cur_)];
    try {
        row.values = readStoredRow(row.rowid, &row.version);
    } catch (const DatabaseError& e) {
        rethrow(e, "Cannot read again the row of");
    }
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::throwGone() const
{
    throw DatabaseError(DbErrorKind::Gone, fmt::format("the row no longer exists in table {}", table_));
}

void Dataset::throwChanged(std::int64_t rowid, const std::vector<Value>& asRead)
{
    // Still there (or the error says it is gone): another seat changed it.
    throwChanged(readStoredRow(rowid), asRead);
}

void Dataset::requireUnchangedSinceRead(std::int64_t rowid, std::string_view lockedColumn,
                                        const std::vector<Value>& asRead)
{
    // Writing a column over with itself takes the row for this transaction
    // (a file's writers are one at a time already): a seat that changed it
    // first has committed, and what is read next is what it left.
    connection_.execute(fmt::format("UPDATE {0} SET {1} = {1} WHERE rowid = ?", table_,
                                    quoteIdentifier(lockedColumn)),
                        {Value(static_cast<long long>(rowid))});
    // No row touched means the row no longer exists.
    if (connection_.changes() != 1) throwGone();
    // Compared as the values were read, by the same conversions: a value the
    // table keeps in another form is never taken for a change.
    const std::vector<Value> now = readStoredRow(rowid);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (!sameValue(now[i], asRead[i])) throwChanged(now, asRead);
}

void Dataset::throwChanged(const std::vector<Value>& now, const std::vector<Value>& asRead)
{
    std::vector<RowChangedError::Change> changes;
    std::string listed;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (sameValue(now[i], asRead[i])) continue;
        const auto shown = [](const Value& v) {
            return v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText();
        };
        // The text kept for each column is the value as it was read and as it is now.
        changes.push_back({columns_[i].origin, shown(asRead[i]), shown(now[i])});
        listed += fmt::format("{}{}: '{}' -> '{}'", listed.empty() ? "" : ", ", columns_[i].origin,
                              changes.back().before, changes.back().now);
    }
    // When only columns outside this dataset changed, as when just the version moved on, the
    // message says so instead of listing columns.
    throw RowChangedError(fmt::format("another seat changed the row of table {} since it was read ({}); it was "
                                      "not written over",
                                      table_, listed.empty() ? "no column of this dataset" : listed),
                          std::move(changes));
}

void Dataset::post() { post(PostSteps{}); }

void Dataset::updateRecord()
{
    requireOpen();
    notify([this](DatasetListener& l) { l.updateRecord(*this); });
}

void Dataset::post(const PostSteps& steps)
{
    requireOpen();
    // Listeners first push their editors' values in, before the state is checked. In Browse, post
    // does nothing further.
    updateRecord();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;

    Row& row = rows_[cur_];
    std::int64_t rowid = row.rowid;
    std::vector<Value> stored;
    Value version;
    try {
        // The before and after steps run inside the same transaction as the write.
        Transaction tx(connection_);
        if (steps.beforeWrite) steps.beforeWrite();
        const std::string& table = table_;
        if (state_ == DatasetState::Insert) {
            std::string names, marks;
            std::vector<Value> params;
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                // Null and empty fields are left out so the table's defaults apply. A row with no
                // values at all uses DEFAULT VALUES.
                if (row.values[i].isEmptyOrNull()) continue;
                if (!names.empty()) names += ", ", marks += ", ";
                names += quoteIdentifier(columns_[i].origin);
                marks += '?';
                params.push_back(row.values[i]);
            }
            rowid = params.empty()
                        ? connection_.insert(fmt::format("INSERT INTO {} DEFAULT VALUES", table))
                        : connection_.insert(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, names, marks),
                                             params);
        } else {
            std::string assignments;
            std::vector<Value> params;
            std::size_t firstChanged = 0;
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                // Only columns that differ from the snapshot are written. With none, no UPDATE
                // runs, but the row is still read back and the dataset returns to Browse.
                if (row.values[i] == original_[i]) continue;
                if (assignments.empty()) firstChanged = i;
                else assignments += ", ";
                assignments += quoteIdentifier(columns_[i].origin) + " = ?";
                params.push_back(row.values[i]);
            }
            if (!params.empty()) {
                params.push_back(Value(static_cast<long long>(rowid)));
                if (versioned_) {
                    // Only the version that was read is changed, and the change
                    // makes a new one.
                    params.push_back(row.version);
                    // Say version 3 was read. The UPDATE matches only version 3 and sets it to 4.
                    // If another seat already made it 4, no row changes and the conflict is
                    // reported.
                    connection_.execute(fmt::format("UPDATE {0} SET {1}, {2} = {2} + 1 WHERE rowid = ? AND {2} = ?",
                                                    table, assignments, kRowVersionColumn),
                                        params);
                    if (connection_.changes() != 1) throwChanged(rowid, original_);
                } else {
                    // The first changed column serves as the column written over with itself to
                    // take the row.
                    requireUnchangedSinceRead(rowid, columns_[firstChanged].origin, original_);
                    connection_.execute(
                        fmt::format("UPDATE {} SET {} WHERE rowid = ?", table, assignments), params);
                    if (connection_.changes() != 1) throwGone();
                }
            }
        }
        if (steps.afterWrite) steps.afterWrite(rowid);
        // Read back what the table holds now (its defaults, its conversions).
        stored = readStoredRow(rowid, &version);
        tx.commit();
    } catch (const DatabaseError& e) {
        rethrow(e, "Cannot post the row of");
    }
    // The row changes only after commit. On failure it stays in Edit or Insert with its values, so
    // it can be posted again or cancelled.
    row.rowid = rowid;
    row.values = std::move(stored);
    row.version = version;
    original_.clear();
    modified_ = false;
    state_ = DatasetState::Browse;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::cancel()
{
    if (state_ == DatasetState::Insert) {
        // The pending row is always the last one. The cursor returns to where append started,
        // clamped to the rows left.
        rows_.pop_back();
        const int n = static_cast<int>(rows_.size());
        cur_ = n == 0 ? -1 : std::clamp(curBeforeAppend_, 0, n - 1);
        bof_ = eof_ = rows_.empty();
    } else if (state_ == DatasetState::Edit) {
        // Edits are undone by restoring the snapshot.
        rows_[cur_].values = original_;
    } else {
        return;
    }
    original_.clear();
    modified_ = false;
    state_ = DatasetState::Browse;
    notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::remove()
{
    requireOpen();
    if (state_ == DatasetState::Insert) {
        // The pending new row goes without a trace, but the cursor ends as a
        // deleted stored row leaves it: on the row that now stands where the
        // deleted one stood (Cancel instead goes back to where the row was
        // started from).
        curBeforeAppend_ = cur_;
        cancel();
        return;
    }
    if (rows_.empty())
        throw DatabaseError(DbErrorKind::Usage,
                            fmt::format("Cannot perform this operation on an empty dataset ({})", name_));
    requireModifiable();
    const Row& row = rows_[cur_];
    // In Edit the snapshot stands for what was read, because the row's values may hold unsaved
    // changes.
    const std::vector<Value>& asRead = state_ == DatasetState::Edit ? original_ : row.values;
    const Value rowid(static_cast<long long>(row.rowid));
    try {
        Transaction tx(connection_);
        if (versioned_) {
            connection_.execute(fmt::format("DELETE FROM {} WHERE rowid = ? AND {} = ?", table_, kRowVersionColumn),
                                {rowid, row.version});
            if (connection_.changes() != 1) throwChanged(row.rowid, asRead);
        } else {
            // With no columns, no check is made before deleting.
            if (!columns_.empty()) requireUnchangedSinceRead(row.rowid, columns_.front().origin, asRead);
            connection_.execute(fmt::format("DELETE FROM {} WHERE rowid = ?", table_), {rowid});
            if (connection_.changes() != 1) throwGone();
        }
        tx.commit();
    } catch (const DatabaseError& e) {
        rethrow(e, "Cannot delete the row of");
    }
    const bool wasEditing = state_ == DatasetState::Edit;
    rows_.erase(rows_.begin() + cur_);
    const int n = static_cast<int>(rows_.size());
    // The cursor keeps its index, landing on the next row. Deleting the last row moves it to the
    // new last row.
    cur_ = n == 0 ? -1 : std::min(cur_, n - 1);
    bof_ = eof_ = rows_.empty();
    original_.clear();
    modified_ = false;
    state_ = DatasetState::Browse;
    // stateChanged is sent only when the state really changed, out of Edit.
    if (wasEditing) notify([this](DatasetListener& l) { l.stateChanged(*this); });
    notify([this](DatasetListener& l) { l.recordChanged(*this); });
}

void Dataset::checkBrowseMode()
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    // Runs before `modified_` is read, so values that listeners set count as modifications.
    updateRecord();
    if (modified_) post();
    else cancel();
}

} // namespace pemvora::data
