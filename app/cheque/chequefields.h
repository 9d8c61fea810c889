// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of a cheque as the operator sees them, in the window's order:
// the change history names them by these captions, and a field marked locked
// cannot be changed once the cheque is printed, or its deposit slip is (what
// the bank reads off the paper must be what is stored). A new box of the form
// adds its line here.

#include <array>
#include <string>
#include <string_view>

namespace pemvora::app {

struct ChequeField {
    const char* caption;
    bool lockedOncePrinted;
};

inline constexpr std::array kChequeFields = {
    ChequeField{"支票号码", true}, ChequeField{"出票日期", true}, ChequeField{"类型", true},
    ChequeField{"付款行", true},   ChequeField{"帐号", true},     ChequeField{"收款单位", true},
    ChequeField{"用途", true},     ChequeField{"金额", true},
    // The payment password is printed for the bank to check; the stub's note
    // stays with the drawer, who may correct it after printing.
    ChequeField{"支付密码", true}, ChequeField{"附加信息", false},
};

// A cheque's fields as text, in the order of kChequeFields.
using ChequeFieldTexts = std::array<std::string, kChequeFields.size()>;

inline bool isLockedOncePrinted(std::string_view caption)
{
    for (const ChequeField& f : kChequeFields)
        if (caption == f.caption) return f.lockedOncePrinted;
    return false;
}

} // namespace pemvora::app
