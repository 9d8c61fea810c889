// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/statement/chequematch.h"
#include "app/statement/halfwidth.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace pemvora::app {

namespace {

using namespace std::chrono;

// A number as it compares: half-width, no blanks, and for digits no leading zeros.
std::string numberKey(std::string_view number)
{
    std::string key = halfWidthForm(number, Blanks::Drop);
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t first = key.find_first_not_of('0');
        // Only an all-digit key loses its leading zeros, and an all-zero key keeps its last digit:
        // "00123" becomes "123", "000" erases 2 characters and becomes "0", while "A012" keeps its
        // zero.
        key.erase(0, first == std::string::npos ? key.size() - 1 : first);
    }
    return key;
}

// A number that compares as it is: digits without a leading zero, the usual case.
bool isNumberKey(std::string_view number)
{
    // The constructor indexes a cheque number that passes this test by the cheque's own string;
    // any other number gets a built key stored in keys_.
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos
           && (number.size() == 1 || number.front() != '0');
}

// "8, 9 and 12"; of more than kMostOtherLinesKept + 1 rows, the first of
// them and how many more ("8, 9, ... 28 and 4,980 more").
std::string listRows(std::span<const StatementLine> lines, const std::vector<std::size_t>& indices)
{
    // For rows 8, 9 and 12, with kMostOtherLinesKept at 2 or more: k=0 writes "8", k=1 writes ",
    // 9", and k=2 is the last with nothing more, so it writes " and 12". The text shows each
    // line's row, not its index.
    const std::size_t named = std::min(indices.size(), kMostOtherLinesKept + 1);
    const std::size_t more = indices.size() - named;
    std::string s;
    for (std::size_t k = 0; k < named; ++k)
        s += fmt::format("{}{}", k == 0 ? "" : k + 1 == named && more == 0 ? " and " : ", ", lines[indices[k]].row);
    if (more > 0) s += fmt::format(" and {} more", more);
    return s;
}

// Names every cheque given, with no cap, joined by ", " in the order of indices.
std::string listNumbers(std::span<const ChequeRecord> cheques, const std::vector<std::size_t>& indices)
{
    std::string s;
    for (const std::size_t i : indices) s += (s.empty() ? "" : ", ") + cheques[i].number;
    return s;
}

// Decides one LineMatch per statement line in fixed passes, and holds non-owning spans and
// string_views into the caller's lines and cheques, which must outlive it.
class Matcher {
public:
    Matcher(std::span<const StatementLine> lines, std::span<const ChequeRecord> cheques, const MatchContext& context)
        : lines_(lines), cheques_(cheques), today_(context.today)
    {
        // try_emplace keeps the first entry when two held numbers share a key, such as "012" and
        // "12".
        for (const auto& [number, holders] : context.numbersHeldTwice)
            heldTwice_.try_emplace(numberKey(number), number, holders);
        // Each index is a hash from a key to the first cheque with it, and a
        // chain through the others: no list of its own for every key.
        byNumber_.reserve(cheques.size());
        byAmount_.reserve(cheques.size());
        nextWithNumber_.assign(cheques.size(), kNone);
        nextWithAmount_.assign(cheques.size(), kNone);
        // The loop runs backwards so the head ends at the lowest index and each chain runs in the
        // given order: for cheques 5, 2 and 0 with one number, 5 becomes the head, then next[2]=5
        // with head 2, then next[0]=2 with head 0, giving the chain 0→2→5.
        for (std::size_t i = cheques.size(); i-- > 0;) {
            std::string_view number = cheques[i].number;
            // keys_ is a deque because emplace_back there leaves earlier elements in place, so the
            // string_views already used as keys in byNumber_ stay valid.
            if (!isNumberKey(number)) number = keys_.emplace_back(numberKey(number));
            const auto [n, newNumber] = byNumber_.try_emplace(number, i);
            if (!newNumber) nextWithNumber_[i] = std::exchange(n->second, i);
            // Amounts are keyed by their raw count, so only exactly equal amounts share a chain.
            const auto [a, newAmount] = byAmount_.try_emplace(cheques[i].amount.count(), i);
            if (!newAmount) nextWithAmount_[i] = std::exchange(a->second, i);
        }
        // One LineMatch per line, each carrying its own index; a line stays undecided until some
        // pass calls decide on it.
        result_.lines.resize(lines.size());
        decided_.assign(lines.size(), false);
        for (std::size_t i = 0; i < lines.size(); ++i) result_.lines[i].line = i;
    }

