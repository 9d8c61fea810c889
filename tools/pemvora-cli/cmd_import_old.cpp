// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli import-old JETFILE --to FILE|postgresql://... [--partial]:
// brings the old cheque program's data (its banck.mdb, a Jet 4.0 file) into
// a new Pemvora database, or into one that holds no cheques. The Jet file is
// read in a process of its own (read-old) and never written; the report is
// printed and kept as a text file beside the new database (in the current
// folder for a server's).

#include "app/data/connection.h"
#include "app/oldfile/isolatedread.h"
#include "app/oldfile/oldimport.h"
#include "tools/pemvora-cli/command.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct ImportOldOptions {
    std::string jetFile;
    std::string to;
    bool partial = false;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<ImportOldOptions>();
    CLI::App* cmd = root.add_subcommand(
        "import-old", "Import the old cheque program's banck.mdb (a Jet 4.0 file) into a new database, with a report");
    cmd->add_option("JETFILE", o->jetFile, "the old program's database")->required();
    cmd->add_option("--to", o->to, "the new database: a file that does not exist yet, or postgresql://...")->required();
    cmd->add_flag("--partial", o->partial, "import the tables the file has when some of the six are missing");
    cmd->callback([o] {
        using namespace pemvora;
        oldfile::ImportReport report;
        fs::path kept;
        try {
            oldfile::ReadingProcess reader;
            reader.program = oldfile::programBesideThisOne();
            const oldfile::OldFile old = oldfile::readOldFileApart(o->jetFile, reader);
            oldfile::ImportOptions options;
            options.partial = o->partial;
            const DateTime now = localDateTimeNow();
            options.now = [now] { return now; };
            report = oldfile::importOldFile(old, fs::absolute(o->jetFile).string(), o->to, options);
            const bool server = data::isServerAddress(o->to);
            const fs::path target = server ? fs::path() : fs::absolute(o->to);
            kept = oldfile::keepReport(report, server ? fs::current_path() : target.parent_path(),
                                       server ? std::string("pemvora") : target.stem().string(), now);
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
        std::cout << report.text() << "\n报告已保存为 " << kept.string() << '\n';
    });
}};

} // namespace
