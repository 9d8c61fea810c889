// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/statement/halfwidth.h"

namespace pemvora::app {

std::string halfWidthForm(std::string_view s, Blanks blanks)
{
    std::string out;
    out.reserve(s.size());
    bool blankPending = false;
    // Walks the text one UTF-8 sequence at a time: `length` is how many bytes the current sequence
    // takes, and `ascii`, when set, is the half-width character that replaces it.
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        bool blank = b == ' ' || b == '\t' || b == '\r' || b == '\n';
        std::size_t length = 1;
        char ascii = 0;
        // E3 80 80 is the UTF-8 form of the ideographic space; the index check keeps a sequence
        // cut off at the end of the text from being read past its end.
        if (b == 0xE3 && i + 2 < s.size() && s[i + 1] == '\x80' && s[i + 2] == '\x80') {
            blank = true;   // U+3000
            length = 3;
        } else if (b == 0xC2 && i + 1 < s.size() && s[i + 1] == '\xA0') {
            blank = true;   // U+00A0
            length = 2;
        } else if (b == 0xEF && i + 2 < s.size()) {
            // U+FF01..U+FF5E: EF BC 81..BF and EF BD 80..9E
            const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
            // The two byte ranges map onto ASCII in order: "Ａ" (EF BC A1) gives 0x21 + (0xA1 -
            // 0x81) = 0x41, "A". Any other EF sequence is copied one byte at a time.
            if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) ascii = char(0x21 + (b2 - 0x81));
            else if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) ascii = char(0x60 + (b2 - 0x80));
            if (ascii) length = 3;
        }
        // A blank only marks that one is pending, so leading blanks never add a space (out is
        // still empty) and trailing ones are never flushed.
        if (blank) {
            blankPending = true;
        } else {
            if (blankPending && !out.empty() && blanks == Blanks::Collapse) out += ' ';
            blankPending = false;
            if (ascii) out += ascii;
            else out.append(s.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string withoutEndBlanks(std::string_view s)
{
    // Repeats until a whole pass removes nothing, since stripping one kind of blank can uncover
    // another kind that was checked earlier in the pass.
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view blank : {" ", "\t", "\r", "\n", "\u3000"}) {
            while (s.starts_with(blank)) s.remove_prefix(blank.size()), more = true;
            while (s.ends_with(blank)) s.remove_suffix(blank.size()), more = true;
        }
    }
    return std::string(s);
}

HeaderForms headerForms(std::string_view text)
{
    HeaderForms forms{halfWidthForm(text, Blanks::Drop), {}};
    forms.withoutUnit = forms.whole;
    if (forms.whole.ends_with(')')) {
        const std::size_t open = forms.whole.rfind('(');
        // The cut is made only when the bracket is not the first character, so a header that is
        // all bracketed text is never cut to nothing.
        if (open != std::string::npos && open > 0) forms.withoutUnit.resize(open);
    }
    return forms;
}

} // namespace pemvora::app
