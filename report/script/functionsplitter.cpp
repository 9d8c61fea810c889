// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/functionsplitter.h"

#include "platform/text/gbk.h"
#include "report/script/parser.h"
#include "report/data/variables.h"

namespace pemvora::report {

// Walks an expression text and appends to the caller's output vector the text of each call whose
// name is one of the given names, ignoring case. CollectCalls scans left to right, searches
// brackets and dictionary variables through their inner or stored text, and searches a call's
// three argument texts before appending the call itself. The expanding_ set is shared across the
// recursion and holds the variables on the current search path, so a cycle of variables ends
// instead of recursing forever. The output vector is held by reference and must outlive the
// splitter.
TfrFunctionSplitter::TfrFunctionSplitter(std::vector<std::string> matchNames, const TfrVariables* varList,
                                         std::vector<std::string>& output)
    : matchNames_(std::move(matchNames)), varList_(varList), output_(output)
{
}

bool TfrFunctionSplitter::matches(std::string_view name) const
{
    for (const std::string& m : matchNames_)
        if (text::equalsNoCase(m, name)) return true;
    return false;
}

// Fills `text` with the variable's value as text and returns true only when varList_ holds the
// name; a null list or an empty name gives false.
bool TfrFunctionSplitter::variableText(std::string_view name, std::string& text) const
{
    // Category entries start with a space and are never variables.
    if (!varList_ || name.empty() || name[0] == ' ') return false;
    const Value* v = varList_->Find(name);
    if (!v) return false;
    text = v->toText();
    return true;
}

void TfrFunctionSplitter::collectVariable(const std::string& name, const std::string& text)
{
    // A variable that refers to itself, directly or round a cycle, is searched once.
    const std::string key = text::toUpper(name);
    // insert reports false when the key is already on the search path, so a cyclic variable's text
    // is skipped; the key is erased afterwards, so the same variable reached again by another,
    // non-cyclic path is searched again.
    if (!expanding_.insert(key).second) return;
    CollectCalls(text);
    expanding_.erase(key);
}

void TfrFunctionSplitter::CollectCalls(std::string_view text)
{
    // Brackets and calls within one another are searched one level deeper each.
    const EvaluationLevel level;
    text = text::trim(text);
    // Trimming first means a quote after leading spaces still marks the whole text as a literal.
    if (!text.empty() && text[0] == '\'') return;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '[') {
            const TfrParser::Bracket b = TfrParser::FindBracket(text, pos);
            std::string stored;
            if (variableText(b.inner, stored)) collectVariable(b.inner, stored);
            else CollectCalls(b.inner);
            // An unclosed bracket consumes the rest of the text.
            pos = b.closed ? b.end + 1 : text.size();
            continue;
        }
        const std::size_t start = pos;
        const std::string name = TfrParser::ReadName(text, pos);
        std::string stored;
        // A name directly followed by '(' is a call; because pos ends up after the argument list,
        // text.substr(start, pos - start) is the whole call with its arguments.
        if (pos < text.size() && text[pos] == '(') {
            const TfrParser::Arguments args = TfrParser::SplitArguments(text, pos);
            // Arguments are searched last to first: with names MAX, SUM and AVG, "MAX(SUM(x),
            // AVG(y))" appends "AVG(y)", then "SUM(x)", then the MAX call.
            CollectCalls(args.arg[2]);
            CollectCalls(args.arg[1]);
            CollectCalls(args.arg[0]);
            if (!name.empty() && matches(name)) output_.emplace_back(text.substr(start, pos - start));
        } else if (variableText(name, stored)) {
            collectVariable(name, stored);
        } else if (pos < text.size() && std::string_view("\r *+-/<=>").find(text[pos]) != std::string_view::npos) {
            ++pos;
        } else if (name.empty()) {
            break;
        }
    }
}

} // namespace pemvora::report
