// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/schema.h"

#include "app/data/backup.h"
#include "app/data/operatorpasswords.h"
#include "app/data/tdata.h"

#include <fmt/format.h>

#include <algorithm>

namespace pemvora::data {

namespace {

constexpr Enforcement kServerOnly = Enforcement::ServerOnly;

Column column(const char* name, ColumnType type)
{
    Column c;
    c.name = name;
    c.type = type;
    return c;
}

Column text(const char* name) { return column(name, ColumnType::Text); }

Column integer(const char* name) { return column(name, ColumnType::Integer); }

Column withDefault(Column c, std::string value)
{
    c.defaultValue = std::move(value);
    return c;
}

Column notNull(Column c)
{
    c.notNull = true;
    return c;
}

Column uniqueOnServer(Column c)
{
    c.unique = kServerOnly;
    return c;
}

Column references(Column c, const char* table, const char* column, Enforcement enforcement)
{
    c.references = ForeignKey{table, column, enforcement};
    return c;
}

Column key(Column c)
{
    c.key = true;
    return c;
}

Column unique(Column c)
{
    c.unique = Enforcement::Everywhere;
    return c;
}

// A layout below 0 is none that Pemvora ever wrote (an edited or damaged
// database): there is no step to upgrade it from.
DatabaseError noLayout(const Connection& db, int found)
{
    return DatabaseError(DbErrorKind::NotADatabase,
                         fmt::format("The database '{}' records layout version {}, which no cheque database has. "
                                     "Nothing was changed",
                                     db.path(), found));
}

DatabaseError newerFile(const Connection& db, int found, int known)
{
    return DatabaseError(DbErrorKind::Other,
                         fmt::format("The database file '{}' has layout version {}, written by a newer Pemvora; "
                                     "this program knows layout versions up to {}. Nothing was changed; open it "
                                     "with the newer program",
                                     db.path(), found, known));
}

} // namespace

const Schema& firstLayout()
{
    static const Schema schema = [] {
        Schema s;
        // Bank accounts: name and account number are read by position
        // (first, second); bank_mb names the bank whose form it prints on.
        s.tables.push_back({"BANK",
                            {text("bank_name"), text("bank_zh"), text("bank_mb"), uniqueOnServer(integer("bank_dh"))}});
        // Purposes: the name is read by position (first column).
        s.tables.push_back({"YT", {text("ytmc"), uniqueOnServer(integer("ytdh"))}});
        s.tables.push_back({"skdw", {text("skdw"), uniqueOnServer(integer("dw_dh")), text("dwjm")}});
        // One row per cheque. lb: 1 cash (现金), anything else transfer (转帐).
        s.tables.push_back({"ZPJE",
                            {column("ZPJE", ColumnType::Amount),
                             column("date", ColumnType::DateTime),
                             uniqueOnServer(text("zphm")),
                             column("lb", ColumnType::SmallInt),
                             references(integer("yh_h"), "BANK", "bank_dh", kServerOnly),
                             references(integer("yt_h"), "YT", "ytdh", kServerOnly),
                             references(integer("dw_h"), "skdw", "dw_dh", kServerOnly)}});
        // Operators: the first column is not used by the program, the user
        // name is read by position (second).
        s.tables.push_back({"admin", {column("id", ColumnType::Identity), uniqueOnServer(text("user_name")), text("password")}});
        s.tables.push_back({"USE_DW",
                            {text("uses_dwmc"), text("uses_dwfr"), text("uses_dwdh"), text("uses_addrs"),
                             text("uses_lxr"), text("uses_yb"), text("E_MAIL")}});
        // Where several seats number new banks, purposes and payees at once.
        s.sequences = {{"bank_ids", "BANK", "bank_dh"}, {"purpose_ids", "YT", "ytdh"}, {"payee_ids", "skdw", "dw_dh"}};
        return s;
    }();
    return schema;
}

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        // Version 1: the six tables, now with their layout version recorded,
        // so that later steps know where a database stands.
        {"the layout version is recorded", {}, {}},
        // Version 2: the highest id each reference table has ever held, so
        // that a deleted row's id is never handed out again.
        {"the table of id counters is added",
         {},
         {CreateTable{{"id_counter", {key(text("table_name")), notNull(integer("last_id"))}}}}},
        // Version 3: every print of a cheque, who printed it, when, where and
        // how. Offsets are whole tenths of a millimetre, so that no engine
        // rounds them; the print numbers are given by the program.
        {"the print journal is added",
         {},
         {CreateTable{{"print_journal",
                       {key(notNull(column("print_id", ColumnType::BigInt))), notNull(text("cheque_number")),
                        notNull(text("printed_at")), notNull(text("operator_name")), notNull(text("origin")),
                        text("printer_name"), text("pdf_file"), notNull(text("template_file")),
                        notNull(integer("offset_x")), notNull(integer("offset_y")), notNull(text("printed_values"))}}},
          CreateIndex{{"print_journal_cheque", "print_journal", {"cheque_number"}}}}},
        // Version 4: every change of a cheque raises its row version, so that
        // a change made from a stale reading is refused, not written over, on
        // a server and on a file that seats share in a network folder alike.
        // (A server database had it from the start.)
        {"the cheques get a row version",
         {},
         {AddColumn{"ZPJE", withDefault(notNull(integer("row_version")), "1")}}},
        // Version 5: the life of a cheque beyond its print. A cheque's state
        // follows from these tables and the print journal (chequestate.h):
        // voided when its number is among the voided ones, paid when a line
        // of the bank's statement is matched to it, printed when the journal
        // has it. What was printed, voided or changed is never rewritten.
        {"cheque books, voided numbers, the change history and bank statements",
         {},
         {
             // A book of blank forms of one account and type, numbered on
             // from its first number (the same count of digits).
             CreateTable{{"cheque_book",
                          {key(notNull(column("book_id", ColumnType::BigInt))),
                           notNull(references(integer("bank_dh"), "BANK", "bank_dh", kServerOnly)),
                           notNull(column("cheque_type", ColumnType::SmallInt)), notNull(text("first_number")),
                           notNull(integer("form_count")), column("taken_on", ColumnType::DateTime), text("taken_by"),
                           notNull(text("registered_at")), notNull(text("registered_by"))}}},
             // A number voided: a stored cheque's (cheque_row, its row
             // identity) or a blank form spoiled in the printer (no row).
             CreateTable{{"voided_number",
                          {key(notNull(text("cheque_number"))), column("cheque_row", ColumnType::BigInt),
                           notNull(text("reason")), notNull(text("voided_at")), notNull(text("operator_name"))}}},
             // Every change of a stored cheque: what changed from what to what
             // (a JSON list of {"field", "from", "to"}), by whom, when, why.
             CreateTable{{"cheque_history",
                          {key(notNull(column("history_id", ColumnType::BigInt))),
                           column("cheque_row", ColumnType::BigInt), notNull(text("cheque_number")),
                           notNull(text("changed_at")), notNull(text("operator_name")), notNull(text("action")),
                           notNull(text("changes")), text("reason")}}},
             CreateIndex{{"cheque_history_cheque", "cheque_history", {"cheque_number"}}},
             // The lines of an account's statements as imported, each once
             // (line_key), with the cheque it pays where one was matched.
             CreateTable{{"statement_line",
                          {key(notNull(column("line_id", ColumnType::BigInt))),
                           notNull(references(integer("bank_dh"), "BANK", "bank_dh", kServerOnly)),
                           unique(notNull(text("line_key"))), column("booked_on", ColumnType::DateTime),
                           text("reference"), column("debit_fen", ColumnType::BigInt),
                           column("credit_fen", ColumnType::BigInt), text("counterparty"), text("memo"),
                           text("source_file"), notNull(text("imported_at")), notNull(text("operator_name")),
                           text("cheque_number"), text("match_kind")}}},
             CreateIndex{{"statement_line_cheque", "statement_line", {"cheque_number"}}},
             // How an account's statements name their columns, where a bank
             // names them otherwise than usual (JSON).
             CreateTable{{"statement_format",
                          {key(notNull(references(integer("bank_dh"), "BANK", "bank_dh", kServerOnly))),
                           notNull(text("mapping"))}}},
             ProtectRows{"print_journal"},
             ProtectRows{"voided_number"},
             ProtectRows{"cheque_history"},
         }},
        // Version 6: every box of the form: the cheque's payment password
        // (支付密码) and stub note (附加信息), the account's bank code (行号),
        // the payee's account and bank for the deposit slip.
        {"the payment password, the stub note, the bank code and the payees' accounts",
         {},
         {AddColumn{"ZPJE", text("zfmm")}, AddColumn{"ZPJE", text("fjxx")}, AddColumn{"BANK", text("bank_hh")},
          AddColumn{"skdw", text("dw_zh")}, AddColumn{"skdw", text("dw_yh")}}},
        // Version 7: the operators' passwords are kept hashed, never as
        // typed (operatorpasswords.h); the column stays, its values change.
        {"the operators' passwords are hashed", {}, {DataStep{hashStoredPasswords}}},
        // Version 8: a cheque's history is read by its row, under whatever
        // numbers it had; databases of version 5 to 7 lack the index.
        {"a cheque's history is found by its row", {}, {CreateIndex{{"cheque_history_row", "cheque_history", {"cheque_row"}}}}},
    };
    return steps;
}

