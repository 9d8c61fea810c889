// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Voiding (作废): a stored cheque, or a blank form spoiled in the printer
// (jammed, torn), by its number and with a reason. A voided number is used
// up: it is never printed, stored or offered again, and the voided cheque is
// never deleted. The voided number and its history row are written in one
// transaction; a stored cheque's row version is raised with them, so that a
// seat that read it before is told it changed.

#include "app/data/connection.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

namespace pemvora::data {

inline constexpr const char* kVoidedNumberTable = "voided_number";
// The longest reason, in characters.
inline constexpr std::size_t kMostReasonCharacters = 100;

// A void refused; the message is the operator's (Chinese).
class VoidError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cheque is no longer as the caller read it: another seat changed it
// (or its number now belongs to another row) since.
class VoidChangedError : public VoidError {
public:
    using VoidError::VoidError;
};

// A stored cheque's row as a window read it: its rowid and row version.
struct RowRead {
    std::int64_t rowid = 0;
    std::int64_t version = 0;
};

// Where a stored cheque stands against a window's reading of it: as read,
// changed by another seat since (its row version raised), or no longer that
// number's row (deleted, or renumbered).
enum class AsRead { Unchanged, Changed, Gone };
AsRead compareWithRead(Connection& db, std::string_view number, RowRead read);
// What the operator is told when a void is refused for that: 支票“N”已被其他操作员修改,现已重新读取,未作废!…
std::string changedSinceReadText(std::string_view number);

// Why a reason cannot be taken (empty, longer than 100 characters, a
// character GBK cannot hold or a control character), or nothing.
std::optional<std::string> reasonFault(std::string_view reason);

struct VoidRecord {
    std::string number;
    std::string reason;
    std::string at;             // "2026-12-13 10:15:07"
    std::string operatorName;
};

// How many stored cheques carry the number. More than one (a file of the old
// program may hold a number twice) leaves every action by number, which
// voids, prints, journals and pays a number, unable to tell them apart.
int chequesNumbered(Connection& db, std::string_view number);
// What the operator is told of a number no stored cheque holds: 没有号码为“N”的支票!
std::string noSuchChequeText(std::string_view number);
// Every number that more than one stored cheque carries, with how many carry it.
std::vector<std::pair<std::string, int>> numbersHeldTwice(Connection& db);

// Why the stored cheque with that number cannot be voided (the operator's
// message), or nothing: there is no such cheque, several carry the number,
// it is voided already, or the bank has paid it. A paid cheque stays as the statement shows it: voided, it
// would leave the register's issued total while its money has left the
// account, and be told apart from a spoiled form by nothing.
std::optional<std::string> storedVoidRefusal(Connection& db, std::string_view number);

// Voids the stored cheque with that number. Refused (VoidError) for the
// reasons above, or when the reason is not taken. With `asRead`, refused
// (VoidChangedError) too when the number's cheque is no longer that row with
// that version: the window voids only what the operator saw. Every check is
// made inside the void's transaction. Returns the cheque's row.
std::int64_t voidStoredCheque(Connection& db, const VoidRecord& record, std::optional<RowRead> asRead = std::nullopt);

// Why the blank form with that number cannot be voided (the operator's
// message), or nothing: no book holds it, a stored cheque has it, or it is
// voided already. The windows ask it before a reason is typed.
std::optional<std::string> blankVoidRefusal(Connection& db, std::string_view number);

// Voids a blank form of a cheque book by its number. Refused when no book
// holds the number, a stored cheque has it (void that cheque instead), it is
// voided already, or the reason is not taken.
void voidBlankForm(Connection& db, const VoidRecord& record);

// Whether the number is among the voided ones.
bool isVoided(Connection& db, std::string_view number);

} // namespace pemvora::data
