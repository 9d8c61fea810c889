// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the old Windows cheque program kept in its banck.mdb (a Jet 4.0
// file), as read from it: the six tables it named, the columns it named in
// each, and their values as the file holds them, before any conversion.
// The reader fills it (jetreader.h), a pipe carries it as JSON
// (oldfilejson.h), the import converts it (oldimport.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::oldfile {

// The tables and the columns the old program named, in Pemvora's spelling
// (a Jet file's names are compared without regard to case).
struct OldTableLayout {
    const char* table;
    std::vector<const char*> columns;
};
const std::vector<OldTableLayout>& oldProgramTables();
// Names as Jet compares them: ASCII letters without regard to case.
bool sameName(std::string_view a, std::string_view b);

// One value as the Jet file holds it.
struct OldValue {
    enum class Kind {
        Null,
        Integer,    // Byte, Integer, Long Integer
        Currency,   // Jet's currency: `integer` holds ten-thousandths
        Double,
        Single,     // `real` holds the float's value
        Decimal,    // Jet's scaled decimal, as exact decimal text in `text`
        DateTime,   // `real` holds days since 1899-12-30, the time as the fraction
        Text,       // UTF-8; what was not UTF-16 became U+FFFD
        Other,      // a type the import cannot take (binary, OLE, yes/no...); `text` names it
    };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;

    static OldValue null() { return {}; }
    static OldValue ofInteger(std::int64_t v) { return {Kind::Integer, v, 0, {}}; }
    static OldValue ofCurrency(std::int64_t tenThousandths) { return {Kind::Currency, tenThousandths, 0, {}}; }
    static OldValue ofDouble(double v) { return {Kind::Double, 0, v, {}}; }
    static OldValue ofSingle(float v) { return {Kind::Single, 0, v, {}}; }
    static OldValue ofDecimal(std::string v) { return {Kind::Decimal, 0, 0, std::move(v)}; }
    static OldValue ofDateTime(double days) { return {Kind::DateTime, 0, days, {}}; }
    static OldValue ofText(std::string v) { return {Kind::Text, 0, 0, std::move(v)}; }
    static OldValue ofOther(std::string typeName) { return {Kind::Other, 0, 0, std::move(typeName)}; }
};

struct OldTable {
    std::string name;                       // as the file names it
    std::vector<std::string> columns;       // the named columns found, in the layout's order, Pemvora's spelling
    std::vector<std::string> otherColumns;  // those the old program never named, as the file names them
    std::vector<std::vector<OldValue>> rows;
};

struct OldFile {
    std::string format;                     // "Jet 4.0", "Access 2007"...
    std::vector<OldTable> tables;           // the six, those the file has, in the layout's order
    std::vector<std::string> otherTables;   // user tables the old program never named
    const OldTable* table(const std::string& name) const;
};

} // namespace pemvora::oldfile
