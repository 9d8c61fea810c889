// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a print job of the cheque program says it is. A printer's queue lists
// jobs by these titles, and a printer that writes each job into a file (a
// PDF queue) names the file after it: two cheques printed one after the
// other must not come out as two jobs of one name, the second file replacing
// the first. Titles are UTF-8.

#include <fmt/format.h>

#include <string>

namespace pemvora::app {

// One cheque: "支票 10203301".
inline std::string chequeJobTitle(const std::string& number)
{
    return number.empty() ? std::string("支票") : fmt::format("支票 {}", number);
}

// A batch of `count` cheques: "批量打印 6 张".
inline std::string batchJobTitle(std::size_t count) { return fmt::format("批量打印 {} 张", count); }

// The calibration sheet of a form family ("转帐", "现金"): "转帐支票校准页".
inline std::string calibrationJobTitle(const char* family) { return fmt::format("{}支票校准页", family); }

} // namespace pemvora::app
