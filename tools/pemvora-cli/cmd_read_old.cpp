// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli read-old JETFILE: the old cheque program's tables in a Jet
// file, as JSON on standard output (the columns it named, with their values
// as stored; the other columns and tables by name). This is the process in
// which the program and `import-old` read a Jet file: libmdb runs here, away
// from them, under their limits of time and memory.

#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldfilejson.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>

namespace {

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto file = std::make_shared<std::string>();
    CLI::App* cmd = root.add_subcommand(
        "read-old", "Print the old cheque program's tables in a Jet file (its banck.mdb) as JSON");
    cmd->add_option("JETFILE", *file, "the Jet file")->required();
    cmd->callback([file] {
        std::string json;
        try {
            json = pemvora::oldfile::toJson(pemvora::oldfile::readJetFile(*file));
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        std::cout << json << '\n';
        std::cout.flush();
        if (!std::cout) throw pemvora::cli::CommandFailure("Cannot write the tables to standard output");
    });
}};

} // namespace
