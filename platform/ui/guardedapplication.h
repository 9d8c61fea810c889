// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's application object: the guard at the top of the
// event loop. An error that escapes an event handler is shown in the
// program's error box and the event loop goes on, instead of the program
// ending with it. Handlers catch what they expect themselves; this is for
// what nobody expected.

#include <QApplication>

#include <functional>
#include <string>
#include <string_view>

namespace pemvora::ui {

// The text of the error box for an error that escaped a handler, made from
// the error's own text (UTF-8).
using EscapedErrorText = std::function<std::string(const std::string& what)>;

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The program's own words for an error that escaped a handler of one of
    // its windows, installed at start-up (the cheque program's are Chinese
    // whatever the locale). The report engine's windows (those with
    // kFollowsLocaleProperty, and the windows they own) keep the locale's
    // words, as do all windows while none are installed.
    void setProgramErrorText(EscapedErrorText text) { programText_ = std::move(text); }

    // The text of the error box for the error `what` (UTF-8; engine text in
    // GBK is converted) that escaped a handler of `receiver`.
    std::string escapedErrorMessage(std::string_view what, const QObject* receiver) const;
    // The locale's words for it: "The action could not be completed: ...".
    static std::string localeErrorMessage(const std::string& what);

private:
    void reportEscaped(std::string_view what, const QObject* receiver);
    bool reporting_ = false;
    EscapedErrorText programText_;
};

} // namespace pemvora::ui
