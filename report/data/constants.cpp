// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/constants.h"

#include "report/data/variables.h"

#include <cstdint>

namespace pemvora::report {

// Sorting is switched on before any constant is added.
void FillConstants(TfrVariables& c)
{
    c.SetSorted(true);
    // The values are 64-bit because the system colours start at 0xFF000000, which a signed 32-bit
    // int cannot hold.
    struct Named {
        const char* name;
        std::int64_t value;
    };
    // Plain colours are 0x00BBGGRR; clTransparent is the "no colour" value.
    static const Named plain[] = {
        {"clWhite", 0xFFFFFF}, {"clBlack", 0},         {"clMaroon", 0x80},      {"clGreen", 0x8000},
        {"clOlive", 0x8080},   {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},
        {"clGray", 0x808080},  {"clSilver", 0xC0C0C0}, {"clRed", 0xFF},         {"clLime", 0xFF00},
        {"clYellow", 0xFFFF},  {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
        {"clTransparent", 0x1FFFFFFF},
        {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrYes", 6}, {"mrNo", 7},
        {"fsBold", 2}, {"fsItalic", 1}, {"fsUnderline", 4}, {"fsStrikeOut", 8},
        {"frftNone", 0}, {"frftRight", 1}, {"frftBottom", 2}, {"frftLeft", 4}, {"frftTop", 8},
        {"frtaLeft", 0}, {"frtaRight", 1}, {"frtaCenter", 2}, {"frtaVertical", 4}, {"frtaMiddle", 8},
        {"frtaDown", 16},
        {"baNone", 0}, {"baLeft", 1}, {"baRight", 2}, {"baCenter", 3}, {"baWidth", 4}, {"baBottom", 5},
        {"baTop", 6}, {"baRest", 7},
        {"psSolid", 0}, {"psDash", 1}, {"psDot", 2}, {"psDashDot", 3}, {"psDashDotDot", 4}, {"psDouble", 5},
        {"mb_Ok", 0}, {"mb_OkCancel", 1}, {"mb_YesNo", 4}, {"mb_YesNoCancel", 3}, {"mb_IconError", 16},
        {"mb_IconQuestion", 32}, {"mb_IconInformation", 64}, {"mb_IconWarning", 48},
    };
    // Each constant is stored as an integer Value under its name.
    for (const Named& n : plain) c.SetVariable(n.name, Value(n.value));

    // System colours: 0xFF000000 plus the platform's system colour index.
    static const char* const systemColours[] = {
        "clScrollBar",     "clBackground",   "clActiveCaption", "clInactiveCaption", "clMenu",
        "clWindow",        "clWindowFrame",  "clMenuText",      "clWindowText",      "clCaptionText",
        "clActiveBorder",  "clInactiveBorder", "clAppWorkSpace", "clHighlight",      "clHighlightText",
        "clBtnFace",       "clBtnShadow",    "clGrayText",      "clBtnText",         "clInactiveCaptionText",
        "clBtnHighlight",  "cl3DDkShadow",   "cl3DLight",       "clInfoText",        "clInfoBk",
    };
    // Each colour's value comes from its place in the list. clScrollBar is 0xFF000000, clBtnFace
    // (16th) is 0xFF00000F and clInfoBk (25th) is 0xFF000018. Adding or moving a name changes
    // every value after it.
    std::int64_t index = 0;
    for (const char* name : systemColours) c.SetVariable(name, Value(0xFF000000LL + index++));

    // CRLF is the two-byte string carriage return and line feed, for joining lines in expressions.
    c.SetVariable("CRLF", Value("\r\n"));
    // Null is the null Value, not a number or an empty string.
    c.SetVariable("Null", Value::null());
}

} // namespace pemvora::report
