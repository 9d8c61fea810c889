// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli capitals AMOUNT / date-capitals YYYY-MM-DD

#include "app/capitals/capitals.h"
#include "platform/text/gbk.h"
#include "tools/pemvora-cli/command.h"

#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <regex>

namespace pemvora::cli {
namespace {

// What is wrong with an amount typed for `capitals`, or nothing. An amount is
// digits with a point and at most two digits of fen after it (blanks around
// it, leading zeros and zeros after the fen are taken as before). The capitals
// routine itself writes 整 for no digits at all and drops the digits after the
// fen, as the cheque window needs; typed here, either would print a wrong
// amount as if it were right.
std::string amountFault(const std::string& typed)
{
    static const std::regex amount(R"((\d*)(?:\.(\d*))?)");
    const std::string text(text::trim(typed));
    std::smatch m;
    if (!std::regex_match(text, m, amount))
        return fmt::format("'{}' is not an amount: digits, a point and at most two digits after it, e.g. 120034.56",
                           typed);
    if (m[1].length() == 0 && m[2].length() == 0) return fmt::format("'{}' is not an amount: it has no digits", typed);
    const std::string fen = m[2].str();
    if (fen.size() > 2 && fen.find_first_not_of('0', 2) != std::string::npos)
        return fmt::format("'{}' has fractions of a fen: an amount has at most two digits after the point", typed);
    return {};
}

Registration capitals{[](CLI::App& root) {
    auto* cmd = root.add_subcommand("capitals", "Print an amount in capital numerals");
    auto amount = std::make_shared<std::string>();
    cmd->add_option("AMOUNT", *amount, "the amount as decimal text, e.g. 120034.56")
        ->required()
        ->check(CLI::Validator(amountFault, "AMOUNT"));
    cmd->callback([amount] {
        try {
            std::cout << app::AmountToCapitals(*amount) << '\n';
        } catch (const app::CapitalsError& e) {
            throw CommandFailure(e.what());
        }
    });
}};

// What is wrong with a date typed for `date-capitals`, or nothing.
std::string dateFault(const std::string& typed)
{
    static const std::regex iso(R"((\d{4})-(\d{1,2})-(\d{1,2}))");
    std::smatch m;
    if (!std::regex_match(typed, m, iso)) return "expected YYYY-MM-DD: " + typed;
    if (!isValidDate(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])))
        return fmt::format("'{}' is not a day of the calendar", typed);
    return {};
}

Registration dateCapitals{[](CLI::App& root) {
    auto* cmd = root.add_subcommand("date-capitals", "Print a date in capital numerals as a cheque shows it");
    auto date = std::make_shared<std::string>();
    cmd->add_option("DATE", *date, "the date as YYYY-MM-DD")->required()->check(CLI::Validator(dateFault, "YYYY-MM-DD"));
    cmd->callback([date] {
        int y = 0, mo = 0, d = 0;
        std::sscanf(date->c_str(), "%d-%d-%d", &y, &mo, &d);
        std::cout << app::DateToCapitals(encodeDate(y, mo, d)) << '\n';
    });
}};

} // namespace
} // namespace pemvora::cli
