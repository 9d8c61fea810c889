// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bringing the old cheque program's data into a Pemvora database: the six
// tables as read from its Jet file (oldtables.h) are converted to the
// current layout (every id kept, text as UTF-8, amounts as exact fen, dates
// as dates, the operators with their passwords, the unit's row), written in
// one transaction with every imported cheque marked as printed before the
// import (a print journal entry of the origin "导入"), counted and summed
// again, and described in a report.
//
// A new file is written under a temporary name and put in place only when
// whole; a database that holds cheques is refused (migrate --append adds a
// register to another afterwards). The old file is never written.

#include "app/data/connection.h"
#include "app/oldfile/oldtables.h"
#include "platform/value/datetime.h"
#include "platform/value/value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::oldfile {

// The import was refused (a table missing, a database that holds cheques);
// nothing was written. The message is for the operator.
class ImportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The import's texts, shown and kept.
namespace importtext {
// How the imported cheques are recorded in the print journal.
inline constexpr const char* kJournalOrigin = "导入";
} // namespace importtext

// A row the import names: a value taken as it was although the program will
// not print it so (more than two decimals, negative, missing), a character
// GBK cannot hold, a reference to a row the file lacks...
struct ImportFlag {
    std::string table;
    long long row = 0;        // as read, from 1 (deleted rows are not read)
    std::string key;          // the row's identity: "支票号码 10203301", "编号 3"
    std::string what;
};

struct ImportReport {
    std::string oldFile;      // as named
    std::string format;       // "Jet 4.0 (Access 2000)"
    std::string keptAs;       // where the old file is now, when the import moved it aside
    std::string target;       // the new database (a server's address without its password)
    std::string when;         // "2026-12-13 10:15:02"
    struct Table {
        std::string name;
        long long read = 0;
        long long written = 0;
        std::vector<std::string> ignoredColumns;
    };
    std::vector<Table> tables;
    std::vector<std::string> missingTables;   // with partial
    std::vector<std::string> otherTables;     // user tables the old program never named
    // The amounts that are whole fen, summed before (as read) and after (as
    // stored); those that are not (more decimals, missing, not a number)
    // are named among the flags and counted apart.
    long long amountsSummed = 0;
    std::int64_t fenBefore = 0;
    std::int64_t fenAfter = 0;
    long long amountsLeftOut = 0;
    long long journalEntries = 0;
    bool operatorsRenumbered = false;
    std::vector<ImportFlag> flags;

    // The report as shown and kept: UTF-8, one line per fact and per flag.
    std::string text() const;
};

// The converted rows, ready to be written.
struct ImportPlan {
    struct Table {
        std::string name;                        // Pemvora's
        std::vector<std::string> columns;
        std::vector<std::vector<Value>> rows;
    };
    std::vector<Table> tables;                   // in the order of the references
    std::map<std::string, std::int64_t> highestIds;   // BANK, YT, skdw: the largest id anything names
    struct Print {
        std::string chequeNumber;
        std::string values;                      // a JSON object of the cheque as imported
    };
    std::vector<Print> prints;                   // one per imported cheque with a number
    // Cheques' references to rows the file lacks (row, column of ZPJE): a
    // file keeps them, a server's foreign keys cannot, so there they are empty.
    std::set<std::pair<std::size_t, std::size_t>> danglingReferences;
    ImportReport report;                         // all but where, when and the sums after
};

// Converts what was read. Throws ImportRefused naming the tables the file
// lacks (unless `partial`, and always when it has none of the six).
ImportPlan planImport(const OldFile& file, bool partial);

// Who and when the journal's entries name.
struct ImportStamp {
    std::string operatorName;
    std::string at;           // "2026-12-13 10:15:02"
    std::string oldFile;
};

// The one place that writes an import: into the open database (a new file
// or one that holds no cheques, whose rows give way as migrate's do),
// inside the caller's transaction, with bound values. Throws DatabaseError.
void writeImportedRows(data::Connection& db, const ImportPlan& plan, const ImportStamp& stamp);

struct ImportOptions {
    bool partial = false;
    std::string operatorName;                 // for the journal; empty: the system user
    std::function<DateTime()> now;            // the local time by default
};

// Imports into `target`: a file that does not exist yet (written whole under
// a temporary name, then put in place), or a database (a file or a server's
// address) that holds no cheques. Throws ImportRefused or DatabaseError,
// with nothing written.
ImportReport importOldFile(const OldFile& file, const std::string& oldFileShown, const std::string& target,
                           const ImportOptions& options);

// Imports into a new file that takes the place of the old one: the new file
// is written whole beside it, the old file is given the name `aside` (never
// over a file; its bytes untouched), and the new one is put in its place.
// On a failure the old file stays where it was, and nothing else is left.
ImportReport importInPlaceOfOldFile(const OldFile& file, const std::filesystem::path& oldFile,
                                    const std::filesystem::path& aside, const ImportOptions& options);

// A name beside the old file for keeping it: banck-旧版-20261213.mdb, or
// with -2, -3... when that is taken.
std::filesystem::path asideName(const std::filesystem::path& oldFile, DateTime now);

// Writes the report as a text file into `folder` (banck-导入报告-20261213-101502.txt
// for the database banck.mdb) and returns its path. Throws FileWriteError.
std::filesystem::path keepReport(const ImportReport& report, const std::filesystem::path& folder,
                                 const std::string& databaseStem, DateTime now);

} // namespace pemvora::oldfile
