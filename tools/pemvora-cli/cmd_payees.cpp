// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli payees [--db PATH]: lists the payees in table order, one
// tab-separated line each (id, name, short code) under a header line.

#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>

namespace {

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto db = std::make_shared<std::string>(pemvora::data::kDatabaseFileName);
    CLI::App* cmd = root.add_subcommand("payees", "List the payees with their ids and short codes, tab-separated");
    cmd->add_option("--db", *db, "database file")->capture_default_str();
    cmd->callback([db] {
        std::string lines;
        try {
            pemvora::data::TData data(*db);
            pemvora::data::Dataset& payees = data.addw;
            for (payees.first(); !payees.eof(); payees.next())
                lines += payees.text("dw_dh") + '\t' + payees.text("skdw") + '\t' + payees.text("dwjm") + '\n';
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        std::cout << "编号\t收款单位\t简码\n" << lines;
    });
}};

} // namespace
