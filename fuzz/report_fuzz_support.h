// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the report engine's fuzz targets set up: the engine's messages
// answered with OK and nobody asked, printing on a virtual printer fresh for
// each input, and for the targets that measure or draw texts an application
// on Qt's offscreen platform.

#include "platform/ui/uiservices.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"

#include <QGuiApplication>

#include <memory>
#include <string>

namespace pemvora::fuzzsupport {

// Every message answered with OK, every question as a cancel; nothing shown.
class SilentUi : public ui::UiServices {
public:
    ui::Answer message(const std::string&, const std::string&, ui::Icon, ui::Buttons) override { return ui::Answer::Ok; }
    void error(const std::string&) override {}
};

// The silent UI, installed the first time, and a virtual printer fresh for
// every input: the paper an earlier input set must not decide what a later
// one does, or a finding would not reproduce from its own input.
inline void silentUiAndFreshVirtualPrinter()
{
    static SilentUi silent;
    static const bool installed = [] {
        ui::installServices(&silent);
        return true;
    }();
    (void)installed;
    report::resetPrinting(std::make_unique<report::VirtualPrinterBackend>());
}

// A QGuiApplication named `program`, the first time it is called: fonts are
// measured and embedded through it. The offscreen platform (unless
// QT_QPA_PLATFORM names another) needs no screen.
inline void offscreenApplication(const char* program)
{
    static const bool ready = [program] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static std::string name = program;
        static int argc = 1;
        static char* argv[] = {name.data(), nullptr};
        static QGuiApplication application(argc, argv);
        return true;
    }();
    (void)ready;
}

} // namespace pemvora::fuzzsupport
