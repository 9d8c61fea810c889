// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The boxes the banks' newer cheque forms add, and the deposit slip (进账单)
// paid in with a transfer cheque: what each takes, what refuses a value, and
// the report variables they print from.
//
// 支付密码: the 16 digits the unit's password device computes for each cheque,
// printed in the 密码 box; empty when it is written by hand.
// 行号: the paying bank's 12-digit code, kept with the account.
// The stub's 出票日期 in figures (2026, 12, 13) and its 附加信息 line.

#include "app/templates/chequeform.h"
#include "platform/value/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemvora::app {

namespace formtext {
// {0}: how many digits were typed.
inline constexpr const char* kPasswordLength = "支付密码应为16位数字,现在是{0}位!";
// {0}: the character.
inline constexpr const char* kPasswordNotDigit = "支付密码只能是数字0-9,{0}不是!";
inline constexpr const char* kPasswordFullWidth = "支付密码中的{0}是全角数字,请用半角数字0-9输入!";
inline constexpr const char* kPasswordSpace = "支付密码中不能有空格,请连续输入16位数字!";
inline constexpr const char* kBankCodeLength = "行号应为12位数字,现在是{0}位!";
inline constexpr const char* kBankCodeNotDigit = "行号只能是数字0-9,{0}不是!";
// {0}: how many characters.
inline constexpr const char* kNoteTooLong = "附加信息最多40个字符,现在是{0}个!";
// {0}: the character.
inline constexpr const char* kNoteCharacter = "附加信息中的字符{0}不是 GBK 字符,不能打印!";
inline constexpr const char* kNoteLineBreak = "附加信息只有一行,不能换行!";
// The deposit slip.
inline constexpr const char* kSlipForCash = "现金支票不用进账单,未打印!";
// {0}: the payee, {1}: what it lacks (账号, 开户银行, 账号和开户银行).
inline constexpr const char* kSlipPayeeLacks = "收款单位“{0}”没有{1},不能打印进账单!请在“收款单位”中填写。";
inline constexpr const char* kSlipAccount = "账号";
inline constexpr const char* kSlipBank = "开户银行";
// {0}: the template bank, {1}: the file name.
inline constexpr const char* kSlipTemplateMissing = "找不到{0}的进账单模板文件“{1}”,未打印!";
inline constexpr const char* kCreateSlipTemplate = "{0}的进账单模板文件“{1}”不存在,是否按标准进账单版式创建?";
inline constexpr const char* kSlipUnitMissing = "使用单位名称未填写,不能打印进账单!请在“使用单位”中填写。";
// {0}: the texts, each in quotes, joined with "、". A box moved past the paper's edge:
inline constexpr const char* kTextOffThePage =
    "{0}的栏位超出了纸张的边缘,打印出来不完整或打印不出来,未打印!请在“打印修改”中把栏位移回票面。";
// A text longer than its box:
inline constexpr const char* kTextBeyondItsBox =
    "{0}超出了票面上的栏位,打印出来不完整,未打印!请缩短名称,或在“打印修改”中加大栏位。";
// The masked payment password in the register.
inline constexpr const char* kPasswordMask = "****************";
} // namespace formtext

// The payment password's and the bank code's lengths.
inline constexpr int kPaymentPasswordDigits = 16;
inline constexpr int kBankCodeDigits = 12;
using templates::kStubNoteCharacters;

// Why a payment password cannot be stored (the operator's message); nothing
// when it can: empty, or exactly 16 digits 0-9.
std::optional<std::string> paymentPasswordRefusal(std::string_view utf8);
// The same for a bank code: empty, or exactly 12 digits 0-9.
std::optional<std::string> bankCodeRefusal(std::string_view utf8);
// The same for a stub note: one line of at most 40 characters GBK holds.
std::optional<std::string> stubNoteRefusal(std::string_view utf8);

// The date in figures as the stub prints it: "2026", "12", "13" (no leading
// zeros); empty texts for no date or one that does not read.
struct FigureDate {
    std::string year, month, day;
};
FigureDate figureDate(const Value& date);

// The payment password as the register shows it: masked when there is one.
std::string maskedPaymentPassword(std::string_view stored);

} // namespace pemvora::app
