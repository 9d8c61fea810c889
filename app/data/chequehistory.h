// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change history of the stored cheques: who did what to a cheque, when,
// which fields changed from what to what, and why. A row is written in the
// same transaction as the change it records (appendHistory joins the
// caller's transaction), and nothing in the program changes or deletes one:
// the engine refuses it (schema.cpp protects the table).
//
// A row names the cheque by its row identity and by its number as it was
// after the change. A cheque's history is found by its row, so that it keeps
// what was recorded under its earlier numbers, and a number it gave up, taken
// by another cheque later, brings none of its rows to that cheque. Rows
// without a cheque's row (a blank form voided, rows recorded before rows
// named their cheque) are found by their number.

#include "app/data/connection.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::data {

inline constexpr const char* kChequeHistoryTable = "cheque_history";

// What was done, as the history names it.
namespace historyaction {
inline constexpr const char* kCreated = "新增";     // stored for the first time
inline constexpr const char* kUpdated = "修改";     // stored again with other values
inline constexpr const char* kVoided = "作废";      // a stored cheque, or a blank form spoiled
inline constexpr const char* kReissued = "重开";    // stored in place of a voided cheque (the reason names it)
inline constexpr const char* kPaid = "兑付";        // the bank's statement shows it paid
} // namespace historyaction

struct FieldChange {
    std::string field;   // the field's caption: 金额, 出票日期, ...
    std::string from;    // as the window shows it; empty for a new cheque
    std::string to;
    friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct HistoryEntry {
    std::int64_t id = 0;                    // numbered in the order of the changes
    std::optional<std::int64_t> chequeRow;  // the stored cheque's row; none for a blank form
    std::string chequeNumber;
    std::string changedAt;                  // "2026-12-13 10:15:07"
    std::string operatorName;
    std::string action;                     // historyaction::k*
    std::vector<FieldChange> changes;
    std::string reason;                     // a void's or a reissue's; may be empty
};

// Appends the entry inside the caller's transaction (or one of its own),
// numbering it; its id is set. Throws DatabaseError.
void appendHistory(Connection& db, HistoryEntry& entry);
// The same for several entries at once, numbered in their order (an import's).
void appendHistory(Connection& db, std::span<HistoryEntry> entries);

// The history of the stored cheque of row `chequeRow`, whose number is
// `number`: the rows recorded for it under any of its numbers, and those
// recorded under `number` without a cheque's row, oldest first.
std::vector<HistoryEntry> readChequeHistory(Connection& db, std::int64_t chequeRow, std::string_view number);

// Several stored cheques hold the number: its history would be theirs mixed.
// The message is the operator's (Chinese).
class AmbiguousNumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The history of the stored cheque that holds `number` (readChequeHistory);
// for a number no stored cheque holds, the rows recorded under it (a blank
// form's void, a cheque's before it was renumbered), oldest first. Throws
// AmbiguousNumberError when several stored cheques hold it.
std::vector<HistoryEntry> readHistory(Connection& db, std::string_view number);

// The changes as the table keeps them: a JSON list of {"field","from","to"},
// and back (a damaged text reads as one change that shows it).
std::string changesJson(const std::vector<FieldChange>& changes);
std::vector<FieldChange> changesFromJson(std::string_view json);

// "金额 19,850.00 → 12,345.67；附加信息 （空）→ 补记；用途 货款 →（空）": the
// changes on one line, an empty side named.
std::string describeChanges(const std::vector<FieldChange>& changes);
// The same for a history row; a cheque stored for the first time (新增, 重开)
// shows its values alone: "支票号码 50336003；金额 300.00".
std::string describeChanges(const HistoryEntry& entry);

} // namespace pemvora::data
