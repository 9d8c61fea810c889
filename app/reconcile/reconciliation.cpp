// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reconcile/reconciliation.h"

#include "app/data/chequehistory.h"
#include "app/data/chequestate.h"
#include "app/data/chequevoid.h"
#include "app/data/sqlvalue.h"
#include "app/statement/halfwidth.h"
#include "platform/sheets/sheet_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace pemvora::app {

namespace {

using namespace std::chrono;

// ---- The account's cheques ----

std::optional<Fen> storedFen(const data::Statement& row, int column)
{
    // The cell's stored type decides how it is read. An integer is whole yuan, a real is yuan with
    // a fraction, and text goes through Fen::read. A null, or a value with no exact amount in fen,
    // gives nothing, and readAccountCheques then leaves the cheque out.
    switch (row.kind(column)) {
    case data::CellKind::Null: return std::nullopt;
    case data::CellKind::Integer: {
        const std::int64_t yuan = row.integer(column);
        // The yuan are multiplied by 100 below. A yuan count beyond a hundredth of the int64 range
        // would overflow, so it gives no amount.
        if (yuan > INT64_MAX / 100 || yuan < INT64_MIN / 100) return std::nullopt;
        return Fen(yuan * 100);
    }
    case data::CellKind::Real: {
        // The real nearest to a whole number of fen is that amount.
        const double yuan = row.real(column);
        // Written as a negated comparison so that NaN also fails, since every comparison with NaN
        // is false. Below 9e13 yuan, the fen stay under 2^53, where a double holds every whole
        // number exactly.
        if (!(std::fabs(yuan) < 9e13)) return std::nullopt;
        const auto fen = static_cast<std::int64_t>(std::llround(yuan * 100.0));
        // The round trip keeps only reals that are a whole number of fen. For 12.34, 1234 / 100.0
        // gives back 12.34 and 1234 fen is returned. For 12.345, the product rounds to 1234 or
        // 1235, neither divided by 100 is 12.345, and there is no amount.
        if (static_cast<double>(fen) / 100.0 != yuan) return std::nullopt;
        return Fen(fen);
    }
    // Text is parsed by Fen::read, and its fen member, possibly empty, is the result.
    case data::CellKind::Text: return Fen::read(row.text(column)).fen;
    }
    // Reached only for a cell kind the switch does not name.
    return std::nullopt;
}

// Only the first ten characters, the "YYYY-MM-DD" part, are read, so a time after them is ignored.
// A day that year_month_day finds not ok gives nothing. It is used for the paid-on text of a
// cheque's status.
std::optional<year_month_day> dayFromText(std::string_view text)
{
    const std::optional<DateTime> d = data::dateTimeFromSql(text.substr(0, 10));
    if (!d) return std::nullopt;
    const DateParts p = decodeDate(*d);
    const year_month_day day{year(p.year), month(unsigned(p.month)), std::chrono::day(unsigned(p.day))};
    return day.ok() ? std::optional(day) : std::nullopt;
}

// A null cell has no day. Text in the plain ISO shape is read by position. Anything else is
// converted to a Value and counts only when it is a date-time naming a valid day.
std::optional<year_month_day> storedDay(const data::Statement& row, int column)
{
    if (row.kind(column) == data::CellKind::Null) return std::nullopt;
    // A file stores "2024-03-04 00:00:00": read straight, as every cheque's date is read.
    if (row.kind(column) == data::CellKind::Text) {
        const std::string_view t = row.text(column);
        // Reads n digits from position at. It returns -1 when the text ends early or any character
        // is not a digit. At most four digits are read, so v cannot overflow.
        const auto digits = [&](std::size_t at, std::size_t n) {
            int v = 0;
            for (std::size_t i = at; i < at + n; ++i) {
                if (i >= t.size() || t[i] < '0' || t[i] > '9') return -1;
                v = v * 10 + (t[i] - '0');
            }
            return v;
        };
        // Positions in "2024-03-04": the year is at 0–3, '-' at 4, the month at 5–6, '-' at 7, the
        // day at 8–9. A time may follow after a space or a 'T' at 10.
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        // The day reads as positive only when the text has at least ten characters, so t[4] and
        // t[7] exist. Year 0000 and month or day 00 fail here and fall through to the Value path.
        // "2024-03-04 00:00:00" gives 2024, 3, 4.
        if (y > 0 && m > 0 && d > 0 && t[4] == '-' && t[7] == '-' && (t.size() == 10 || t[10] == ' ' || t[10] == 'T')) {
            const year_month_day day{year(y), month(unsigned(m)), std::chrono::day(unsigned(d))};
            // A well-shaped text naming a day that does not exist, such as 2023-02-29, returns
            // nothing here rather than trying the Value path.
            return day.ok() ? std::optional(day) : std::nullopt;
        }
    }
    // Text of another shape, and non-text cells, are converted as a Value.
    const Value v = row.value(column, true);
    if (!v.isDateTime()) return std::nullopt;
    const DateParts p = decodeDate(v.dateTime());
    if (!isValidDate(p.year, p.month, p.day)) return std::nullopt;
    return year_month_day{year(p.year), month(unsigned(p.month)), std::chrono::day(unsigned(p.day))};
}

// The cheques drawn on the account (ZPJE rows whose yh_h is its bank_dh),
// with their payees' names and states. A cheque without a number, a date, or
// an amount in whole fen cannot be matched and is left out.
void readAccountCheques(data::Connection& db, std::int64_t bankDh, Reconciliation& r)
{
    // Payee names by their dw_dh. try_emplace keeps the first row in rowid order when an id is
    // stored twice. Rows with a non-integer id or a null name are not entered.
    std::unordered_map<std::int64_t, std::string> payees;
    data::Statement names = db.prepare("SELECT dw_dh, skdw FROM skdw ORDER BY rowid");
    while (names.step())
        if (names.kind(0) == data::CellKind::Integer && names.kind(1) != data::CellKind::Null)
            payees.try_emplace(names.integer(0), std::string(names.text(1)));

    // The states are read once for the whole account. hint is carried from one call of states.of
    // to the next, in the cheques' rowid order.
    const data::ChequeStates states = data::ChequeStates::read(db);
    data::Statement rows = db.prepare("SELECT rowid, zphm, ZPJE, date, dw_h FROM ZPJE WHERE yh_h = ? ORDER BY rowid");
    rows.bind({Value(static_cast<long long>(bankDh))});
    std::size_t hint = 0;
    while (rows.step()) {
        // A null number is skipped before its text is read.
        if (rows.kind(1) == data::CellKind::Null) continue;
        ChequeRecord c;
        c.number = std::string(rows.text(1));
        const std::optional<Fen> amount = storedFen(rows, 2);
        const std::optional<year_month_day> issued = storedDay(rows, 3);
        // A cheque with an empty number, no amount in whole fen, or no readable date is skipped
        // before anything is pushed. This keeps r.cheques and r.chequeRows the same length, with
        // index c of one naming the row of the other.
        if (c.number.empty() || !amount || !issued) continue;
        c.amount = *amount;
        c.issued = *issued;
        // The payee stays empty when dw_h is not an integer or names no row of skdw.
        if (rows.kind(4) == data::CellKind::Integer)
            if (const auto p = payees.find(rows.integer(4)); p != payees.end()) c.payee = p->second;
        const data::ChequeStatus status = states.of(c.number, hint);
        c.state = status.state;
        // Only a paid cheque gets a paid-on day, read from the status's text.
        if (c.state == data::ChequeState::Paid) c.paidOn = dayFromText(status.paidOn);
        r.cheques.push_back(std::move(c));
        // The rowid, parallel to the cheque just pushed, is what store() writes into the history
        // entry.
        r.chequeRows.push_back(rows.integer(0));
    }
}

// ---- Lines ----

// Digits compare as numbers ("00123" is "123"), in their half-width forms.
std::string numberForm(std::string_view number)
{
    // Example: "００１２３" becomes "00123", then "123". "000" has no non-zero digit, so all but its
    // last character is erased, leaving "0" rather than an empty string. "A0012" is not all digits
    // and is kept as it is.
    std::string n = halfWidthForm(number, Blanks::Drop);
    if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t first = n.find_first_not_of('0');
        n.erase(0, first == std::string::npos ? n.size() - 1 : first);
    }
    return n;
}

