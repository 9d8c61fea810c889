// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/filewritetext.h"

#include <fmt/format.h>

#include <cerrno>

namespace pemvora::data {

std::optional<std::string> writeFailureText(const std::string& path, int code)
{
    const char* text = nullptr;
    switch (code) {
    case ENOSPC:
    case EDQUOT: text = writetext::kDiskFull; break;
    case EROFS: text = writetext::kReadOnly; break;
    // EPERM is left to the writer's reason: it also names an output refused
    // for what it is (the database that is open).
    case EACCES: text = writetext::kNoPermission; break;
    case ENOENT:
    case ENOTDIR: text = writetext::kNoFolder; break;
    case EISDIR: text = writetext::kIsFolder; break;
    default: return std::nullopt;
    }
    return fmt::format(fmt::runtime(text), path);
}

} // namespace pemvora::data
