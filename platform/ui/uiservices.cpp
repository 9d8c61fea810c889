// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/uiservices.h"

#include <iostream>
#include <utility>

namespace pemvora::ui {

namespace {
UiServices* installed = nullptr;
UiServices* programServices = nullptr;
} // namespace

UiServices& services()
{
    // The headless fallback is created on first use and lives until exit.
    static HeadlessUiServices headless;
    if (installed) return *installed;
    return programServices ? *programServices : headless;
}

// std::exchange stores replacement and returns the previous pointer, so a test can restore it with
// installServices(previous); nullptr falls back to the program's services.
UiServices* installServices(UiServices* replacement) { return std::exchange(installed, replacement); }

void setProgramServices(UiServices* program) { programServices = program; }

Answer HeadlessUiServices::message(const std::string& text, const std::string& caption, Icon icon, Buttons buttons)
{
    (void)icon;
    std::cerr << (caption.empty() ? std::string() : caption + ": ") << text << '\n';
    // Every question gets its do-nothing answer: Ok alone gives Ok, Yes/No gives No, anything with
    // Cancel gives Cancel.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    // Reached only for a Buttons value outside the enumerators.
    return Answer::Cancel;
}

void HeadlessUiServices::error(const std::string& text) { std::cerr << text << '\n'; }

} // namespace pemvora::ui
