// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of the bank accounts' statements as they were imported, and how
// each account's statements name their columns.
//
// A line is stored once: its key says what makes it the same line when a
// statement is imported again (the same file twice, or two statements whose
// periods overlap), and the table holds each key once on both engines. A line
// matched to a cheque carries the cheque's number: that is what makes the
// cheque paid (chequestate.h), on the line's date. Lines are never deleted;
// a line stored without a cheque may get one later, once.
//
// The tables are made by the upgrade to layout 5 (schema.cpp); the line ids
// are numbered here, not by the engine.

#include "app/data/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::data {

inline constexpr const char* kStatementLineTable = "statement_line";
inline constexpr const char* kStatementFormatTable = "statement_format";

// How a line was matched to its cheque (statement_line.match_kind).
namespace matchkind {
inline constexpr const char* kNumber = "号码金额";     // the number and the amount agree
inline constexpr const char* kPayee = "金额收款人";    // the amount and the payee, confirmed by the operator
} // namespace matchkind

// What a line says, in the forms its key is made from: the texts as they
// compare (the caller makes full-width forms half-width), amounts in fen.
struct LineContent {
    std::string bookedOn;   // "2024-03-04"
    std::string reference;
    std::optional<std::int64_t> debitFen;
    std::optional<std::int64_t> creditFen;
    std::string counterparty;
    std::string memo;
};

// "<bank_dh>/<SHA-256 of the content and the occurrence, in hex>": the
// account, then what the line says and which of the equal lines of its
// statement it is (0 for the first). Two equal lines of one statement are two
// payments (two fees of 15.00 on one day); the same line in a second import
// is the same payment. The account stands apart from the digest, so that a
// copy that renumbers the accounts (migrate --append) renumbers the keys.
std::string statementLineKey(std::int64_t bankDh, const LineContent& content, int occurrence);
// The key with another account: the digest kept.
std::string keyForAccount(std::string_view key, std::int64_t bankDh);

struct StoredLine {
    std::int64_t id = 0;                   // numbered in the order of the imports
    std::int64_t bankDh = 0;
    std::string key;
    std::string bookedOn;                  // "2024-03-04"
    std::string reference;
    std::optional<std::int64_t> debitFen;
    std::optional<std::int64_t> creditFen;
    std::string counterparty;              // as the statement writes them
    std::string memo;
    std::string sourceFile;
    std::string importedAt;                // "2026-12-13 10:15:07"
    std::string operatorName;
    std::string chequeNumber;              // empty: matched to no cheque
    std::string matchKind;                 // matchkind::k*, or empty
};

// The account's lines booked from `fromDay` to `toDay` ("2024-03-01"), both
// included, in the order of their ids.
std::vector<StoredLine> storedLines(Connection& db, std::int64_t bankDh, const std::string& fromDay,
                                    const std::string& toDay);

// The account's lines booked on or after `fromDay` that have a debit and pay
// no cheque, in the order of their ids: among them the lines that name a
// cheque by its number without paying it (both lines of a cheque the bank
// paid twice, a line stored before its cheque was printed).
std::vector<StoredLine> debitsWithoutCheque(Connection& db, std::int64_t bankDh, const std::string& fromDay);

// Stores the lines (numbering them; their ids are set) inside the caller's
// transaction, or one of its own. A key stored already is a DatabaseError
// (Constraint): another seat stored the line meanwhile.
void appendStatementLines(Connection& db, std::vector<StoredLine>& lines);

// Matches a stored line that has no cheque yet to one. Throws DatabaseError
// when the line has one by now (another seat matched it meanwhile).
void matchStoredLine(Connection& db, std::int64_t lineId, const std::string& chequeNumber, const char* matchKind);

// The account's column mapping as stored (JSON), or none.
std::optional<std::string> statementFormat(Connection& db, std::int64_t bankDh);
// Stores it, in place of the one stored before.
void setStatementFormat(Connection& db, std::int64_t bankDh, const std::string& mappingJson);

} // namespace pemvora::data
