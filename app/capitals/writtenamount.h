// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Money as someone wrote it in a spreadsheet or a bank's file, read into
// whole fen exactly, or refused with the reason; never rounded.
//
// Texts: "1,234.50", "¥1234.5", "￥1,234.50", "1234", " 12.3 ". Blanks
// around (the ideographic space too), one currency sign (¥ or ￥) before the
// digits, thousands separators only where they group three digits ("1,5" is
// refused: in a European file it means one and a half). Full-width digits,
// point and comma ("１２３４.５０", "１，２３４．５０") are read as their
// ASCII forms: they are the same digits typed with a Chinese input method's
// full-width mode, and the value they write is not in doubt.
//
// Number cells: the text the file stores ("4700.005", "1.0000000000000001E-3",
// XLS's "1e+20"), exponents worked out on the digits, not through a double.
//
// A zero is read as zero: whether a zero amount is refused is the caller's
// choice. A minus sign or an amount in brackets ("(1,234.50)") is Negative.

#include "app/capitals/fen.h"
#include "platform/sheets/workbook.h"

#include <optional>
#include <string_view>

namespace pemvora::app {

enum class AmountFault {
    None,
    Blank,                 // nothing written
    NotAnAmount,           // words, a date, a truth value, an error, "1,5"
    MoreThanTwoDecimals,   // 12.345, 4700.005
    Negative,              // -5, (5)
    TooLarge,              // beyond what 64 bits of fen hold
    FormulaWithoutValue,   // a formula no program has computed
    BeyondCheque,          // read, but more than a cheque holds (kFenBeyondForm): for what must be a cheque's
};

struct WrittenAmount {
    std::optional<Fen> fen;   // set exactly when fault is None
    AmountFault fault = AmountFault::None;
};

WrittenAmount readWrittenAmount(std::string_view text);
WrittenAmount readAmountCell(const sheets::Cell& cell);

// The fault in English words, for messages: "more than two decimals".
const char* describeAmountFault(AmountFault fault);
// The same as the windows say it: "超过两位小数", "是负数"; empty for None and Blank.
const char* amountFaultCaption(AmountFault fault);

} // namespace pemvora::app
