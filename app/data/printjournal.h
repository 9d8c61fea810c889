#pragma once
// The print journal: one row for every print of a cheque that went out, to a
// printer or to a PDF file, kept in the database beside the cheques. A second
// print of the same number is a voided form or a question from the auditor,
// so the journal says who printed it, when, where, on which template, moved
// by how much, and with which values.
//
// The table is made by the upgrade to layout 3 (schema.cpp); the ids are
// numbered here, not by the engine.

#include "app/data/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pemvora::data {

inline constexpr const char* kPrintJournalTable = "print_journal";

struct PrintEntry {
    std::int64_t id = 0;           // numbered in the order of the prints
    std::string chequeNumber;      // zphm
    std::string printedAt;         // local time, "2026-12-13 10:15:07"
    std::string operatorName;      // the operator logged in, or the system user for the command line
    std::string origin;            // how it was printed: "打印", "批量打印", "命令行"
    std::string printer;           // the printer's name; empty for a file
    std::string pdfFile;           // the PDF file; empty for a printer
    std::string templateFile;      // the template as loaded
    int offsetX = 0;               // the page offset applied, in tenths of a millimetre (right)
    int offsetY = 0;               // (down)
    std::string values;            // the report variables as drawn, a JSON object
};

// Appends the entries (numbering them) in one transaction: all are recorded
// or none. Throws DatabaseError.
void appendPrints(Connection& db, std::vector<PrintEntry>& entries);

// The prints in the order they were recorded; with a number, that cheque's only.
std::vector<PrintEntry> readPrints(Connection& db, const std::optional<std::string>& chequeNumber = std::nullopt);

// The last print of each of the numbers that were printed before.
std::unordered_map<std::string, PrintEntry> lastPrints(Connection& db, const std::vector<std::string>& numbers);

// How many times each cheque number was printed: the printed numbers in byte
// order with their counts. A register reads it for every one of its rows,
// which mostly come in the order of their numbers (cheques are numbered from
// a cheque book as they are written): a look-up that starts where the one
// before ended finds the next number at once, and only a number out of order
// is searched for.
class PrintCounts {
public:
    PrintCounts() = default;
    // Takes the numbers in any order, each once.
    explicit PrintCounts(std::vector<std::pair<std::string, int>> counts);

    bool empty() const { return counts_.empty(); }
    // The prints of `number`, 0 when it was never printed. `hint` carries
    // where the search before this one ended; start it at 0.
    int of(std::string_view number, std::size_t& hint) const;

private:
    std::vector<std::pair<std::string, int>> counts_; // by number, byte order
};

PrintCounts printCounts(Connection& db);

// The id of the last print, 0 for an empty journal: one index lookup that
// tells whether the journal has changed since, as prints are only ever added,
// each numbered on from the last (and a journal restored from an older backup
// ends lower).
std::int64_t lastPrintId(Connection& db);

} // namespace pemvora::data
