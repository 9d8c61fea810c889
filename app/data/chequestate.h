// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of a stored cheque, as the tables say it. Nothing stores a
// cheque's state of its own: it follows from what was recorded, so that it
// can never disagree with the records. A cheque is
//   作废 (voided)  when its number is among the voided numbers;
//   已兑付 (paid)   when a line of the bank's statement is matched to it
//                  (the line's date is the bank's);
//   已打印 (printed) when the print journal has it;
//   未打印 (unprinted) otherwise.
// In that order: a voided cheque is never paid or printed again, a paid one
// was printed. A deposit slip printed for a cheque is no print of it.

#include "app/data/connection.h"
#include "app/data/printjournal.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pemvora::data {

enum class ChequeState { Unprinted, Printed, Voided, Paid };

// 未打印, 已打印, 作废, 已兑付.
const char* stateName(ChequeState state);

// A cheque must be presented to the bank within ten days of its issue date,
// the issue date counting as day 0: the last day is issue date + 10, and
// from the day after the bank refuses it. The operator is warned on the
// last three days (8 to 10).
inline constexpr int kPresentmentDays = 10;
inline constexpr int kExpiresSoonFromDay = 8;
enum class Presentment { Current, ExpiresSoon, Expired };
// `issued` and `today` as calendar days (pemvora::calendarDay); a cheque
// dated after today is current.
Presentment presentmentOn(long long issued, long long today);

struct ChequeStatus {
    ChequeState state = ChequeState::Unprinted;
    int timesPrinted = 0;     // the cheque's own prints
    int slipsPrinted = 0;     // the prints of its deposit slips (进账单)
    std::string lastSlipAt;   // "2026-12-13 10:15:07" of the last; empty without one
    std::string paidOn;       // the bank's date, "2026-12-13"; empty unless paid
    std::string voidReason;   // empty unless voided
    std::string voidedAt;     // "2026-12-13 10:15:07"; empty unless voided
};

// What a register shows: the state, and for a printed cheque not yet paid
// its presentment (逾期 past it, 将逾期 on its last three days).
const char* shownStateName(ChequeState state, Presentment presentment);

// The state of one cheque, read by its number: three index look-ups.
ChequeStatus chequeStatus(Connection& db, std::string_view number);

// Whether paper that carries the cheque's locked fields (app/cheque/chequefields.h)
// has gone out: the cheque printed (or paid), or a deposit slip printed for
// it, which the bank reads beside the cheque. Those fields then stay as they were.
inline bool paperOut(const ChequeStatus& status)
{
    return status.state != ChequeState::Unprinted || status.slipsPrinted > 0;
}

class ChequeStates {
public:
    ChequeStates() = default;
    // Reads the voided numbers, the statement lines matched to a cheque and
    // the count of each cheque's prints: three reads, whatever the number
    // of cheques.
    static ChequeStates read(Connection& db);
    // The voided numbers and the paid cheques only, for a reader that keeps
    // the print counts itself (a register keeps them until the journal
    // grows): it asks with the count it has.
    // With `statesOnly`, neither the reasons nor the days of payment are read
    // (stateOf needs none): the register reads them at every filter change.
    static ChequeStates readVoidedAndPaid(Connection& db, bool statesOnly = false);

    ChequeStatus of(std::string_view number) const;
    // The same for many numbers in the order of the prints' numbers (a
    // register's rows): `hint` carries where the look-up before ended, as
    // PrintCounts::of takes it; start it at 0.
    ChequeStatus of(std::string_view number, std::size_t& hint) const;
    // The state of a cheque printed `timesPrinted` times, read from the
    // numbers alone (readVoidedAndPaid with statesOnly). The hints carry where
    // the look-ups before ended, as PrintCounts::of takes them: rows in the
    // order of their numbers are found without a search.
    struct Hints {
        std::size_t voided = 0, paid = 0;
    };
    ChequeState stateOf(std::string_view number, int timesPrinted, Hints& hints) const;

private:
    struct Voided {
        std::string reason;
        std::string at;
    };
    PrintCounts prints_;
    std::unordered_map<std::string, Voided> voided_;
    std::unordered_map<std::string, std::string> paid_;
    // The numbers alone, in byte order, each counted once.
    PrintCounts voidedNumbers_, paidNumbers_;
};

} // namespace pemvora::data