// What a line says as lines compare: texts half-width, blanks collapsed, and
// the reference as the matcher compares numbers (a CSV's "0010203301" is an
// XLSX's number 10203301).
data::LineContent contentOf(const StatementLine& line)
{
    data::LineContent c;
    // The caller passes only lines with a date, because the date is dereferenced here.
    c.bookedOn = isoDate(*line.date);
    c.reference = numberForm(line.reference);
    // Debit and credit are set only when present. A missing one prints as -1 in contentText, which
    // keeps it apart from an amount of 0.
    if (line.debit) c.debitFen = line.debit->count();
    if (line.credit) c.creditFen = line.credit->count();
    c.counterparty = halfWidthForm(line.counterparty, Blanks::Collapse);
    c.memo = halfWidthForm(line.memo, Blanks::Collapse);
    return c;
}

// The same of a line as stored, whatever form its key was made from.
data::LineContent contentOf(const data::StoredLine& line)
{
    // The stored line already holds ISO dates and fen counts. Only the texts and the reference are
    // normalised, so that a line stored before with another form of reference still compares
    // equal.
    data::LineContent c;
    c.bookedOn = line.bookedOn;
    c.reference = numberForm(line.reference);
    c.debitFen = line.debitFen;
    c.creditFen = line.creditFen;
    c.counterparty = halfWidthForm(line.counterparty, Blanks::Collapse);
    c.memo = halfWidthForm(line.memo, Blanks::Collapse);
    return c;
}

// The fields are joined by the unit separator 0x1f, so texts containing commas or blanks cannot
// run into the next field. Example: "2024-03-04␟123␟50000␟-1␟某公司␟货款", where -1 is the absent
// credit.
std::string contentText(const data::LineContent& c)
{
    return fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", c.bookedOn, c.reference, c.debitFen.value_or(-1),
                       c.creditFen.value_or(-1), c.counterparty, c.memo);
}

// Numbers in the order of the given indexes, with the separator only between them.
std::string listNumbers(const Reconciliation& r, const std::vector<std::size_t>& cheques, const char* separator)
{
    std::string s;
    for (const std::size_t c : cheques) s += (s.empty() ? "" : separator) + r.cheques[c].number;
    return s;
}

// "8、9、12", and of more lines than were kept, "8、9、…、28 等 5,000 行".
std::string listRows(const Reconciliation& r, const LineMatch& m)
{
    // The line's own row and its other lines' rows, sorted. When lines were left out, the count
    // after 等 is every row listed plus those left out. For example, 3 rows listed and 4,997 left
    // out gives "… 等 5000 行".
    std::vector<std::size_t> rows{r.statement.lines[m.line].row};
    for (const std::size_t o : m.otherLines) rows.push_back(r.statement.lines[o].row);
    std::sort(rows.begin(), rows.end());
    std::string s;
    for (const std::size_t row : rows) s += (s.empty() ? "" : "、") + std::to_string(row);
    if (m.otherLinesLeftOut > 0) s += fmt::format("、… 等 {} 行", rows.size() + m.otherLinesLeftOut);
    return s;
}

// The findings as they decide what is stored: equal findings store the same.
bool sameFindings(const Reconciliation& a, const Reconciliation& b)
{
    // The keys are compared as whole vectors, so a line that became readable or unreadable, or
    // whose occurrence count shifted, counts as a change.
    if (a.result.lines.size() != b.result.lines.size() || a.keys != b.keys) return false;
    // Cheques are compared by number, not by index. The two reconciliations read the cheque list
    // separately, and a cheque added meanwhile can shift the indexes.
    const auto number = [](const Reconciliation& r, const std::optional<std::size_t>& c) {
        return c ? r.cheques[*c].number : std::string();
    };
    for (std::size_t i = 0; i < a.result.lines.size(); ++i) {
        const LineMatch& x = a.result.lines[i];
        const LineMatch& y = b.result.lines[i];
        if (x.outcome != y.outcome || number(a, x.cheque) != number(b, y.cheque)) return false;
        // Candidates are compared as joined number lists, so their order matters as well as their
        // membership.
        if (listNumbers(a, x.candidates, ",") != listNumbers(b, y.candidates, ",")) return false;
        const auto storedId = [](const std::optional<data::StoredLine>& s) { return s ? s->id : 0; };
        const auto storedCheque = [](const std::optional<data::StoredLine>& s) { return s ? s->chequeNumber : ""; };
        // A stored line's id and its cheque number are compared. A line stored since the first
        // reading, or matched by another seat, makes the findings differ.
        if (storedId(a.stored[i]) != storedId(b.stored[i]) || storedCheque(a.stored[i]) != storedCheque(b.stored[i]))
            return false;
    }
    return true;
}

