#include "app/data/schema.h"

#include "app/data/backup.h"
#include "app/data/idcounter.h"
#include "app/data/printjournal.h"

#include <fmt/format.h>

namespace pemvora::data {

namespace {

DatabaseError newerFile(const Connection& db, int found, int known)
{
    return DatabaseError(DbErrorKind::Other,
                         fmt::format("The database file '{}' has layout version {}, written by a newer Pemvora; "
                                     "this program knows layout versions up to {}. Nothing was changed; open it "
                                     "with the newer program",
                                     db.path(), found, known));
}

} // namespace

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        // Version 1: the six tables, now with their layout version recorded,
        // so that later steps know where a file stands.
        {"the layout version is recorded", [](Connection&) {}},
        // Version 2: the highest id each reference table has ever held, so
        // that a deleted row's id is never handed out again.
        {"the table of id counters is added", [](Connection& db) { ensureIdCounterTable(db); }},
        // Version 3: every print of a cheque, who printed it, when, where and how.
        {"the print journal is added", [](Connection& db) { createPrintJournalTable(db); }},
    };
    return steps;
}

int currentLayoutVersion() { return static_cast<int>(upgradeSteps().size()); }

int layoutVersion(Connection& db)
{
    Statement version = db.prepare("PRAGMA user_version");
    version.step();
    return static_cast<int>(version.value(0).toInteger());
}

void applyUpgradeSteps(Connection& db, int fromVersion, const std::vector<UpgradeStep>& steps)
{
    const int target = static_cast<int>(steps.size());
    for (int version = fromVersion; version < target; ++version) {
        try {
            steps[version].apply(db);
        } catch (const DatabaseError& e) {
            throw DatabaseError(e.kind(), fmt::format("Cannot upgrade the database file '{}' to layout version {} "
                                                      "({}): {}",
                                                      db.path(), version + 1, steps[version].what, e.what()));
        }
    }
    // A pragma takes no bound values; the version is our own number.
    db.execute(fmt::format("PRAGMA user_version = {}", target));
}

std::optional<std::filesystem::path> upgradeDatabase(Connection& db, const std::vector<UpgradeStep>& steps)
{
    const int known = static_cast<int>(steps.size());
    const int found = layoutVersion(db);
    if (found > known) throw newerFile(db, found, known);
    if (found == known) return std::nullopt;

    const std::filesystem::path backup = backupDatabase(db.path());
    Transaction upgrade(db);
    // Another program may have upgraded the file meanwhile.
    const int now = layoutVersion(db);
    if (now > known) throw newerFile(db, now, known);
    if (now == known) return std::nullopt;
    try {
        applyUpgradeSteps(db, now, steps);
        upgrade.commit();
    } catch (const DatabaseError& e) {
        throw DatabaseError(e.kind(), fmt::format("{}. The file was left as it was; a backup of it is '{}'", e.what(),
                                                  backup.string()));
    }
    return backup;
}

} // namespace pemvora::data
