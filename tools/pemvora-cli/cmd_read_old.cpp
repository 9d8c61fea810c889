// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli read-old JETFILE: the old cheque program's tables in a Jet
// file, as JSON on standard output (the columns it named, with their values
// as stored; the other columns and tables by name). libmdb reads a damaged
// file out of bounds, so the file is read as the program and `import-old`
// read it: by this command run again in a process of its own, with
// --in-this-process, under their limits of time and memory. A crash there
// is a file that cannot be read (exit 1, the file named), never a crash of
// the command.

#include "app/oldfile/isolatedread.h"
#include "app/oldfile/jetreader.h"
#include "app/oldfile/oldfilejson.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>

namespace {

struct ReadOldOptions {
    std::string file;
    bool inThisProcess = false;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<ReadOldOptions>();
    CLI::App* cmd = root.add_subcommand(
        "read-old", "Print the old cheque program's tables in a Jet file (its banck.mdb) as JSON");
    cmd->add_option("JETFILE", o->file, "the Jet file")->required();
    // The reading process itself; not for the operator (no help line).
    cmd->add_flag(pemvora::oldfile::kReadInThisProcess, o->inThisProcess)->group("");
    cmd->callback([o] {
        using namespace pemvora;
        std::string json;
        try {
            json = oldfile::toJson(o->inThisProcess ? oldfile::readJetFile(o->file)
                                                    : oldfile::readOldFileApart(o->file, {oldfile::programBesideThisOne()}));
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
        std::cout << json << '\n';
        std::cout.flush();
        if (!std::cout) throw cli::CommandFailure("Cannot write the tables to standard output");
    });
}};

} // namespace