// Kept in the order of StatementField. fieldCaption indexes this array, and parseMappingText
// accepts the captions as field names.
constexpr std::array<const char*, kStatementFieldCount> kFieldCaptions{"日期", "凭证号", "借方", "贷方", "对方户名",
                                                                      "摘要"};

std::string localTime(DateTime when) { return data::dateTimeToSql(when); }

} // namespace

// ---- Accounts, files, mappings ----

std::string BankAccount::shown() const { return number.empty() ? bank : bank + " " + number; }

// Rows whose bank_dh is not an integer are skipped. The name and number are read as text whatever
// their stored type.
std::vector<BankAccount> bankAccounts(data::Connection& db)
{
    std::vector<BankAccount> accounts;
    data::Statement s = db.prepare("SELECT bank_dh, bank_name, bank_zh FROM BANK ORDER BY rowid");
    std::unordered_set<std::int64_t> seen;
    while (s.step()) {
        // An id stored twice names its first row, as everywhere.
        if (s.kind(0) != data::CellKind::Integer || !seen.insert(s.integer(0)).second) continue;
        accounts.push_back({s.integer(0), s.value(1).toText(), s.value(2).toText()});
    }
    return accounts;
}

// An exact account number wins first. A bank name is accepted only when exactly one account has
// it. For example, two accounts both named 工商银行 fail with "Several bank accounts have the name",
// followed by every account's shown form.
BankAccount findBankAccount(data::Connection& db, std::string_view numberOrName)
{
    const std::vector<BankAccount> accounts = bankAccounts(db);
    for (const BankAccount& a : accounts)
        if (a.number == numberOrName) return a;
    std::vector<const BankAccount*> named;
    for (const BankAccount& a : accounts)
        if (a.bank == numberOrName) named.push_back(&a);
    if (named.size() == 1) return *named.front();
    std::string list;
    for (const BankAccount& a : accounts) list += (list.empty() ? "" : "; ") + a.shown();
    throw ReconcileError(ReconcileErrorKind::NoAccount,
                         fmt::format("{} '{}' in '{}'; the accounts are: {}",
                                     named.empty() ? "No bank account has the number or the name" : "Several bank "
                                                                                                     "accounts have "
                                                                                                     "the name",
                                     numberOrName, db.path(), list.empty() ? "none" : list));
}

// Every sheet is read so that examine can try each one, or pick the one named. A reader failure
// keeps the reader's message and kind.
StatementFile readStatementFile(const std::string& path)
{
    sheets::ReadOptions options;
    options.allSheets = true;
    try {
        return {path, sheets::readWorkbook(path, options)};
    } catch (const sheets::SheetError& e) {
        throw ReconcileError(ReconcileErrorKind::File, e.what(), e.kind());
    }
}

// Among the first 50 rows, the row with the most non-blank text cells is taken. The strict
// comparison keeps the earliest row on a tie. No text row gives an empty list. Repeated captions
// are listed once, in the order of their cells.
std::vector<std::string> headerCandidates(const sheets::Sheet& sheet)
{
    std::size_t best = 0, most = 0;
    for (std::size_t r = 0; r < sheet.rows.size() && r < 50; ++r) {
        std::size_t texts = 0;
        for (const sheets::Cell& c : sheet.rows[r])
            if (c.kind == sheets::CellKind::Text && !halfWidthForm(c.text, Blanks::Drop).empty()) ++texts;
        if (texts > most) most = texts, best = r;
    }
    std::vector<std::string> headers;
    if (most == 0) return headers;
    for (const sheets::Cell& c : sheet.rows[best])
        if (c.kind == sheets::CellKind::Text && !halfWidthForm(c.text, Blanks::Drop).empty()
            && std::find(headers.begin(), headers.end(), c.text) == headers.end())
            headers.push_back(c.text);
    return headers;
}

const char* fieldCaption(StatementField field) { return kFieldCaptions[std::size_t(field)]; }

// Example: "日期=交易日期，借方＝支出金额" is first made half-width with blanks collapsed. It is then split into
// "日期=交易日期" and "借方=支出金额", giving the header 交易日期 for the field named 日期 and 支出金额 for the field
// named 借方.
StatementMapping parseMappingText(std::string_view text)
{
    StatementMapping mapping;
    const std::string all = halfWidthForm(text, Blanks::Collapse);   // "，" and "＝" as "," and "="
    std::string_view rest = all;
    while (!rest.empty()) {
        // The last item has no comma and empties rest, which ends the loop. A trailing comma
        // therefore adds no item. ",," makes an empty item, which names no field and is refused.
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = item.find('=');
        const std::string name = halfWidthForm(item.substr(0, equals), Blanks::Drop);
        const std::string header =
            equals == std::string_view::npos ? std::string() : halfWidthForm(item.substr(equals + 1), Blanks::Collapse);
        // A field is accepted by its name as statementFieldByName knows it, or by its Chinese
        // caption.
        std::optional<StatementField> field = statementFieldByName(name);
        for (std::size_t f = 0; f < kStatementFieldCount && !field; ++f)
            if (name == kFieldCaptions[f]) field = StatementField(f);
        if (!field || header.empty())
            throw ReconcileError(ReconcileErrorKind::Mapping,
                                 fmt::format("'{}' is not FIELD=HEADER with a field among 日期 (date), 凭证号 "
                                             "(reference), 借方 (debit), 贷方 (credit), 对方户名 (counterparty), "
                                             "摘要 (memo)",
                                             item));
        // The same header for two fields is refused. Two headers for one field are both kept.
        if (mapping.headers.contains(header))
            throw ReconcileError(ReconcileErrorKind::Mapping,
                                 fmt::format("The header '{}' is named for two fields", header));
        mapping.headers[header] = *field;
    }
    if (mapping.headers.empty()) throw ReconcileError(ReconcileErrorKind::Mapping, "The column mapping is empty");
    return mapping;
}

