// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The driver of the database file: one password-protected SQLCipher file.
//
// Opening keys the connection before any statement and then reads from the
// file, because a wrong key only shows at the first read. An existing file is
// opened read-write and never created: a missing file is an error, so a
// mistyped path can never leave a new empty database behind. A transaction
// that writes takes the file's write lock at its start. The file records its
// layout version in SQLite's user_version; its rows have SQLite's own row
// identity; it has no sequences (ids are numbered from what it holds, under
// the write lock).

#include "app/data/driver.h"
#include "app/data/schema_model.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pemvora::file { class ProtectedFile; }

namespace pemvora::data {

class FileConnection final : public ConnectionDriver {
public:
    enum class Mode { Existing, CreateNew };

    // Throws DatabaseError with a message that names the file: missing, wrong
    // password / not a database, locked.
    FileConnection(const std::string& path, const std::string& password, Mode mode, int busyTimeoutMs);
    ~FileConnection() override;

    const std::string& shownName() const override { return path_; }
    std::unique_ptr<StatementDriver> prepare(std::string_view sql) override;
    void execute(std::string_view sql, const std::vector<Value>& params) override;
    std::int64_t insert(std::string_view sql, const std::vector<Value>& params) override;
    int changes() const override;

    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void savepoint(std::string_view name) override;
    void releaseSavepoint(std::string_view name) override;
    void rollbackToSavepoint(std::string_view name) override;
    void lockForNumbering(std::string_view table) override;

    bool enforces(Enforcement enforcement) const override { return dialect().enforces(enforcement); }
    bool tableExists(std::string_view table) override;
    bool columnExists(std::string_view table, std::string_view column) override;
    void createTable(const Table& table) override;
    void addColumn(const Table& table, const Column& column) override;
    void createIndex(const Index& index) override;
    void protectRows(std::string_view table) override;
    void createSequence(const IdSequence& sequence) override;
    std::optional<std::int64_t> nextSequenceValue(const IdSequence& sequence) override;
    void catchUpNumbering(const std::vector<Table>& tables, const std::vector<IdSequence>& sequences) override;
    std::string insertKeepingRowIdentity(std::string_view table, std::string_view columns,
                                         std::string_view marks) const override;
    int layoutVersion() override;
    void recordLayoutVersion(int version) override;
    bool holdsALayout() override;
    Catalogue readCatalogue() override;

    // Throws the DatabaseError for an SQLite result code, with `context` first.
    [[noreturn]] void raise(int rc, std::string_view context) const;
    // For what only a file does (its online backup).
    sqlite3* handle() const { return db_; }

    static const SqlDialect& dialect();
    // How the file's catalogue names each type.
    static std::string reportedType(ColumnType type);

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    // No output of the program is written over the open file or its backups.
    std::unique_ptr<file::ProtectedFile> protected_;
};

// The file's connection behind `driver`, or null for another engine: for what
// only a file does and says so (its backup, its check).
FileConnection* asFile(ConnectionDriver* driver);

} // namespace pemvora::data
