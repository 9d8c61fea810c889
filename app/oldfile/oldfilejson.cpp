// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/oldfilejson.h"

#include "app/oldfile/jetreader.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>

namespace pemvora::oldfile {

namespace {

using nlohmann::json;

// Writes the double's 64 bits as 16 lowercase hex digits, so NaN payloads, a negative zero and the
// infinities cross the pipe unchanged. For example, 1.0 gives 3ff0000000000000.
std::string bitsOf(double v) { return fmt::format("{:016x}", std::bit_cast<std::uint64_t>(v)); }

[[noreturn]] void malformed(const std::string& what)
{
    throw OldFileError(fmt::format("读取旧版文件的进程交回的数据不对:{}。", what));
}

// Accepts exactly 16 hex digits, all of them consumed. from_chars fails on anything that is not a
// hex digit (a sign included) and on overflow, and the length test refuses a shorter string.
double doubleOf(const json& bits)
{
    if (!bits.is_string()) malformed("浮点数不是文本");
    const std::string& text = bits.get_ref<const std::string&>();
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size() || text.size() != 16) malformed("浮点数的位不对");
    return std::bit_cast<double>(v);
}

// Null, Integer and Text map to plain JSON values. Every other kind becomes an object with one
// single-letter key naming its kind, which valueOf reads back.
json valueJson(const OldValue& v)
{
    switch (v.kind) {
    case OldValue::Kind::Null: return nullptr;
    case OldValue::Kind::Integer: return v.integer;
    case OldValue::Kind::Text: return v.text;
    case OldValue::Kind::Currency: return {{"c", v.integer}};
    case OldValue::Kind::Double: return {{"d", bitsOf(v.real)}};
    case OldValue::Kind::Single: return {{"f", bitsOf(v.real)}};
    case OldValue::Kind::DateTime: return {{"t", bitsOf(v.real)}};
    case OldValue::Kind::Decimal: return {{"n", v.text}};
    case OldValue::Kind::Other: return {{"o", v.text}};
    }
    // Reached only for a kind outside the listed enumerators.
    return nullptr;
}

// The inverse of valueJson. A JSON float, a bool, an array, or an object with other than one key
// is refused, since toJson never writes these.
OldValue valueOf(const json& j)
{
    if (j.is_null()) return OldValue::null();
    if (j.is_number_integer()) return OldValue::ofInteger(j.get<std::int64_t>());
    if (j.is_string()) return OldValue::ofText(j.get<std::string>());
    if (!j.is_object() || j.size() != 1) malformed("值的形式不对");
    const auto first = j.begin();
    const std::string& tag = first.key();
    const json& inner = first.value();
    if (tag == "c" && inner.is_number_integer()) return OldValue::ofCurrency(inner.get<std::int64_t>());
    if (tag == "d") return OldValue::ofDouble(doubleOf(inner));
    // The bits already hold the float widened to a double. Going through ofDouble and changing the
    // kind keeps them exactly, without narrowing to a float and back.
    if (tag == "f") {
        OldValue v = OldValue::ofDouble(doubleOf(inner));
        v.kind = OldValue::Kind::Single;
        return v;
    }
    if (tag == "t") return OldValue::ofDateTime(doubleOf(inner));
    if (tag == "n" && inner.is_string()) return OldValue::ofDecimal(inner.get<std::string>());
    if (tag == "o" && inner.is_string()) return OldValue::ofOther(inner.get<std::string>());
    malformed("值的种类不对");
}

// Reads an array of strings; `what` is the message for a wrong shape or a non-string entry.
std::vector<std::string> texts(const json& j, const char* what)
{
    if (!j.is_array()) malformed(what);
    std::vector<std::string> out;
    for (const json& t : j) {
        if (!t.is_string()) malformed(what);
        out.push_back(t.get<std::string>());
    }
    return out;
}

} // namespace

// No indentation and no ASCII escaping. With error_handler_t::replace, invalid UTF-8 in a text
// becomes U+FFFD instead of making dump throw.
std::string toJson(const OldFile& file)
{
    json tables = json::array();
    for (const OldTable& t : file.tables) {
        json rows = json::array();
        for (const auto& row : t.rows) {
            json values = json::array();
            for (const OldValue& v : row) values.push_back(valueJson(v));
            rows.push_back(std::move(values));
        }
        tables.push_back({{"name", t.name}, {"columns", t.columns}, {"otherColumns", t.otherColumns},
                          {"rows", std::move(rows)}});
    }
    const json whole = {{"format", file.format}, {"otherTables", file.otherTables}, {"tables", std::move(tables)}};
    return whole.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Checks the shape toJson writes; otherTables and otherColumns may be absent. Each table must be
// named by oldProgramTables and appear once, and each column must be one of that layout's columns,
// at most once. Each row must hold exactly one value per column, which planImport relies on to
// index the values by column.
OldFile fromJson(std::string_view text)
{
    json whole;
    try {
        whole = json::parse(text);
    } catch (const json::exception&) {
        malformed("不是 JSON");
    }
    if (!whole.is_object() || !whole.contains("format") || !whole["format"].is_string() ||
        !whole.contains("tables") || !whole["tables"].is_array())
        malformed("缺少格式或表");
    OldFile file;
    file.format = whole["format"].get<std::string>();
    if (whole.contains("otherTables")) file.otherTables = texts(whole["otherTables"], "其他表的名称不对");
    for (const json& t : whole["tables"]) {
        if (!t.is_object() || !t.contains("name") || !t["name"].is_string() || !t.contains("columns") ||
            !t.contains("rows") || !t["rows"].is_array())
            malformed("表的形式不对");
        OldTable table;
        table.name = t["name"].get<std::string>();
        const auto layout = std::find_if(oldProgramTables().begin(), oldProgramTables().end(),
                                         [&](const OldTableLayout& l) { return sameName(l.table, table.name); });
        // file.table looks among the tables already added, so a second table with the same name is
        // refused.
        if (layout == oldProgramTables().end() || file.table(table.name)) malformed("表名不对");
        table.columns = texts(t["columns"], "列名不对");
        for (const std::string& c : table.columns)
            if (std::none_of(layout->columns.begin(), layout->columns.end(), [&](const char* n) { return c == n; }) ||
                std::count(table.columns.begin(), table.columns.end(), c) != 1)
                malformed("列名不对");
        if (t.contains("otherColumns")) table.otherColumns = texts(t["otherColumns"], "其他列的名称不对");
        for (const json& row : t["rows"]) {
            if (!row.is_array() || row.size() != table.columns.size()) malformed("行的列数不对");
            std::vector<OldValue> values;
            for (const json& v : row) values.push_back(valueOf(v));
            table.rows.push_back(std::move(values));
        }
        file.tables.push_back(std::move(table));
    }
    return file;
}

} // namespace pemvora::oldfile
