// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/schema_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace pemvora::data {

// Copies the name and lowers it byte by byte, so "Cheque_Bank" becomes "cheque_bank". The cast to
// unsigned char keeps bytes above 127 from reaching tolower as negative values.
std::string lowerName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

namespace {

// Every name lookup in this file uses this comparison, so "Bank" matches "BANK". Both strings are
// lowered again on each call.
bool sameName(std::string_view a, std::string_view b) { return lowerName(a) == lowerName(b); }

// A linear search that returns the first item whose `name` matches, or null when none does. T only
// needs a `name` member. The pointer points into the vector and is invalid once that vector grows.
template <typename T>
const T* findNamed(const std::vector<T>& items, std::string_view name)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const T& item) { return sameName(item.name, name); });
    return found == items.end() ? nullptr : &*found;
}

// A column as a definition writes it, after its name.
std::string columnDefinition(const Column& c, const SqlDialect& dialect)
{
    std::string sql = fmt::format("{} {}", c.name, dialect.typeName(c.type));
    if (c.notNull) sql += " NOT NULL";
    if (c.defaultValue) sql += " DEFAULT " + *c.defaultValue;
    // A key column takes the dialect's key clause and then never a separate UNIQUE. A unique
    // marker is written only where the dialect enforces its level, so a ServerOnly rule disappears
    // on an engine that keeps it in program checks.
    if (c.key) sql += " " + dialect.keyClause();
    else if (c.unique && dialect.enforces(*c.unique)) sql += " UNIQUE";
    // References follow the same rule. The clauses always come in this order: type, NOT NULL,
    // DEFAULT, key or UNIQUE, REFERENCES. For example, {"number", Integer, notNull,
    // unique=Everywhere} with a type name "integer" gives "number integer NOT NULL UNIQUE".
    if (c.references && dialect.enforces(c.references->enforcement))
        sql += fmt::format(" REFERENCES {} ({})", c.references->table, c.references->column);
    return sql;
}

} // namespace

// Both lookups return the first match, ignoring case, so two tables whose names differ only in
// case can never both be found.
const Column* Table::column(std::string_view name) const { return findNamed(columns, name); }

const Table* Schema::table(std::string_view name) const { return findNamed(tables, name); }

// Each adding operation is skipped when its name is already there, so replaying upgrade steps over
// a description that holds them changes nothing. SqlStep and DataStep match no branch and leave
// the description as it is.
void Schema::apply(const Operation& operation)
{
    if (const auto* create = std::get_if<CreateTable>(&operation)) {
        if (!table(create->table.name)) tables.push_back(create->table);
    } else if (const auto* add = std::get_if<AddColumn>(&operation)) {
        // Every table whose name matches gets the column, unless it already has a column of that
        // name in any case.
        for (Table& t : tables)
            if (sameName(t.name, add->table) && !t.column(add->column.name)) t.columns.push_back(add->column);
    } else if (const auto* index = std::get_if<CreateIndex>(&operation)) {
        if (!findNamed(indexes, index->index.name)) indexes.push_back(index->index);
    } else if (const auto* sequence = std::get_if<CreateSequence>(&operation)) {
        if (!findNamed(sequences, sequence->sequence.name)) sequences.push_back(sequence->sequence);
    } else if (const auto* rows = std::get_if<ProtectRows>(&operation)) {
        // Protected table names are compared exactly, with case, unlike the names in the other
        // operations.
        if (std::find(protectedTables.begin(), protectedTables.end(), rows->table) == protectedTables.end())
            protectedTables.push_back(rows->table);
    }
}

// The dialect's row identity column comes first when it is not empty. The separator test keeps a
// leading comma out when it is empty. For example, an empty identity and the columns "id integer"
// and "name text" give "CREATE TABLE bank (id integer, name text)".
std::string createTableSql(const Table& table, const SqlDialect& dialect)
{
    std::string columns = dialect.rowIdentityColumn();
    for (const Column& c : table.columns) columns += (columns.empty() ? "" : ", ") + columnDefinition(c, dialect);
    return fmt::format("CREATE TABLE {} ({})", table.name, columns);
}

