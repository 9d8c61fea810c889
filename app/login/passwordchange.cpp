// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/login/passwordchange.h"

#include "app/data/operatorpasswords.h"
#include "platform/text/gbkrefusal.h"

#include <QList>
#include <QString>

#include <fmt/format.h>

namespace pemvora::app {

std::optional<std::string> newPasswordProblem(std::string_view typed, std::string_view caption)
{
    // Invalid UTF-8 does not survive the round trip through QString, so a mismatch here means
    // damaged bytes.
    const QString text = QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size()));
    if (text.toUtf8() != QByteArray(typed.data(), static_cast<qsizetype>(typed.size())))
        return fmt::format("{}中有损坏的字符，请重新输入!", caption);
    // Length is counted in code points, so "口令" is 2 characters, not 6 bytes.
    const QList<uint> characters = text.toUcs4();
    if (characters.isEmpty()) return fmt::format("请输入{}!", caption);
    if (static_cast<std::size_t>(characters.size()) > data::kPasswordMaxCharacters)
        return fmt::format("{}太长，最多{}个字!", caption, data::kPasswordMaxCharacters);
    for (const uint c : characters)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return fmt::format("{}中不能有控制字符!", caption);
    // The GBK test runs last, only on text that passed every check above.
    if (const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(typed))
        return fmt::format("{}中的字符{}不能使用，请改用其他字符!", caption, text::characterName(*c));
    return std::nullopt;
}

PasswordChange::PasswordChange(data::TData& data, std::int64_t row) : data_(data), row_(row)
{
    data::Statement name = data.ADO1.prepare("SELECT user_name FROM admin WHERE rowid = ?");
    name.bind({Value(static_cast<long long>(row))});
    // With no such row, name_ stays empty.
    if (name.step()) name_ = name.value(0).toText();
    const std::int64_t loggedIn = data.loggedInOperator();
    // The operator's own row wins even for the administrator, so he too must type his current
    // password. A login of 0 leaves the kind Refused.
    if (loggedIn != 0 && loggedIn == row) kind_ = Kind::Own;
    else if (loggedIn != 0 && loggedIn == data::administratorRow(data.ADO1)) kind_ = Kind::Reset;
}

std::optional<PasswordChange::Problem> PasswordChange::apply(std::string_view current, std::string_view typed,
                                                             std::string_view again)
{
    if (kind_ == Kind::Refused) return Problem{Field::New, kRefused};
    // Once the limit is reached, every later call returns an `over` problem without checking
    // anything.
    if (wrongCurrent_ >= kMaxWrongCurrent) return Problem{Field::Current, kTooManyWrong, true};
    // Only Own compares the current password; for Reset the `current` argument is ignored.
    if (kind_ == Kind::Own && !data::operatorPasswordIs(data_.ADO1, row_, current)) {
        // Example: the first and second wrong tries return kWrongCurrent, and the third returns
        // kTooManyWrong with `over` set.
        if (++wrongCurrent_ >= kMaxWrongCurrent) return Problem{Field::Current, kTooManyWrong, true};
        return Problem{Field::Current, kWrongCurrent};
    }
    if (std::optional<std::string> problem = newPasswordProblem(typed, "新口令")) return Problem{Field::New, *problem};
    if (typed != again) return Problem{Field::Again, kNotTheSame};
    // Storing fails when the row is gone, and that is reported on the new-password box.
    if (!data::storeOperatorPassword(data_.ADO1, row_, typed)) return Problem{Field::New, kOperatorGone};
    return std::nullopt;
}

} // namespace pemvora::app
