// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's words for a file the program could not write (a template, a
// PDF file, an export, a list): a disk that is full, read-only or a folder
// not there is said as such, naming the file as the operator chose it. The
// writers' own messages stay English for the command line; the windows and
// the first start show these instead.

#include <optional>
#include <string>

namespace pemvora::data {

namespace writetext {
// {0}: the file.
inline constexpr const char* kDiskFull = "磁盘空间不足,无法写入“{0}”!";
inline constexpr const char* kReadOnly = "“{0}”所在的磁盘是只读的,无法写入!";
inline constexpr const char* kNoPermission = "没有写入“{0}”的权限,无法写入!";
inline constexpr const char* kNoFolder = "“{0}”所在的文件夹不存在,无法写入!";
inline constexpr const char* kIsFolder = "“{0}”是一个文件夹,不能写成文件!";
} // namespace writetext

// The operator's message for `path` when `code`, the errno of the write that
// failed, is one of the failures above; nothing for any other.
std::optional<std::string> writeFailureText(const std::string& path, int code);

} // namespace pemvora::data
