// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The schema as data: tables, their columns with engine-neutral types, keys,
// uniqueness, references and indexes, and the operations that change them.
// The cheque database's own description and its upgrade steps are in
// schema.cpp; each engine's driver turns the description into its own
// statements through a dialect (its type names, its row identity) and the
// one writer of them here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pemvora::data {

class Connection;

// What a column holds, whatever the engine calls it.
enum class ColumnType {
    Text,
    SmallInt,   // a small number (the cheque type)
    Integer,    // ids, counts, offsets
    BigInt,     // a number that may outgrow 32 bits (the journal's print numbers)
    Real,
    Amount,     // a money amount as the cheques have always stored it
    DateTime,   // to the second
    Identity,   // a number the engine gives each new row
};

// Where a rule is kept by the engine. The six tables of the first layout had
// no keys: a file of that layout may hold rows such rules refuse (two cheques
// of one number, two banks of one id), and it must open as it is. There the
// program keeps those rules in its own checks, each made inside a write
// transaction that holds the whole file; a server, where several seats write
// at once and every database was made with them, keeps them as constraints.
// Rules of tables made since hold everywhere.
enum class Enforcement { Everywhere, ServerOnly };

struct ForeignKey {
    std::string table;
    std::string column;
    Enforcement enforcement = Enforcement::Everywhere;
};

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    // The table's key: one value a row, given and unique.
    bool key = false;
    std::optional<Enforcement> unique;
    std::optional<ForeignKey> references;
    // An SQL literal both engines take ("1", "''").
    std::optional<std::string> defaultValue;
};

struct Table {
    std::string name;
    std::vector<Column> columns;
    const Column* column(std::string_view name) const;
};

struct Index {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    bool unique = false;
};

// Numbers for new rows of a table's id column that several seats take at
// once, each its own and never one given before. An engine without
// sequences numbers from what the table holds under its write lock.
struct IdSequence {
    std::string name;
    std::string table;
    std::string column;
};

// ---- Operations: how an upgrade step changes the schema ----

struct CreateTable { Table table; };
// A column added at the end of a table; a table that has it already keeps it
// as it is (a server database had some columns before a file did).
struct AddColumn { std::string table; Column column; };
struct CreateIndex { Index index; };
struct CreateSequence { IdSequence sequence; };
// Rows of the table are written once and never changed or deleted: the
// engine refuses an UPDATE or a DELETE (a trigger), whoever sends it.
struct ProtectRows { std::string table; };
// Rows changed by a statement in SQL both engines take.
struct SqlStep { std::string sql; };
// Rows changed by the program, through the connection (for what SQL alone
// cannot do the same way on both engines).
struct DataStep { std::function<void(Connection&)> run; };

using Operation = std::variant<CreateTable, AddColumn, CreateIndex, CreateSequence, ProtectRows, SqlStep, DataStep>;

// The tables, indexes and sequences of one layout.
struct Schema {
    std::vector<Table> tables;
    std::vector<Index> indexes;
    std::vector<IdSequence> sequences;
    std::vector<std::string> protectedTables;   // written once, never changed

    const Table* table(std::string_view name) const;   // names compared without regard to case
    // The description after the operation (data steps change nothing here).
    void apply(const Operation& operation);
};

// ---- Statements from the description ----

// How an engine writes the description.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    // The type as a column definition writes it ("DATETIME", "timestamp(0)").
    virtual std::string typeName(ColumnType type) const = 0;
    // The column every table gets first to give rows their identity (the
    // order they were stored in), or empty where the engine has its own.
    virtual std::string rowIdentityColumn() const = 0;
    // How a key column is written ("PRIMARY KEY", or "UNIQUE" beside a row
    // identity that is the primary key).
    virtual std::string keyClause() const = 0;
    virtual bool enforces(Enforcement enforcement) const = 0;
};

std::string createTableSql(const Table& table, const SqlDialect& dialect);
std::string addColumnSql(const Table& table, const Column& column, const SqlDialect& dialect);
std::string createIndexSql(const Index& index);

// ---- What a database holds, as its engine reports it ----

struct CatalogueColumn {
    std::string name;          // in small letters
    std::string type;          // as the engine reports it, in small letters
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;       // a one-column unique constraint or index
    std::string references;    // "table.column" in small letters, or empty
    std::string defaultValue;  // as the engine reports it, or empty
    bool operator==(const CatalogueColumn&) const = default;
};

struct CatalogueTable {
    std::string name;          // in small letters
    std::vector<CatalogueColumn> columns;   // in the table's order
    bool operator==(const CatalogueTable&) const = default;
};

struct CatalogueIndex {
    std::string name;          // in small letters
    std::string table;
    std::vector<std::string> columns;
    bool unique = false;
    bool operator==(const CatalogueIndex&) const = default;
};

struct Catalogue {
    std::vector<CatalogueTable> tables;     // by name
    std::vector<CatalogueIndex> indexes;    // by name; those the engine makes for keys left out
    std::vector<std::string> sequences;     // by name
    std::vector<std::string> protectedTables;   // whose rows the engine never lets change, by name
    bool operator==(const Catalogue&) const = default;
};

// What an engine with this dialect reports for the schema: `reportedType`
// names each type as the engine's catalogue does.
Catalogue expectedCatalogue(const Schema& schema, const SqlDialect& dialect,
                            const std::function<std::string(ColumnType)>& reportedType);

// The differences between two catalogues, one a line; empty when they agree.
std::string catalogueDifferences(const Catalogue& expected, const Catalogue& found);

std::string lowerName(std::string_view name);

} // namespace pemvora::data
