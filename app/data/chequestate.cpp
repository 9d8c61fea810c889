// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequestate.h"

#include "app/data/sqlvalue.h"

namespace pemvora::data {

const char* stateName(ChequeState state)
{
    switch (state) {
    case ChequeState::Unprinted: return "未打印";
    case ChequeState::Printed: return "已打印";
    case ChequeState::Voided: return "作废";
    case ChequeState::Paid: return "已兑付";
    }
    return "";
}

ChequeStates ChequeStates::read(Connection& db)
{
    ChequeStates states;
    states.prints_ = printCounts(db);
    Statement voided = db.prepare("SELECT cheque_number, reason, voided_at FROM voided_number");
    while (voided.step())
        states.voided_.emplace(std::string(voided.text(0)), Voided{std::string(voided.text(1)), std::string(voided.text(2))});
    // A cheque's earliest matched line is when the bank paid it.
    Statement paid = db.prepare("SELECT cheque_number, min(booked_on) FROM statement_line WHERE cheque_number IS NOT "
                                "NULL GROUP BY cheque_number");
    while (paid.step()) {
        const Value day = paid.value(1, true);
        std::string text = day.isDateTime() ? dateTimeToSql(day.dateTime()) : day.toText();
        states.paid_.emplace(std::string(paid.text(0)), text.substr(0, 10));
    }
    return states;
}

ChequeStatus ChequeStates::of(std::string_view number) const
{
    std::size_t hint = 0;
    return of(number, hint);
}

ChequeStatus ChequeStates::of(std::string_view number, std::size_t& hint) const
{
    ChequeStatus status;
    status.timesPrinted = prints_.empty() ? 0 : prints_.of(number, hint);
    const std::string key(number);
    if (const auto v = voided_.find(key); v != voided_.end()) {
        status.state = ChequeState::Voided;
        status.voidReason = v->second.reason;
        status.voidedAt = v->second.at;
    } else if (const auto p = paid_.find(key); p != paid_.end()) {
        status.state = ChequeState::Paid;
        status.paidOn = p->second;
    } else if (status.timesPrinted > 0) {
        status.state = ChequeState::Printed;
    }
    return status;
}

} // namespace pemvora::data