    MatchResult run()
    {
        // This first pass decides unreadable lines and lines that pay nothing out. The later
        // passes read *line.debit only for lines it left undecided.
        for (std::size_t i = 0; i < lines_.size(); ++i) notMatchable(i);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!decided_[i] && !lines_[i].reference.empty()) numberHeldTwice(i, numberKey(lines_[i].reference), {});
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!decided_[i]) byNumber(i);
        // Claims by number are settled before the amount-and-payee pass, which both skips the
        // lines decided here and reads byNumberClaims_ to find Printed cheques a number line
        // already claimed.
        settle(byNumberClaims_, true);
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!decided_[i]) byAmountAndPayee(i);
        settle(byPayeeClaims_, false);
        return std::move(result_);
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;

    // The cheques of a number, in the order given.
    std::vector<std::size_t> withNumber(std::string_view reference) const
    {
        std::vector<std::size_t> found;
        if (reference.empty()) return found;
        const std::string key = numberKey(reference);
        const auto head = byNumber_.find(key);
        if (head != byNumber_.end())
            for (std::size_t c = head->second; c != kNone; c = nextWithNumber_[c]) found.push_back(c);
        return found;
    }

    // Setting decided_ is what makes every later pass skip line i.
    void decide(std::size_t i, MatchOutcome outcome, std::optional<std::size_t> cheque, std::string reason)
    {
        LineMatch& m = result_.lines[i];
        m.outcome = outcome;
        m.cheque = cheque;
        m.reason = std::move(reason);
        decided_[i] = true;
    }

    void notMatchable(std::size_t i)
    {
        const StatementLine& line = lines_[i];
        if (!line.readable()) {
            std::string reason;
            // The messages of all the line's problems are joined with "; ".
            for (const LineProblem& p : line.problems) reason += (reason.empty() ? "" : "; ") + p.message;
            decide(i, MatchOutcome::Unreadable, std::nullopt, reason);
        } else if (!line.isDebit()) {
            decide(i, MatchOutcome::Credit, std::nullopt,
                   line.credit ? fmt::format("a credit of {}", line.credit->moneyText()) : "no amount paid out");
        }
    }

    // Decides the line when `key` is a number that several stored cheques
    // hold: the state kept by that number cannot tell them apart.
    bool numberHeldTwice(std::size_t i, const std::string& key, std::optional<std::size_t> cheque)
    {
        const auto held = heldTwice_.find(key);
        if (held == heldTwice_.end()) return false;
        const auto& [number, holders] = held->second;
        LineMatch& m = result_.lines[i];
        m.sharedNumber = number;
        m.sharedBy = holders;
        decide(i, MatchOutcome::NumberHeldTwice, cheque,
               fmt::format("{} stored cheques have the number {}: which of them the bank paid cannot be told, so the "
                           "line is not applied until the number is corrected",
                           holders, number));
        return true;
    }

    // (a): the reference is a cheque's number, the amounts are equal, and
    // the line is dated between the cheque's issue and today.
    void byNumber(std::size_t i)
    {
        // A line with no hit is left undecided and falls through to the amount-and-payee pass. A
        // single hit is only claimed here, not decided, so settle can see two lines on one cheque.
        const StatementLine& line = lines_[i];
        std::vector<std::size_t> hits;
        for (const std::size_t c : withNumber(line.reference))
            if (cheques_[c].amount == *line.debit) hits.push_back(c);
        if (hits.size() == 1) {
            const ChequeRecord& cheque = cheques_[hits.front()];
            const std::string agree =
                fmt::format("cheque {}: number and amount {} agree", cheque.number, cheque.amount.moneyText());
            // A line with no date passes both date checks and is claimed.
            if (line.date && *line.date < cheque.issued)
                decide(i, MatchOutcome::WrongDate, hits.front(),
                       fmt::format("{}, but the line is dated {}, before the cheque's issue on {}: not applied; check "
                                   "the line's date",
                                   agree, isoDate(*line.date), isoDate(cheque.issued)));
            else if (line.date && *line.date > today_)
                decide(i, MatchOutcome::WrongDate, hits.front(), datedAfterToday(line, agree));
            else
                byNumberClaims_[hits.front()].push_back(i);
        } else if (hits.size() > 1) {
            // With several hits nothing is claimed. The candidates keep the order of the number
            // chain.
            result_.lines[i].candidates = hits;
            decide(i, MatchOutcome::Ambiguous, std::nullopt,
                   fmt::format("cheques {} all have the number {} and the amount {}", listNumbers(cheques_, hits),
                               line.reference, line.debit->moneyText()));
        }
    }

    std::string datedAfterToday(const StatementLine& line, const std::string& agree) const
    {
        // With an empty agree the text starts at "the line is dated", with no ", but ".
        return fmt::format("{}{}the line is dated {}, after today ({}): not applied; check the line's date", agree,
                           agree.empty() ? "" : ", but ", isoDate(*line.date), isoDate(today_));
    }

    // (b): amount and payee equal, dated on or after the issue (and not after today).
    void byAmountAndPayee(std::size_t i)
    {
        const StatementLine& line = lines_[i];
        // A line dated after today is decided before any cheque is looked at.
        if (line.date && *line.date > today_) {
            decide(i, MatchOutcome::WrongDate, std::nullopt, datedAfterToday(line, {}));
            return;
        }
        const Fen amount = *line.debit;
        const auto found = byAmount_.find(amount.count());
        std::vector<std::size_t> presentable, late, takenByNumber;
        std::optional<std::size_t> recorded, voided, paidOtherDay;
        // Without a cheque of this amount, a date or a payee, every list stays empty and the line
        // ends as Unmatched.
        if (found != byAmount_.end() && line.date && !line.counterparty.empty()) {
            const sys_days day(*line.date);
            const std::string payee = halfWidthForm(line.counterparty, Blanks::Collapse);
            for (std::size_t c = found->second; c != kNone; c = nextWithAmount_[c]) {
                const ChequeRecord& cheque = cheques_[c];
                // Payees compare in half-width form with blanks collapsed. A cheque issued after
                // the line's date can never fit.
                if (sys_days(cheque.issued) > day || halfWidthForm(cheque.payee, Blanks::Collapse) != payee) continue;
                if (cheque.state == ChequeState::Printed) {
                    // byNumberClaims_ still holds claims that settle turned into PaidTwice, so
                    // such cheques also count as taken.
                    if (byNumberClaims_.contains(c)) takenByNumber.push_back(c);
                    else (day <= sys_days(lastPresentationDay(cheque.issued)) ? presentable : late).push_back(c);
                } else if (cheque.state == ChequeState::Paid && cheque.paidOn == line.date) {
                    // value_or keeps the first such cheque found, which is the lowest index
                    // because the chain runs in the given order.
                    recorded = recorded.value_or(c);
                } else if (cheque.state == ChequeState::Voided) {
                    voided = voided.value_or(c);
                } else if (cheque.state == ChequeState::Paid) {
                    paidOtherDay = paidOtherDay.value_or(c);
                }
            }
        }
        // Late cheques are considered only when no cheque is presentable.
        std::vector<std::size_t>& best = presentable.empty() ? late : presentable;
        // Sorted by day of issue, then by number as a string, so the cheque candidates and their
        // listed numbers come in that order.
        std::sort(best.begin(), best.end(), [&](std::size_t a, std::size_t b) {
            return std::pair(sys_days(cheques_[a].issued), cheques_[a].number)
                   < std::pair(sys_days(cheques_[b].issued), cheques_[b].number);
        });
        const std::string fit = fmt::format("amount {} and payee {}", amount.moneyText(), line.counterparty);
        // Outcomes are chosen in order: one best cheque is claimed, several are ambiguous, and
        // then a cheque already recorded paid that day, a voided one and one paid on another day,
        // before plain Unmatched.
        if (best.size() == 1) {
            byPayeeClaims_[best.front()].push_back(i);
        } else if (best.size() > 1) {
            result_.lines[i].candidates = best;
            decide(i, MatchOutcome::Ambiguous, std::nullopt,
                   fmt::format("{} fit {} cheques equally: {}", fit, best.size(), listNumbers(cheques_, best)));
        } else if (recorded) {
            decide(i, MatchOutcome::AlreadyRecorded, recorded,
                   fmt::format("cheque {} ({}) is recorded paid on {} already", cheques_[*recorded].number, fit,
                               isoDate(*line.date)));
        } else if (voided) {
            decide(i, MatchOutcome::Voided, voided,
                   fmt::format("cheque {} ({}) was voided: not applied", cheques_[*voided].number, fit));
        } else if (paidOtherDay) {
            const ChequeRecord& paid = cheques_[*paidOtherDay];
            result_.lines[i].paidOnAnotherDay = paidOtherDay;
            decide(i, MatchOutcome::Unmatched, std::nullopt,
                   fmt::format("no cheque left of the {}: cheque {} of them is recorded paid on {}", fit, paid.number,
                               paid.paidOn ? isoDate(*paid.paidOn) : std::string("another day")));
        } else {
            decide(i, MatchOutcome::Unmatched, std::nullopt, unmatchedReason(line, takenByNumber));
        }
    }

    std::string unmatchedReason(const StatementLine& line, const std::vector<std::size_t>& takenByNumber) const
    {
        std::string reason = fmt::format("no cheque has the number '{}' and the amount {}, nor that amount and the "
                                         "payee '{}' issued by {}",
                                         line.reference, line.debit->moneyText(), line.counterparty,
                                         line.date ? isoDate(*line.date) : std::string("?"));
        // Names the Printed cheques that fitted by amount and payee but were claimed by a number
        // line.
        if (!takenByNumber.empty())
            reason += fmt::format("; cheque {} fits but a line with its number took it",
                                  listNumbers(cheques_, takenByNumber));
        // Each cheque with the line's number is named with its own amount.
        for (const std::size_t c : withNumber(line.reference))
            reason += fmt::format("; cheque {} has that number but the amount {}", cheques_[c].number,
                                      cheques_[c].amount.moneyText());
        return reason;
    }

    // The claims on each cheque made final: two lines on one cheque apply neither.
    void settle(const std::unordered_map<std::size_t, std::vector<std::size_t>>& claims, bool byNumber)
    {
        // Each line claims at most one cheque in each claims map, so the order in which this
        // unordered map is walked does not change any decision.
        for (const auto& [c, claimants] : claims) {
            const ChequeRecord& cheque = cheques_[c];
            if (claimants.size() > 1) {
                const std::string reason = fmt::format("cheque {} of {} is on rows {}: paid twice? Neither line is applied",
                                                       cheque.number, cheque.amount.moneyText(),
                                                       listRows(lines_, claimants));
                // With 6 claimants, each line keeps up to kMostOtherLinesKept of the other 5 in
                // otherLines, and otherLinesLeftOut counts the rest.
                for (const std::size_t i : claimants) {
                    LineMatch& m = result_.lines[i];
                    for (const std::size_t j : claimants)
                        if (j != i && m.otherLines.size() < kMostOtherLinesKept) m.otherLines.push_back(j);
                    m.otherLinesLeftOut = claimants.size() - 1 - m.otherLines.size();
                    decide(i, MatchOutcome::PaidTwice, c, reason);
                }
                continue;
            }
            const std::size_t i = claimants.front();
            const StatementLine& line = lines_[i];
            if (numberHeldTwice(i, numberKey(cheque.number), c)) continue;
            std::string what = byNumber
                ? fmt::format("cheque {}: number and amount {} agree", cheque.number, cheque.amount.moneyText())
                : fmt::format("cheque {}: amount {} and payee {} agree, issued {}", cheque.number,
                              cheque.amount.moneyText(), cheque.payee, isoDate(cheque.issued));
            // Numbers compare by key here, so a reference "0123" on cheque "123" adds no note.
            if (!byNumber && !line.reference.empty() && numberKey(line.reference) != numberKey(cheque.number))
                what += fmt::format("; the line's number {} is not the cheque's", line.reference);
            // Claims by payee are only ever on Printed cheques, since byAmountAndPayee puts no
            // others in best. Claims by number carry any state, because byNumber does not look at
            // it.
            switch (cheque.state) {
            case ChequeState::Printed:
                decide(i, byNumber ? MatchOutcome::Matched : MatchOutcome::Offered, c, what);
                break;
            case ChequeState::Paid:
                // A cheque with no paidOn never counts as recorded that day, even when the line
                // has no date either.
                if (cheque.paidOn && cheque.paidOn == line.date)
                    decide(i, MatchOutcome::AlreadyRecorded, c, what + fmt::format("; recorded paid on {} already",
                                                                                   isoDate(*cheque.paidOn)));
                else
                    decide(i, MatchOutcome::PaidOnAnotherDay, c,
                           what + fmt::format("; recorded paid on {}, not on {}: not applied",
                                              cheque.paidOn ? isoDate(*cheque.paidOn) : std::string("an unknown day"),
                                              line.date ? isoDate(*line.date) : std::string("?")));
                break;
            case ChequeState::Voided: decide(i, MatchOutcome::Voided, c, what + "; the cheque was voided: not applied"); break;
            case ChequeState::Unprinted:
                decide(i, MatchOutcome::NotPrinted, c, what + "; the cheque was never printed: not applied");
                break;
            }
        }
    }

    std::span<const StatementLine> lines_;
    std::span<const ChequeRecord> cheques_;
    year_month_day today_;
    // By the number's key: the number as held, and how many stored cheques hold it.
    std::unordered_map<std::string, std::pair<std::string, int>> heldTwice_;
    std::deque<std::string> keys_;   // the numbers that compare in another form than written
    std::unordered_map<std::string_view, std::size_t> byNumber_;
    std::unordered_map<std::int64_t, std::size_t> byAmount_;
    std::vector<std::size_t> nextWithNumber_, nextWithAmount_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> byNumberClaims_, byPayeeClaims_;
    std::vector<bool> decided_;
    MatchResult result_;
};

} // namespace

