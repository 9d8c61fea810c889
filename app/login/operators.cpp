// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/login/operators.h"

#include "app/data/operatorpasswords.h"

namespace pemvora::app {

ListController::Rules operatorRules(data::TData& data)
{
    ListController::Rules rules;
    // "增 加" appends an empty row.
    rules.startRow = [](data::Dataset& users) { users.append(); };
    rules.checkBeforePost = [&data](data::Dataset& users) {
        data::TData::dropEndBlanksOfTypedNames(users, {"user_name"});
        // The trimmed name is checked together with the row's rowid.
        return data.checkOperatorBeforePost(users.value("user_name"), users.rowid());
    };
    rules.checkBeforeEdit = [&data](data::Dataset& users) { return data.checkOperatorBeforeEdit(users.rowid()); };
    rules.checkBeforeRemove = [&data](data::Dataset& users) { return data.checkOperatorBeforeDelete(users); };
    rules.rowName = "用户";
    rules.captions = {{"user_name", "用户名"}, {"password", "密码", false}};
    return rules;
}

std::function<bool(std::int64_t row)> operatorRowsEditable(data::TData& data)
{
    // The logged-in operator and the administrator are read here once, not on each call of the
    // returned function.
    const std::int64_t loggedIn = data.loggedInOperator();
    // Nobody deletes the administrator: he stays the operator stored first.
    const bool administrator = loggedIn == 0 || loggedIn == data::administratorRow(data.ADO1);
    return [loggedIn, administrator](std::int64_t row) { return administrator || row == 0 || row == loggedIn; };
}

} // namespace pemvora::app