// A field named in the changes drops every stored header of that field. Example: stored {交易日:
// Date, 支出: Debit} with changes {记账日期: Date} gives {支出: Debit, 记账日期: Date}.
StatementMapping mergedMapping(const StatementMapping& stored, const StatementMapping& changes)
{
    std::unordered_set<int> named;
    for (const auto& [header, field] : changes.headers) named.insert(int(field));
    StatementMapping merged;
    for (const auto& [header, field] : stored.headers)
        if (!named.contains(int(field))) merged.headers[header] = field;
    for (const auto& [header, field] : changes.headers) merged.headers[header] = field;
    return merged;
}

// ---- Reconciliation ----

std::size_t Reconciliation::newLineCount() const
{
    // A new line is one that has a key, meaning it was readable and dated, and that has no stored
    // twin.
    std::size_t n = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) n += !keys[i].empty() && !stored[i] ? 1 : 0;
    return n;
}

// The statement line indexes whose outcome is Offered: the questions for the operator.
std::vector<std::size_t> Reconciliation::offers() const
{
    std::vector<std::size_t> lines;
    for (const LineMatch& m : result.lines)
        if (m.outcome == MatchOutcome::Offered) lines.push_back(m.line);
    return lines;
}

// A matched line always pays its cheque. An offered line pays only when the operator confirmed it.
// No other outcome pays.
bool Reconciliation::pays(std::size_t line, std::span<const std::size_t> confirmed) const
{
    const LineMatch& m = result.lines[line];
    if (m.outcome == MatchOutcome::Matched) return true;
    return m.outcome == MatchOutcome::Offered && std::find(confirmed.begin(), confirmed.end(), line) != confirmed.end();
}

std::vector<OutstandingCheque> Reconciliation::outstanding(year_month_day today,
                                                           std::span<const std::size_t> confirmed) const
{
    // Only confirmed lines that are in range and offered lend their cheques. Any other index in
    // confirmed is ignored here.
    std::vector<std::size_t> taken;
    for (const std::size_t line : confirmed)
        if (line < result.lines.size() && result.lines[line].outcome == MatchOutcome::Offered)
            taken.push_back(*result.lines[line].cheque);
    return outstandingCheques(cheques, result, today, taken);
}

// ---- Reconciler ----

Reconciler::Reconciler(data::Connection& db, std::function<std::string()> operatorName, std::function<DateTime()> now)
    : db_(db), operatorName_(std::move(operatorName)),
      now_(now ? std::move(now) : std::function<DateTime()>(localDateTimeNow))
{
}

// The local day from now_, which defaults to the local clock.
year_month_day Reconciler::today() const
{
    const DateParts d = decodeDate(now_());
    return year_month_day{year(d.year), month(unsigned(d.month)), std::chrono::day(unsigned(d.day))};
}

// No mapping stored gives nothing. A stored mapping that cannot be parsed is a Mapping error
// naming the account, not a silent fallback.
std::optional<StatementMapping> Reconciler::storedMapping(const BankAccount& account)
{
    const std::optional<std::string> json = data::statementFormat(db_, account.id);
    if (!json) return std::nullopt;
    try {
        return mappingFromJson(*json);
    } catch (const StatementError& e) {
        throw ReconcileError(ReconcileErrorKind::Mapping,
                             fmt::format("The column mapping stored for the account {} cannot be read: {}",
                                         account.shown(), e.what()));
    }
}

Reconciliation Reconciler::examine(const BankAccount& account, const StatementFile& file,
                                   const ReconcileOptions& options)
{
    // Every sheet's name is collected for the message. Only the named sheet is tried, or every
    // sheet when none is named.
    std::vector<const sheets::Sheet*> sheets;
    std::string sheetNames;
    for (const sheets::Sheet& s : file.workbook.sheets) {
        sheetNames += (sheetNames.empty() ? "'" : ", '") + s.name + "'";
        if (!options.sheet || s.name == *options.sheet) sheets.push_back(&s);
    }
    if (sheets.empty())
        throw ReconcileError(ReconcileErrorKind::File,
                             fmt::format("The spreadsheet '{}' has no sheet '{}'; its sheets are {}", file.path,
                                         options.sheet.value_or(""), sheetNames.empty() ? "none" : sheetNames),
                             sheets::SheetErrorKind::NoSuchSheet);

    // The mapping given; else the stored one, and the usual names for a
    // statement of the account that names its columns as most banks do.
    const std::optional<StatementMapping> stored = storedMapping(account);
    // Order of attempts: a given mapping alone; else the stored one, then the usual column names;
    // else the usual names only.
    std::vector<StatementMapping> attempts;
    if (options.mapping) attempts.push_back(*options.mapping);
    else if (stored) attempts = {*stored, StatementMapping{}};
    else attempts.push_back({});
    std::string firstFailure;
    // Each mapping is tried on every sheet before the next mapping. The first sheet that reads as
    // a statement is examined. When none reads, only the first failure's message is reported.
    for (const StatementMapping& mapping : attempts)
        for (const sheets::Sheet* sheet : sheets) {
            try {
                Statement statement = readStatement(*sheet, mapping);
                // Only a mapping the caller gave, and one that differs from the stored one, is
                // marked new. Only then does store() write it.
                const bool isNew = options.mapping && (!stored || *stored != mapping);
                return examineStatement(account, file.path, sheet->name, std::move(statement), mapping, isNew);
            } catch (const StatementError& e) {
                if (firstFailure.empty()) firstFailure = e.what();
            }
        }
    throw ReconcileError(ReconcileErrorKind::NoHeader,
                         fmt::format("'{}' is no bank statement that Pemvora can read: {}", file.path, firstFailure));
}

