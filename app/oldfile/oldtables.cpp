// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/oldtables.h"

#include <algorithm>
#include <cctype>

namespace pemvora::oldfile {

bool sameName(std::string_view a, std::string_view b)
{
    // The lengths are compared first, so std::equal never reads past the end of b; each byte is
    // then compared after std::tolower, taken as unsigned char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const std::vector<OldTableLayout>& oldProgramTables()
{
    // Built once, on the first call, and shared by every caller; the order of these six is the
    // order OldFile keeps its tables in.
    static const std::vector<OldTableLayout> tables = {
        {"BANK", {"bank_name", "bank_zh", "bank_mb", "bank_dh"}},
        {"YT", {"ytmc", "ytdh"}},
        {"skdw", {"skdw", "dw_dh", "dwjm"}},
        {"ZPJE", {"ZPJE", "date", "zphm", "lb", "yh_h", "yt_h", "dw_h"}},
        {"admin", {"id", "user_name", "password"}},
        {"USE_DW", {"uses_dwmc", "uses_dwfr", "uses_dwdh", "uses_addrs", "uses_lxr", "uses_yb", "E_MAIL"}},
    };
    return tables;
}

const OldTable* OldFile::table(const std::string& name) const
{
    // The first table whose name matches without regard to case wins; nullptr when the file lacks
    // it.
    for (const OldTable& t : tables)
        if (sameName(t.name, name)) return &t;
    return nullptr;
}

} // namespace pemvora::oldfile
