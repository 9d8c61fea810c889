// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one exception type of the database layer. Its text (what()) is English
// for the command line and the logs: it names the file or the statement and
// says what went wrong in words a user can act on. The windows show the
// operator's words for the kinds a driver reports (databaseerrortext.h).

#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::data {

enum class DbErrorKind {
    MissingFile,    // the database file does not exist
    NotADatabase,   // wrong password, or the file is not a database at all
    Locked,         // another program holds the file
    ReadOnly,       // the file or its folder cannot be written
    Damaged,        // the file's pages are damaged (the engine finds them malformed)
    DiskFull,       // the disk holding the database is full
    DiskFault,      // reading or writing the file failed in the system (a disk or file system fault)
    WriteRefused,   // the server refuses changes (a read-only server, transaction or user)
    ConnectionLost, // the database server cannot be reached, or the connection to it broke
    Constraint,     // the table refused the row
    Usage,          // an operation the dataset cannot do in its state
    Changed,        // another seat changed the row since it was read (RowChangedError)
    Gone,           // the row was deleted (by another seat or program) since it was read
    Password,       // the database server wants a password, or refused the one given
    Other,
};

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(DbErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    // A fault a driver found on a database: the file or the server address as
    // it may be shown, and the engine's own words, kept for support.
    DatabaseError(DbErrorKind kind, const std::string& message, std::string database, std::string engineText)
        : std::runtime_error(message), kind_(kind), database_(std::move(database)),
          engineText_(std::move(engineText)) {}
    // The same fault told with more of what was being done.
    DatabaseError(const DatabaseError& cause, const std::string& message)
        : std::runtime_error(message), kind_(cause.kind_), database_(cause.database_),
          engineText_(cause.engineText_) {}
    DbErrorKind kind() const { return kind_; }
    // Empty unless a driver reported the fault.
    const std::string& database() const { return database_; }
    const std::string& engineText() const { return engineText_; }

private:
    DbErrorKind kind_;
    std::string database_;
    std::string engineText_;
};

// A change refused because another seat changed the same row since it was
// read: what the table holds now differs from what was read in these columns.
class RowChangedError : public DatabaseError {
public:
    struct Change {
        std::string column;   // as the table names it
        std::string before;   // as it was read
        std::string now;      // as the table holds it now
    };
    RowChangedError(const std::string& message, std::vector<Change> changes)
        : DatabaseError(DbErrorKind::Changed, message), changes_(std::move(changes)) {}
    const std::vector<Change>& changes() const { return changes_; }

private:
    std::vector<Change> changes_;
};

} // namespace pemvora::data