Reconciliation Reconciler::examineStatement(const BankAccount& account, const std::string& file,
                                            const std::string& sheet, Statement statement, StatementMapping mapping,
                                            bool mappingIsNew)
{
    Reconciliation r;
    r.account = account;
    r.file = file;
    r.sheet = sheet;
    r.statement = std::move(statement);
    r.mapping = std::move(mapping);
    r.mappingIsNew = mappingIsNew;
    readAccountCheques(db_, account.id, r);

    // Each readable line's key: equal lines of the statement counted in order.
    const std::vector<StatementLine>& lines = r.statement.lines;
    // keys, stored and paidBy stay parallel to the statement's lines. An unreadable or undated
    // line keeps an empty key and is never imported.
    r.keys.assign(lines.size(), {});
    r.stored.assign(lines.size(), std::nullopt);
    r.paidBy.assign(lines.size(), std::nullopt);
    std::unordered_map<std::string, int> seen;
    std::vector<std::string> contents(lines.size());
    std::vector<std::size_t> occurrences(lines.size(), 0);
    std::optional<year_month_day> first, last;
    // Equal lines are numbered in order of appearance. Two identical payments on one day get
    // occurrences 0 and 1, and so two different keys.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].readable() || !lines[i].date) continue;
        const data::LineContent content = contentOf(lines[i]);
        contents[i] = contentText(content);
        const int occurrence = seen[contents[i]]++;
        occurrences[i] = std::size_t(occurrence);
        r.keys[i] = data::statementLineKey(account.id, content, occurrence);
        // The first and last dates bound the stored lines read below.
        first = first ? std::min(*first, *lines[i].date) : *lines[i].date;
        last = last ? std::max(*last, *lines[i].date) : *lines[i].date;
    }
    // The lines imported before, among those of the statement's days: the
    // k-th stored line that says the same as a line is the statement's k-th
    // such line. They are compared by what they say, not by their keys: a
    // key made while references kept their leading zeros finds its line so.
    std::unordered_map<std::string, std::vector<data::StoredLine>> byContent;
    std::unordered_map<std::string, data::StoredLine> payingLine;   // by cheque number, the earliest
    // Only when at least one line is readable and dated. Otherwise nothing is queried and every
    // stored entry stays empty.
    if (first)
        for (data::StoredLine& s : data::storedLines(db_, account.id, isoDate(*first), isoDate(*last))) {
            // For each cheque number, the first stored line the query returns that names it is
            // kept, to say which line paid it.
            if (!s.chequeNumber.empty()) payingLine.try_emplace(s.chequeNumber, s);
            std::string content = contentText(contentOf(s));
            byContent[std::move(content)].push_back(std::move(s));
        }
    // The k-th statement line with a given content is the k-th stored one. Example: three equal
    // lines with two stored gives the first two their stored twins, and the third is new.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (const auto s = byContent.find(contents[i]);
            !r.keys[i].empty() && s != byContent.end() && occurrences[i] < s->second.size())
            r.stored[i] = s->second[occurrences[i]];

    // A number two stored cheques hold, on this account or any other, pays neither.
    r.result = matchStatement(lines, r.cheques, MatchContext{today(), data::numbersHeldTwice(db_)});

    // The cheques that lines imported before pay, by number.
    std::unordered_map<std::string, std::size_t> chequeByNumber;
    // SIZE_MAX marks a number no cheque of the account has yet. Only the first cheque in rowid
    // order with the number replaces it.
    for (const std::optional<data::StoredLine>& s : r.stored)
        if (s && !s->chequeNumber.empty()) chequeByNumber.emplace(s->chequeNumber, SIZE_MAX);
    if (!chequeByNumber.empty())
        for (std::size_t c = 0; c < r.cheques.size(); ++c)
            if (const auto n = chequeByNumber.find(r.cheques[c].number); n != chequeByNumber.end() && n->second == SIZE_MAX)
                n->second = c;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineMatch& m = r.result.lines[i];
        const std::optional<data::StoredLine>& own = r.stored[i];
        // A line stored with its cheque is AlreadyRecorded, whatever the matcher said. The
        // matcher's candidates and other findings are cleared so that none of them is shown or
        // stored.
        if (own && !own->chequeNumber.empty()) {
            // Imported before with its cheque: nothing to do, whatever the cheque is now.
            const std::size_t c = chequeByNumber.at(own->chequeNumber);
            m.outcome = MatchOutcome::AlreadyRecorded;
            m.cheque = c == SIZE_MAX ? std::nullopt : std::optional(c);
            m.candidates.clear();
            m.paidOnAnotherDay.reset();
            m.otherLines.clear();
            m.otherLinesLeftOut = 0;
            m.reason = fmt::format("cheque {} is recorded paid by this line already (imported {} from '{}')",
                                   own->chequeNumber, own->importedAt, own->sourceFile);
            continue;
        }
        // Left are lines the matcher found AlreadyRecorded with a cheque while the line itself is
        // not stored with it: the cheque was paid by another line.
        if (m.outcome != MatchOutcome::AlreadyRecorded || !m.cheque) continue;
        // The cheque is paid on this day by another line: a second payment.
        const ChequeRecord& cheque = r.cheques[*m.cheque];
        const auto paid = payingLine.find(cheque.number);
        if (paid != payingLine.end()) r.paidBy[i] = paid->second;
        const std::string by = paid == payingLine.end()
                                   ? std::string("another line")
                                   : fmt::format("the line imported {} from '{}'", paid->second.importedAt,
                                                 paid->second.sourceFile);
        // When the line's reference is the cheque's number, the bank paid the same cheque again.
        // Otherwise the match rested on the amount and the payee, and the line is left unmatched
        // without a cheque.
        if (numberForm(lines[i].reference) == numberForm(cheque.number)) {
            m.outcome = MatchOutcome::PaidTwice;
            m.reason = fmt::format("cheque {} of {} is paid on {} by {} already: paid twice? Not applied",
                                   cheque.number, cheque.amount.moneyText(), isoDate(*lines[i].date), by);
        } else {
            m.outcome = MatchOutcome::Unmatched;
            m.reason = fmt::format("no cheque left of the amount {} and the payee '{}': cheque {} of them is paid on "
                                   "{} by {}",
                                   lines[i].debit->moneyText(), lines[i].counterparty, cheque.number,
                                   isoDate(*lines[i].date), by);
            m.cheque.reset();
        }
    }
    // Runs last, on the outcomes just settled, so it sees only Matched and Offered lines that are
    // still to be paid.
    refuseChequesNamedElsewhere(r);
    return r;
}

