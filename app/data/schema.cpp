#include "app/data/schema.h"

#include "app/data/backup.h"
#include "app/data/idcounter.h"
#include "app/data/printjournal.h"
#include "app/data/tdata.h"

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
    if (db.engine() == Engine::Server) {
        // A server database keeps it in a table of one row; without the
        // table it holds no layout of ours.
        if (!db.tableExists(kLayoutTable)) return 0;
        Statement version = db.prepare(fmt::format("SELECT version FROM {}", kLayoutTable));
        return version.step() ? static_cast<int>(version.value(0).toInteger()) : 0;
    }
    Statement version = db.prepare("PRAGMA user_version");
    version.step();
    return static_cast<int>(version.value(0).toInteger());
}

void recordLayoutVersion(Connection& db, int version)
{
    if (db.engine() == Engine::Server) {
        db.execute(fmt::format("CREATE TABLE IF NOT EXISTS {} (version integer NOT NULL)", kLayoutTable));
        db.execute(fmt::format("DELETE FROM {}", kLayoutTable));
        db.execute(fmt::format("INSERT INTO {} (version) VALUES (?)", kLayoutTable), {Value(version)});
        return;
    }
    // A pragma takes no bound values; the version is our own number.
    db.execute(fmt::format("PRAGMA user_version = {}", version));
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
    recordLayoutVersion(db, target);
}

std::optional<std::filesystem::path> upgradeDatabase(Connection& db, const std::vector<UpgradeStep>& steps)
{
    const int known = static_cast<int>(steps.size());
    if (db.engine() == Engine::Server && !db.tableExists(kLayoutTable))
        throw DatabaseError(DbErrorKind::NotADatabase,
                            fmt::format("The database '{}' holds no cheque tables; make them with "
                                        "pemvora-cli make-db {}",
                                        db.path(), db.path()));
    const int found = layoutVersion(db);
    if (found > known) throw newerFile(db, found, known);
    if (found == known) return std::nullopt;

    // A server database is backed up by the server's own means.
    const bool file = db.engine() == Engine::File;
    const std::filesystem::path backup = file ? backupDatabase(db.path()) : std::filesystem::path();
    Transaction upgrade(db);
    // Another program may have upgraded the file meanwhile.
    const int now = layoutVersion(db);
    if (now > known) throw newerFile(db, now, known);
    if (now == known) return std::nullopt;
    try {
        applyUpgradeSteps(db, now, steps);
        upgrade.commit();
    } catch (const DatabaseError& e) {
        if (!file) throw DatabaseError(e.kind(), fmt::format("{}. The database was left as it was", e.what()));
        throw DatabaseError(e.kind(), fmt::format("{}. The file was left as it was; a backup of it is '{}'", e.what(),
                                                  backup.string()));
    }
    if (!file) return std::nullopt;
    return backup;
}

void openAtCurrentLayout(Connection& db, const std::string& address)
{
    db.open(address, kDatabasePassword);
    upgradeDatabase(db);
}

} // namespace pemvora::data
