// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Setting an operator's password from the operator window ("修改口令"). The
// operator logged in sets his own after typing the current one; the
// administrator (the operator stored first: admin in the demo database, the
// operator typed at the first start) sets another's without it, for one who
// forgot his; nobody else sets another's. The new password is typed twice.
// Plain logic; PasswordDialog is its view.

#include "app/data/tdata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemvora::app {

// What a new password must be, the rules of the first-start setup: 1 to
// data::kPasswordMaxCharacters characters that GBK holds (a password is typed
// at the login of every seat, with the keyboards and input methods the other
// boxes take), no control characters; blanks count as typed. The message
// names the box by `caption` ("新口令", "口令"), or nothing when it is fine.
std::optional<std::string> newPasswordProblem(std::string_view typed, std::string_view caption);

class PasswordChange {
public:
    enum class Kind {
        Own,       // the operator's own: the current password is asked
        Reset,     // the administrator sets another's
        Refused,   // another's, and the operator logged in is not the administrator
    };
    enum class Field { Current, New, Again };
    struct Problem {
        Field field;           // where the cursor goes
        std::string message;   // for a "提示" box
        bool over = false;     // no more tries: the dialog closes after the message
    };

    static constexpr const char* kRefused = "只有系统管理员才能修改其他用户的口令!";
    static constexpr const char* kWrongCurrent = "原口令有误,请重新输入!";
    static constexpr const char* kNotTheSame = "两次输入的口令不一致，请重新输入!";
    static constexpr const char* kOperatorGone = "该用户已被删除,口令未修改!";
    static constexpr const char* kChanged = "口令已修改!";
    // As the login allows three clicks, a change allows three wrong current
    // passwords; the third ends it, the password unchanged.
    static constexpr int kMaxWrongCurrent = 3;
    static constexpr const char* kTooManyWrong = "原口令三次输入有误，口令未修改";

    // The password of the operator row `row` (a rowid of table admin) as the
    // operator logged in into `data` would set it. Throws DatabaseError.
    PasswordChange(data::TData& data, std::int64_t row);

    Kind kind() const { return kind_; }
    // The operator whose password is set, for the dialog.
    const std::string& operatorName() const { return name_; }

    // Checks what was typed, in the dialog's order, and stores the new
    // password, hashed. The first problem, or nothing once it is stored. The
    // third wrong current password (however many other problems came
    // between) is a problem that is `over`, and so is every try after it.
    // Throws DatabaseError when the database fails.
    std::optional<Problem> apply(std::string_view current, std::string_view typed, std::string_view again);
    int wrongCurrent() const { return wrongCurrent_; }

private:
    data::TData& data_;
    std::int64_t row_;
    Kind kind_ = Kind::Refused;
    std::string name_;
    int wrongCurrent_ = 0;   // for this change only, never reset
};

} // namespace pemvora::app