int currentLayoutVersion() { return static_cast<int>(upgradeSteps().size()); }

Schema schemaAtLayout(int version, const std::vector<UpgradeStep>& steps)
{
    Schema schema = firstLayout();
    for (int i = 0; i < version && i < static_cast<int>(steps.size()); ++i)
        for (const Operation& operation : steps[i].operations) schema.apply(operation);
    return schema;
}

const Schema& currentSchema()
{
    static const Schema schema = schemaAtLayout(currentLayoutVersion());
    return schema;
}

int layoutVersion(Connection& db) { return db.driver().layoutVersion(); }

void recordLayoutVersion(Connection& db, int version) { db.driver().recordLayoutVersion(version); }

bool holdsChequeTables(Connection& db) { return db.driver().holdsALayout(); }

void applyOperation(Connection& db, const Operation& operation)
{
    ConnectionDriver& driver = db.driver();
    if (const auto* create = std::get_if<CreateTable>(&operation)) {
        driver.createTable(create->table);
    } else if (const auto* add = std::get_if<AddColumn>(&operation)) {
        if (!driver.columnExists(add->table, add->column.name)) driver.addColumn(Table{add->table, {}}, add->column);
    } else if (const auto* index = std::get_if<CreateIndex>(&operation)) {
        driver.createIndex(index->index);
    } else if (const auto* sequence = std::get_if<CreateSequence>(&operation)) {
        driver.createSequence(sequence->sequence);
    } else if (const auto* rows = std::get_if<ProtectRows>(&operation)) {
        driver.protectRows(rows->table);
    } else if (const auto* sql = std::get_if<SqlStep>(&operation)) {
        db.execute(sql->sql);
    } else if (const auto* data = std::get_if<DataStep>(&operation)) {
        data->run(db);
    }
}

