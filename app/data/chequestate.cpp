// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequestate.h"

#include "app/data/printjournal.h"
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
    // Reached only for a value outside the four states.
    return "";
}

Presentment presentmentOn(long long issued, long long today)
{
    // With today equal to issued plus kPresentmentDays, the cheque is not yet Expired; that starts
    // the following day. Likewise ExpiresSoon starts on day kExpiresSoonFromDay itself. A negative
    // day, issued after today, counts as Current.
    const long long day = today - issued;
    if (day > kPresentmentDays) return Presentment::Expired;
    if (day >= kExpiresSoonFromDay) return Presentment::ExpiresSoon;
    return Presentment::Current;
}

const char* shownStateName(ChequeState state, Presentment presentment)
{
    // Only a printed cheque is shown by its presentment; unprinted, voided and paid cheques keep
    // their state's name.
    if (state != ChequeState::Printed) return stateName(state);
    switch (presentment) {
    case Presentment::Expired: return "逾期";
    case Presentment::ExpiresSoon: return "将逾期";
    case Presentment::Current: break;
    }
    return stateName(state);
}

namespace {

// The earliest booking day of a matched line, "2026-12-13".
std::string paidDay(const Statement& row, int column)
{
    const Value day = row.value(column, true);
    // A date-time cell is written out as SQL text, any other cell read as text; the first ten
    // characters are the day.
    const std::string text = day.isDateTime() ? dateTimeToSql(day.dateTime()) : day.toText();
    return text.substr(0, 10);
}

} // namespace

ChequeStatus chequeStatus(Connection& db, std::string_view number)
{
    ChequeStatus status;
    // The cheque's own prints apart from its deposit slips': a slip is no print of the cheque.
    Statement prints = db.prepare("SELECT count(CASE WHEN origin NOT LIKE ?1 THEN 1 END), "
                                  "count(CASE WHEN origin LIKE ?1 THEN 1 END), "
                                  "max(CASE WHEN origin LIKE ?1 THEN printed_at END) "
                                  "FROM print_journal WHERE cheque_number = ?2");
    // ?1 gets the slip prefix with a trailing %, so LIKE matches every origin that starts with it;
    // ?2 is the number.
    prints.bind({Value(std::string(kSlipOriginPrefix) + "%"), Value(number)});
    if (prints.step()) {
        status.timesPrinted = static_cast<int>(prints.value(0).toInteger());
        status.slipsPrinted = static_cast<int>(prints.value(1).toInteger());
        // lastSlipAt stays empty when no slip was printed, since max over no rows is NULL.
        if (prints.kind(2) != CellKind::Null) status.lastSlipAt = std::string(prints.text(2));
    }
    Statement voided = db.prepare("SELECT reason, voided_at FROM voided_number WHERE cheque_number = ?");
    voided.bind({Value(number)});
    // Voided outranks paid and printed: the statement lines are not read, though the print counts
    // are already filled.
    if (voided.step()) {
        status.state = ChequeState::Voided;
        status.voidReason = std::string(voided.text(0));
        status.voidedAt = std::string(voided.text(1));
        return status;
    }
    Statement paid = db.prepare("SELECT min(booked_on) FROM statement_line WHERE cheque_number = ?");
    paid.bind({Value(number)});
    // min over no matched lines is NULL, so a number with no line is not taken as paid.
    if (paid.step() && paid.kind(0) != CellKind::Null) {
        status.state = ChequeState::Paid;
        status.paidOn = paidDay(paid, 0);
        return status;
    }
    if (status.timesPrinted > 0) status.state = ChequeState::Printed;
    return status;
}

ChequeStates ChequeStates::read(Connection& db)
{
    ChequeStates states = readVoidedAndPaid(db);
    states.prints_ = printCounts(db);
    return states;
}

ChequeStates ChequeStates::readVoidedAndPaid(Connection& db, bool statesOnly)
{
    ChequeStates states;
    // With statesOnly, only the voided and paid numbers are read, each with a count of 1, for
    // stateOf; the voided_ and paid_ maps stay empty, so of() then sees no voided or paid cheque.
    if (statesOnly) {
        const auto numbers = [&](const char* sql) {
            std::vector<std::pair<std::string, int>> read;
            Statement select = db.prepare(sql);
            while (select.step()) read.emplace_back(std::string(select.text(0)), 1);
            return PrintCounts(std::move(read));
        };
        states.voidedNumbers_ = numbers("SELECT cheque_number FROM voided_number ORDER BY cheque_number");
        states.paidNumbers_ = numbers("SELECT DISTINCT cheque_number FROM statement_line WHERE cheque_number IS NOT NULL "
                                      "ORDER BY cheque_number");
        return states;
    }
    Statement voided = db.prepare("SELECT cheque_number, reason, voided_at FROM voided_number");
    // When a number occurs twice, emplace keeps the first row read.
    while (voided.step())
        states.voided_.emplace(std::string(voided.text(0)), Voided{std::string(voided.text(1)), std::string(voided.text(2))});
    // A cheque's earliest matched line is when the bank paid it.
    Statement paid = db.prepare("SELECT cheque_number, min(booked_on) FROM statement_line WHERE cheque_number IS NOT "
                                "NULL GROUP BY cheque_number");
    while (paid.step()) states.paid_.emplace(std::string(paid.text(0)), paidDay(paid, 1));
    return states;
}

ChequeStatus ChequeStates::of(std::string_view number) const
{
    // A fresh hint per call; a caller going through many numbers can pass its own hint to the
    // overload below.
    std::size_t hint = 0;
    return of(number, hint);
}

ChequeStatus ChequeStates::of(std::string_view number, std::size_t& hint) const
{
    ChequeStatus status;
    // States read without print counts report every cheque as printed 0 times.
    status.timesPrinted = prints_.empty() ? 0 : prints_.of(number, hint);
    // Most registers hold few voided or paid cheques: no key is made for them.
    const std::string key = voided_.empty() && paid_.empty() ? std::string() : std::string(number);
    // Voided is tested before paid, the same order chequeStatus keeps.
    if (const auto v = voided_.empty() ? voided_.end() : voided_.find(key); v != voided_.end()) {
        status.state = ChequeState::Voided;
        status.voidReason = v->second.reason;
        status.voidedAt = v->second.at;
    } else if (const auto p = paid_.empty() ? paid_.end() : paid_.find(key); p != paid_.end()) {
        status.state = ChequeState::Paid;
        status.paidOn = p->second;
    } else if (status.timesPrinted > 0) {
        status.state = ChequeState::Printed;
    }
    return status;
}

ChequeState ChequeStates::stateOf(std::string_view number, int timesPrinted, Hints& hints) const
{
    // Only the number lists of a statesOnly read are consulted here; after a full read they are
    // empty, and the state comes from timesPrinted alone.
    if (!voidedNumbers_.empty() && voidedNumbers_.of(number, hints.voided) > 0) return ChequeState::Voided;
    if (!paidNumbers_.empty() && paidNumbers_.of(number, hints.paid) > 0) return ChequeState::Paid;
    return timesPrinted > 0 ? ChequeState::Printed : ChequeState::Unprinted;
}

} // namespace pemvora::data
