// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/filewritetext.h"

#include <fmt/format.h>

#include <cerrno>

namespace pemvora::data {

std::optional<std::string> diskFullText(const std::string& path, int code)
{
    if (code != ENOSPC && code != EDQUOT) return std::nullopt;
    return fmt::format(fmt::runtime(writetext::kDiskFull), path);
}

} // namespace pemvora::data
