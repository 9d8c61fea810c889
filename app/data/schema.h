// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque database's tables and their upgrades, described once for every
// engine (schema.cpp), and the upgrade of an open database.
//
// A database records the version of its layout (a file in SQLite's
// user_version, a server database in a table of its own): 0 for the six
// tables as the first Pemvora wrote them, one more for each upgrade step
// since. Opening a database of an older layout takes a backup (of a file; a
// server's are its own) and then runs the missing steps, all in one
// transaction, so the database is either upgraded whole or left as it was. A
// database of a newer layout than this program knows is refused untouched: an
// older program must not write rows a newer layout relies on. A new database
// is the first layout brought through every step, on every engine.

#include "app/data/connection.h"
#include "app/data/schema_model.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pemvora::data {

struct UpgradeStep {
    const char* what;                        // in words, for messages
    // Rows changed by the program after the operations (a step of its own
    // that no description holds; the program's steps have none).
    std::function<void(Connection&)> apply{};
    // The changes of the schema, in order, inside the upgrade's transaction.
    std::vector<Operation> operations{};
};

// The six tables as the first Pemvora wrote them: layout 0.
const Schema& firstLayout();

// The program's steps; step i brings a database of version i to version i + 1.
const std::vector<UpgradeStep>& upgradeSteps();

// The layout version this program writes: the number of its steps.
int currentLayoutVersion();

// The tables of a layout: the first one brought through the steps before it.
Schema schemaAtLayout(int version, const std::vector<UpgradeStep>& steps = upgradeSteps());
const Schema& currentSchema();

// The version the open database records.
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
// caller's transaction (a new database is written at the current layout this way).
void applyUpgradeSteps(Connection& db, int fromVersion, const std::vector<UpgradeStep>& steps = upgradeSteps());

// Writes the first layout's tables (and sequences) into an empty database.
void writeFirstLayout(Connection& db);

// Runs one operation of a step on the open database.
void applyOperation(Connection& db, const Operation& operation);

// What a database that records `version` lacks of that layout's tables and
// columns, one finding a line ("the table BANK lacks the column(s) bank_zh");
// `columnsOf` gives a table's columns, or nothing when there is no such table.
std::vector<std::string> layoutShortfalls(
    int version, const std::function<std::optional<std::vector<std::string>>(const std::string& table)>& columnsOf);

// Whether the database holds the tables of a layout of ours (a server
// database someone else made may hold none; a file is made with them).
bool holdsChequeTables(Connection& db);

// Moves the numbering of new ids and rows past what the tables hold, after
// rows were stored with their ids (on an engine that numbers by sequences).
void catchUpNumbering(Connection& db);

} // namespace pemvora::data
