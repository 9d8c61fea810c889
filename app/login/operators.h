// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator list: rows of table admin, kept in the operator window's grid
// through a ListController with these rules.

#include "app/data/tdata.h"
#include "app/lists/listcontroller.h"

#include <cstdint>
#include <functional>

namespace pemvora::app {

// "增 加" appends an empty row (the row being edited is posted first, after
// its checks). A row is posted only with a name that no other operator has.
// Only the administrator edits another operator's row; the others their own
// (and rows they add).
// "删除" refuses the last operator and the one logged in, each with a
// message, and otherwise asks first.
ListController::Rules operatorRules(data::TData& data);

// Which operator rows (rowids of admin, 0 for a row not yet stored) the
// operator logged into `data` may change, as checkOperatorBeforeEdit says,
// with the administrator read once: for a grid that asks of every cell it
// paints. Throws DatabaseError.
std::function<bool(std::int64_t row)> operatorRowsEditable(data::TData& data);

} // namespace pemvora::app
