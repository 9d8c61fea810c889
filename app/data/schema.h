#pragma once
// The layout of the database file and its upgrades.
//
// The file records the version of its layout in SQLite's user_version (a
// server database in the one row of the table pemvora_layout): 0 for
// the six tables as the first Pemvora wrote them, one more for each upgrade
// step since. Opening a file of an older layout takes a backup and then runs
// the missing steps, all in one transaction, so the file is either upgraded
// whole or left as it was. A file of a newer layout than this program knows
// is refused untouched: an older program must not write rows a newer layout
// relies on.

#include "app/data/connection.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pemvora::data {

struct UpgradeStep {
    const char* what;                        // in words, for messages
    std::function<void(Connection&)> apply;  // inside the upgrade's transaction
};

// The program's steps; step i brings a file of version i to version i + 1.
const std::vector<UpgradeStep>& upgradeSteps();

// The layout version this program writes: the number of its steps.
int currentLayoutVersion();

inline constexpr const char* kLayoutTable = "pemvora_layout";

// The version the open file records.
int layoutVersion(Connection& db);
// Records it (inside the caller's transaction on a server).
void recordLayoutVersion(Connection& db, int version);

// Brings the open database to the layout of `steps` (a backup of a file
// first, into the folder "backup" beside it). Returns the backup when it
// upgraded a file, nothing when the file was up to date or on a server. Throws DatabaseError naming both
// versions for a newer file, and for a step that fails; the file is unchanged
// in both cases.
std::optional<std::filesystem::path> upgradeDatabase(Connection& db,
                                                     const std::vector<UpgradeStep>& steps = upgradeSteps());

// Opens the database (a file must exist) and brings it to the current layout,
// as every reader of its newer tables needs. Throws DatabaseError.
void openAtCurrentLayout(Connection& db, const std::string& address);

// Runs the steps from `fromVersion` and records the new version, inside the
// caller's transaction (a new file is written at the current layout this way).
void applyUpgradeSteps(Connection& db, int fromVersion, const std::vector<UpgradeStep>& steps = upgradeSteps());

} // namespace pemvora::data
