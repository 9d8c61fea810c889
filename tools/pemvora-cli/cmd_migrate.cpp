// pemvora-cli migrate --from SOURCE --to TARGET [--append]: copies every table
// of a cheque database to another, between a file and a PostgreSQL server in
// either direction, in one transaction on the target, and checks the row
// counts and the sum of the amounts before it is kept.

#include "app/capitals/fen.h"
#include "app/data/migration.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>

namespace {

struct Options {
    std::string from, to;
    pemvora::data::MigrationOptions migration;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto options = std::make_shared<Options>();
    CLI::App* cmd = root.add_subcommand(
        "migrate", "Copy every table of a cheque database to another (a file or a postgresql:// address), "
                   "in one transaction, checking row counts and the sum of the amounts");
    cmd->add_option("--from", options->from, "the database to copy (file or postgresql://...)")->required();
    cmd->add_option("--to", options->to, "the database to copy into (a new file, or postgresql://...)")->required();
    cmd->add_flag("--append", options->migration.append, "add to a target that holds cheques already");
    cmd->callback([options] {
        pemvora::data::MigrationResult result;
        try {
            result = pemvora::data::migrateDatabase(options->from, options->to, options->migration);
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        for (const auto& t : result.tables) std::cout << t.name << '\t' << t.copied << '\n';
        std::cout << "Copied; the target holds " << result.chequeCount << " cheque(s) of "
                  << pemvora::app::Fen(result.amountFen).moneyText() << " in all";
        // Amounts that are no whole number of fen are copied as they are but
        // cannot be added up: they are counted instead of left out unsaid.
        if (result.otherAmounts > 0)
            std::cout << ", and " << result.otherAmounts << " amount(s) that are no whole number of fen";
        std::cout << '\n';
    });
}};

} // namespace
