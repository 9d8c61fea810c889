// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/guardedapplication.h"

#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <exception>

namespace pemvora::ui {

namespace {

// Engine errors carry GBK text; everything else is UTF-8.
std::string readable(std::string_view what)
{
    const QByteArray bytes(what.data(), static_cast<qsizetype>(what.size()));
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    return utf8 ? std::string(what) : text::gbkToUtf8(what);
}

// A window of the report engine, or one it owns, speaks the locale's language.
bool followsLocale(const QObject* receiver)
{
    for (const QObject* o = receiver; o; o = o->parent())
        if (o->property(kFollowsLocaleProperty).toBool()) return true;
    return false;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportEscaped(e.what(), receiver);
    } catch (...) {
        reportEscaped({}, receiver);
    }
    return false;
}

std::string GuardedApplication::localeErrorMessage(const std::string& what)
{
    return QCoreApplication::translate("GuardedApplication", "The action could not be completed: %1")
        .arg(QString::fromStdString(what))
        .toStdString();
}

std::string GuardedApplication::escapedErrorMessage(std::string_view what, const QObject* receiver) const
{
    const bool program = programText_ && !followsLocale(receiver);
    std::string text = readable(what);
    if (text.empty())
        text = program ? "未知错误" : QCoreApplication::translate("GuardedApplication", "unknown error").toStdString();
    return program ? programText_(text) : localeErrorMessage(text);
}

void GuardedApplication::reportEscaped(std::string_view what, const QObject* receiver)
{
    std::string message;
    try {
        message = escapedErrorMessage(what, receiver);
    } catch (...) {
        message = std::string(what);
    }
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
