// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/evaluator.h"

#include "platform/text/gbk.h"

namespace pemvora::report {

namespace {

// The characters that end a name when outside double quotes; the dot is not among them, so a
// dotted reference such as DataSet.Field reads as one name.
bool isNameTerminator(char c)
{
    switch (c) {
    case '\r': case ' ': case '(': case ')': case '*': case '+': case '-': case '/': case '<': case '=': case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string ReadExpressionName(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
    const std::size_t start = pos;
    bool inDoubleQuotes = false;
    while (pos < text.size()) {
        const char c = text[pos];
        // A quote toggles the quoted state and stays in the name, so blanks and operators between
        // a pair of quotes do not end it; an unclosed quote runs the name to the end of the text.
        if (c == '"') inDoubleQuotes = !inDoubleQuotes;
        else if (!inDoubleQuotes && isNameTerminator(c)) break;
        pos = text::nextChar(text, pos);
    }
    return std::string(text.substr(start, pos - start));
}

} // namespace pemvora::report
