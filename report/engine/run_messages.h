// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of the run control share: the engine's texts of a run, its
// messages through the UI services, and the progress window of a run.

#include "platform/ui/uiservices.h"
#include "report/engine/run_control.h"

#include <QtGlobal>

#include <memory>
#include <string>

namespace pemvora::report {

namespace runtext {
inline constexpr const char* Error = QT_TRANSLATE_NOOP("RunText", "Error");
inline constexpr const char* PreparingReport = QT_TRANSLATE_NOOP("RunText", "Preparing report");
inline constexpr const char* PerformingFirstPass = QT_TRANSLATE_NOOP("RunText", "Performing 1st pass:");
inline constexpr const char* ProcessingPage = QT_TRANSLATE_NOOP("RunText", "Processing page:");
inline constexpr const char* PrintingPage = QT_TRANSLATE_NOOP("RunText", "Printing page:");
inline constexpr const char* From = QT_TRANSLATE_NOOP("RunText", "from");
inline constexpr const char* Preview = QT_TRANSLATE_NOOP("RunText", "Preview");
inline constexpr const char* Untitled = QT_TRANSLATE_NOOP("RunText", "Untitled");
inline constexpr const char* Print = QT_TRANSLATE_NOOP("RunText", "Print");
} // namespace runtext

// An engine text of a run in the program's language, GBK (English when no
// translation is installed or the translation does not fit GBK).
std::string RunText(const char* source);

// A message of the run: engine text (GBK, carriage returns between lines)
// shown through the UI services.
void ShowRunMessage(const std::string& gbkText, const std::string& caption, ui::Icon icon);

// The progress window a run shows: none with ShowProgress off, with an
// OnProgress handler or a progress callback of the caller, or when the
// program installed no window.
std::unique_ptr<ProgressWindow> ProgressWindowFor(const TfrReport& report, const RunControl& control);

// "Preparing report" or "Preview", then " - " and the title when there is one.
std::string RunCaption(const TfrReport& report, const std::string& what);

} // namespace pemvora::report
