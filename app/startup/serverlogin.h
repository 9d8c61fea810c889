// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the database at start-up, with the password a server asks for.

#include "app/data/tdata.h"
#include "platform/ui/uiservices.h"

#include <functional>
#include <memory>
#include <string>

namespace pemvora::app {

// How many times a refused or missing server password is asked for.
inline constexpr int kPasswordQuestions = 3;

// Runs `open` for the server at `address`, first with no password (libpq's
// own: ~/.pgpass, the address) and, while the server refuses for want of the
// right one (DatabaseError of kind Password), with a password asked through
// `ui` with the entry hiding what is typed, again after a refusal, at most
// kPasswordQuestions times; then its refusal is thrown with the server's
// words. False when the operator cancels; other errors are thrown as they
// come. The password is kept nowhere and never shown.
bool openWithServerPassword(const std::string& address, ui::UiServices& ui,
                            const std::function<void(const std::string& password)>& open);

// The data module on `address` (a file, or a server's libpq URI opened
// through openWithServerPassword). Nothing (nullptr) when the operator
// cancels the password.
std::unique_ptr<data::TData> openDatabase(const std::string& address, ui::UiServices& ui);

// The start's opening of the database (openDatabase): a failure is shown
// through `ui` in the error box, in the operator's words (data::openingText:
// a file another program holds, a server that cannot be reached), and the
// program does not run without its database.
struct StartDatabase {
    std::unique_ptr<data::TData> data;   // nothing: a failure, or the password not given
    bool failed = false;                 // the failure was shown
};
StartDatabase openAtStart(const std::string& address, ui::UiServices& ui);

} // namespace pemvora::app