// Uses the same column writer as a new table, so an added column gets the clauses it would have
// had from the start.
std::string addColumnSql(const Table& table, const Column& column, const SqlDialect& dialect)
{
    return fmt::format("ALTER TABLE {} ADD COLUMN {}", table.name, columnDefinition(column, dialect));
}

// Index statements do not depend on the dialect. For example, Index{"cheque_no", "cheque",
// {"bank", "number"}, true} gives "CREATE UNIQUE INDEX cheque_no ON cheque (bank, number)".
std::string createIndexSql(const Index& index)
{
    std::string columns;
    for (const std::string& c : index.columns) columns += (columns.empty() ? "" : ", ") + c;
    return fmt::format("CREATE {}INDEX {} ON {} ({})", index.unique ? "UNIQUE " : "", index.name, index.table,
                       columns);
}

Catalogue expectedCatalogue(const Schema& schema, const SqlDialect& dialect,
                            const std::function<std::string(ColumnType)>& reportedType)
{
    // Only a key clause of exactly "PRIMARY KEY" makes key columns primary keys. Any other clause,
    // such as the server's "UNIQUE", leaves the primary key to the row identity.
    const bool keyIsPrimary = dialect.keyClause() == "PRIMARY KEY";
    Catalogue catalogue;
    for (const Table& t : schema.tables) {
        CatalogueTable table{lowerName(t.name), {}};
        // Mirrors createTableSql, which puts the identity column first. Here it is always named
        // "rowid" and is not null and the primary key.
        if (!dialect.rowIdentityColumn().empty()) {
            CatalogueColumn rowid;
            rowid.name = "rowid";
            rowid.type = reportedType(ColumnType::Identity);
            rowid.notNull = rowid.primaryKey = true;
            table.columns.push_back(rowid);
        }
        for (const Column& c : t.columns) {
            CatalogueColumn column;
            column.name = lowerName(c.name);
            column.type = reportedType(c.type);
            column.notNull = c.notNull;
            // An identity column beside a non-primary key clause is expected as not null and
            // unique. Otherwise an identity column, or a key where keys are primary, is expected
            // as the primary key. A key or an enforced unique rule is expected as unique. With the
            // server dialect's "UNIQUE", a key column is therefore expected as unique, and an
            // identity column as not null and unique.
            if (c.type == ColumnType::Identity && !keyIsPrimary) column.notNull = column.unique = true;
            else if (c.type == ColumnType::Identity || (c.key && keyIsPrimary)) column.primaryKey = true;
            else if (c.key || (c.unique && dialect.enforces(*c.unique))) column.unique = true;
            if (c.references && dialect.enforces(c.references->enforcement))
                column.references = lowerName(c.references->table + "." + c.references->column);
            // A missing default becomes empty, the same as the server's catalogue reader stores
            // for a column without one.
            column.defaultValue = c.defaultValue.value_or("");
            table.columns.push_back(column);
        }
        catalogue.tables.push_back(std::move(table));
    }
    for (const Index& i : schema.indexes) {
        CatalogueIndex index{lowerName(i.name), lowerName(i.table), {}, i.unique};
        for (const std::string& c : i.columns) index.columns.push_back(lowerName(c));
        catalogue.indexes.push_back(std::move(index));
    }
    // Sequences are expected only from a dialect that enforces ServerOnly rules.
    if (dialect.enforces(Enforcement::ServerOnly))
        for (const IdSequence& s : schema.sequences) catalogue.sequences.push_back(lowerName(s.name));
    for (const std::string& t : schema.protectedTables) catalogue.protectedTables.push_back(lowerName(t));
    // Tables and indexes are sorted by byte order of their lowered names, so both catalogues can
    // be compared position by position. Columns keep the table's order.
    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    std::sort(catalogue.tables.begin(), catalogue.tables.end(), byName);
    std::sort(catalogue.indexes.begin(), catalogue.indexes.end(), byName);
    std::sort(catalogue.sequences.begin(), catalogue.sequences.end());
    std::sort(catalogue.protectedTables.begin(), catalogue.protectedTables.end());
    return catalogue;
}

