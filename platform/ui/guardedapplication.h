// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's application object: the guard at the top of the
// event loop. An error that escapes an event handler is shown in the
// program's error box and the event loop goes on, instead of the program
// ending with it. Handlers catch what they expect themselves; this is for
// what nobody expected.

#include <QApplication>

#include <string>
#include <string_view>

namespace pemvora::ui {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The text of the error box for an error that escaped (UTF-8; engine text
    // in GBK is converted).
    static std::string escapedErrorMessage(std::string_view what);

private:
    void reportEscaped(std::string_view what);
    bool reporting_ = false;
};

} // namespace pemvora::ui
