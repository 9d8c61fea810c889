// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A print dialog and a progress window without a screen, for run control tests: it runs the task
// at once, logs its captions and labels, and presses Cancel when told to at a
// given event-processing call, the way a user's click is seen by the run.

#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/printer/printing_context.h"

#include <optional>

#include <memory>
#include <string>
#include <vector>

namespace pemvora::report::enginetest {

struct ProgressLog {
    std::vector<std::string> captions;
    std::vector<std::string> labels;
    int shown = 0;
    int events = 0;
    int cancelAtEvent = 0;   // 0: never
    bool cancelled = false;
};

class ScriptedProgressWindow : public ProgressWindow {
public:
    explicit ScriptedProgressWindow(ProgressLog& log) : log_(log) {}
    void SetCaption(const std::string& caption) override { log_.captions.push_back(caption); }
    void SetLabel1(const std::string& text) override { log_.labels.push_back(text); }
    void SetLabel2(const std::string&) override {}
    bool ShowModalWithTask(TfrReport& report, const std::function<void()>& task) override
    {
        report_ = &report;
        ++log_.shown;
        task();
        return !log_.cancelled;
    }
    void ProcessEvents() override
    {
        if (++log_.events == log_.cancelAtEvent) {
            log_.cancelled = true;
            report_->Terminated = true;
        }
    }

private:
    ProgressLog& log_;
    TfrReport* report_ = nullptr;
};

// A print dialog that answers from a script and may pick another printer.
class ScriptedPrintDialog : public PrintDialog {
public:
    std::optional<PrintChoice> answer;
    int selectPrinter = -1;
    int runs = 0;
    std::optional<PrintChoice> Run(TfrReport&, int) override
    {
        ++runs;
        if (selectPrinter >= 0) printing().printer().SelectPrinter(selectPrinter);
        return answer;
    }
};

// Installs scripted progress windows that write into `log`.
inline void installScriptedProgress(ProgressLog& log)
{
    engine().Presenters.Progress = [&log] { return std::make_unique<ScriptedProgressWindow>(log); };
}

} // namespace pemvora::report::enginetest