void Reconciler::refuseChequesNamedElsewhere(Reconciliation& r)
{
    // A line imported before that names a cheque by its number and amount,
    // dated on or after its issue, and pays nothing (both lines of a cheque
    // the bank paid twice, or a line stored before its cheque was printed),
    // is the cheque's payment as much as a line of this statement: paid by
    // either, the cheque would be paid while the other still names it.
    std::optional<year_month_day> earliest;
    // The earliest issue date among the cheques still to be paid bounds the stored lines queried.
    // With no such cheque, there is nothing to check.
    for (const LineMatch& m : r.result.lines)
        if ((m.outcome == MatchOutcome::Matched || m.outcome == MatchOutcome::Offered) && m.cheque)
            earliest = earliest ? std::min(*earliest, r.cheques[*m.cheque].issued) : r.cheques[*m.cheque].issued;
    if (!earliest) return;
    // Stored lines of this statement were already weighed by the matcher and the pass above, so
    // they are excluded.
    std::unordered_set<std::int64_t> ofThisStatement;   // the matcher judged those with the statement
    for (const std::optional<data::StoredLine>& s : r.stored)
        if (s) ofThisStatement.insert(s->id);
    std::unordered_map<std::string, std::vector<data::StoredLine>> naming;   // by the number as it compares
    for (data::StoredLine& s : data::debitsWithoutCheque(db_, r.account.id, isoDate(*earliest)))
        if (!ofThisStatement.contains(s.id) && !s.reference.empty())
            naming[numberForm(s.reference)].push_back(std::move(s));
    if (naming.empty()) return;
    for (std::size_t i = 0; i < r.result.lines.size(); ++i) {
        LineMatch& m = r.result.lines[i];
        if ((m.outcome != MatchOutcome::Matched && m.outcome != MatchOutcome::Offered) || !m.cheque) continue;
        const ChequeRecord& cheque = r.cheques[*m.cheque];
        const auto named = naming.find(numberForm(cheque.number));
        if (named == naming.end()) continue;
        const std::string issued = isoDate(cheque.issued);
        // A stored line names the cheque when its debit equals the cheque's amount in fen and it
        // was booked on or after the issue date. ISO dates compare correctly as strings.
        const auto other = std::find_if(named->second.begin(), named->second.end(), [&](const data::StoredLine& s) {
            return s.debitFen == cheque.amount.count() && s.bookedOn >= issued;
        });
        if (other == named->second.end()) continue;
        r.paidBy[i] = *other;
        const std::string by = fmt::format("the line of {} imported {} from '{}', which paid nothing", other->bookedOn,
                                           other->importedAt, other->sourceFile);
        // A line that matched by number becomes a possible second payment. An offered line,
        // matched by amount and payee, loses its cheque.
        if (m.outcome == MatchOutcome::Matched) {
            m.outcome = MatchOutcome::PaidTwice;
            m.reason = fmt::format("cheque {} of {} is also on {}: paid twice? Not applied", cheque.number,
                                   cheque.amount.moneyText(), by);
        } else {
            m.outcome = MatchOutcome::Unmatched;
            m.reason = fmt::format("no cheque left of the amount {} and the payee '{}': cheque {} of them is on {}",
                                   r.statement.lines[i].debit->moneyText(), r.statement.lines[i].counterparty,
                                   cheque.number, by);
            m.cheque.reset();
        }
    }
}

AppliedReconciliation Reconciler::apply(const Reconciliation& findings, std::span<const std::size_t> confirmed)
{
    // Every confirmed index must be an offered line of the findings shown. This is checked before
    // the transaction opens, so a bad index stores nothing.
    for (const std::size_t line : confirmed)
        if (line >= findings.result.lines.size() || findings.result.lines[line].outcome != MatchOutcome::Offered)
            throw std::invalid_argument(fmt::format("line {} of the statement was not offered", line));

    data::Transaction write(db_);
    // Other seats import one after the other: what is read now stays so
    // until this transaction ends.
    db_.driver().lockForNumbering(data::kStatementLineTable);
    // The same statement and mapping are examined again under the lock. Any change another seat
    // made since the operator's reading shows up here.
    const Reconciliation now = examineStatement(findings.account, findings.file, findings.sheet, findings.statement,
                                                findings.mapping, findings.mappingIsNew);
    // Thrown before commit(), so nothing written in this transaction is committed.
    if (!sameFindings(findings, now))
        throw ReconcileError(ReconcileErrorKind::Changed,
                             fmt::format("The lines of '{}' or the cheques of the account {} were changed by another "
                                         "seat since they were read; nothing was stored. Read the statement again",
                                         findings.file, findings.account.shown()));
    // Stored from the fresh findings. The confirmed indexes hold for them too, because
    // sameFindings proved the same lines, outcomes and cheque numbers.
    AppliedReconciliation applied = store(now, confirmed);
    write.commit();
    return applied;
}

AppliedReconciliation Reconciler::importAtOnce(const BankAccount& account, const StatementFile& file,
                                               const ReconcileOptions& options, bool acceptOffers,
                                               Reconciliation& findings)
{
    // The lock is taken before examining, so nothing can change between reading and storing, and
    // no comparison is needed. With acceptOffers, every offer counts as confirmed.
    data::Transaction write(db_);
    db_.driver().lockForNumbering(data::kStatementLineTable);
    findings = examine(account, file, options);
    AppliedReconciliation applied = store(findings, acceptOffers ? findings.offers() : std::vector<std::size_t>{});
    write.commit();
    return applied;
}

