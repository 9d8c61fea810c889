// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/connection.h"
#include "app/startup/serverlogin.h"

#include "app/data/databaseerror.h"
#include "app/data/databaseerrortext.h"

#include <fmt/format.h>

namespace pemvora::app {

bool openWithServerPassword(const std::string& address, ui::UiServices& ui,
                            const std::function<void(const std::string& password)>& open)
{
    const std::string shown = data::addressWithoutPassword(address);
    std::string password;   // first what libpq finds itself, then what is typed
    // The loop runs open at most kPasswordQuestions + 1 times: first with the empty password so
    // libpq finds its own, then once after each answer; with 3 questions, the fourth refusal is
    // thrown with the server's words.
    for (int asked = 0;; ++asked) {
        try {
            open(password);
            return true;
        } catch (const data::DatabaseError& e) {
            // Only a password refusal is retried; any other fault, such as an unreachable server,
            // leaves at once.
            if (e.kind() != data::DbErrorKind::Password) throw;
            if (asked == kPasswordQuestions)
                throw data::DatabaseError(data::DbErrorKind::Password,
                                          fmt::format("数据库服务器 {} 不接受所给的密码，无法打开数据库。\n{}",
                                                      shown, e.what()));
        }
        // The first prompt asks for a password; later ones say the last one was wrong.
        const std::string prompt = asked == 0
                                       ? fmt::format("数据库服务器 {} 需要密码，请输入：", shown)
                                       : fmt::format("密码不正确，请重新输入数据库服务器 {} 的密码：", shown);
        std::optional<std::string> typed = ui.password("连接数据库", prompt);
        // A cancel returns false before open runs again, so nothing is opened.
        if (!typed) return false;
        password = std::move(*typed);
    }
}

std::unique_ptr<data::TData> openDatabase(const std::string& address, ui::UiServices& ui)
{
    if (!data::isServerAddress(address)) return std::make_unique<data::TData>(address);
    std::unique_ptr<data::TData> opened;
    const bool given = openWithServerPassword(address, ui, [&](const std::string& password) {
        // opened is set only when the constructor returns without throwing.
        opened = std::make_unique<data::TData>(address, data::kDefaultBusyTimeoutMs, password);
    });
    return given ? std::move(opened) : nullptr;
}

StartDatabase openAtStart(const std::string& address, ui::UiServices& ui)
{
    try {
        return {openDatabase(address, ui), false};
    } catch (const std::exception& e) {
        // failed tells the caller to end, as a nullptr alone would mean a cancel.
        ui.error(data::openingText(e));
        return {nullptr, true};
    }
}

} // namespace pemvora::app
