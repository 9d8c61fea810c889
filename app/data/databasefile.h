// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the database file that is supplied beside the program: the six tables
// of the cheque application and the first operator (admin / 579, the password
// stored hashed), optionally with demo data. The program itself never creates
// tables.

#include <functional>
#include <string>

namespace pemvora::data {

class Connection;

struct DatabaseFileOptions {
    bool demo = false;    // add banks, purposes, payees, the unit and cheques
    bool force = false;   // replace an existing file
    // When set, writes the new file's rows instead of the first operator and
    // the demo rows, in the transaction that makes the tables (an import).
    std::function<void(Connection&)> rows{};
    // When set, called once the file is whole and closed, just before it is
    // put in place (an import moves the file it replaces aside here).
    std::function<void()> beforePublish{};
};

// Writes the new encrypted file next to `path` under a temporary name and moves
// it into place only when complete, so a failure never leaves a half-written
// database. Temporaries that an earlier write left behind when it was killed
// (their writing process is gone) are removed first. Without `force` an existing file is never replaced (throws
// DatabaseError). Returns nothing; throws DatabaseError on failure.
// A server address (a libpq URI) makes the tables in its database instead:
// see writeServerDatabase.
void writeChequeDatabase(const std::string& path, const DatabaseFileOptions& options);

// Why a new file `path` cannot be made in its folder, in words: "the folder
// 'F' does not exist", or "the folder 'F': " and the system's reason (a
// read-only disk, no rights), its errno in `code`. Empty when it can. Every
// writer of a database file asks before it writes, so that the folder is
// named as the reason, not the temporary file the database library fails to
// create.
std::string folderFaultFor(const std::string& path, int& code);

// Makes the tables of the current layout, the first operator and the demo
// rows in the (empty) database at a server address, in one transaction. A
// database that holds any of our tables is refused untouched; `force` is not
// honoured there (nothing on a server is ever dropped by us).
void writeServerDatabase(const std::string& address, const DatabaseFileOptions& options);

class Connection;
// The tables of the current layout, the first operator and the demo rows, in
// an empty database inside the caller's transaction. A database that holds
// any of the tables is refused untouched.
void writeTables(Connection& db, const DatabaseFileOptions& options);

} // namespace pemvora::data