AppliedReconciliation Reconciler::store(const Reconciliation& now, std::span<const std::size_t> confirmed)
{
    // One time stamp and one operator name for every line and history entry of this import.
    const std::string at = localTime(now_());
    const std::string who = operatorName_ ? operatorName_() : std::string();
    const std::vector<StatementLine>& lines = now.statement.lines;
    AppliedReconciliation applied;
    std::vector<data::StoredLine> added;
    std::vector<data::HistoryEntry> history;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool pays = now.pays(i, confirmed);
        const std::string number = pays ? now.cheques[*now.result.lines[i].cheque].number : std::string();
        // A matched line is recorded as matched by number. The only other paying outcome, a
        // confirmed offer, is recorded as matched by payee.
        const char* kind = now.result.lines[i].outcome == MatchOutcome::Matched ? data::matchkind::kNumber
                                                                                 : data::matchkind::kPayee;
        // A new keyed line is inserted, carrying its cheque when it pays one.
        if (!now.keys[i].empty() && !now.stored[i]) {
            const StatementLine& l = lines[i];
            data::StoredLine s;
            s.bankDh = now.account.id;
            s.key = now.keys[i];
            s.bookedOn = isoDate(*l.date);
            s.reference = l.reference;
            if (l.debit) s.debitFen = l.debit->count();
            if (l.credit) s.creditFen = l.credit->count();
            s.counterparty = l.counterparty;
            s.memo = l.memo;
            s.sourceFile = now.file;
            s.importedAt = at;
            s.operatorName = who;
            if (pays) s.chequeNumber = number, s.matchKind = kind;
            added.push_back(std::move(s));
        } else if (pays && now.stored[i]) {
            data::matchStoredLine(db_, now.stored[i]->id, number, kind);
        }
        // Each paid cheque gets a history entry, state Printed to Paid with the line's date, and
        // its number is reported in applied.paid.
        if (!pays) continue;
        data::HistoryEntry h;
        h.chequeRow = now.chequeRows[*now.result.lines[i].cheque];
        h.chequeNumber = number;
        h.changedAt = at;
        h.operatorName = who;
        h.action = data::historyaction::kPaid;
        h.changes = {{"状态", data::stateName(data::ChequeState::Printed),
                      fmt::format("{} {}", data::stateName(data::ChequeState::Paid), isoDate(*lines[i].date))}};
        history.push_back(std::move(h));
        applied.paid.push_back(number);
    }
    // The new lines and the history are written together after the loop, inside the caller's
    // transaction.
    data::appendStatementLines(db_, added);
    data::appendHistory(db_, std::span<data::HistoryEntry>(history));
    // The mapping is written only when examine marked it new, meaning the caller gave one that
    // differs from the stored one.
    if (now.mappingIsNew) {
        data::setStatementFormat(db_, now.account.id, mappingToJson(now.mapping));
        applied.mappingStored = true;
    }
    applied.linesStored = added.size();
    return applied;
}

// ---- Words ----

