// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ChequeRegister: the stored cheques as a list an accountant reads, filters,
// sorts and totals, without a screen.
//
// The rows come from one query over ZPJE joined to the bank, payee and purpose
// tables, the filter bound as parameters. A reference id that is empty or not
// listed shows an empty name (like the cheque window); when a reference table
// holds an id twice, its first row in table order names it, so a cheque is
// never listed twice. Amounts are whole fen, and so are the totals.
//
// Sorting works in memory over the rows read, stable, so equal keys keep the
// order in which the cheques were stored. A sort moves indices, never rows, and
// the names of banks, payees and purposes are held once for all rows, so that
// 100,000 cheques read, filter and sort in well under a tenth of a second.

#include "app/capitals/fen.h"
#include "app/data/connection.h"
#include "app/data/chequestate.h"
#include "app/data/printjournal.h"
#include "platform/value/datetime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <vector>

namespace pemvora::app {

// A calendar day, as the register filters and shows dates.
struct RegisterDate {
    int year = 0, month = 0, day = 0;
    bool valid() const { return year != 0; }
    std::string text() const;   // "2008-03-05"; empty when not valid
    friend bool operator==(const RegisterDate&, const RegisterDate&) = default;
    friend auto operator<=>(const RegisterDate&, const RegisterDate&) = default;
};

// "YYYY-MM-DD" (or "YYYY/MM/DD", "YYYY.MM.DD"); nullopt for anything that is
// not a day of the calendar.
std::optional<RegisterDate> parseRegisterDate(std::string_view text);

// The states the register filters by and totals apart, each cheque in one:
// never printed, printed and still within its presentment period (将逾期
// included), printed and past it (逾期), paid by the bank, voided.
enum class RegisterState { Unprinted, Printed, Expired, Paid, Voided };
inline constexpr int kRegisterStateCount = 5;
// 未打印, 已打印, 逾期, 已兑付, 作废
const char* registerStateName(RegisterState state);

// A state filter: one state, or every printed cheque not yet paid (已打印
// and 逾期, what is still out at the bank).
enum class StateFilter { Unprinted, Printed, Expired, Paid, Voided, Outstanding };
// "unprinted", "printed", "expired", "paid", "void", "outstanding" (the
// command line's words), and back.
std::optional<StateFilter> stateFilterFromWord(std::string_view word);
// 未打印, 已打印, 逾期, 已兑付, 作废, 未兑付 (the window's and the printout's words).
const char* stateFilterName(StateFilter filter);
bool stateFilterTakes(StateFilter filter, RegisterState state);

// The longest search: a part of a number or a name, and a pattern the
// databases take (SQLite refuses one of 50,000 bytes).
inline constexpr std::size_t kMostSearchCharacters = 100;

// What the register shows; every part left empty lets every cheque through.
// Every field has its default written out, so a filter names only what it sets
// ({.payee = "..."}) and the compiler does not ask for the others.
struct RegisterFilter {
    std::optional<RegisterDate> from{};   // issued on or after this day
    std::optional<RegisterDate> to{};     // issued on or before this day (the whole day)
    std::optional<std::string> bank{};    // bank name or account number, whole
    std::optional<std::string> payee{};   // payee name, whole
    std::optional<std::string> purpose{}; // purpose name, whole
    std::optional<Fen> minAmount{};       // amount at least
    std::optional<Fen> maxAmount{};       // amount at most
    std::string search{};                 // part of the number, the payee or the purpose (Latin letters in any
                                          // case), at most kMostSearchCharacters
    std::optional<StateFilter> state{};
};

// What the state column adds for a number that several stored cheques hold.
inline constexpr const char* kNumberHeldTwiceNote = "(号码重复)";

enum class RegisterColumn { Number, Date, Type, Bank, Account, Payee, Purpose, Amount, TimesPrinted, State, Password };
inline constexpr int kRegisterColumnCount = 11;
// 支票号码, 出票日期, 类型, 付款行, 帐号, 收款单位, 用途, 金额, 打印次数, 状态, 支付密码
const char* registerColumnTitle(RegisterColumn column);

// A row's names point into the ChequeRegister that read it: they live as long
// as the register does.
struct RegisterRow {
    std::int64_t rowid = 0;
    std::int64_t version = 0;      // row_version as read: a void from the register voids only this
    std::string number;            // zphm
    RegisterDate date;             // not valid when the cheque has no readable date
    std::string_view type;         // 现金 for lb = 1, else 转帐
    std::string_view bank;         // bank_name
    std::string_view account;      // bank_zh
    std::string_view payee;        // skdw
    std::string_view purpose;      // ytmc
    std::optional<Fen> amount;     // none when empty or not a whole number of fen
    std::string storedAmount;      // the stored amount as text when it is not whole fen
    int timesPrinted = 0;          // its prints in the print journal
    std::string password;          // zfmm, the payment password as stored: shown masked
    data::ChequeState state = data::ChequeState::Unprinted;
    // For a printed cheque not yet paid: where it stands in its presentment period.
    data::Presentment presentment = data::Presentment::Current;
    // Another stored cheque has the same number (a file of the old program
    // may hold one twice): the state, kept by the number, may be the other's.
    bool numberHeldTwice = false;
    std::string amountText() const;   // #,##0.00, or what is stored when it is not an amount
    RegisterState registerState() const;
    // 未打印, 已打印, 将逾期, 逾期, 已兑付, 作废
    const char* stateText() const { return data::shownStateName(state, presentment); }
};

struct StateTally {
    std::size_t count = 0;
    Fen sum;                       // of the amounts in whole fen
};

struct RegisterTotals {
    // The cheques issued: the rows shown but the voided ones.
    std::size_t count = 0;
    Fen sum;                       // of their amounts
    std::size_t withoutAmount = 0; // issued rows whose amount is empty or not whole fen (not in the sum)
    // Every row shown by its state; the voided ones are counted only here.
    StateTally byState[kRegisterStateCount];
    const StateTally& of(RegisterState state) const { return byState[static_cast<int>(state)]; }
};

class ChequeRegister {
public:
    // `now` gives today for the presentment periods (the local time when empty).
    explicit ChequeRegister(data::Connection& connection, std::function<DateTime()> now = {})
        : db_(connection), now_(now ? std::move(now) : std::function<DateTime()>(localDateTimeNow))
    {
    }

