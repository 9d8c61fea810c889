// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/expandline.h"

#include "platform/text/gbk.h"
#include "report/script/parser.h"

namespace pemvora::report {

// Moves with text::nextChar rather than byte by byte. Text before each closed bracket is copied,
// then replaced by expandBracket's result.
std::string ExpandLine(std::string_view line, const std::function<std::string(std::string_view inner)>& expandBracket)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t open = pos;
        while (open < line.size() && line[open] != '[') open = text::nextChar(line, open);
        // A "[" in the last position opens nothing.
        if (open + 1 >= line.size()) break;
        const TfrParser::Bracket b = TfrParser::FindBracket(line, open);
        if (!b.closed) break;
        out.append(line.substr(pos, open - pos));
        out += expandBracket(b.inner);
        pos = b.end + 1;
    }
    // The min guards against pos running past the end after the last bracket.
    out.append(line.substr(std::min(pos, line.size())));
    return out;
}

} // namespace pemvora::report
