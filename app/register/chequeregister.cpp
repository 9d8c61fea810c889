// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/register/chequeregister.h"

#include "app/data/chequevoid.h"
#include "app/data/printjournal.h"
#include "platform/text/collation.h"

#include "platform/value/numbertext.h"


#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <limits>
#include <cmath>
#include <unordered_map>

namespace pemvora::app {

namespace {

// Bank, payee and purpose ids may repeat (banks and purposes are numbered by
// count): each id is named by its first row in table order, as the cheque
// window's look-ups name it, so that a cheque is never listed twice.
// (Written so that a PostgreSQL server takes it too: no column beside an
// aggregate that is not grouped.)
constexpr const char* kFirstBanks =
    "SELECT bank_dh, bank_name, bank_zh FROM BANK WHERE rowid IN (SELECT min(rowid) FROM BANK GROUP BY bank_dh)";
constexpr const char* kFirstPayees =
    "SELECT dw_dh, skdw FROM skdw WHERE rowid IN (SELECT min(rowid) FROM skdw GROUP BY dw_dh)";
constexpr const char* kFirstPurposes =
    "SELECT ytdh, ytmc FROM YT WHERE rowid IN (SELECT min(rowid) FROM YT GROUP BY ytdh)";

// The cheques that pass the filter, with the values to bind. A name filter is
// a set of ids worked out once, not a join per cheque; the names are put to
// the rows from the reference tables read apart (they are small). Only the
// conditions the filter sets are in the query, as every cheque read passes
// through each of them.
struct FilterQuery {
    std::string sql;
    std::vector<Value> params;
};

// Latin capitals to small letters, as SQLite's lower() does, and the text as
// a LIKE pattern that finds it anywhere: its wildcards and the escape
// character stand for themselves.
std::string searchPattern(const std::string& s)
{
    std::string pattern = "%";
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar (the
// count of days from the civil date): a subtraction of two gives the days
// between them, without a date library's checks at each of 100,000 rows.
long long daysFromCivil(const RegisterDate& d)
{
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned mp = static_cast<unsigned>(d.month + (d.month > 2 ? -3 : 9));
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
}

RegisterDate dayOfCalendar(DateTime when)
{
    const DateParts p = decodeDate(when);
    return {p.year, p.month, p.day};
}

FilterQuery filterQuery(const RegisterFilter& f)
{
    FilterQuery q;
    std::string where;
    // `condition` with "?" for the next parameter, which takes `value`.
    auto add = [&](const std::string& condition, Value value) {
        q.params.push_back(std::move(value));
        const std::string parameter = fmt::format("?{}", q.params.size());
        std::string c = condition;
        for (std::size_t at = c.find("?#"); at != std::string::npos; at = c.find("?#", at))
            c.replace(at, 2, parameter);
        where += (where.empty() ? "\nWHERE " : "\n  AND ") + c;
    };
    if (f.from) add("Z.date >= ?#", Value(f.from->text()));
    // Up to the last second of the day (dates are stored to the second), not
    // "before the day after": after 9999-12-31 that day's text, "10000-01-01",
    // sorts before every other.
    if (f.to) add("Z.date <= ?#", Value(f.to->text() + " 23:59:59"));
    if (f.bank)
        add(std::string("Z.yh_h IN (SELECT bank_dh FROM (") + kFirstBanks + ") AS B WHERE bank_name = ?# OR bank_zh = ?#)",
            Value(*f.bank));
    if (f.payee) add(std::string("Z.dw_h IN (SELECT dw_dh FROM (") + kFirstPayees + ") AS P WHERE skdw = ?#)", Value(*f.payee));
    if (f.purpose)
        add(std::string("Z.yt_h IN (SELECT ytdh FROM (") + kFirstPurposes + ") AS Y WHERE ytmc = ?#)", Value(*f.purpose));
    // The amount bounds are not asked of the database: it reads a text such
    // as "1,234.56" another program stored by its leading digits, as 1.00.
    // They are kept on the amounts as the register reads and shows them.
    if (!f.search.empty())
        // A LIKE pattern whose wildcards are escaped finds the text anywhere,
        // as plain text, on either engine.
        add(std::string("(lower(Z.zphm) LIKE ?# ESCAPE '\\'\n       OR Z.dw_h IN (SELECT dw_dh FROM (") + kFirstPayees +
                ") AS P WHERE lower(skdw) LIKE ?# ESCAPE '\\')\n       OR Z.yt_h IN (SELECT ytdh FROM (" + kFirstPurposes +
                ") AS Y WHERE lower(ytmc) LIKE ?# ESCAPE '\\'))",
            Value(searchPattern(f.search)));
    q.sql = "SELECT Z.rowid, Z.zphm, Z.date, Z.lb, Z.yh_h, Z.dw_h, Z.yt_h, Z.ZPJE, Z.zfmm, Z.row_version\nFROM ZPJE AS Z" + where +
            "\nORDER BY Z.rowid";
    return q;
}

// An id column as a key of the reference maps; none for NULL or a text.
std::optional<std::int64_t> idColumn(const data::Statement& stmt, int column)
{
    switch (stmt.kind(column)) {
    case data::CellKind::Integer: return stmt.integer(column);
    case data::CellKind::Real: {
        const double d = stmt.real(column);
        if (d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Text another program stored may not be UTF-8 (a lone surrogate, cut
// characters): each bad byte becomes U+FFFD, so that what the register shows
// and exports is always valid UTF-8.
std::string validUtf8(const unsigned char* s, int n)
{
    int ascii = 0;
    while (ascii < n && s[ascii] < 0x80) ++ascii;
    if (ascii == n) return std::string(reinterpret_cast<const char*>(s), static_cast<std::size_t>(n));
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    int i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (ok) {
            out.append(reinterpret_cast<const char*>(s + i), static_cast<std::size_t>(len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string textColumn(const data::Statement& stmt, int column)
{
    if (stmt.kind(column) == data::CellKind::Null) return {};
    const std::string_view s = stmt.text(column);
    return validUtf8(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
}

// The day of a stored date: its text begins "YYYY-MM-DD".
RegisterDate dateColumn(const data::Statement& stmt, int column)
{
    if (stmt.kind(column) != data::CellKind::Text) return {};
    const std::string_view text = stmt.text(column);
    const char* s = text.data();
    if (text.size() < 10) return {};
    // The stored form, read straight: it is the date of every cheque read.
    auto digit = [&](int i) { return static_cast<unsigned>(s[i] - '0'); };
    bool digits = true;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && digit(i) <= 9;
    if (digits && s[4] == '-' && s[7] == '-') {
        const RegisterDate d{static_cast<int>(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3)),
                             static_cast<int>(digit(5) * 10 + digit(6)), static_cast<int>(digit(8) * 10 + digit(9))};
        const bool valid = d.year >= 1 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
                           d.day <= daysInMonth(d.year, d.month);
        return valid ? d : RegisterDate{};
    }
    const std::optional<RegisterDate> d = parseRegisterDate(std::string_view(s, 10));
    return d ? *d : RegisterDate{};
}

void readAmount(const data::Statement& stmt, int column, RegisterRow& row)
{
    switch (stmt.kind(column)) {
    case data::CellKind::Null: return;
    case data::CellKind::Integer: {
        const std::int64_t yuan = stmt.integer(column);
        if (yuan > INT64_MAX / 100 || yuan < INT64_MIN / 100) break;
        row.amount = Fen(yuan * 100);
        return;
    }
    case data::CellKind::Real: {
        // A real that is the nearest one to a whole number of fen is that
        // amount (the division is rounded correctly): 2045.67 is 204567 fen.
        const double yuan = stmt.real(column);
        if (std::fabs(yuan) < 9e13) {
            const auto fen = static_cast<std::int64_t>(std::llround(yuan * 100.0));
            if (static_cast<double>(fen) / 100.0 == yuan) {
                row.amount = Fen(fen);
                return;
            }
        }
        // Otherwise its shortest text says what is stored: 12.345 is no amount in fen.
        const std::string text = formatNumber(yuan);
        row.amount = Fen::read(text).fen;
        if (!row.amount) row.storedAmount = text;
        return;
    }
    default: break;
    }
    const std::string text = textColumn(stmt, column);
    row.amount = Fen::read(text).fen;
    if (!row.amount) row.storedAmount = text;
}

} // namespace

std::string RegisterDate::text() const
{
    if (!valid()) return {};
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::optional<RegisterDate> parseRegisterDate(std::string_view text)
{
    if (text.size() != 10) return std::nullopt;
    const char sep = text[4];
    if ((sep != '-' && sep != '/' && sep != '.') || text[7] != sep) return std::nullopt;
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        for (std::size_t i = at; i < at + len; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        std::from_chars(text.data() + at, text.data() + at + len, out);
        return true;
    };
    RegisterDate d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return std::nullopt;
    return d;
}

// The payment password as the register shows it.
constexpr const char* kPasswordMask = "****************";

const char* registerColumnTitle(RegisterColumn column)
{
    switch (column) {
    case RegisterColumn::Number: return "支票号码";
    case RegisterColumn::Date: return "出票日期";
    case RegisterColumn::Type: return "类型";
    case RegisterColumn::Bank: return "付款行";
    case RegisterColumn::Account: return "帐号";
    case RegisterColumn::Payee: return "收款单位";
    case RegisterColumn::Purpose: return "用途";
    case RegisterColumn::Amount: return "金额";
    case RegisterColumn::TimesPrinted: return "打印次数";
    case RegisterColumn::State: return "状态";
    case RegisterColumn::Password: return "支付密码";
    }
    return "";
}

const char* registerStateName(RegisterState state)
{
    switch (state) {
    case RegisterState::Unprinted: return "未打印";
    case RegisterState::Printed: return "已打印";
    case RegisterState::Expired: return "逾期";
    case RegisterState::Paid: return "已兑付";
    case RegisterState::Voided: return "作废";
    }
    return "";
}

namespace {

struct StateFilterWords {
    StateFilter filter;
    const char* word;
    const char* name;
};
constexpr StateFilterWords kStateFilters[] = {
    {StateFilter::Unprinted, "unprinted", "未打印"}, {StateFilter::Printed, "printed", "已打印"},
    {StateFilter::Expired, "expired", "逾期"},       {StateFilter::Paid, "paid", "已兑付"},
    {StateFilter::Voided, "void", "作废"},           {StateFilter::Outstanding, "outstanding", "未兑付"},
};

} // namespace

std::optional<StateFilter> stateFilterFromWord(std::string_view word)
{
    for (const StateFilterWords& f : kStateFilters)
        if (word == f.word) return f.filter;
    return std::nullopt;
}

const char* stateFilterName(StateFilter filter)
{
    for (const StateFilterWords& f : kStateFilters)
        if (f.filter == filter) return f.name;
    return "";
}

namespace {

// A row without an amount in fen is not within any bounds of amount.
bool amountFilterTakes(const RegisterFilter& f, const std::optional<Fen>& amount)
{
    if (!f.minAmount && !f.maxAmount) return true;
    if (!amount) return false;
    return (!f.minAmount || *amount >= *f.minAmount) && (!f.maxAmount || *amount <= *f.maxAmount);
}

} // namespace

bool stateFilterTakes(StateFilter filter, RegisterState state)
{
    switch (filter) {
    case StateFilter::Unprinted: return state == RegisterState::Unprinted;
    case StateFilter::Printed: return state == RegisterState::Printed;
    case StateFilter::Expired: return state == RegisterState::Expired;
    case StateFilter::Paid: return state == RegisterState::Paid;
    case StateFilter::Voided: return state == RegisterState::Voided;
    case StateFilter::Outstanding: return state == RegisterState::Printed || state == RegisterState::Expired;
    }
    return false;
}

RegisterState RegisterRow::registerState() const
{
    switch (state) {
    case data::ChequeState::Unprinted: return RegisterState::Unprinted;
    case data::ChequeState::Printed:
        return presentment == data::Presentment::Expired ? RegisterState::Expired : RegisterState::Printed;
    case data::ChequeState::Paid: return RegisterState::Paid;
    case data::ChequeState::Voided: return RegisterState::Voided;
    }
    return RegisterState::Unprinted;
}

std::string RegisterRow::amountText() const { return amount ? amount->moneyText() : storedAmount; }

std::string ChequeRegister::cellText(const RegisterRow& row, RegisterColumn column)
{
    switch (column) {
    case RegisterColumn::Number: return row.number;
    case RegisterColumn::Date: return row.date.text();
    case RegisterColumn::Type: return std::string(row.type);
    case RegisterColumn::Bank: return std::string(row.bank);
    case RegisterColumn::Account: return std::string(row.account);
    case RegisterColumn::Payee: return std::string(row.payee);
    case RegisterColumn::Purpose: return std::string(row.purpose);
    case RegisterColumn::Amount: return row.amountText();
    case RegisterColumn::TimesPrinted: return std::to_string(row.timesPrinted);
    case RegisterColumn::State:
        return row.numberHeldTwice ? std::string(row.stateText()) + kNumberHeldTwiceNote : row.stateText();
    // Whether the machine fills it, never the digits.
    case RegisterColumn::Password: return row.password.empty() ? std::string() : std::string(kPasswordMask);
    }
    return {};
}

std::string_view ChequeRegister::pooled(const unsigned char* text, int bytes)
{
    if (!text || bytes <= 0) return {};
    const std::string_view raw(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
    auto found = names_.find(raw);
    if (found == names_.end()) found = names_.insert(validUtf8(text, bytes)).first;
    return *found;
}

std::vector<RegisterRow> ChequeRegister::rows() const
{
    std::vector<RegisterRow> out;
    out.reserve(order_.size());
    for (std::uint32_t i : order_) out.push_back(rows_[i]);
    return out;
}

namespace {

// The names of each id of a reference table, from its first row. Ids are
// small counters in practice: they index a table directly; a table with ids
// far apart is looked up in a hash map instead.
class NameTable {
public:
    struct Names {
        std::string_view first, second;
    };

    void add(std::int64_t id, Names names) { entries_.emplace_back(id, names); }
    void index()
    {
        std::int64_t most = 0;
        bool dense = true;
        for (const auto& [id, names] : entries_) {
            if (id < 0) dense = false;
            most = std::max(most, id);
        }
        dense = dense && most <= static_cast<std::int64_t>(4 * entries_.size() + 1024);
        if (dense) {
            direct_.assign(static_cast<std::size_t>(most) + 1, {});
            present_.assign(static_cast<std::size_t>(most) + 1, false);
        }
        // Every id was read once (GROUP BY), so no entry replaces another.
        for (const auto& [id, names] : entries_) {
            if (dense) {
                direct_[static_cast<std::size_t>(id)] = names;
                present_[static_cast<std::size_t>(id)] = true;
            } else {
                sparse_.emplace(id, names);
            }
        }
    }
    Names find(const data::Statement& stmt, int column) const { return find(idColumn(stmt, column)); }
    Names find(const std::optional<std::int64_t>& id) const
    {
        if (!id) return {};
        if (!direct_.empty() || sparse_.empty()) {
            const auto i = static_cast<std::uint64_t>(*id);
            return i < direct_.size() && present_[i] ? direct_[i] : Names{};
        }
        const auto found = sparse_.find(*id);
        return found == sparse_.end() ? Names{} : found->second;
    }

private:
    std::vector<std::pair<std::int64_t, Names>> entries_;
    std::vector<Names> direct_;
    std::vector<bool> present_;
    std::unordered_map<std::int64_t, Names> sparse_;
};

} // namespace

void ChequeRegister::setFilter(const RegisterFilter& filter)
{
    const FilterQuery query = filterQuery(filter);

    auto readNames = [&](const char* sql, bool twoNames) {
        NameTable names;
        data::Statement ref = db_.prepare(sql);
        const auto text = [&](int column) {
            if (ref.kind(column) == data::CellKind::Null) return std::string_view();
            const std::string_view t = ref.text(column);
            return pooled(reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
        };
        while (ref.step()) {
            const std::optional<std::int64_t> id = idColumn(ref, 0);
            if (!id) continue;
            names.add(*id, {text(1), twoNames ? text(2) : std::string_view()});
        }
        names.index();
        return names;
    };
    const NameTable banks = readNames(kFirstBanks, true);
    const NameTable payees = readNames(kFirstPayees, false);
    const NameTable purposes = readNames(kFirstPurposes, false);
    const std::int64_t lastPrint = data::lastPrintId(db_);
    if (lastPrint != printCountsThrough_) {
        printCounts_ = data::printCounts(db_);
        printCountsThrough_ = lastPrint;
    }
    const data::PrintCounts& printed = printCounts_;
    std::size_t printedHint = 0;
    const data::ChequeStates states = data::ChequeStates::readVoidedAndPaid(db_, true);
    // Read at the first reading and when the numbers may have changed, not at
    // every filter change: over 100,000 cheques it takes as long as a reading.
    if (!heldTwice_) {
        heldTwice_.emplace();
        for (auto& [number, holders] : data::numbersHeldTwice(db_)) heldTwice_->insert(std::move(number));
    }
    const std::unordered_set<std::string>& heldTwice = *heldTwice_;
    data::ChequeStates::Hints stateHints;
    // Not valid when the clock is outside the calendar, as a row's date can be.
    const RegisterDate todayDate = dayOfCalendar(now_());
    const long long today = daysFromCivil(todayDate);

    data::Statement stmt = db_.prepare(query.sql);
    stmt.bind(query.params);
    // The rows are read into the vector of the reading before this one, whose
    // memory is there already; the rows shown stay as they were until the
    // reading is whole.
    std::vector<RegisterRow>& rows = spareRows_;
    rows.clear();
    if (rows.capacity() == 0) {
        // The first reading takes room for every cheque at once rather than
        // moving the rows read at each doubling.
        data::Statement count = db_.prepare("SELECT count(*) FROM ZPJE");
        if (count.step())
            rows.reserve(static_cast<std::size_t>(
                std::clamp<std::int64_t>(count.value(0).toInteger(), 0, 10'000'000)));
    }
    rows.reserve(rows_.size());
    RegisterTotals totals;
    while (stmt.step()) {
        RegisterRow& row = rows.emplace_back();
        row.rowid = stmt.integer(0);
        row.number = textColumn(stmt, 1);
        row.date = dateColumn(stmt, 2);
        const bool cash = stmt.kind(3) != data::CellKind::Null && stmt.real(3) == 1.0;
        row.type = cash ? "现金" : "转帐";
        const NameTable::Names bank = banks.find(stmt, 4);
        row.bank = bank.first;
        row.account = bank.second;
        row.payee = payees.find(stmt, 5).first;
        row.purpose = purposes.find(stmt, 6).first;
        readAmount(stmt, 7, row);
        if (!amountFilterTakes(filter, row.amount)) {
            rows.pop_back();
            continue;
        }
        if (stmt.kind(8) != data::CellKind::Null) row.password = textColumn(stmt, 8);
        row.version = stmt.integer(9);
        if (!printed.empty()) row.timesPrinted = printed.of(row.number, printedHint);
        row.state = states.stateOf(row.number, row.timesPrinted, stateHints);
        row.numberHeldTwice = !heldTwice.empty() && heldTwice.contains(row.number);
        if (row.state == data::ChequeState::Printed && todayDate.valid() && row.date.valid())
            row.presentment = data::presentmentOn(daysFromCivil(row.date), today);
        const RegisterState state = row.registerState();
        if (filter.state && !stateFilterTakes(*filter.state, state)) {
            rows.pop_back();
            continue;
        }
        StateTally& tally = totals.byState[static_cast<int>(state)];
        ++tally.count;
        if (row.amount) tally.sum = Fen(tally.sum.count() + row.amount->count());
        if (state == RegisterState::Voided) continue;
        ++totals.count;
        if (row.amount) totals.sum = Fen(totals.sum.count() + row.amount->count());
        else ++totals.withoutAmount;
    }
    filter_ = filter;
    rows_.swap(rows);
    totals_ = totals;
    applySort();
}

void ChequeRegister::sortBy(RegisterColumn column, bool descending)
{
    sortColumn_ = column;
    descending_ = descending;
    applySort();
}

namespace {

// Sorts `order` (indices into `rows`) by `key` of each row, equal keys in
// index order (stored order), so the sort is stable. The keys are taken once
// into one array with their indices: a sort then reads memory in order
// instead of reaching into 100,000 rows at each comparison.
template <class Key, class KeyOf>
void sortByKey(std::vector<std::uint32_t>& order, const std::vector<RegisterRow>& rows, bool descending, KeyOf keyOf)
{
    std::vector<std::pair<Key, std::uint32_t>> keyed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keyed[i] = {keyOf(rows[i]), static_cast<std::uint32_t>(i)};
    if (descending)
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return b.first < a.first || (!(a.first < b.first) && a.second < b.second);
        });
    else
        std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
}

// The same for whole-number keys, by radix: a pass per 11 bits of the keys'
// spread, each stable, so equal keys stay in index order. Descending sorts by
// the distance from the largest key.
template <class KeyOf>
void radixSortByKey(std::vector<std::uint32_t>& order, const std::vector<RegisterRow>& rows, bool descending,
                    KeyOf keyOf)
{
    const std::size_t n = rows.size();
    if (n < 2) return;
    std::vector<std::uint64_t> keys(n);
    std::int64_t least = std::numeric_limits<std::int64_t>::max(), most = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t k = keyOf(rows[i]);
        least = std::min(least, k);
        most = std::max(most, k);
        keys[i] = static_cast<std::uint64_t>(k);
    }
    // Offsets from the least (or to the largest) key, in unsigned arithmetic: no overflow.
    for (std::uint64_t& k : keys)
        k = descending ? static_cast<std::uint64_t>(most) - k : k - static_cast<std::uint64_t>(least);
    const std::uint64_t spread = static_cast<std::uint64_t>(most) - static_cast<std::uint64_t>(least);
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<std::uint32_t> from(n), to(n);
    for (std::size_t i = 0; i < n; ++i) from[i] = static_cast<std::uint32_t>(i);
    std::vector<std::size_t> start(kBuckets);
    for (int shift = 0; shift < 64 && (spread >> shift) != 0; shift += kBits) {
        std::fill(start.begin(), start.end(), 0);
        for (std::uint32_t i : from) ++start[(keys[i] >> shift) & (kBuckets - 1)];
        std::size_t sum = 0;
        for (std::size_t& b : start) sum += std::exchange(b, sum);
        for (std::uint32_t i : from) to[start[(keys[i] >> shift) & (kBuckets - 1)]++] = i;
        from.swap(to);
    }
    order = std::move(from);
}

} // namespace

void ChequeRegister::applySort()
{
    order_.resize(rows_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    if (!sortColumn_) return;
    const std::vector<RegisterRow>& r = rows_;

    // Names are pooled: each distinct name is ranked once, in pinyin order
    // (names that collate alike, by their bytes), and the rows sort by rank
    // (twice the place in name order, so that a name could go between).
    struct Ranked {
        std::string key;
        std::string_view name;
        bool operator<(const Ranked& o) const { return key != o.key ? key < o.key : name < o.name; }
    };
    const auto ranked = [](std::string_view name) { return Ranked{text::chineseSortKey(name), name}; };
    auto byName = [&](std::string_view RegisterRow::*name) {
        std::vector<Ranked> distinct;
        distinct.reserve(names_.size() + 1);
        distinct.push_back({});   // no name, first
        for (const std::string& n : names_) distinct.push_back(ranked(n));
        std::sort(distinct.begin() + 1, distinct.end());
        std::unordered_map<const char*, std::uint32_t> rank;
        rank.reserve(distinct.size());
        for (std::size_t i = 0; i < distinct.size(); ++i)
            rank.emplace(distinct[i].name.data(), static_cast<std::uint32_t>(2 * i));
        radixSortByKey(order_, r, descending_, [&](const RegisterRow& x) -> std::int64_t {
            const std::string_view v = x.*name;
            if (v.empty()) return 0;
            const auto found = rank.find(v.data());
            if (found != rank.end()) return found->second;
            // Every name of a row is pooled; were one not, it would go between
            // the names around it (or with the name it equals).
            const Ranked wanted = ranked(v);
            const auto at = std::lower_bound(distinct.begin() + 1, distinct.end(), wanted);
            const auto i = static_cast<std::uint32_t>(2 * (at - distinct.begin()));
            return at != distinct.end() && at->name == v ? i : i - 1;
        });
    };
    switch (*sortColumn_) {
    // Numbers are mostly stored in order already, which a merge sort of the
    // indices passes through in one sweep.
    case RegisterColumn::Number:
        if (descending_)
            std::stable_sort(order_.begin(), order_.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return r[b].number < r[a].number; });
        else
            std::stable_sort(order_.begin(), order_.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return r[a].number < r[b].number; });
        break;
    case RegisterColumn::Type: {
        // A few texts (转帐, 现金): each one's key is taken once.
        std::unordered_map<std::string_view, std::string> keys;
        for (const RegisterRow& x : r)
            if (!keys.count(x.type)) keys.emplace(x.type, text::chineseSortKey(x.type));
        sortByKey<std::string_view>(order_, r, descending_,
                                    [&keys](const RegisterRow& x) { return std::string_view(keys.at(x.type)); });
        break;
    }
    case RegisterColumn::Bank: byName(&RegisterRow::bank); break;
    case RegisterColumn::Account: byName(&RegisterRow::account); break;
    case RegisterColumn::Payee: byName(&RegisterRow::payee); break;
    case RegisterColumn::Purpose: byName(&RegisterRow::purpose); break;
    case RegisterColumn::Date:
        radixSortByKey(order_, r, descending_, [](const RegisterRow& x) -> std::int64_t {
            return x.date.year * 10000 + x.date.month * 100 + x.date.day;
        });
        break;
    // Rows without an amount come first: just below the least amount, so
    // that the keys spread no wider than the amounts do.
    case RegisterColumn::Amount: {
        std::int64_t least = 0;
        for (const RegisterRow& x : r)
            if (x.amount) least = std::min(least, x.amount->count());
        radixSortByKey(order_, r, descending_, [least](const RegisterRow& x) {
            return x.amount ? x.amount->count() : least - 1;
        });
        break;
    }
    case RegisterColumn::TimesPrinted:
        radixSortByKey(order_, r, descending_, [](const RegisterRow& x) -> std::int64_t { return x.timesPrinted; });
        break;
    // In the order of a cheque's life, 将逾期 between 已打印 and 逾期.
    case RegisterColumn::State:
        radixSortByKey(order_, r, descending_, [](const RegisterRow& x) -> std::int64_t {
            return static_cast<std::int64_t>(x.registerState()) * 4 + static_cast<std::int64_t>(x.presentment);
        });
        break;
    // As shown: those without a password, then those with one.
    case RegisterColumn::Password:
        radixSortByKey(order_, r, descending_, [](const RegisterRow& x) -> std::int64_t { return x.password.empty() ? 0 : 1; });
        break;
    }
}

std::string registerFooterText(const RegisterTotals& totals)
{
    std::string text = fmt::format("共 {} 张  合计 {}", totals.count, totals.sum.moneyText());
    if (totals.withoutAmount > 0) text += fmt::format("（{} 张无金额或金额不足分，未计入）", totals.withoutAmount);
    const StateTally& voided = totals.of(RegisterState::Voided);
    if (voided.count > 0) text += fmt::format("（另作废 {} 张 {}，未计入）", voided.count, voided.sum.moneyText());
    return text;
}

std::string registerStateTotalsText(const RegisterTotals& totals)
{
    std::string text;
    for (int i = 0; i < kRegisterStateCount; ++i) {
        const StateTally& tally = totals.byState[i];
        if (tally.count == 0) continue;
        if (!text.empty()) text += "；";
        text += fmt::format("{} {} 张 {}", registerStateName(static_cast<RegisterState>(i)), tally.count,
                            tally.sum.moneyText());
    }
    return text;
}

} // namespace pemvora::app
