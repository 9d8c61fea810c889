// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --offset X,Y option of the commands that print on a form (a cheque, its
// deposit slips, the calibration sheet): millimetres right and down over the
// offsets stored for the printer, checked as the command line is read.

#include "app/cheque/printoffsets.h"
#include "report/printer/page_offset.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace pemvora::cli {

// Adds --offset to `command`, its text kept in `offset`; `what` names what it
// moves ("the cheque").
inline void addOffsetOption(CLI::App& command, std::string& offset, std::string_view what)
{
    command
        .add_option("--offset", offset,
                    fmt::format("move {} X mm right and Y mm down (-20.0 to 20.0, such as 1.5,-0.8), over the "
                                "offsets stored for the printer; a PDF gets none without it",
                                what))
        ->check(CLI::Validator(
            [](std::string& value) {
                std::string why;
                return app::parseOffsetPair(value, &why) ? std::string() : why;
            },
            "X,Y"));
}

// The offset the option gave, none when it was left out (its text was
// checked when the command line was read).
inline std::optional<report::PageOffset> givenOffset(const std::string& offset)
{
    return offset.empty() ? std::nullopt : app::parseOffsetPair(offset);
}

} // namespace pemvora::cli
