// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli make-db PATH [--demo] [--force]: writes the database file that is
// supplied beside Pemvora. A database --force replaces is kept as a backup first.

#include "app/data/backup.h"
#include "app/data/databasefile.h"
#include "tools/pemvora-cli/command.h"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

struct Options {
    std::string path;
    pemvora::data::DatabaseFileOptions file;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto options = std::make_shared<Options>();
    CLI::App* cmd = root.add_subcommand(
        "make-db", "Write a new encrypted cheque database with its tables and the operator admin/579");
    cmd->add_option("PATH", options->path, "database file to write (e.g. banck.mdb)")->required();
    cmd->add_flag("--demo", options->file.demo,
                  "add demo banks, purposes, payees, the unit and a few cheques");
    cmd->add_flag("--force", options->file.force,
                  "replace the file if it exists (a database replaced is kept in the folder \"backup\" first)");
    cmd->callback([options] {
        std::filesystem::path kept;
        try {
            // The file replaced may be a database in use, with its cheques,
            // history and journal: kept as a backup first, as restore keeps
            // the database it replaces, or nothing is written.
            std::error_code ec;
            if (options->file.force && std::filesystem::file_size(options->path, ec) > 0 && !ec) {
                try {
                    kept = pemvora::data::backupDatabase(options->path);
                } catch (const std::exception& e) {
                    throw pemvora::cli::CommandFailure(
                        fmt::format("The file '{}' could not be kept as a backup before it is replaced, so nothing "
                                    "was written; move it away first: {}",
                                    options->path, e.what()));
                }
            }
            pemvora::data::writeChequeDatabase(options->path, options->file);
        } catch (const pemvora::cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        if (!kept.empty()) std::cout << "Kept the database replaced as " << kept.string() << '\n';
        std::cout << "Wrote " << options->path << (options->file.demo ? " with demo data" : "") << '\n';
    });
}};

} // namespace
