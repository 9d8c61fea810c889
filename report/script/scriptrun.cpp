// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/scriptrun.h"

#include "report/model/page.h"
#include "report/model/report.h"
#include "report/model/view.h"

#include <algorithm>

namespace pemvora::report {

namespace {

// Makes a view the current object for the length of its script.
class CurrentViewScope {
public:
    // The constructor saves the engine's current view before putting `view` in its place, and the
    // destructor puts the saved one back, so a script that throws still leaves CurrentView as it
    // found it; copying is deleted so the restore happens only once.
    explicit CurrentViewScope(TfrView* view) : saved_(engine().CurrentView) { engine().CurrentView = view; }
    ~CurrentViewScope() { engine().CurrentView = saved_; }
    CurrentViewScope(const CurrentViewScope&) = delete;
    CurrentViewScope& operator=(const CurrentViewScope&) = delete;

private:
    TfrView* saved_;
};

// Compile errors are dropped here, so the returned lines hold whatever the compiler produced and a
// failing script runs up to its failing statement.
StringList compiledNow(TfrInterpretator& interpreter, const StringList& source)
{
    StringList compiled;
    std::vector<ScriptError> errors;
    interpreter.CompileScript(source, compiled, errors);
    return compiled;
}

} // namespace

// previous_ is read from engine().Scripts in the initializer list, before the body installs this
// object, so the runner that was there before comes back when this one goes.
ReportScripts::ReportScripts(TfrReport& report) : report_(report), interpreter_(report), previous_(engine().Scripts)
{
    engine().Scripts = this;
}

ReportScripts::~ReportScripts()
{
    // Every compiled view gets its saved source moved back into ScriptLines, which is why the
    // views must outlive this object.
    for (auto& [view, source] : sources_) view->ScriptLines = std::move(source);
    // Restores the previous runner only while this object is still the one installed, so a runner
    // installed later is not overwritten.
    if (engine().Scripts == this) engine().Scripts = previous_;
}

bool ReportScripts::IsCompiled(const TfrView& view) const
{
    // Linear search by address over the views this run compiled; sources_ grows by one entry per
    // first Compile of a view.
    return std::any_of(sources_.begin(), sources_.end(), [&](const auto& entry) { return entry.first == &view; });
}

void ReportScripts::Compile(TfrView& view)
{
    // Without this check a second Compile would compile already compiled lines and overwrite the
    // saved source with them.
    if (IsCompiled(view)) return;
    // Compiling must happen before the source is moved out, because compiledNow reads
    // view.ScriptLines.
    StringList compiled = compiledNow(interpreter_, view.ScriptLines);
    sources_.emplace_back(&view, std::move(view.ScriptLines));
    view.ScriptLines = std::move(compiled);
}

void ReportScripts::CompilePage(TfrPage& page)
{
    for (const auto& view : page.PageObjects) Compile(*view);
}

void ReportScripts::RunScript(TfrView& view)
{
    if (view.ScriptLines.empty()) return;
    CurrentViewScope current(&view);
    // A compiled view's ScriptLines already hold compiled lines; otherwise they are still source
    // and get a temporary compile that leaves the view unchanged.
    if (IsCompiled(view)) interpreter_.RunScript(view.ScriptLines, view.Name);
    else interpreter_.RunScript(compiledNow(interpreter_, view.ScriptLines), view.Name);
}

void ReportScripts::RunPageScript(TfrPage& page)
{
    if (page.ScriptLines.empty()) return;
    // Page scripts are never stored compiled, so every call pays for a fresh compile.
    interpreter_.RunScript(compiledNow(interpreter_, page.ScriptLines), page.Name);
}

StringList CompiledScriptOf(TfrReport& report, const TfrView& view)
{
    // dynamic_cast yields null when the installed runner is not a ReportScripts or none is
    // installed, and then the view's lines are taken as source.
    if (auto* scripts = dynamic_cast<ReportScripts*>(engine().Scripts); scripts && scripts->IsCompiled(view))
        return view.ScriptLines;
    if (view.ScriptLines.empty()) return {};
    // A separate interpreter for the report, used only for this one compile.
    TInterpretator interpreter(report);
    return compiledNow(interpreter, view.ScriptLines);
}

std::vector<ScriptError> CompileAndRun(TfrReport& report, const StringList& source, std::string_view owner)
{
    TInterpretator interpreter(report);
    StringList compiled;
    std::vector<ScriptError> errors;
    interpreter.CompileScript(source, compiled, errors);
    // The script runs only when the compile reported no errors; the caller gets the errors either
    // way.
    if (errors.empty()) interpreter.RunScript(compiled, owner);
    return errors;
}

} // namespace pemvora::report
