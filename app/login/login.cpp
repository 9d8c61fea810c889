// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/login/login.h"
#include "app/data/databaseerrortext.h"

#include <exception>

namespace pemvora::app {

LoginController::LoginController(OperatorDirectory& operators, ui::UiServices& ui,
                                 desktop::ShortcutWriter& shortcuts, desktop::ShortcutSpec shortcut)
    : operators_(operators), ui_(ui), shortcuts_(shortcuts), shortcut_(std::move(shortcut))
{
}

LoginController::Result LoginController::logIn(const std::string& name, const std::string& password)
{
    // The shortcut is written before anything is counted or checked, so it is rewritten even on a
    // click that ends in a database error.
    shortcuts_.write(shortcut_);   // whatever happens, the login goes on
    // The click is counted before the look-up, so a click that ends in Error still counts toward
    // kMaxAttempts.
    ++attempts_;
    bool found = false;
    try {
        found = operators_.hasOperator(name, password);
    } catch (const std::exception& e) {
        ui_.error(data::operatorText(e));
        return Result::Error;
    }
    if (found) return Result::LoggedIn;
    // With kMaxAttempts 3, failed clicks 1 and 2 show the message; the third returns
    // EndApplication with no message.
    if (attempts_ >= kMaxAttempts) return Result::EndApplication;
    ui_.message("口令有误，请重新输入", "登录提示", ui::Icon::None);
    return Result::TryAgain;
}

} // namespace pemvora::app
