// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli backup [--to DIR] [--keep N] [--db FILE]: a consistent copy of
// the database in its backup folder, the oldest beyond N removed.
// pemvora-cli restore FILE [--db FILE]: a checked backup in the database's
// place, the replaced database kept as a backup.
// pemvora-cli check [--db FILE]: the integrity check; exit 1 on damage, and
// on a file another program keeps locked (said as such).

#include "app/data/backup.h"
#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>

namespace {

namespace data = pemvora::data;

struct BackupArgs {
    std::string db = data::kDatabaseFileName;
    std::string to;
    int keep = data::kDefaultBackupsKept;
};

struct RestoreArgs {
    std::string db = data::kDatabaseFileName;
    std::string file;
};

pemvora::cli::Registration backupCommand{[](CLI::App& root) {
    auto args = std::make_shared<BackupArgs>();
    CLI::App* cmd = root.add_subcommand(
        "backup", "Copy the database, consistent even while Pemvora writes, into the folder \"backup\" "
                  "beside it (named by date and time); only the newest backups are kept");
    cmd->add_option("--db", args->db, "database file")->capture_default_str();
    cmd->add_option("--to", args->to, "folder for the backup (default: \"backup\" beside the database)");
    cmd->add_option("--keep", args->keep, "backups of the database kept in the folder, the newest (0: all)")
        ->capture_default_str()
        ->transform(pemvora::cli::decimalNumber())
        ->check(CLI::Range(0, 100000));
    cmd->callback([args] {
        data::BackupOptions options;
        if (!args->to.empty()) options.folder = args->to;
        options.keep = args->keep;
        std::filesystem::path made;
        try {
            made = data::backupDatabase(args->db, options);
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        std::cout << "Wrote " << made.string() << '\n';
    });
}};

pemvora::cli::Registration restoreCommand{[](CLI::App& root) {
    auto args = std::make_shared<RestoreArgs>();
    CLI::App* cmd = root.add_subcommand(
        "restore", "Put a backup in the place of the database after checking it; the replaced "
                   "database is kept as a backup");
    cmd->add_option("FILE", args->file, "backup to restore")->required();
    cmd->add_option("--db", args->db, "database file")->capture_default_str();
    cmd->callback([args] {
        data::RestoreResult result;
        try {
            result = data::restoreDatabase(args->file, args->db);
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        std::cout << "Restored " << args->file << " to " << args->db << '\n';
        if (!result.replacedKeptAs.empty())
            std::cout << "The replaced database is kept as " << result.replacedKeptAs.string() << '\n';
    });
}};

pemvora::cli::Registration checkCommand{[](CLI::App& root) {
    auto db = std::make_shared<std::string>(data::kDatabaseFileName);
    CLI::App* cmd = root.add_subcommand(
        "check", "Run the integrity check of the database and look for its tables (exit 1 on damage)");
    cmd->add_option("--db", *db, "database file")->capture_default_str();
    cmd->callback([db] {
        data::CheckResult result;
        try {
            result = data::checkDatabase(*db);
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        if (result.ok) {
            std::cout << *db << ": ok (integrity check passed, layout " << result.layout << ", all "
                      << result.tables.size() << " tables present)\n";
            // The tables looked for, one a line: what a layout holds can be read off.
            for (const std::string& table : result.tables) std::cout << "  " << table << '\n';
            return;
        }
        std::string message = *db + ": damaged or not a cheque database";
        for (const std::string& problem : result.problems) message += "\n  " + problem;
        throw pemvora::cli::CommandFailure(message);
    });
}};

} // namespace
