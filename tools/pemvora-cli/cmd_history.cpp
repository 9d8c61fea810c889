// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli history NUMBER [--db FILE]: the change history of the cheque with
// that number (under its earlier numbers too), or of a number no cheque holds,
// oldest first, one tab-separated line each: its number, the time, the
// operator, what was done, what changed from what to what, and the reason. A
// number two stored cheques hold is refused, as print-cheque and void refuse it;
// one that no cheque holds and nothing was recorded under fails as void fails.

#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

namespace {

using namespace pemvora;

struct HistoryOptions {
    std::string db = data::kDatabaseFileName;
    std::string number;
};

// A field of one line: tabs and line breaks would split it.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<HistoryOptions>();
    CLI::App* cmd = root.add_subcommand("history", "The change history of a cheque, one tab-separated line a change");
    cmd->add_option("NUMBER", o->number, "the cheque number (支票号码)")->required();
    cmd->add_option("--db", o->db, "database file")->capture_default_str();
    cmd->callback([o] {
        std::vector<data::HistoryEntry> entries;
        try {
            data::Connection db;
            data::openAtCurrentLayout(db, o->db);
            entries = data::readHistory(db, o->number);
            // Nothing recorded and no cheque: a number mistyped, not an empty history.
            if (entries.empty() && data::chequesNumbered(db, o->number) == 0)
                throw cli::CommandFailure(data::noSuchChequeText(o->number));
        } catch (const cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
        std::cout << "序号\t时间\t支票号码\t操作员\t操作\t变更\t原因\n";
        for (const data::HistoryEntry& e : entries)
            std::cout << fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", e.id, oneLine(e.changedAt), oneLine(e.chequeNumber),
                                     oneLine(e.operatorName), oneLine(e.action),
                                     oneLine(data::describeChanges(e)), oneLine(e.reason));
    });
}};

} // namespace
