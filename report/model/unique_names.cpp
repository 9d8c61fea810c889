// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/unique_names.h"

#include "platform/text/gbk.h"

namespace pemvora::report {

// Stored upper case, so a later Next finds it whatever case the caller used.
void UniqueNames::Take(std::string_view name) { taken_.insert(text::toUpper(name)); }

std::string UniqueNames::Next(std::string_view prefix)
{
    const std::string upper = text::toUpper(prefix);
    // n is a reference into firstFree_ (1 on a prefix's first use), so the search resumes where
    // the last call for this prefix stopped and the advance is kept.
    int& n = firstFree_.try_emplace(upper, 1).first->second;
    while (n <= kMaxGeneratedNumber && taken_.count(upper + std::to_string(n))) ++n;
    // When every number up to the limit is taken, n stays past it, so later calls for this prefix
    // return empty at once.
    if (n > kMaxGeneratedNumber) return {};
    taken_.insert(upper + std::to_string(n));
    return std::string(prefix) + std::to_string(n);
}

} // namespace pemvora::report
