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
#include "app/data/printjournal.h"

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

// What the register shows; every part left empty lets every cheque through.
struct RegisterFilter {
    std::optional<RegisterDate> from;   // issued on or after this day
    std::optional<RegisterDate> to;     // issued on or before this day (the whole day)
    std::optional<std::string> bank;    // bank name or account number, whole
    std::optional<std::string> payee;   // payee name, whole
    std::optional<std::string> purpose; // purpose name, whole
    std::optional<Fen> minAmount;       // amount at least
    std::optional<Fen> maxAmount;       // amount at most
    std::string search;                 // part of the number, the payee or the purpose (Latin letters in any case)
};

enum class RegisterColumn { Number, Date, Type, Bank, Account, Payee, Purpose, Amount, TimesPrinted };
inline constexpr int kRegisterColumnCount = 9;
// 支票号码, 出票日期, 类型, 付款行, 帐号, 收款单位, 用途, 金额, 打印次数
const char* registerColumnTitle(RegisterColumn column);

// A row's names point into the ChequeRegister that read it: they live as long
// as the register does.
struct RegisterRow {
    std::int64_t rowid = 0;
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
    std::string amountText() const;   // #,##0.00, or what is stored when it is not an amount
};

struct RegisterTotals {
    std::size_t count = 0;         // the rows shown
    Fen sum;                       // of their amounts
    std::size_t withoutAmount = 0; // rows whose amount is empty or not whole fen (not in the sum)
};

class ChequeRegister {
public:
    explicit ChequeRegister(data::Connection& connection) : db_(connection) {}

    // Reads the rows that pass the filter (throws DatabaseError), sorted as
    // before. The totals follow.
    void setFilter(const RegisterFilter& filter);
    const RegisterFilter& filter() const { return filter_; }
    // Reads again with the same filter (after cheques were saved).
    void reload() { setFilter(filter_); }

    void sortBy(RegisterColumn column, bool descending);
    std::optional<RegisterColumn> sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return descending_; }

    // The rows shown, in the order shown.
    std::size_t size() const { return order_.size(); }
    const RegisterRow& at(std::size_t i) const { return rows_[order_[i]]; }
    // A copy of them, in order, for an export.
    std::vector<RegisterRow> rows() const;
    const RegisterTotals& totals() const { return totals_; }

    // The text of a cell as the register shows it.
    static std::string cellText(const RegisterRow& row, RegisterColumn column);

private:
    void applySort();
    std::string_view pooled(const unsigned char* text, int bytes);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    data::Connection& db_;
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
};

// The footer: "共 7 张  合计 156,219.43".
std::string registerFooterText(const RegisterTotals& totals);

} // namespace pemvora::app
