// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands that read a bank's or an office's spreadsheet share:
// their tab-separated output lines, and a day given on the command line.

#include "app/statement/statement.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace pemvora::cli {

// A field of an output line: on one line and without control characters (a
// terminal takes some as commands), whatever the file or the database holds.
inline std::string lineField(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

// The day an option gives (YYYY-MM-DD); bad usage (CLI::ValidationError) otherwise.
inline std::chrono::year_month_day dayOption(const std::string& option, const std::string& text)
{
    const std::optional<std::chrono::year_month_day> day =
        app::readStatementDate({sheets::CellKind::Text, false, text, {}});
    if (!day || text.size() != 10) throw CLI::ValidationError(option, "not a day of the calendar (YYYY-MM-DD): " + text);
    return *day;
}

} // namespace pemvora::cli