const char* outcomeWord(MatchOutcome outcome)
{
    // The words of the command line, one for each outcome.
    switch (outcome) {
    case MatchOutcome::Matched: return "matched";
    case MatchOutcome::Offered: return "offered";
    case MatchOutcome::Ambiguous: return "ambiguous";
    case MatchOutcome::Unmatched: return "unmatched";
    case MatchOutcome::AlreadyRecorded: return "recorded";
    case MatchOutcome::PaidOnAnotherDay: return "paid-on-another-day";
    case MatchOutcome::PaidTwice: return "paid-twice";
    case MatchOutcome::Voided: return "voided";
    case MatchOutcome::NotPrinted: return "not-printed";
    case MatchOutcome::Credit: return "credit";
    case MatchOutcome::Unreadable: return "unreadable";
    case MatchOutcome::WrongDate: return "wrong-date";
    case MatchOutcome::NumberHeldTwice: return "number-held-twice";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

// The captions the window and the summary show, one for each outcome.
const char* outcomeCaption(MatchOutcome outcome)
{
    switch (outcome) {
    case MatchOutcome::Matched: return "已匹配";
    case MatchOutcome::Offered: return "待确认";
    case MatchOutcome::Ambiguous: return "多张相符";
    case MatchOutcome::Unmatched: return "未匹配";
    case MatchOutcome::AlreadyRecorded: return "已登记";
    case MatchOutcome::PaidOnAnotherDay: return "他日已兑付";
    case MatchOutcome::PaidTwice: return "重复兑付";
    case MatchOutcome::Voided: return "已作废";
    case MatchOutcome::NotPrinted: return "未打印";
    case MatchOutcome::Credit: return "收入";
    case MatchOutcome::Unreadable: return "无法读取";
    case MatchOutcome::WrongDate: return "日期有误";
    case MatchOutcome::NumberHeldTwice: return "号码重复";
    }
    return "";
}

std::string findingText(const Reconciliation& r, std::size_t i)
{
    const StatementLine& line = r.statement.lines[i];
    const LineMatch& m = r.result.lines[i];
    // The number shown is the cheque's when there is one, else the number a stored line was
    // matched with, else empty.
    const ChequeRecord* cheque = m.cheque ? &r.cheques[*m.cheque] : nullptr;
    const std::string number = cheque ? cheque->number : r.stored[i] ? r.stored[i]->chequeNumber : std::string();
    const std::string amount = line.debit ? line.debit->moneyText() : std::string();
    switch (m.outcome) {
    case MatchOutcome::Matched: return fmt::format("支票 {} 号码与金额 {} 相符", number, amount);
    case MatchOutcome::Offered: {
        // The Offered outcome always carries its cheque, which is dereferenced here for the issue
        // date.
        std::string text = fmt::format("支票 {} 金额 {} 与收款单位相符(出票日期 {})", number, amount,
                                       isoDate(cheque->issued));
        // A reference that differs from the cheque's number, as numbers compare, is pointed out
        // before the operator confirms.
        if (!line.reference.empty() && numberForm(line.reference) != numberForm(number))
            text += fmt::format(",但本行的号码“{}”与支票号码不同", line.reference);
        return text + ",请确认";
    }
    case MatchOutcome::WrongDate:
        // Too early means booked before the issue. The other case is a date after today, with the
        // cheque's part of the sentence added only when there is a cheque.
        if (cheque && line.date && *line.date < cheque->issued)
            return fmt::format("支票 {} 号码与金额 {} 相符,但本行日期 {} 早于出票日期 {},不登记,请核对日期", number,
                               amount, isoDate(*line.date), isoDate(cheque->issued));
        return fmt::format("{}本行日期 {} 晚于今天,不登记,请核对日期",
                           cheque ? fmt::format("支票 {} 号码与金额 {} 相符,但", number, amount) : std::string(),
                           line.date ? isoDate(*line.date) : std::string());
    case MatchOutcome::NumberHeldTwice:
        return fmt::format("有 {} 张支票的号码都是“{}”,无法确定兑付的是哪一张,不登记,请先在支票窗口中更正号码",
                           m.sharedBy, m.sharedNumber);
    case MatchOutcome::Ambiguous:
        return fmt::format("相符的支票有 {} 张:{},请核对", m.candidates.size(), listNumbers(r, m.candidates, "、"));
    case MatchOutcome::Unmatched: {
        // A paying line without a cheque number comes from refuseChequesNamedElsewhere, a stored
        // line that paid nothing. One with a number comes from a line that paid the cheque on the
        // same day.
        if (r.paidBy[i] && r.paidBy[i]->chequeNumber.empty())
            return fmt::format("金额与收款单位相同的支票 {} 已见于 {} 导入的 {} 一行,本行不登记",
                               numberForm(r.paidBy[i]->reference), r.paidBy[i]->importedAt.substr(0, 16),
                               r.paidBy[i]->bookedOn);
        if (r.paidBy[i])
            return fmt::format("金额与收款单位相同的支票 {} 已由 {} 导入的一行于当日兑付", r.paidBy[i]->chequeNumber,
                               r.paidBy[i]->importedAt.substr(0, 16));
        if (m.paidOnAnotherDay) {
            const ChequeRecord& paid = r.cheques[*m.paidOnAnotherDay];
            return fmt::format("金额与收款单位相同的支票 {} 已于 {} 兑付,本行不登记", paid.number,
                               paid.paidOn ? isoDate(*paid.paidOn) : std::string("他日"));
        }
        // Each cheque with the line's reference as its number but another amount is named.
        // Example: reference 0012 and cheque 12 of 500.00 add ";支票 12 号码相同但金额为 500.00".
        std::string text = "没有号码与金额、或金额与收款单位相符的支票";
        const std::string reference = numberForm(line.reference);
        if (!reference.empty())
            for (const ChequeRecord& c : r.cheques)
                if (numberForm(c.number) == reference)
                    text += fmt::format(";支票 {} 号码相同但金额为 {}", c.number, c.amount.moneyText());
        return text;
    }
    case MatchOutcome::AlreadyRecorded:
        if (r.stored[i])
            return fmt::format("支票 {} 已登记于 {} 兑付({} 导入)", number, r.stored[i]->bookedOn,
                               r.stored[i]->importedAt.substr(0, 16));
        return fmt::format("支票 {} 已登记兑付", number);
    case MatchOutcome::PaidOnAnotherDay:
        return fmt::format("支票 {} 已于 {} 兑付,本行不登记", number,
                           cheque && cheque->paidOn ? isoDate(*cheque->paidOn) : std::string("他日"));
    case MatchOutcome::PaidTwice:
        if (r.paidBy[i] && r.paidBy[i]->chequeNumber.empty())
            return fmt::format("支票 {} 也见于 {} 导入的 {} 一行,是否重复兑付?本行不登记", number,
                               r.paidBy[i]->importedAt.substr(0, 16), r.paidBy[i]->bookedOn);
        if (r.paidBy[i])
            return fmt::format("支票 {} 已由 {} 导入的一行兑付,是否重复兑付?本行不登记", number,
                               r.paidBy[i]->importedAt.substr(0, 16));
        return fmt::format("支票 {} 在第 {} 行重复出现,是否重复兑付?均不登记", number, listRows(r, m));
    case MatchOutcome::Voided: return fmt::format("支票 {} 已作废,不登记", number);
    case MatchOutcome::NotPrinted: return fmt::format("支票 {} 尚未打印,不登记", number);
    case MatchOutcome::Credit: return line.credit ? fmt::format("收入 {}", line.credit->moneyText()) : "没有支出金额";
    case MatchOutcome::Unreadable: {
        std::string text;
        // Each problem of the line: an unrecognised date, or an amount field with the reason its
        // amount failed, joined with ";".
        for (const LineProblem& p : line.problems) {
            const std::string what = p.field == StatementField::Date
                                         ? fmt::format("日期“{}”无法识别", p.text)
                                         : fmt::format("{}金额“{}”{}", fieldCaption(p.field), p.text,
                                                       amountFaultCaption(p.fault));
            text += (text.empty() ? "" : ";") + what;
        }
        return text;
    }
    }
    return {};
}

std::string linesSummary(const Reconciliation& r)
{
    if (r.statement.lines.empty()) return kNoStatementLines;
    // The std::map keeps the outcomes in the enumeration's order, so the summary lists them in a
    // fixed order.
    std::map<MatchOutcome, int> counts;
    for (const LineMatch& m : r.result.lines) ++counts[m.outcome];
    std::string text = fmt::format("共 {} 行:", r.statement.lines.size());
    bool first = true;
    for (const auto& [outcome, n] : counts) {
        text += fmt::format("{}{} {}", first ? "" : ",", outcomeCaption(outcome), n);
        first = false;
    }
    // Lines that cannot be read are never imported: the count of those not yet imported is of the others.
    const int unreadable = counts.contains(MatchOutcome::Unreadable) ? counts.at(MatchOutcome::Unreadable) : 0;
    if (unreadable == 0)
        text += fmt::format(";其中 {} 行尚未导入。", r.newLineCount());
    else
        text += fmt::format(";无法读取的 {} 行不导入,其余 {} 行中 {} 行尚未导入。", unreadable,
                            r.statement.lines.size() - std::size_t(unreadable), r.newLineCount());
    return text;
}

} // namespace pemvora::app
