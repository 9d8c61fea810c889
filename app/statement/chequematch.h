// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which cheques a bank statement shows paid: a pure function from the
// statement's lines and the account's cheques to a finding for every line,
// and the cheques still outstanding. No database, no window: the window shows
// the findings and stores only what the operator confirms.
//
// The rules, in order of certainty:
//  (a) the line's reference is a cheque's number, the amounts are equal and
//      the line is dated on or after the cheque's issue and not after today:
//      matched at once (dated otherwise: named, for the operator to check);
//  (b) otherwise the amount is equal and the counterparty is the cheque's
//      payee (compared as halfWidthForm makes them: trimmed, full-width
//      brackets, letters and digits half-width, blanks collapsed), and the
//      line is dated on or after the cheque's issue: offered, for the
//      operator to confirm. A cheque that could still be presented on the
//      line's date (within its ten days) fits better than one that could
//      not; where several fit equally well, nothing is offered and the line
//      lists them as ambiguous;
//  (c) otherwise unmatched.
// Numbers compare as numbers when both are digits ("00123" is "123"), and
// full-width digits as ASCII.
//
// And what must not be applied: a cheque that two lines match (paid twice on
// the statement) is refused on both lines; a line for a cheque already
// recorded paid on the line's date is "already recorded" (a statement read
// twice changes nothing), and on another date is named as such; a line for a
// voided cheque, or one never printed, is named and not applied. Credits and
// lines that could not be read are listed as such.
//
// A cheque's state is kept by its number, so a number that two stored
// cheques hold (a file of the old program may hold one twice, on two
// accounts) cannot say which of them the bank paid: a line with such a
// number, or matched to a cheque of such a number, is never applied but
// named, until the number is corrected.
//
// Fast: the cheques are hashed by number and by amount and payee once, so
// 10,000 lines against 100,000 cheques take milliseconds (bench_statement_match).

#include "app/capitals/fen.h"
#include "app/data/chequestate.h"
#include "app/statement/statement.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pemvora::app {

// The cheque's state as the records say it (app/data/chequestate.h): a paid
// cheque's paidOn says when.
using data::ChequeState;

struct ChequeRecord {
    std::string number;
    Fen amount;
    std::string payee;
    std::chrono::year_month_day issued;
    ChequeState state = ChequeState::Printed;
    std::optional<std::chrono::year_month_day> paidOn;
};

enum class MatchOutcome {
    Matched,           // (a): apply
    Offered,           // (b): apply when the operator confirms
    Ambiguous,         // (b) fits several cheques equally: candidates
    Unmatched,         // (c)
    AlreadyRecorded,   // the cheque is recorded paid on the line's date: nothing to do
    PaidOnAnotherDay,  // the cheque is recorded paid on another day: not applied
    PaidTwice,         // the cheque is on more than one line: none applied; otherLines
    Voided,            // the cheque was voided: not applied
    NotPrinted,        // the cheque was never printed: not applied
    Credit,            // the line has no debit
    Unreadable,        // the line's date or an amount could not be read
    WrongDate,         // (a) dated before the cheque's issue, or any line dated after today: not applied
    NumberHeldTwice,   // the number is held by more than one stored cheque: not applied
};

inline constexpr std::size_t kMostOtherLinesKept = 20;

struct LineMatch {
    std::size_t line = 0;                   // index into the lines given
    MatchOutcome outcome = MatchOutcome::Unmatched;
    std::optional<std::size_t> cheque;      // index into the cheques given
    std::vector<std::size_t> candidates;    // Ambiguous: the cheques that fit, oldest first
    // PaidTwice: the other lines with the same cheque, the first
    // kMostOtherLinesKept of them, and how many more there are: a damaged or
    // hostile file may put one cheque on thousands of lines, and each of them
    // keeping all the others would take memory by the square of their number.
    std::vector<std::size_t> otherLines;
    std::size_t otherLinesLeftOut = 0;
    // Unmatched: a cheque of the line's amount and payee that is recorded
    // paid on another day, when no other fits.
    std::optional<std::size_t> paidOnAnotherDay;
    // NumberHeldTwice: the number, and how many stored cheques hold it.
    std::string sharedNumber;
    int sharedBy = 0;
    std::string reason;                     // in English: "cheque 10203301: number and amount 8,000.00 agree"
};

// What a statement is matched against besides the account's cheques.
struct MatchContext {
    std::chrono::year_month_day today;   // a line dated after it is never applied
    // The numbers that more than one stored cheque holds, on any account,
    // with how many hold each.
    std::vector<std::pair<std::string, int>> numbersHeldTwice = {};
};

struct MatchResult {
    std::vector<LineMatch> lines;   // one for each line, in the order given
};

MatchResult matchStatement(std::span<const StatementLine> lines, std::span<const ChequeRecord> cheques,
                           const MatchContext& context);

// A cheque must be presented within ten days of its issue, the issue date
// being day 0: the last day is issued + 10, and it has expired when today is
// after that. It expires soon from two days before its last day: on days 8, 9
// and 10.
enum class Presentation { Current, ExpiresSoon, Expired };
Presentation presentationOn(std::chrono::year_month_day issued, std::chrono::year_month_day today);
std::chrono::year_month_day lastPresentationDay(std::chrono::year_month_day issued);

struct OutstandingCheque {
    std::size_t cheque = 0;   // index into the cheques given
    Presentation presentation = Presentation::Current;
};

// The printed, unpaid cheques that no line matched (rule (a)) and that are
// not among `confirmed` (offers the operator took): expired ones first, then
// by issue date, then by number.
std::vector<OutstandingCheque> outstandingCheques(std::span<const ChequeRecord> cheques, const MatchResult& result,
                                                  std::chrono::year_month_day today,
                                                  std::span<const std::size_t> confirmed = {});

} // namespace pemvora::app