MatchResult matchStatement(std::span<const StatementLine> lines, std::span<const ChequeRecord> cheques,
                           const MatchContext& context)
{
    return Matcher(lines, cheques, context).run();
}

// A cheque issued on day D can be presented up to and including day D+10.
year_month_day lastPresentationDay(year_month_day issued) { return year_month_day(sys_days(issued) + days(10)); }

Presentation presentationOn(year_month_day issued, year_month_day today)
{
    const sys_days last(lastPresentationDay(issued));
    const sys_days now(today);
    if (now > last) return Presentation::Expired;
    // With last = D+10: today after D+10 is Expired, D+8 to D+10 is ExpiresSoon, and any earlier
    // day, even one before the issue, is Current.
    if (now >= last - days(2)) return Presentation::ExpiresSoon;
    return Presentation::Current;
}

std::vector<OutstandingCheque> outstandingCheques(std::span<const ChequeRecord> cheques, const MatchResult& result,
                                                  year_month_day today, std::span<const std::size_t> confirmed)
{
    // Settled cheques are the confirmed ones plus those matched in the result. An Offered outcome
    // does not settle its cheque here.
    std::unordered_set<std::size_t> settled(confirmed.begin(), confirmed.end());
    for (const LineMatch& m : result.lines)
        if (m.outcome == MatchOutcome::Matched && m.cheque) settled.insert(*m.cheque);
    // Sorted by keys taken once: expired first, the day of issue, the number.
    struct Entry {
        bool notExpired;
        int issued;
        std::size_t cheque;
        Presentation presentation;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < cheques.size(); ++i)
        if (cheques[i].state == ChequeState::Printed && !settled.contains(i)) {
            const Presentation p = presentationOn(cheques[i].issued, today);
            // The issue day is stored as a day count since the epoch, so the comparator reads two
            // ints per entry instead of converting dates.
            entries.push_back({p != Presentation::Expired, int(sys_days(cheques[i].issued).time_since_epoch().count()), i, p});
        }
    // Since false sorts before true, expired cheques come first, then earlier issue days, then
    // numbers compared as strings.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.notExpired != b.notExpired || a.issued != b.issued)
            return std::pair(a.notExpired, a.issued) < std::pair(b.notExpired, b.issued);
        return cheques[a.cheque].number < cheques[b.cheque].number;
    });
    std::vector<OutstandingCheque> out;
    out.reserve(entries.size());
    // The result keeps the sorted order, pairing each cheque's index with its presentation state.
    for (const Entry& e : entries) out.push_back({e.cheque, e.presentation});
    return out;
}

} // namespace pemvora::app
