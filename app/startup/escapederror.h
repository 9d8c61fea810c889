// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque program's words for an error that nobody expected, escaping a
// window's handler (ui::GuardedApplication shows it and the program goes on):
// what happened and what to do, with the error's own text on a last line for
// support.

#include <string>

namespace pemvora::app {

inline constexpr const char* kEscapedError =
    "程序出错,刚才的操作没有完成!\n"
    "刚才的修改可能没有保存:请检查后再做一次;若仍然出错,请退出并重新启动本程序。";

// kEscapedError with `what` (UTF-8) on the 详细信息 line.
std::string escapedErrorText(const std::string& what);

} // namespace pemvora::app
