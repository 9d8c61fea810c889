// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequehistory.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace pemvora::data {

namespace {

// The column order here is the order entryOf reads the cells by index and the order appendHistory
// binds its eight values, so a change to one must be made in all three.
constexpr const char* kColumns =
    "history_id, cheque_row, cheque_number, changed_at, operator_name, action, changes, reason";

// An empty reason is stored as NULL rather than as an empty text.
Value textOrNull(const std::string& text) { return text.empty() ? Value::null() : Value(text); }

HistoryEntry entryOf(const Statement& row)
{
    HistoryEntry e;
    e.id = row.value(0).toInteger();
    // chequeRow stays empty for a NULL cell, which marks a voided blank form or an older row;
    // readChequeHistory and readHistory find such rows by their number alone.
    if (row.kind(1) != CellKind::Null) e.chequeRow = row.value(1).toInteger();
    e.chequeNumber = row.value(2).toText();
    e.changedAt = row.value(3).toText();
    e.operatorName = row.value(4).toText();
    e.action = row.value(5).toText();
    e.changes = changesFromJson(row.value(6).toText());
    e.reason = row.value(7).toText();
    return e;
}

} // namespace

std::string changesJson(const std::vector<FieldChange>& changes)
{
    // An ordered_json keeps each object's keys in the order written: field, from, to.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const FieldChange& c : changes) list.push_back({{"field", c.field}, {"from", c.from}, {"to", c.to}});
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<FieldChange> changesFromJson(std::string_view json)
{
    std::vector<FieldChange> changes;
    // Parsing with exceptions off turns malformed text into a discarded value, and the is_array
    // check below catches that instead of a throw.
    const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
    const auto text = [](const nlohmann::json& item, const char* key) {
        const auto found = item.find(key);
        // A missing key or a value that is not a string reads as an empty text.
        return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    // A text that is no JSON list comes back as one change with empty field and from and the whole
    // text as to, so the damage shows in describeChanges. Items of a list that are not objects are
    // skipped.
    if (!list.is_array()) return {{"", "", std::string(json)}};
    for (const nlohmann::json& item : list)
        if (item.is_object()) changes.push_back({text(item, "field"), text(item, "from"), text(item, "to")});
    return changes;
}

std::string describeChanges(const std::vector<FieldChange>& changes)
{
    std::string text;
    for (const FieldChange& c : changes) {
        if (!text.empty()) text += "；";
        // An empty side is named, so that a value added and one cleared read apart.
        if (c.from.empty()) text += fmt::format("{} （空）→ {}", c.field, c.to);
        else if (c.to.empty()) text += fmt::format("{} {} →（空）", c.field, c.from);
        else text += fmt::format("{} {} → {}", c.field, c.from, c.to);
    }
    return text;
}

std::string describeChanges(const HistoryEntry& entry)
{
    if (entry.action != historyaction::kCreated && entry.action != historyaction::kReissued)
        return describeChanges(entry.changes);
    // A cheque stored for the first time: its values, every one from nothing.
    std::string text;
    for (const FieldChange& c : entry.changes) {
        if (!text.empty()) text += "；";
        text += fmt::format("{} {}", c.field, c.to);
    }
    return text;
}

void appendHistory(Connection& db, HistoryEntry& entry) { appendHistory(db, std::span<HistoryEntry>(&entry, 1)); }

void appendHistory(Connection& db, std::span<HistoryEntry> entries)
{
    if (entries.empty()) return;
    Transaction write(db);
    // Another seat may record a change at the same moment.
    db.driver().lockForNumbering(kChequeHistoryTable);
    // The highest id is read only after the lock, inside the transaction, so no other seat can
    // take the same next number in between.
    Statement last = db.prepare(fmt::format("SELECT MAX(history_id) FROM {}", kChequeHistoryTable));
    // An empty table gives 0, so the first entry is numbered 1.
    std::int64_t id = last.step() && last.kind(0) != CellKind::Null ? last.value(0).toInteger() : 0;
    last = Statement();
    Statement insert =
        db.prepare(fmt::format("INSERT INTO {} ({}) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", kChequeHistoryTable, kColumns));
    std::vector<std::int64_t> ids;
    for (const HistoryEntry& entry : entries) {
        // The test comes before the increment, so ++id cannot overflow; the throw happens before
        // commit, so nothing of the batch is committed.
        if (id >= INT64_MAX)
            throw DatabaseError(DbErrorKind::Other,
                                fmt::format("The change history of '{}' has no free number left", db.path()));
        ids.push_back(++id);
        // The one prepared insert is reset and reused for each entry.
        insert.reset();
        insert.bind({Value(static_cast<long long>(id)),
                     entry.chequeRow ? Value(static_cast<long long>(*entry.chequeRow)) : Value::null(),
                     Value(entry.chequeNumber), Value(entry.changedAt), Value(entry.operatorName), Value(entry.action),
                     Value(changesJson(entry.changes)), textOrNull(entry.reason)});
        insert.step();
    }
    insert = Statement();
    write.commit();
    // Numbered only once they are stored.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].id = ids[i];
}

namespace {

std::vector<HistoryEntry> entriesOf(Statement& select)
{
    std::vector<HistoryEntry> entries;
    while (select.step()) entries.push_back(entryOf(select));
    return entries;
}

} // namespace

std::vector<HistoryEntry> readChequeHistory(Connection& db, std::int64_t chequeRow, std::string_view number)
{
    // With cheque row 7 and number 50336003, this returns every row of cheque 7, whatever number
    // it had then, plus rows with no cheque row recorded under 50336003, in id order.
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} WHERE cheque_row = ? OR (cheque_row IS NULL AND "
                                              "cheque_number = ?) ORDER BY history_id",
                                              kColumns, kChequeHistoryTable));
    select.bind({Value(static_cast<long long>(chequeRow)), Value(number)});
    return entriesOf(select);
}

std::vector<HistoryEntry> readHistory(Connection& db, std::string_view number)
{
    std::vector<std::int64_t> rows;
    Statement cheques = db.prepare("SELECT rowid FROM ZPJE WHERE zphm = ?");
    cheques.bind({Value(number)});
    while (cheques.step()) rows.push_back(cheques.value(0).toInteger());
    cheques = Statement();
    // With two or more stored cheques holding the number, it is not known whose rows to show, so
    // the read is refused.
    if (rows.size() > 1)
        throw AmbiguousNumberError(fmt::format("有 {} 张支票的号码都是“{}”,无法确定显示哪一张的历史,请先在支票窗口中更正号码!",
                                               rows.size(), number));
    if (rows.size() == 1) return readChequeHistory(db, rows[0], number);
    // With no stored cheque holding the number, every row recorded under it is returned, whether
    // or not it names a cheque row.
    Statement select = db.prepare(
        fmt::format("SELECT {} FROM {} WHERE cheque_number = ? ORDER BY history_id", kColumns, kChequeHistoryTable));
    select.bind({Value(number)});
    return entriesOf(select);
}

} // namespace pemvora::data