void writeFirstLayout(Connection& db)
{
    for (const Table& table : firstLayout().tables) db.driver().createTable(table);
    for (const IdSequence& sequence : firstLayout().sequences) db.driver().createSequence(sequence);
}

void catchUpNumbering(Connection& db)
{
    db.driver().catchUpNumbering(currentSchema().tables, currentSchema().sequences);
}

void applyUpgradeSteps(Connection& db, int fromVersion, const std::vector<UpgradeStep>& steps)
{
    const int target = static_cast<int>(steps.size());
    for (int version = fromVersion; version < target; ++version) {
        try {
            for (const Operation& operation : steps[version].operations) applyOperation(db, operation);
            if (steps[version].apply) steps[version].apply(db);
        } catch (const DatabaseError& e) {
            throw DatabaseError(e, fmt::format("Cannot upgrade the database file '{}' to layout version {} "
                                                      "({}): {}",
                                                      db.path(), version + 1, steps[version].what, e.what()));
        }
    }
    recordLayoutVersion(db, target);
}

std::vector<std::string> layoutShortfalls(
    int version, const std::function<std::optional<std::vector<std::string>>(const std::string& table)>& columnsOf)
{
    std::vector<std::string> findings;
    std::string missingTables;
    for (const Table& table : schemaAtLayout(version).tables) {
        const std::optional<std::vector<std::string>> present = columnsOf(table.name);
        if (!present) {
            missingTables += (missingTables.empty() ? "" : ", ") + table.name;
            continue;
        }
        std::string missing;
        for (const Column& c : table.columns) {
            const bool there = std::any_of(present->begin(), present->end(),
                                           [&](const std::string& p) { return lowerName(p) == lowerName(c.name); });
            if (!there) missing += (missing.empty() ? "" : ", ") + c.name;
        }
        if (!missing.empty()) findings.push_back(fmt::format("the table {} lacks the column(s) {}", table.name, missing));
    }
    if (!missingTables.empty()) findings.insert(findings.begin(), fmt::format("the table(s) {} are missing", missingTables));
    return findings;
}