namespace {

// Builds a one-line text of the column for messages, with the flags in a fixed order, such as
// "integer not null unique".
std::string describe(const CatalogueColumn& c)
{
    std::string text = c.type;
    if (c.notNull) text += " not null";
    if (c.primaryKey) text += " primary key";
    if (c.unique) text += " unique";
    if (!c.references.empty()) text += " references " + c.references;
    if (!c.defaultValue.empty()) text += " default " + c.defaultValue;
    return text;
}

// The column names joined in order. Comparing these finds a column that was added, removed,
// renamed or moved.
std::string columnNames(const CatalogueTable& t)
{
    std::string names;
    for (const CatalogueColumn& c : t.columns) names += (names.empty() ? "" : ", ") + c.name;
    return names;
}

} // namespace

std::string catalogueDifferences(const Catalogue& expected, const Catalogue& found)
{
    std::string out;
    // Each matched found table is erased, so what remains after the loop are the tables the
    // expected catalogue lacks.
    std::map<std::string, const CatalogueTable*> foundTables;
    for (const CatalogueTable& t : found.tables) foundTables[t.name] = &t;
    for (const CatalogueTable& t : expected.tables) {
        const auto there = foundTables.find(t.name);
        if (there == foundTables.end()) {
            out += fmt::format("table {} is missing\n", t.name);
            continue;
        }
        const CatalogueTable& f = *there->second;
        foundTables.erase(there);
        // When the names or their order differ, position i would pair different columns, so a
        // single line reports both lists (found first) instead.
        if (columnNames(t) != columnNames(f)) {
            out += fmt::format("table {} has the columns ({}), not ({})\n", t.name, columnNames(f), columnNames(t));
            continue;
        }
        // The names match in order here, so index i pairs the same column on both sides.
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            if (!(t.columns[i] == f.columns[i]))
                out += fmt::format("column {}.{} is {}, not {}\n", t.name, t.columns[i].name, describe(f.columns[i]),
                                   describe(t.columns[i]));
    }
    // Map iteration reports the leftover tables in name order.
    for (const auto& [name, table] : foundTables) out += fmt::format("table {} is not described\n", name);
    const auto indexText = [](const CatalogueIndex& i) {
        std::string columns;
        for (const std::string& c : i.columns) columns += (columns.empty() ? "" : ", ") + c;
        return fmt::format("{}{} on {} ({})", i.unique ? "unique " : "", i.name, i.table, columns);
    };
    // Indexes are compared whole, by name, table, columns and uniqueness. An index that changed in
    // any field is reported twice: once as missing and once as not described.
    for (const CatalogueIndex& i : expected.indexes)
        if (std::find(found.indexes.begin(), found.indexes.end(), i) == found.indexes.end())
            out += fmt::format("index {} is missing\n", indexText(i));
    for (const CatalogueIndex& i : found.indexes)
        if (std::find(expected.indexes.begin(), expected.indexes.end(), i) == expected.indexes.end())
            out += fmt::format("index {} is not described\n", indexText(i));
    // Both lists are compared as sorted lists. The message gives the found list first, then the
    // expected one.
    if (expected.sequences != found.sequences) {
        std::string e, f;
        for (const std::string& s : expected.sequences) e += (e.empty() ? "" : ", ") + s;
        for (const std::string& s : found.sequences) f += (f.empty() ? "" : ", ") + s;
        out += fmt::format("the sequences are ({}), not ({})\n", f, e);
    }
    if (expected.protectedTables != found.protectedTables) {
        std::string e, f;
        for (const std::string& s : expected.protectedTables) e += (e.empty() ? "" : ", ") + s;
        for (const std::string& s : found.protectedTables) f += (f.empty() ? "" : ", ") + s;
        out += fmt::format("the tables whose rows never change are ({}), not ({})\n", f, e);
    }
    return out;
}

} // namespace pemvora::data
