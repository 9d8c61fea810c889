// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cheque books (支票簿): the books of blank forms a unit takes from its bank,
// one account and one cheque type each, numbered on from the first form.
// A book's numbers are first .. first + count - 1 as whole numbers written
// with the first number's count of digits ("0450001" stays seven digits).
// A number belongs to at most one book, whatever the account.
//
// Of a book's numbers each is used (a stored cheque has it), voided (among
// the voided numbers: a voided cheque's or a spoiled blank form's) or blank.
// A new cheque is offered the lowest blank number of the account's books of
// its type, the oldest book first.

#include "app/data/connection.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::data {

inline constexpr const char* kChequeBookTable = "cheque_book";
inline constexpr int kMostFormsInBook = 100;
// A book with this many blank forms or fewer left is near its end.
inline constexpr int kFewBlanksLeft = 5;

// The cheque type as ZPJE.lb and cheque_book.cheque_type hold it.
inline constexpr int kCashCheque = 1;
inline constexpr int kTransferCheque = 2;
// 现金 or 转帐.
const char* chequeTypeName(int type);

// A book refused, or a number that cannot be a book's; the message is the
// operator's (Chinese, as the windows show it).
class ChequeBookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ChequeBook {
    std::int64_t id = 0;
    int bankId = 0;              // BANK.bank_dh
    int chequeType = kTransferCheque;
    std::string firstNumber;
    int formCount = 0;
    std::string takenOn;         // "2026-01-10", or empty
    std::string takenBy;
    std::string registeredAt;    // "2026-01-10 09:30:00"
    std::string registeredBy;

    std::string numberAt(int index) const;   // 0 .. formCount - 1
    std::string lastNumber() const { return numberAt(formCount - 1); }
    // The place of `number` in the book, when it is one of its numbers.
    std::optional<int> indexOf(std::string_view number) const;
};

// A book as the list of books shows it: its bank account by name and what is
// left of it.
struct BookUsage {
    ChequeBook book;
    std::string bankName, account;
    int used = 0, voided = 0, blank = 0;
};

// Reads the books, oldest first; with an account, its books only.
std::vector<ChequeBook> readBooks(Connection& db, std::optional<int> bankId = std::nullopt);
std::vector<BookUsage> readBookUsage(Connection& db, std::optional<int> bankId = std::nullopt);

// What makes the book's own values wrong, whatever the database holds (the
// type, the count not 1 to 100, a first number that is no number, numbers
// running past its count of digits, a day that is no day), or nothing.
std::optional<std::string> bookFault(const ChequeBook& book);

// Checks and stores a new book, numbering it; its id is set. Refused
// (ChequeBookError) when a number of it is another book's (that book named),
// the count is not 1 to 100, the first number is no number, the numbers run
// past its count of digits, or the account is not listed.
void registerBook(Connection& db, ChequeBook& book);

// Whether two books share a number.
bool booksOverlap(const ChequeBook& a, const ChequeBook& b);

// The book a number belongs to, whatever its account.
std::optional<ChequeBook> bookOf(Connection& db, std::string_view number);

// The lowest blank number of the account's books of the type, the oldest
// book first, with that book and how many blanks it has then (that number
// counted as blank).
struct NumberProposal {
    std::string number;
    ChequeBook book;
    int blanksLeft = 0;
};
std::optional<NumberProposal> proposeNumber(Connection& db, int bankId, int chequeType);

// Every blank number of the account's books of the type, in the order they
// are proposed: the oldest book first, each book's from its lowest.
std::vector<std::string> blankNumbers(Connection& db, int bankId, int chequeType);

// "第 3 本 建设银行北京朝阳支行 转帐 50336001-50336050": a book as messages name it.
std::string describeBook(Connection& db, const ChequeBook& book);

} // namespace pemvora::data
