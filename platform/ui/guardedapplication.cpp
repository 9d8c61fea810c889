// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/guardedapplication.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <QString>

#include <cstdio>
#include <exception>

namespace pemvora::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportEscaped(e.what());
    } catch (...) {
        reportEscaped("未知错误");
    }
    return false;
}

std::string GuardedApplication::escapedErrorMessage(std::string_view what)
{
    // Engine errors carry GBK text; everything else is UTF-8.
    const QByteArray bytes(what.data(), static_cast<qsizetype>(what.size()));
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    return fmt::format("操作未能完成:{}", utf8 ? std::string(what) : text::gbkToUtf8(what));
}

void GuardedApplication::reportEscaped(std::string_view what)
{
    const std::string message = escapedErrorMessage(what);
    // An error while the box of an earlier one is open (a paint handler that
    // fails each time) is not stacked up in boxes.
    if (reporting_) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    reporting_ = true;
    try {
        services().error(message);
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    reporting_ = false;
}

} // namespace pemvora::ui