std::optional<std::filesystem::path> upgradeDatabase(Connection& db, const std::vector<UpgradeStep>& steps)
{
    const int known = static_cast<int>(steps.size());
    if (!holdsChequeTables(db))
        throw DatabaseError(DbErrorKind::NotADatabase,
                            fmt::format("The database '{}' holds no cheque tables; make them with "
                                        "pemvora-cli make-db {}",
                                        db.path(), db.path()));
    const int found = layoutVersion(db);
    if (found < 0) throw noLayout(db, found);
    if (found > known) throw newerFile(db, found, known);
    if (found == known) return std::nullopt;
    // A database that lacks what its own layout holds was not written by
    // Pemvora, or was damaged: no step can be run on it, and no backup is
    // taken of it at each refused opening.
    const std::vector<std::string> shortfalls = layoutShortfalls(found, [&](const std::string& table) {
        std::optional<std::vector<std::string>> columns;
        if (!db.tableExists(table)) return columns;
        columns.emplace();
        for (const CatalogueTable& t : db.driver().readCatalogue().tables)
            if (t.name == lowerName(table))
                for (const CatalogueColumn& c : t.columns) columns->push_back(c.name);
        return columns;
    });
    if (!shortfalls.empty()) {
        std::string findings;
        for (const std::string& f : shortfalls) findings += (findings.empty() ? "" : "; ") + f;
        throw DatabaseError(DbErrorKind::NotADatabase,
                            fmt::format("The database '{}' records layout version {} but is not a cheque database of "
                                        "that layout: {}. Nothing was changed",
                                        db.path(), found, findings));
    }

    // A file is backed up before it changes; a server database by the
    // server's own means.
    const bool file = db.engine() == Engine::File;
    const std::filesystem::path backup = file ? backupDatabase(db.path()) : std::filesystem::path();
    Transaction upgrade(db);
    // Another program may have upgraded the database meanwhile.
    const int now = layoutVersion(db);
    if (now < 0) throw noLayout(db, now);
    if (now > known) throw newerFile(db, now, known);
    if (now == known) return std::nullopt;
    try {
        applyUpgradeSteps(db, now, steps);
        upgrade.commit();
    } catch (const DatabaseError& e) {
        if (!file) throw DatabaseError(e, fmt::format("{}. The database was left as it was", e.what()));
        throw DatabaseError(e, fmt::format("{}. The file was left as it was; a backup of it is '{}'", e.what(),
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
