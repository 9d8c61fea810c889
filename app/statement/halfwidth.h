// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names as they compare: a bank's file and our own lists write the same name
// with full-width or half-width brackets, letters and digits, and with blanks
// of either width here and there.

#include <string>
#include <string_view>

namespace pemvora::app {

enum class Blanks {
    Drop,       // "借方 发生额" as "借方发生额": header texts
    Collapse,   // "ABC  Co." as "ABC Co.": names
};

// The full-width forms U+FF01 to U+FF5E as ASCII ("（" as "("), the
// ideographic space and other blanks as " ", then blanks at both ends
// dropped and those inside dropped or collapsed to one.
std::string halfWidthForm(std::string_view utf8, Blanks blanks);

// The text without blanks at its ends (the ideographic space too); the rest
// as it was written.
std::string withoutEndBlanks(std::string_view utf8);

// A column's header as it compares (half-width, blanks dropped), and the
// same without a unit in brackets after it ("借方发生额(元)" as "借方发生额").
struct HeaderForms {
    std::string whole, withoutUnit;
};
HeaderForms headerForms(std::string_view text);

} // namespace pemvora::app