    // Reads the rows that pass the filter (throws DatabaseError), sorted as
    // before. The totals follow.
    void setFilter(const RegisterFilter& filter);
    const RegisterFilter& filter() const { return filter_; }
    // Reads again with the same filter (after cheques were saved).
    void reload()
    {
        numbersMayHaveChanged();
        setFilter(filter_);
    }
    // The numbers that several cheques hold are read again at the next
    // reading (a filter change reuses them).
    void numbersMayHaveChanged() { heldTwice_.reset(); }

    void sortBy(RegisterColumn column, bool descending);
    std::optional<RegisterColumn> sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return descending_; }

    // The rows shown, in the order shown.
    std::size_t size() const { return order_.size(); }
    const RegisterRow& at(std::size_t i) const { return rows_[order_[i]]; }
    // A copy of them, in order, for an export.
    std::vector<RegisterRow> rows() const;
    const RegisterTotals& totals() const { return totals_; }

    // The text of a cell as the register shows it (the payment password masked).
    static std::string cellText(const RegisterRow& row, RegisterColumn column);

private:
    void applySort();
    std::string_view pooled(const unsigned char* text, int bytes);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    data::Connection& db_;
    std::function<DateTime()> now_;
    RegisterFilter filter_;
    std::vector<RegisterRow> rows_;      // in stored order
    std::vector<RegisterRow> spareRows_; // the reading before: its memory takes the next one
    std::vector<std::uint32_t> order_;   // indices into rows_, in the order shown
    std::unordered_set<std::string, TextHash, std::equal_to<>> names_;
    RegisterTotals totals_;
    // Each cheque's prints, as the journal stood when its last print was
    // printCountsThrough_: read again only when a print has been added since,
    // as over a long journal they cost more than the rows themselves.
    data::PrintCounts printCounts_;
    std::optional<std::int64_t> printCountsThrough_;
    std::optional<RegisterColumn> sortColumn_;
    bool descending_ = false;
    std::optional<std::unordered_set<std::string>> heldTwice_;
};

// The footer: "共 7 张  合计 156,219.43", and the voided ones apart:
// "（另作废 1 张 500.00，未计入）".
std::string registerFooterText(const RegisterTotals& totals);
// The count and sum of each state that has rows:
// "未打印 2 张 2,045.67；已打印 3 张 21,000.00；逾期 1 张 356.80；作废 1 张 500.00".
std::string registerStateTotalsText(const RegisterTotals& totals);

} // namespace pemvora::app
