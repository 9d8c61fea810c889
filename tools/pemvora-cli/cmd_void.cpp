// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli void NUMBER --reason TEXT [--blank] [--db FILE]: voids the stored
// cheque with that number, or with --blank a blank form of a cheque book
// spoiled in the printer; recorded under the system user.

#include "app/data/chequevoid.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/system_user.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

namespace {

using namespace pemvora;

struct VoidOptions {
    std::string db = data::kDatabaseFileName;
    std::string number, reason;
    bool blank = false;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<VoidOptions>();
    CLI::App* cmd = root.add_subcommand("void", "Void (作废) a stored cheque, or a spoiled blank form with --blank");
    cmd->add_option("NUMBER", o->number, "the cheque number (支票号码)")->required();
    // A reason the database would refuse is bad usage, said before the database is opened.
    cmd->add_option("--reason", o->reason, "why (up to 100 characters)")
        ->required()
        ->check(CLI::Validator([](const std::string& reason) { return data::reasonFault(reason).value_or(""); }, "TEXT"));
    cmd->add_flag("--blank", o->blank, "a blank form of a cheque book, spoiled before anything was stored on it");
    cmd->add_option("--db", o->db, "database file")->capture_default_str();
    cmd->callback([o] {
        try {
            data::Connection db;
            data::openAtCurrentLayout(db, o->db);
            const data::VoidRecord record{o->number, o->reason, data::dateTimeToSql(localDateTimeNow()),
                                          cli::systemUser()};
            if (o->blank) data::voidBlankForm(db, record);
            else data::voidStoredCheque(db, record);
            std::cout << fmt::format("voided {} {}\n", o->blank ? "blank form" : "cheque", o->number);
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
    });
}};

} // namespace
