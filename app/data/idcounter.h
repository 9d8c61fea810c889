// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The highest id each reference table has ever held, kept in the database
// file so that a deleted row's id is never handed out again: a cheque that
// still carries it must not come to show another row. The table of counters
// is made the first time a mark is written; a file without it (every file
// written before it existed) is read as it is, its marks taken as 0.

#include "app/data/connection.h"

#include <cstdint>
#include <string_view>

namespace pemvora::data {

inline constexpr const char* kIdCounterTable = "id_counter";

// Makes the table of counters when it is missing; does nothing otherwise.
void ensureIdCounterTable(Connection& db);
// The mark recorded for `table` (BANK, YT, skdw), 0 when there is none.
std::int64_t recordedHighestId(Connection& db, std::string_view table);
// Raises the mark of `table` to `id` (a lower id leaves it as it is).
void recordHighestId(Connection& db, std::string_view table, std::int64_t id);

} // namespace pemvora::data
