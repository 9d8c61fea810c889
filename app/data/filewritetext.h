// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's words for a file the program could not write (a template, a
// PDF file, an export, a list): a disk that is full is said as such, naming
// the file as the operator chose it. The writers' own messages stay English
// for the command line; the windows and the first start show these instead.

#include <optional>
#include <string>

namespace pemvora::data {

namespace writetext {
inline constexpr const char* kDiskFull = "磁盘空间不足,无法写入“{0}”!";
} // namespace writetext

// kDiskFull for `path` when `code`, the errno of the write that failed, says
// the disk (or the user's quota on it) is full; nothing for any other failure.
std::optional<std::string> diskFullText(const std::string& path, int code);

} // namespace pemvora::data
