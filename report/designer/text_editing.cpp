// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/designer/text_editing.h"

#include "platform/text/gbk.h"
#include "report/script/functions.h"

#include <QtGlobal>

#include <fmt/format.h>

#include <algorithm>

namespace pemvora::report {

namespace {

// Byte offset of the character at `chars` characters into `text`, clamped.
std::size_t byteOffset(std::string_view text, std::size_t chars)
{
    // Moves one character at a time with text::nextChar, so a two-byte character is never split; a
    // count past the end stops at text.size().
    std::size_t pos = 0;
    while (chars > 0 && pos < text.size()) {
        pos = text::nextChar(text, pos);
        --chars;
    }
    return pos;
}

bool isNameCharacter(char c)
{
    // Only uppercase letters are tested, because nameByRule uppercases the name first.
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

std::string_view syntaxOf(std::string_view description)
{
    // A description's syntax is its text up to the first "/"; with no "/" the whole description is
    // used.
    const std::size_t slash = description.find('/');
    return slash == std::string_view::npos ? description : description.substr(0, slash);
}

} // namespace

EditedText insertAt(std::string_view text, std::size_t from, std::size_t to, const Insertion& insertion)
{
    // Reversed bounds are swapped. Positions are turned into byte offsets for the cut, while the
    // returned selection is counted in characters. For example, "abcd" with from 1 and to 3 and
    // insertion "XY" gives "aXYd" with the caret at 3.
    if (to < from) std::swap(from, to);
    const std::size_t begin = byteOffset(text, from);
    const std::size_t end = byteOffset(text, to);
    const std::size_t start = text::charCount(text.substr(0, begin));
    EditedText edited;
    edited.text.reserve(text.size() + insertion.text.size());
    edited.text.append(text.substr(0, begin)).append(insertion.text).append(text.substr(end));
    if (insertion.selectLength == 0) {
        edited.selectionStart = edited.caret = start + text::charCount(insertion.text);
    } else {
        // selectFrom counts from the start of the inserted text, so it is shifted by the
        // characters that come before the insertion.
        edited.selectionStart = start + insertion.selectFrom;
        edited.caret = edited.selectionStart + insertion.selectLength;
    }
    return edited;
}

std::string fieldReference(std::string_view source, std::string_view field)
{
    std::string reference(source);
    reference.append(".\"").append(field).append("\"");
    return reference;
}

Insertion fieldInsertion(std::string_view source, std::string_view field)
{
    return {fmt::format("[{}]", fieldReference(source, field))};
}

std::string nameByRule(std::string_view name)
{
    const std::string upper = text::toUpper(name);
    // An empty name fails the test and becomes "[]".
    if (!upper.empty() && std::all_of(upper.begin(), upper.end(), isNameCharacter)) return std::string(name);
    return fmt::format("[{}]", name);
}

std::string expressionInsertion(std::string_view expression)
{
    if (expression.empty()) return {};
    // One bracketed expression already: its only "[" is the first character.
    // text::find keeps a trail byte that looks like "[" from counting.
    if (expression.front() == '[' && expression.back() == ']' && text::find(expression, "[", 1) == std::string::npos)
        return std::string(expression);
    return fmt::format("[{}]", expression);
}

const std::vector<SystemVariable>& systemVariables()
{
    // Built once on first use and shared by every caller.
    static const std::vector<SystemVariable> list{
        {"Page#", "PAGE#"},          {"Date", "DATE"},
        {"Time", "TIME"},            {"Line#", "LINE#"},
        {"Line through#", "LINETHROUGH#"}, {"Column#", "COLUMN#"},
        {"Current line#", "CURRENT#"}, {"TotalPages", "TOTALPAGES"},
    };
    return list;
}

bool hasArgumentList(std::string_view description) { return description.find('(') != std::string_view::npos; }

std::vector<std::string> requiredArguments(std::string_view description)
{
    const std::string_view syntax = syntaxOf(description);
    const std::size_t open = syntax.find('(');
    if (open == std::string_view::npos) return {};
    // The required arguments are the <...> placeholders before the first
    // optional part.
    std::string_view arguments = syntax.substr(open + 1);
    // Cuts at whichever of "[" and ")" comes first; with neither present, both finds return npos
    // and the rest of the syntax is kept. For example, "COPY(<S>, <I>[, <N>])" leaves "<S>, <I>".
    arguments = arguments.substr(0, std::min(arguments.find('['), arguments.find(')')));
    std::vector<std::string> placeholders;
    for (std::size_t pos = 0;;) {
        const std::size_t lt = arguments.find('<', pos);
        if (lt == std::string_view::npos) break;
        const std::size_t gt = arguments.find('>', lt);
        // A "<" without a closing ">" ends the scan and is not taken as a placeholder.
        if (gt == std::string_view::npos) break;
        placeholders.emplace_back(arguments.substr(lt, gt - lt + 1));
        pos = gt + 1;
    }
    return placeholders;
}

std::string functionCall(std::string_view name, const std::vector<std::string>& arguments)
{
    std::string call(name);
    call += "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) call += ", ";
        call += arguments[i];
    }
    return call + ")";
}

Insertion functionInsertion(std::string_view name, std::string_view description)
{
    if (!hasArgumentList(description)) return {nameByRule(name)};
    const std::vector<std::string> placeholders = requiredArguments(description);
    Insertion call{functionCall(name, placeholders)};
    if (!placeholders.empty()) {
        // Selects the first placeholder just after "(": for "FORMAT(<X>)", selectFrom is 7 and
        // selectLength is 3.
        call.selectFrom = text::charCount(name) + 1;
        call.selectLength = text::charCount(placeholders.front());
    }
    return call;
}

Insertion functionInsertionInText(std::string_view name, std::string_view description)
{
    Insertion call = functionInsertion(name, description);
    const std::string inText = expressionInsertion(call.text);
    // Bracketing adds a "[" before the call, so the selected placeholder shifts one character to
    // the right; an insertion with no selection needs no shift.
    if (inText != call.text && call.selectLength > 0) ++call.selectFrom;
    call.text = inText;
    return call;
}

std::vector<FunctionEntry> functionsOfCategory(const TfrInstalledFunctions& installed, std::string_view category)
{
    std::vector<FunctionEntry> entries;
    // Entries keep the order in which GetFunctions returns the names.
    for (const std::string& name : installed.GetFunctions(category))
        entries.push_back({name, installed.GetDescription(name)});
    return entries;
}

StringList scriptForEditor(const StringList& script)
{
    if (!script.empty()) return script;
    return {"begin", "  ", "end"};
}

StringList scriptToStore(const StringList& lines)
{
    std::string significant;
    for (const std::string& line : lines)
        for (char c : line)
            if (static_cast<unsigned char>(c) > 32) significant.push_back(c);
    if (significant.empty() || text::equalsNoCase(significant, "beginend")) return {};
    return lines;
}

std::optional<ScriptError> checkScript(const StringList& lines)
{
    // A fresh interpreter is used for each check; the compiled lines are discarded and only the
    // first error is reported.
    TfrInterpretator interpreter;
    StringList compiled;
    std::vector<ScriptError> errors;
    interpreter.CompileScript(lines, compiled, errors);
    if (errors.empty()) return std::nullopt;
    return errors.front();
}

std::size_t positionOf(std::string_view text, int line, int column)
{
    std::size_t lineStart = 0;
    // A line number past the last line stays on the last line reached.
    for (int l = 1; l < line; ++l) {
        const std::size_t lf = text.find('\n', lineStart);
        if (lf == std::string_view::npos) break;
        lineStart = lf + 1;
    }
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view lineText = text.substr(lineStart, lineEnd - lineStart);
    const std::size_t intoLine = std::min<std::size_t>(column > 1 ? column - 1 : 0, text::charCount(lineText));
    return text::charCount(text.substr(0, lineStart)) + intoLine;
}

std::string paneText(const StringList& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // No trailing line break is added; an empty list gives an empty string.
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

const std::vector<std::string>& formatCategoryNames()
{
    // Shown translated by the format dialog.
    static const std::vector<std::string> names{
        QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Text"),
        QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Number"),
        QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Date"),
        QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Time"),
        QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Boolean")};
    return names;
}

std::vector<std::string> formatKindNames(int category)
{
    static constexpr const char* kCustomFormat = QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "Custom");
    // Category numbers follow the order of formatCategoryNames; any other number yields an empty
    // list.
    switch (category) {
    case 0: return {QT_TRANSLATE_NOOP("pemvora::report::DisplayFormatDialog", "[None]")};
    case 1: return {"1234,5", "1234,50", "1 234,5", "1 234,50", kCustomFormat};
    case 2: return {"11.15.98", "11.15.1998", "15 nov 1998", "15 november 1998", kCustomFormat};
    case 3: return {"02:43:35", "2:43:35", "02:43", "2:43", kCustomFormat};
    case 4: return {"0;1", "No;Yes", "_;x", "False;True", kCustomFormat};
    default: return {};
    }
}

std::optional<StringList> gbkLines(std::string_view utf8, std::string& error)
{
    // Only an EncodingError is caught; on success `error` is left as the caller passed it.
    try {
        return splitLines(text::utf8ToGbk(utf8));
    } catch (const text::EncodingError& refused) {
        error = refused.what();
        return std::nullopt;
    }
}

} // namespace pemvora::report
