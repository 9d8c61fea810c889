// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two sides every database engine implements: a connection and its
// prepared statements. The data module speaks only to these; each engine's
// driver (the encrypted file in file_driver.h, a PostgreSQL server in
// server_driver.h) knows its own placeholders, types, errors, locking and
// reconnection, and how to write the tables the schema describes.
//
// Statements are written once, with "?" (or "?N") for each value, in SQL both
// engines take. Values are always bound, never written into the text.

#include "app/data/databaseerror.h"
#include "platform/value/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::data {

enum class Enforcement;
struct Table;
struct Column;
struct Index;
struct IdSequence;
struct Catalogue;

// The kind of a value in a row just read, for readers that take many rows
// and read each cell by its kind rather than as a Value.
enum class CellKind { Null, Integer, Real, Text };

class StatementDriver {
public:
    virtual ~StatementDriver() = default;

    // Binds the values to the parameters 1..n; too many values is an error.
    virtual void bind(const std::vector<Value>& params) = 0;
    // Runs to the next row: true while there is one.
    virtual bool step() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual std::string columnName(int column) const = 0;
    virtual const char* declType(int column) const = 0;     // may be null (an expression)
    virtual const char* tableName(int column) const = 0;    // the table a column comes from, or null
    virtual const char* originName(int column) const = 0;   // its name in that table, or null
    // A column's value; a date column's text comes back as a date-time.
    virtual Value value(int column, bool dateColumn) const = 0;

    // The current row's cells by kind, without making Values: a column's
    // kind, and its value as an integer, a real or text (valid until the
    // next step). Reading a cell as another kind converts it as SQL does.
    virtual CellKind kind(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual std::string_view text(int column) const = 0;
};

class ConnectionDriver {
public:
    virtual ~ConnectionDriver() = default;

    // The file, or the server address without its password: for messages.
    virtual const std::string& shownName() const = 0;

    // Prepares exactly one statement (trailing blanks and one ";" allowed).
    virtual std::unique_ptr<StatementDriver> prepare(std::string_view sql) = 0;
    // Prepares, binds and runs one statement to its end.
    virtual void execute(std::string_view sql, const std::vector<Value>& params) = 0;
    // Runs one INSERT and returns the row identity of the new row.
    virtual std::int64_t insert(std::string_view sql, const std::vector<Value>& params) = 0;
    // The rows the last statement changed.
    virtual int changes() const = 0;

    // ---- Transactions ----
    virtual bool inTransaction() const = 0;
    // A transaction that writes: it holds what it needs from its start, so
    // that two writers never both read and then one fail at its first write.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(std::string_view name) = 0;
    virtual void releaseSavepoint(std::string_view name) = 0;
    virtual void rollbackToSavepoint(std::string_view name) = 0;
    // Inside a transaction: no other writer adds rows to `table` until it
    // ends, so that numbers and names read from the table stay free.
    virtual void lockForNumbering(std::string_view table) = 0;

    // ---- The schema ----
    // Whether the engine keeps the rules described with this enforcement as
    // constraints (schema_model.h, Enforcement).
    virtual bool enforces(Enforcement enforcement) const = 0;
    virtual bool tableExists(std::string_view table) = 0;
    virtual bool columnExists(std::string_view table, std::string_view column) = 0;
    // Writes a table, a column or an index as the schema describes it.
    virtual void createTable(const Table& table) = 0;
    virtual void addColumn(const Table& table, const Column& column) = 0;
    virtual void createIndex(const Index& index) = 0;
    // The table's rows are never changed or deleted once written: the engine
    // refuses it, whoever asks (only someone who drops the trigger on
    // purpose can).
    virtual void protectRows(std::string_view table) = 0;
    // The sequences that number ids where several seats take them at once;
    // an engine without sequences numbers from what is stored (see
    // nextSequenceValue) and makes none.
    virtual void createSequence(const IdSequence& sequence) = 0;
    // The next value of the sequence, or nothing on an engine without them.
    virtual std::optional<std::int64_t> nextSequenceValue(const IdSequence& sequence) = 0;
    // Moves every sequence and row numbering past what the tables hold (after
    // rows were copied in with their ids).
    virtual void catchUpNumbering(const std::vector<Table>& tables, const std::vector<IdSequence>& sequences) = 0;
    // An INSERT that keeps the row identity it is given ("rowid" first among
    // its columns).
    virtual std::string insertKeepingRowIdentity(std::string_view table, std::string_view columns,
                                                 std::string_view marks) const = 0;

    // The version of the layout the database records (0 when it records none).
    virtual int layoutVersion() = 0;
    virtual void recordLayoutVersion(int version) = 0;
    // Whether the database holds the tables of a layout at all (a server
    // database made by someone else may hold none).
    virtual bool holdsALayout() = 0;

    // The tables, columns, constraints and indexes as the engine reports them.
    virtual Catalogue readCatalogue() = 0;
};

} // namespace pemvora::data
