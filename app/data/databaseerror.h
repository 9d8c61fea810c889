// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one exception type of the database layer. Its text is meant for the
// application's error box: it names the file or the statement and says what
// went wrong in words a user can act on.

#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::data {

enum class DbErrorKind {
    MissingFile,    // the database file does not exist
    NotADatabase,   // wrong password, or the file is not a database at all
    Locked,         // another program holds the file
    ReadOnly,       // the file or its folder cannot be written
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
    DbErrorKind kind() const { return kind_; }

private:
    DbErrorKind kind_;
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
