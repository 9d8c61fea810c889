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
// was printed.

#include "app/data/connection.h"
#include "app/data/printjournal.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pemvora::data {

enum class ChequeState { Unprinted, Printed, Voided, Paid };

// 未打印, 已打印, 作废, 已兑付.
const char* stateName(ChequeState state);

struct ChequeStatus {
    ChequeState state = ChequeState::Unprinted;
    int timesPrinted = 0;
    std::string paidOn;       // the bank's date, "2026-12-13"; empty unless paid
    std::string voidReason;   // empty unless voided
    std::string voidedAt;     // "2026-12-13 10:15:07"; empty unless voided
};

class ChequeStates {
public:
    ChequeStates() = default;
    // Reads the voided numbers, the statement lines matched to a cheque and
    // the count of each cheque's prints: three reads, whatever the number
    // of cheques.
    static ChequeStates read(Connection& db);

    ChequeStatus of(std::string_view number) const;
    // The same for many numbers in the order of the prints' numbers (a
    // register's rows): `hint` carries where the look-up before ended, as
    // PrintCounts::of takes it; start it at 0.
    ChequeStatus of(std::string_view number, std::size_t& hint) const;

private:
    struct Voided {
        std::string reason;
        std::string at;
    };
    PrintCounts prints_;
    std::unordered_map<std::string, Voided> voided_;
    std::unordered_map<std::string, std::string> paid_;
};

} // namespace pemvora::data
