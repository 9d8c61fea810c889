// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Subcommands of pemvora-cli register themselves here, one file each.
//
// A command's attach function adds its CLI11 subcommand to the root app and sets
// the callback. Callbacks print results to stdout (kept UTF-8: see validUtf8); they report a failure
// by throwing CommandFailure (message on stderr, exit 1), and a value that can
// never be valid, before any work begins, by throwing CLI::ValidationError
// (or with a check on the option: exit 2).

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::cli {

class CommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using AttachFn = std::function<void(CLI::App& root)>;

// Writes a line of message to standard error: every message of the program
// goes out here. What the operator typed and what files hold may be bytes
// that are no UTF-8 (a file name given as \xff\xfe); they are written as
// U+FFFD, so that the output stays UTF-8.
void printMessage(std::string_view message);

// The text as UTF-8: each sequence of bytes that is no UTF-8 becomes U+FFFD.
// Standard error (printMessage) and standard output, whatever a command
// writes there (a file name it wrote, a text from a file or the database),
// go through it, so that both stay UTF-8.
std::string validUtf8(std::string_view text);

std::vector<AttachFn>& registeredCommands();

struct Registration {
    explicit Registration(AttachFn attach) { registeredCommands().push_back(std::move(attach)); }
};

// Subcommands whose arguments are all texts (expressions, lines): a first
// argument that begins with "-", as "-(2 + 3) * 2" does, is a text and not an
// option. Such a command has no options but --help.
std::set<std::string>& textArgumentCommands();
inline void argumentsAreTexts(CLI::App& command) { textArgumentCommands().insert(command.get_name()); }

// Whole-number options read as the decimal number an operator types: left to
// itself the parser reads "010" as octal 8 and "0x10" as 16. Leading zeros
// are dropped, and anything but digits after a sign is bad usage. Given
// before the option's other checks: `->transform(decimalNumber())`.
inline CLI::Validator decimalNumber()
{
    return CLI::Validator(
        [](std::string& text) {
            const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
            const bool digits = text.size() > sign && std::all_of(text.begin() + std::ptrdiff_t(sign), text.end(),
                                                                  [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) return fmt::format("'{}' is not a whole number", text);
            const std::size_t first = std::min(text.find_first_not_of('0', sign), text.size() - 1);
            text.erase(sign, first - sign);
            return std::string();
        },
        "N");
}

// An option or argument that names a file, a folder, a cheque, an account or
// a day: given empty ("") it names nothing, which is bad usage, said with
// the option's name, never taken as not given. main() puts it on every such
// option of every subcommand (refuseEmptyValues).
inline CLI::Validator notEmpty()
{
    return CLI::Validator(
        [](const std::string& text) { return text.empty() ? std::string("an empty value names nothing") : std::string(); },
        "");
}

// Puts notEmpty() on the options and arguments of every subcommand of `app`
// that name a file, a folder, a cheque, an account or a day.
void refuseEmptyValues(CLI::App& app);

// The command line with "--" put before such a first argument, so that the
// parser takes it as a text.
std::vector<std::string> withTextArguments(std::vector<std::string> args);

} // namespace pemvora::cli
