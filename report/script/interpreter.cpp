// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/interpreter.h"

#include "platform/text/gbk.h"
#include "platform/value/locale.h"
#include "report/model/engine_context.h"
#include "report/script/functionsplitter.h"
#include "report/script/names.h"
#include "report/script/scriptcompiler.h"
#include "report/script/valueops.h"

#include <fmt/format.h>

namespace pemvora::report {

namespace {

// Runs compiled script lines and connects the interpreter's parser to overridable name and call
// hooks. The constructor points the parser's OnGetValue and OnFunctionCall at the virtual
// ReadValue and CallProcedure, which the base leaves empty and TInterpretator routes to the
// report's name resolution and function dispatch. RunScript walks the lines by index, following
// jump targets held in each jump line's second and third bytes, while RunDepth counts nested runs
// in the engine context and a step counter bounds each run. SplitScriptCalls reads the same line
// layout to hand expression parts to a splitter. targetOf reads those two bytes low first: bytes 5
// and 1 give 5 + 256 = 261.
std::size_t targetOf(const std::string& line)
{
    return static_cast<unsigned char>(line[1]) | (static_cast<std::size_t>(static_cast<unsigned char>(line[2])) << 8);
}

std::string scriptOf(std::string_view owner)
{
    return owner.empty() ? std::string("The script") : fmt::format("The script of {}", owner);
}

// Counts a script run among those in progress for as long as it runs.
class RunDepth {
public:
    // depth_ refers to the engine's shared ScriptDepth; the check throws before incrementing, so a
    // refused run leaves the count unchanged, and the destructor undoes the increment even when
    // the script throws.
    explicit RunDepth(std::string_view owner) : depth_(engine().ScriptDepth)
    {
        if (depth_ >= kMaxScriptRunDepth)
            throw ScriptRunError(fmt::format("{} was started inside more than {} running scripts", scriptOf(owner),
                                             kMaxScriptRunDepth));
        ++depth_;
    }
    ~RunDepth() { --depth_; }
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;

private:
    int& depth_;
};

} // namespace

TfrInterpretator::TfrInterpretator()
{
    // The lambdas capture this, so the parser's hooks reach the most derived override of ReadValue
    // and CallProcedure.
    parser_.OnGetValue = [this](const std::string& name, Value& value) { ReadValue(name, value); };
    parser_.OnFunctionCall = [this](const std::string& name, const Value& p1, const Value& p2, const Value& p3,
                                    Value& value) { CallProcedure(name, p1, p2, p3, value); };
}

void TfrInterpretator::ReadValue(const std::string&, Value&) {}
void TfrInterpretator::WriteValue(const std::string&, const Value&) {}
void TfrInterpretator::CallProcedure(const std::string&, const Value&, const Value&, const Value&, Value&) {}

void TfrInterpretator::CompileScript(const StringList& source, StringList& compiled, std::vector<ScriptError>& errors)
{
    compiled.clear();
    errors.clear();
    CompileScriptSource(source, parser_, compiled, errors);
}

void TfrInterpretator::RunScript(const StringList& compiled, std::string_view owner)
{
    RunDepth depth(owner);
    const std::int64_t limit = engine().ScriptStepLimit;
    std::int64_t steps = 0;
    std::size_t i = 0;
    while (i < compiled.size()) {
        // Every line visited counts, empty and jump lines included, so a loop of jumps alone still
        // hits the limit.
        if (++steps > limit)
            throw ScriptRunError(
                fmt::format("{} was stopped after {} statements (an endless loop?)", scriptOf(owner), limit));
        const std::string& line = compiled[i];
        if (line.empty()) {
            ++i;
            continue;
        }
        switch (line[0]) {
        case 1: {
            const Value condition = parser_.EvaluateCompiled(std::string_view(line).substr(3));
            i = ops::equals(condition, Value(0), defaultLocale()) ? targetOf(line) : i + 1;
            break;
        }
        case 2:
            // A resolved jump line is exactly three bytes; one that still carries text after the
            // target names a label that was never found when compiling.
            if (line.size() != 3)
                throw ScriptRunError(fmt::format("{} jumps to the label \"{}\", which it does not have",
                                                 scriptOf(owner), line.substr(3)));
            i = targetOf(line);
            break;
        case 3: {
            const std::string_view expression = std::string_view(line).substr(1);
            // The upper-cased expression text is compared, so exit(0) in any letter case ends the
            // run, but only when it is exactly that text.
            if (text::toUpper(expression) == "EXIT(0)") return;
            parser_.EvaluateCompiled(expression);
            ++i;
            break;
        }
        default: {
            // The line splits at its first space into the target name and the expression; a line
            // with no space assigns the value of an empty expression.
            const std::size_t space = line.find(' ');
            const std::string name = line.substr(0, space);
            const Value value =
                parser_.EvaluateCompiled(space == std::string::npos ? std::string_view() : std::string_view(line).substr(space + 1));
            WriteValue(name, value);
            ++i;
            break;
        }
        }
    }
}

void TfrInterpretator::SplitScriptCalls(const StringList& compiled, TfrFunctionSplitter& splitter)
{
    for (const std::string& line : compiled) {
        if (line.empty()) continue;
        switch (line[0]) {
        // std::min keeps substr in range for a type-1 line shorter than three bytes, where a start
        // past the end would throw.
        case 1: splitter.CollectCalls(std::string_view(line).substr(std::min<std::size_t>(3, line.size()))); break;
        case 2: break;
        case 3: splitter.CollectCalls(std::string_view(line).substr(1)); break;
        default: {
            const std::size_t space = line.find(' ');
            // An assignment line without a space has no expression to search; the target name
            // before the space is never searched.
            if (space != std::string::npos) splitter.CollectCalls(std::string_view(line).substr(space + 1));
            break;
        }
        }
    }
}

void TInterpretator::ReadValue(const std::string& name, Value& value) { ResolveName(report_, name, value); }

void TInterpretator::WriteValue(const std::string& name, const Value& value) { AssignName(report_, name, value); }

void TInterpretator::CallProcedure(const std::string& name, const Value& p1, const Value& p2, const Value& p3,
                                   Value& value)
{
    // Through the global evaluator's hook: its dispatch, bound to this report.
    evaluatorFor(report_).Parser().OnFunctionCall(name, p1, p2, p3, value);
}

} // namespace pemvora::report
