// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator that what the command line does is recorded under (a print in
// the journal, a book, a void, a change in the history): the system user.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pemvora::cli {

inline std::string systemUser()
{
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name) return user->pw_name;
    const char* name = std::getenv("USER");
    return name ? name : "";
}

} // namespace pemvora::cli
