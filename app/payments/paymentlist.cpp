// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/payments/paymentlist.h"

#include "app/capitals/writtenamount.h"
#include "app/cheque/chequefields.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/listnames.h"
#include "app/data/sqlvalue.h"
#include "app/statement/halfwidth.h"
#include "app/statement/statement.h"
#include "app/templates/chequeform.h"
#include "platform/file/safe_file.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/text/gbkrefusal.h"

#include <fmt/format.h>

#include <QString>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pemvora::app {

namespace {

using namespace std::chrono;

// After the statement that a row's payee is not listed, while the row waits
// for its answers: the window's button adds it.
constexpr const char* kHowToAddPayee = ",选中这一行按“增加收款单位”可在保存支票时把它增加到列表";

// The names lists give each column, most usual first.
const std::array<std::vector<std::string>, kPaymentFieldCount> kNames{{
    {"收款单位", "收款人", "收款单位名称", "收款人名称", "收款人全称", "收款方"},
    {"金额", "付款金额", "支付金额", "支票金额"},
    {"用途", "付款用途", "款项用途"},
    {"日期", "出票日期", "付款日期"},
    {"支票号码", "支票号", "票据号码"},
    {"附加信息", "备注"},
    {"开户银行", "开户行", "收款人开户银行", "收款单位开户银行", "收款人开户行"},
    {"账号", "帐号", "收款人账号", "收款人帐号", "收款单位账号", "收款单位帐号", "收款账号"},
}};

constexpr std::array<const char*, kPaymentFieldCount> kCaptions{"收款单位", "金额",     "用途",     "日期",
                                                                "支票号码", "附加信息", "开户银行", "账号"};

// Texts in the payee column that mark a row of totals, not a payment.
const std::array<std::string, 3> kTotals{"合计", "总计", "小计"};

// The columns that the rows from `first` to `last` name; a field's most
// usual name wins, then the leftmost column (a merged header cell names
// every column it spans: the first is taken).
std::array<std::optional<std::size_t>, kPaymentFieldCount> columnsOf(const sheets::Sheet& sheet, std::size_t first,
                                                                     std::size_t last)
{
    std::array<std::optional<std::size_t>, kPaymentFieldCount> columns;
    std::array<std::size_t, kPaymentFieldCount> rank;
    rank.fill(SIZE_MAX);
    for (std::size_t r = first; r <= last && r < sheet.rows.size(); ++r) {
        std::size_t width = sheet.rows[r].size();
        for (const sheets::CellRange& m : sheet.merged)
            if (m.firstRow <= r && r <= m.lastRow) width = std::max(width, m.lastColumn + 1);
        for (std::size_t c = 0; c < width; ++c) {
            const sheets::Cell& cell = sheet.merged.empty() ? sheet.cell(r, c) : sheet.shownCell(r, c);
            if (cell.kind != sheets::CellKind::Text) continue;
            const HeaderForms forms = headerForms(cell.text);
            for (std::size_t f = 0; f < kPaymentFieldCount; ++f)
                for (std::size_t n = 0; n < kNames[f].size() && n < rank[f]; ++n)
                    if (kNames[f][n] == forms.whole || kNames[f][n] == forms.withoutUnit) {
                        rank[f] = n;
                        columns[f] = c;
                        break;
                    }
        }
    }
    return columns;
}

std::string rowList(const std::vector<std::size_t>& rows)
{
    std::string s;
    for (const std::size_t r : rows) s += (s.empty() ? "" : "、") + std::to_string(r);
    return s;
}

std::string nameKey(std::string_view name) { return halfWidthForm(name, Blanks::Collapse); }

// Digits as half-width digits; nothing when the text is not digits alone.
std::optional<std::string> numberDigits(std::string_view text)
{
    std::string n = halfWidthForm(text, Blanks::Drop);
    if (n.empty() || n.size() > 18 || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return n;
}

void judgeOwnCells(PaymentRow& row, const sheets::Cell& amountCell, const sheets::Cell& dateCell)
{
    const auto refuse = [&](RowFault fault, std::string text) { row.findings.push_back({fault, std::move(text)}); };
    if (row.text(PaymentField::Payee).empty()) refuse(RowFault::NoPayee, "没有收款单位");

    const WrittenAmount amount = readAmountCell(amountCell);
    const std::string& written = row.text(PaymentField::Amount);
    if (amount.fault == AmountFault::Blank) refuse(RowFault::Amount, "没有金额");
    else if (amount.fault != AmountFault::None && written.empty())
        refuse(RowFault::Amount, fmt::format("金额{}", amountFaultCaption(amount.fault)));
    else if (amount.fault != AmountFault::None)
        refuse(RowFault::Amount, fmt::format("金额“{}”{}", written, amountFaultCaption(amount.fault)));
    else if (amount.fen->count() == 0) refuse(RowFault::Amount, fmt::format("金额“{}”为零", written));
    else if (*amount.fen >= kFenBeyondForm)
        refuse(RowFault::BeyondForm, fmt::format("金额“{}”超出支票能填写的 99,999,999.99 元", written));
    else row.amount = amount.fen;

    if (!dateCell.empty()) {
        row.date = readStatementDate(dateCell);
        if (!row.date)
            refuse(RowFault::Date, fmt::format("日期“{}”不存在或无法识别", row.text(PaymentField::Date)));
    }

    for (std::size_t f = 0; f < kPaymentFieldCount; ++f) {
        // The amount, the date and the number are read, and print in the
        // form's own way: only the texts that print as written must be GBK
        // ("¥1234.5" is an amount, though GBK has no "¥").
        const PaymentField field = PaymentField(f);
        const bool printsAsWritten =
            field != PaymentField::Amount && field != PaymentField::Date && field != PaymentField::Number;
        // A quoted CSV cell may hold a tab or a line break: stored, it would
        // split the payee list's row and the cheque's line.
        if (const std::optional<char32_t> c = data::firstControlCharacter(row.texts[f]))
            refuse(RowFault::ControlCharacter,
                   fmt::format("{}中有{},支票上无法打印", kCaptions[f], data::controlCharacterName(*c)));
        else if (const std::optional<char32_t> c =
                     printsAsWritten ? text::firstCharacterGbkCannotHold(row.texts[f]) : std::nullopt)
            refuse(RowFault::NotGbk, fmt::format("{}“{}”中的字符{}不是 GBK 字符,支票上无法打印", kCaptions[f],
                                                 row.texts[f], text::characterName(*c)));
    }

    // The stub prints the note on one line: a longer one would be stored and
    // then refused at every print.
    if (const std::size_t characters = QString::fromStdString(row.text(PaymentField::Note)).toUcs4().size();
        characters > static_cast<std::size_t>(templates::kStubNoteCharacters))
        refuse(RowFault::NoteTooLong, fmt::format("附加信息有 {} 个字,支票存根只能打印 {} 个字", characters,
                                                  templates::kStubNoteCharacters));

    if (const std::string& given = row.text(PaymentField::Number); !given.empty()) {
        if (const std::optional<std::string> digits = numberDigits(given)) row.number = *digits;
        else refuse(RowFault::NumberNotDigits, fmt::format("支票号码“{}”不是 1 至 18 位数字", given));
    }
}

// The same payee and amount on several rows, and a number given twice.
void judgeRowsTogether(std::vector<PaymentRow>& rows)
{
    std::map<std::pair<std::string, std::int64_t>, std::vector<std::size_t>> byPayment;
    std::map<std::string, std::vector<std::size_t>> byNumber;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].amount && !rows[i].text(PaymentField::Payee).empty())
            byPayment[{nameKey(rows[i].text(PaymentField::Payee)), rows[i].amount->count()}].push_back(i);
        if (!rows[i].number.empty()) byNumber[rows[i].number].push_back(i);
    }
    // Each row names at most this many of the others: a list of thousands of
    // one payment would otherwise take memory by the square of their number.
    constexpr std::size_t kMostOthersNamed = 20;
    for (const auto& [payment, same] : byPayment) {
        if (same.size() < 2) continue;
        for (const std::size_t i : same) {
            std::vector<std::size_t> others, otherRows;
            for (const std::size_t o : same) {
                if (o == i) continue;
                if (others.size() == kMostOthersNamed) break;
                others.push_back(o), otherRows.push_back(rows[o].row);
            }
            const std::size_t unnamed = same.size() - 1 - others.size();
            rows[i].sameAs = others;
            rows[i].findings.push_back(
                {RowFault::Duplicate,
                 fmt::format("与第 {} 行{}收款单位和金额相同,选中这一行按“都付”可每行各开一张支票", rowList(otherRows),
                             unnamed > 0 ? fmt::format("及另外 {} 行", unnamed) : std::string())});
        }
    }
    for (const auto& [number, same] : byNumber) {
        if (same.size() < 2) continue;
        // One text for the whole group, its rows named up to the same bound.
        std::vector<std::size_t> named;
        for (const std::size_t i : same) {
            if (named.size() == kMostOthersNamed + 1) break;
            named.push_back(rows[i].row);
        }
        const std::size_t unnamed = same.size() - named.size();
        const std::string text = fmt::format("支票号码“{}”在第 {} 行{}重复", number, rowList(named),
                                             unnamed > 0 ? fmt::format("及另外 {} 行", unnamed) : std::string());
        for (const std::size_t i : same) rows[i].findings.push_back({RowFault::NumberTwice, text});
    }
}

// The names of a reference list by the form they compare in, and their ids.
struct Listed {
    std::string name;
    Value id;
};
std::unordered_map<std::string, Listed> readListed(data::Connection& db, const char* sql,
                                                   std::vector<std::string>* names = nullptr)
{
    std::unordered_map<std::string, Listed> listed;
    data::Statement s = db.prepare(sql);
    while (s.step()) {
        if (s.kind(0) == data::CellKind::Null || s.kind(1) == data::CellKind::Null) continue;
        std::string name(s.text(0));
        // A name stored twice names its first row, as the cheque window finds it.
        if (listed.try_emplace(nameKey(name), Listed{name, s.value(1)}).second && names) names->push_back(name);
    }
    return listed;
}

// A payee's bank and account, as the deposit slip prints them.
struct PayeeAccount {
    std::string bank, account;
};
constexpr std::array kAccountFields = {PaymentField::PayeeBank, PaymentField::PayeeAccount};

// The forms a bank's name and an account number compare in: "6222 0210"
// is "62220210".
std::string accountFieldKey(PaymentField field, std::string_view text)
{
    return halfWidthForm(text, field == PaymentField::PayeeAccount ? Blanks::Drop : Blanks::Collapse);
}

// The payee list's bank and account of each payee, by the name's form.
std::unordered_map<std::string, PayeeAccount> readPayeeAccounts(data::Connection& db)
{
    std::unordered_map<std::string, PayeeAccount> accounts;
    data::Statement s = db.prepare("SELECT skdw, dw_yh, dw_zh FROM skdw ORDER BY rowid");
    while (s.step())
        if (s.kind(0) != data::CellKind::Null)
            accounts.try_emplace(nameKey(s.text(0)), PayeeAccount{withoutEndBlanks(s.value(1).toText()),
                                                                  withoutEndBlanks(s.value(2).toText())});
    return accounts;
}

// The bank and the account a new payee is added with: of each, the one
// that the list's rows give (rows that give two are refused), from any row of
// the payee (one refused for its date gives them too) whose cells can be
// stored.
std::unordered_map<std::string, PayeeAccount> newPayeeAccounts(const PaymentReview& r)
{
    std::unordered_map<std::string, PayeeAccount> accounts;
    for (const PaymentRow& row : r.list.rows) {
        if (row.has(RowFault::ControlCharacter) || row.has(RowFault::NotGbk)) continue;
        PayeeAccount& a = accounts[nameKey(row.text(PaymentField::Payee))];
        if (a.bank.empty()) a.bank = row.text(PaymentField::PayeeBank);
        if (a.account.empty()) a.account = row.text(PaymentField::PayeeAccount);
    }
    return accounts;
}

std::set<std::string> readNumbers(data::Connection& db, const char* sql)
{
    std::set<std::string> numbers;
    data::Statement s = db.prepare(sql);
    while (s.step())
        if (s.kind(0) != data::CellKind::Null) numbers.emplace(s.text(0));
    return numbers;
}

// Whether two reviews store the same: equal reviews store the same rows with
// the same numbers, payees and purposes.
bool sameReview(const PaymentReview& a, const PaymentReview& b)
{
    if (a.list.rows.size() != b.list.rows.size()) return false;
    for (std::size_t i = 0; i < a.list.rows.size(); ++i) {
        const PaymentRow& x = a.list.rows[i];
        const PaymentRow& y = b.list.rows[i];
        if (x.verdict() != y.verdict() || x.number != y.number || x.payee != y.payee || x.purpose != y.purpose
            || x.findings.size() != y.findings.size())
            return false;
        for (std::size_t f = 0; f < x.findings.size(); ++f)
            if (x.findings[f].fault != y.findings[f].fault) return false;
    }
    return true;
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

const char* paymentFieldCaption(PaymentField field) { return kCaptions[std::size_t(field)]; }

bool isQuestion(RowFault fault)
{
    return fault == RowFault::UnknownPayee || fault == RowFault::UnknownPurpose || fault == RowFault::Duplicate;
}

const char* faultWord(RowFault fault)
{
    switch (fault) {
    case RowFault::UnknownPayee: return "unknown-payee";
    case RowFault::UnknownPurpose: return "unknown-purpose";
    case RowFault::Duplicate: return "duplicate";
    case RowFault::NoPayee: return "no-payee";
    case RowFault::Amount: return "amount";
    case RowFault::BeyondForm: return "beyond-form";
    case RowFault::Date: return "date";
    case RowFault::NotGbk: return "not-gbk";
    case RowFault::ControlCharacter: return "control-character";
    case RowFault::PayeeTooLong: return "payee-too-long";
    case RowFault::PayeeAccountDiffers: return "payee-account-differs";
    case RowFault::NoteTooLong: return "note-too-long";
    case RowFault::NumberNotDigits: return "number-not-digits";
    case RowFault::NumberStored: return "number-stored";
    case RowFault::NumberVoided: return "number-voided";
    case RowFault::NumberOfAnotherBook: return "number-of-another-book";
    case RowFault::NumberInNoBook: return "number-in-no-book";
    case RowFault::NumberTwice: return "number-twice";
    case RowFault::NoBlankNumber: return "no-blank-number";
    case RowFault::RefusedByOperator: return "refused";
    }
    return "";
}

const char* verdictCaption(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ready: return "可保存";
    case Verdict::Question: return "待确认";
    case Verdict::Refused: return "不保存";
    }
    return "";
}

bool PaymentRow::has(RowFault fault) const
{
    return std::any_of(findings.begin(), findings.end(), [&](const RowFinding& f) { return f.fault == fault; });
}

Verdict PaymentRow::verdict() const
{
    if (findings.empty()) return Verdict::Ready;
    const bool asked = std::all_of(findings.begin(), findings.end(), [](const RowFinding& f) { return isQuestion(f.fault); });
    return asked ? Verdict::Question : Verdict::Refused;
}

std::string PaymentRow::reasons() const
{
    std::string s;
    for (const RowFinding& f : findings) s += (s.empty() ? "" : "；") + f.text;
    return s;
}

// ---- Reading ----

PaymentList readPaymentList(const sheets::Sheet& sheet, const std::string& file)
{
    PaymentList list;
    list.file = file;
    list.sheet = sheet.name;
    std::size_t header = 0;
    for (; header < sheet.rows.size(); ++header) {
        list.columns = columnsOf(sheet, header, header);
        if (list.columns[std::size_t(PaymentField::Payee)] && list.columns[std::size_t(PaymentField::Amount)]) break;
    }
    if (header == sheet.rows.size()) {
        const auto names = [](PaymentField f) {
            std::string s;
            for (const std::string& n : kNames[std::size_t(f)]) s += (s.empty() ? "" : "/") + n;
            return s;
        };
        throw PaymentError(PaymentErrorKind::NoHeader,
                           fmt::format("'{}': the sheet '{}' has no row naming a payee column ({}) and an amount "
                                       "column ({})",
                                       file, sheet.name, names(PaymentField::Payee), names(PaymentField::Amount)));
    }
    // A header of two rows: cells merged down from the first, the names of
    // the second beneath a cell merged across ("收款人" over 开户银行 and 账号).
    // (An XLS file reports no merged cells: there the second row is one
    // that names a column the first does not, and has no payee or amount.)
    std::size_t headerEnd = header;
    for (const sheets::CellRange& m : sheet.merged)
        if (m.firstRow == header) headerEnd = std::max(headerEnd, m.lastRow);
    if (headerEnd == header && header + 1 < sheet.rows.size()) {
        const auto below = columnsOf(sheet, header + 1, header + 1);
        bool namesMore = false;
        for (std::size_t f = 0; f < kPaymentFieldCount; ++f) namesMore = namesMore || (below[f] && !list.columns[f]);
        const auto blank = [&](PaymentField f) { return sheet.cell(header + 1, *list.columns[std::size_t(f)]).empty(); };
        if (namesMore && blank(PaymentField::Payee) && blank(PaymentField::Amount)) headerEnd = header + 1;
    }
    if (headerEnd > header) list.columns = columnsOf(sheet, header, headerEnd);
    list.headerRow = header + 1;

    const auto cellOf = [&](std::size_t r, PaymentField f) -> const sheets::Cell& {
        static const sheets::Cell none;
        const std::optional<std::size_t>& c = list.columns[std::size_t(f)];
        if (!c) return none;
        return sheet.merged.empty() ? sheet.cell(r, *c) : sheet.shownCell(r, *c);
    };
    for (std::size_t r = headerEnd + 1; r < sheet.rows.size(); ++r) {
        PaymentRow row;
        row.row = r + 1;
        bool any = false;
        for (std::size_t f = 0; f < kPaymentFieldCount; ++f) {
            row.texts[f] = withoutEndBlanks(cellOf(r, PaymentField(f)).text);
            any = any || !row.texts[f].empty() || cellOf(r, PaymentField(f)).kind == sheets::CellKind::FormulaWithoutValue;
        }
        if (!any) continue;
        const std::string payee = halfWidthForm(row.text(PaymentField::Payee), Blanks::Drop);
        if (std::find(kTotals.begin(), kTotals.end(), payee) != kTotals.end()) continue;
        judgeOwnCells(row, cellOf(r, PaymentField::Amount), cellOf(r, PaymentField::Date));
        row.payee = row.text(PaymentField::Payee);
        row.purpose = row.text(PaymentField::Purpose);
        list.rows.push_back(std::move(row));
    }
    if (list.rows.empty())
        throw PaymentError(PaymentErrorKind::NoRows,
                           fmt::format("'{}': the sheet '{}' lists no payment below its header (row {})", file,
                                       sheet.name, list.headerRow));
    judgeRowsTogether(list.rows);
    for (PaymentRow& row : list.rows) row.ownFindings = row.findings;
    return list;
}

PaymentList readPaymentFile(const std::string& path, const std::optional<std::string>& sheet)
{
    sheets::ReadOptions options;
    options.sheet = sheet;
    sheets::Workbook workbook;
    try {
        workbook = sheets::readWorkbook(path, options);
    } catch (const sheets::SheetError& e) {
        throw PaymentError(PaymentErrorKind::File, e.what());
    }
    if (workbook.sheets.empty())
        throw PaymentError(PaymentErrorKind::NoHeader, fmt::format("'{}' holds no sheet", path));
    return readPaymentList(workbook.sheets.front(), path);
}

// ---- Review ----

std::size_t PaymentReview::count(Verdict verdict) const
{
    return static_cast<std::size_t>(std::count_if(list.rows.begin(), list.rows.end(),
                                                  [&](const PaymentRow& r) { return r.verdict() == verdict; }));
}

std::vector<std::size_t> PaymentReview::readyRows() const
{
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        if (list.rows[i].verdict() == Verdict::Ready) ready.push_back(i);
    return ready;
}

PaymentImporter::PaymentImporter(data::TData& data, std::function<std::string()> operatorName,
                                 std::function<DateTime()> now)
    : data_(data), operatorName_(std::move(operatorName)), now_(std::move(now))
{
    if (!now_) now_ = localDateTimeNow;
}

year_month_day PaymentImporter::today() const
{
    const DateParts d = decodeDate(now_());
    return year_month_day{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))};
}

PaymentReview PaymentImporter::review(const BankAccount& account, int chequeType, year_month_day date,
                                      PaymentList list, const PaymentChoices& choices)
{
    PaymentReview r;
    r.account = account;
    r.chequeType = chequeType;
    r.date = date;
    r.list = std::move(list);
    r.choices = choices;
    judge(r);
    return r;
}

PaymentReview PaymentImporter::reviewAgain(const PaymentReview& shown, const PaymentChoices& choices)
{
    return review(shown.account, shown.chequeType, shown.date, shown.list, choices);
}

void PaymentImporter::judge(PaymentReview& r)
{
    data::Connection& db = data_.ADO1;
    const auto payees = readListed(db, "SELECT skdw, dw_dh FROM skdw ORDER BY rowid");
    const auto purposes = readListed(db, "SELECT ytmc, ytdh FROM YT ORDER BY rowid", &r.purposeNames);
    const std::set<std::string> stored = readNumbers(db, "SELECT zphm FROM ZPJE");
    const std::set<std::string> voided = readNumbers(db, "SELECT cheque_number FROM voided_number");
    const std::vector<data::ChequeBook> books = data::readBooks(db);
    const bool keepsBooks = std::any_of(books.begin(), books.end(), [&](const data::ChequeBook& b) {
        return b.bankId == r.account.id && b.chequeType == r.chequeType;
    });
    const char* typeName = data::chequeTypeName(r.chequeType);
    const PaymentChoices& choices = r.choices;
    // The forms the cheques print on: the account's template bank, and the
    // families of the type (a transfer cheque prints 普通 or 特殊).
    std::string templateBank;
    {
        data::Statement s = db.prepare("SELECT bank_mb FROM BANK WHERE bank_dh = ?");
        s.bind({Value(static_cast<long long>(r.account.id))});
        if (s.step() && s.kind(0) != data::CellKind::Null) templateBank = std::string(s.text(0));
    }
    const std::vector<TemplateFamily> families =
        r.chequeType == data::kCashCheque ? std::vector{TemplateFamily::Cash}
                                          : std::vector{TemplateFamily::Carry, TemplateFamily::ACarry};
    // A transfer cheque is paid in with a deposit slip, where the account has
    // one: its payee box must hold the name too.
    const bool slipPrinted =
        r.chequeType != data::kCashCheque && payeeRoom_->hasTemplateFile(templateBank, TemplateFamily::Deposit);
    const std::array slipFamily = {TemplateFamily::Deposit};
    struct Fit {
        std::size_t onCheque, onSlip;   // the characters that print whole
    };
    std::map<std::string, Fit> fitting;   // by payee: a list names a payee many times

    // A new payee is added with one bank and one account: rows that give it
    // two are refused, each naming the first two that differ.
    const std::unordered_map<std::string, PayeeAccount> listedAccounts = readPayeeAccounts(db);
    std::map<std::pair<std::string, PaymentField>, std::string> accountsDiffer;   // by payee and field: the text
    {
        std::map<std::pair<std::string, PaymentField>, std::size_t> firstGiven;   // the row that gave it first
        for (std::size_t i = 0; i < r.list.rows.size(); ++i) {
            const PaymentRow& row = r.list.rows[i];
            const std::string payee = nameKey(row.text(PaymentField::Payee));
            if (payee.empty() || payees.contains(payee)) continue;
            for (const PaymentField field : kAccountFields) {
                const std::string& text = row.text(field);
                if (text.empty() || accountsDiffer.contains({payee, field})) continue;
                const auto [first, isFirst] = firstGiven.try_emplace({payee, field}, i);
                const PaymentRow& other = r.list.rows[first->second];
                if (!isFirst && accountFieldKey(field, other.text(field)) != accountFieldKey(field, text))
                    accountsDiffer[{payee, field}] = fmt::format(
                        "新收款单位“{}”的{}第 {} 行是“{}”,第 {} 行是“{}”,无法确定增加哪一个,请在清单中改成一致",
                        other.text(PaymentField::Payee), kCaptions[std::size_t(field)], other.row, other.text(field),
                        row.row, text);
            }
        }
    }

    std::set<std::string> given;
    for (std::size_t i = 0; i < r.list.rows.size(); ++i) {
        PaymentRow& row = r.list.rows[i];
        const auto refuse = [&](RowFault fault, std::string text) { row.findings.push_back({fault, std::move(text)}); };
        // What the row holds by itself was judged when it was read; what the
        // database and the operator say is judged now, each time afresh.
        row.findings = row.ownFindings;
        if (choices.keepEveryDuplicate || choices.duplicatesKept.contains(i))
            std::erase_if(row.findings, [](const RowFinding& f) { return f.fault == RowFault::Duplicate; });
        row.number = numberDigits(row.text(PaymentField::Number)).value_or(std::string());
        row.numberFromBook = false;

        const std::string& payee = row.text(PaymentField::Payee);
        row.payee = payee;
        if (!payee.empty()) {
            if (const auto p = payees.find(nameKey(payee)); p != payees.end()) row.payee = p->second.name;
            else if (!choices.addEveryPayee && !choices.payeesToAdd.contains(payee))
                refuse(RowFault::UnknownPayee, fmt::format("收款单位“{}”不在收款单位列表中", payee));
            // The deposit slip prints the payee list's bank and account:
            // the list's must be those, or one for a new payee.
            const auto listed = listedAccounts.find(nameKey(payee));
            for (const PaymentField field : kAccountFields) {
                const std::string& text = row.text(field);
                const char* caption = kCaptions[std::size_t(field)];
                if (listed == listedAccounts.end()) {
                    if (const auto d = accountsDiffer.find({nameKey(payee), field}); d != accountsDiffer.end())
                        refuse(RowFault::PayeeAccountDiffers, d->second);
                    continue;
                }
                const std::string& stored =
                    field == PaymentField::PayeeBank ? listed->second.bank : listed->second.account;
                if (text.empty() || accountFieldKey(field, text) == accountFieldKey(field, stored)) continue;
                if (stored.empty())
                    refuse(RowFault::PayeeAccountDiffers,
                           fmt::format("收款单位列表中“{}”没有{},清单中的“{}”不会保存,请先在收款单位列表中填写,"
                                       "或删去清单中的{}",
                                       row.payee, caption, text, caption));
                else
                    refuse(RowFault::PayeeAccountDiffers,
                           fmt::format("{}“{}”与收款单位列表中“{}”的“{}”不同,请改正清单或收款单位列表", caption, text,
                                       row.payee, stored));
            }
        }
        // The name printed (the list's, when listed) must print whole.
        if (!row.payee.empty() && !row.has(RowFault::NotGbk) && !row.has(RowFault::ControlCharacter)) {
            const std::size_t characters = static_cast<std::size_t>(QString::fromStdString(row.payee).toUcs4().size());
            auto fit = fitting.find(row.payee);
            if (fit == fitting.end()) {
                const std::size_t onCheque = payeeRoom_->charactersThatFit(templateBank, families, row.payee);
                const std::size_t onSlip = slipPrinted && onCheque == characters
                                               ? payeeRoom_->charactersThatFit(templateBank, slipFamily, row.payee)
                                               : characters;
                fit = fitting.emplace(row.payee, Fit{onCheque, onSlip}).first;
            }
            const auto tooLong = [&](const char* form, std::size_t fitting) {
                refuse(RowFault::PayeeTooLong,
                       fmt::format("收款单位“{}”有 {} 个字,{}上的收款人栏只能打印前 {} 个字,请缩短名称或在“打印修改”中加大栏位",
                                   row.payee, characters, form, fitting));
            };
            if (fit->second.onCheque < characters) tooLong("支票", fit->second.onCheque);
            else if (fit->second.onSlip < characters) tooLong("进账单", fit->second.onSlip);
        }
        const auto chosen = choices.purposes.find(i);
        const std::string& purpose = chosen != choices.purposes.end() ? chosen->second : row.text(PaymentField::Purpose);
        row.purpose = purpose;
        if (const auto p = purposes.find(nameKey(purpose)); !purpose.empty() && p != purposes.end())
            row.purpose = p->second.name;
        else if (purpose.empty()) refuse(RowFault::UnknownPurpose, "没有用途,请从用途列表中选择");
        else refuse(RowFault::UnknownPurpose, fmt::format("用途“{}”不在用途列表中,请从列表中选择", purpose));

        if (!row.number.empty()) {
            given.insert(row.number);
            if (voided.contains(row.number))
                refuse(RowFault::NumberVoided, fmt::format("支票号码“{}”已作废,不能再使用", row.number));
            else if (stored.contains(row.number))
                refuse(RowFault::NumberStored, fmt::format("支票号码“{}”已有支票保存", row.number));
            const auto book = std::find_if(books.begin(), books.end(),
                                           [&](const data::ChequeBook& b) { return b.indexOf(row.number).has_value(); });
            if (book != books.end() && (book->bankId != r.account.id || book->chequeType != r.chequeType))
                refuse(RowFault::NumberOfAnotherBook, fmt::format("支票号码“{}”属于{},与所选的帐号或支票类型不符",
                                                                  row.number, data::describeBook(db, *book)));
            else if (book == books.end() && keepsBooks)
                refuse(RowFault::NumberInNoBook,
                       fmt::format("支票号码“{}”不在该帐号的{}支票簿中", row.number, typeName));
        }
        if (choices.refused.contains(i)) refuse(RowFault::RefusedByOperator, "操作员选择不保存此行");
        // A row that waits for its answers says how its payee is added; one
        // refused for another reason has no payee to add.
        if (row.verdict() == Verdict::Question)
            for (RowFinding& f : row.findings)
                if (f.fault == RowFault::UnknownPayee) f.text += kHowToAddPayee;
    }

    // The ready rows without a number take the account's blank numbers in
    // the list's order (those that other rows give are not blank for them).
    std::vector<std::string> blanks = data::blankNumbers(db, static_cast<int>(r.account.id), r.chequeType);
    std::erase_if(blanks, [&](const std::string& n) { return given.contains(n); });
    std::size_t next = 0;
    for (PaymentRow& row : r.list.rows) {
        if (row.verdict() != Verdict::Ready || !row.number.empty()) continue;
        if (next < blanks.size()) {
            row.number = blanks[next++];
            row.numberFromBook = true;
        } else {
            row.findings.push_back(
                {RowFault::NoBlankNumber,
                 keepsBooks ? fmt::format("帐号“{}”的{}支票簿已经没有空白支票,请登记新的支票簿或在清单中填写支票号码",
                                          r.account.shown(), typeName)
                            : fmt::format("帐号“{}”没有{}支票簿,请登记支票簿或在清单中填写支票号码",
                                          r.account.shown(), typeName)});
        }
    }
}

// ---- Storing ----

StoredPayments PaymentImporter::write(const PaymentReview& r)
{
    data::Connection& db = data_.ADO1;
    StoredPayments result;
    const std::string at = data::dateTimeToSql(now_());
    const std::string who = operatorName_ ? operatorName_() : std::string();

    // The payees agreed to, once each, with their bank and account for the deposit slip.
    auto payees = readListed(db, "SELECT skdw, dw_dh FROM skdw ORDER BY rowid");
    const std::unordered_map<std::string, PayeeAccount> accounts = newPayeeAccounts(r);
    for (const std::size_t i : r.readyRows()) {
        const PaymentRow& row = r.list.rows[i];
        if (payees.contains(nameKey(row.payee))) continue;
        const int id = data_.addPayee(row.payee);
        const std::string& bank = accounts.at(nameKey(row.payee)).bank;
        const std::string& account = accounts.at(nameKey(row.payee)).account;
        if (!bank.empty() || !account.empty())
            db.execute("UPDATE skdw SET dw_yh = ?, dw_zh = ? WHERE dw_dh = ?",
                       {bank.empty() ? Value::null() : Value(bank), account.empty() ? Value::null() : Value(account),
                        Value(id)});
        payees.emplace(nameKey(row.payee), Listed{row.payee, Value(id)});
        result.payeesAdded.push_back(row.payee);
    }
    const auto purposes = readListed(db, "SELECT ytmc, ytdh FROM YT ORDER BY rowid");

    std::vector<data::HistoryEntry> history;
    for (const std::size_t i : r.readyRows()) {
        const PaymentRow& row = r.list.rows[i];
        const year_month_day day = row.date.value_or(r.date);
        const DateTime issued = encodeDateTime({int(day.year()), int(unsigned(day.month())), int(unsigned(day.day()))},
                                               {0, 0, 0, 0});
        const Fen amount = *row.amount;
        const std::string& note = row.text(PaymentField::Note);
        const std::int64_t rowid = db.insert(
            "INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h, fjxx) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(static_cast<double>(amount.count()) / 100.0), Value(issued), Value(row.number), Value(r.chequeType),
             Value(static_cast<long long>(r.account.id)), purposes.at(nameKey(row.purpose)).id,
             payees.at(nameKey(row.payee)).id, note.empty() ? Value::null() : Value(note)});

        // The history row of a new cheque, as the cheque window's 保存 writes
        // it: every field, the payment password left empty as it is here.
        const ChequeFieldTexts fields{row.number,       isoDate(day),       data::chequeTypeName(r.chequeType),
                                      r.account.bank,   r.account.number,   row.payee,
                                      row.purpose,      amount.moneyText(), std::string(),
                                      note};
        data::HistoryEntry& entry = history.emplace_back();
        entry.chequeRow = rowid;
        entry.chequeNumber = row.number;
        entry.changedAt = at;
        entry.operatorName = who;
        entry.action = data::historyaction::kCreated;
        for (std::size_t f = 0; f < kChequeFields.size(); ++f)
            if (!fields[f].empty()) entry.changes.push_back({kChequeFields[f].caption, "", fields[f]});
        result.numbers.push_back(row.number);
    }
    data::appendHistory(db, std::span<data::HistoryEntry>(history));
    return result;
}

StoredPayments PaymentImporter::store(const PaymentReview& shown)
{
    data::Connection& db = data_.ADO1;
    data::Transaction transaction(db);
    // Other seats store cheques and payees one after the other: the numbers
    // read now stay free until this transaction ends.
    db.driver().lockForNumbering("ZPJE");
    db.driver().lockForNumbering("skdw");
    const PaymentReview now = reviewAgain(shown, shown.choices);
    if (!sameReview(shown, now))
        throw PaymentError(PaymentErrorKind::Changed,
                           fmt::format("The cheques, books or lists of the account {} were changed by another seat "
                                       "since '{}' was reviewed; nothing was stored. Review the list again",
                                       shown.account.shown(), shown.list.file));
    StoredPayments stored = write(now);
    transaction.commit();
    return stored;
}

StoredPayments PaymentImporter::importAtOnce(const BankAccount& account, int chequeType, year_month_day date,
                                             PaymentList list, const PaymentChoices& choices, bool partial,
                                             PaymentReview& review,
                                             const std::function<void(const PaymentReview&)>& beforeCommit)
{
    data::Connection& db = data_.ADO1;
    data::Transaction transaction(db);
    db.driver().lockForNumbering("ZPJE");
    db.driver().lockForNumbering("skdw");
    review = this->review(account, chequeType, date, std::move(list), choices);
    if (review.count(Verdict::Ready) == 0 || (!partial && review.count(Verdict::Ready) != review.list.rows.size()))
        return {};
    StoredPayments stored = write(review);
    if (beforeCommit) beforeCommit(review);
    transaction.commit();
    return stored;
}

// ---- The rows not stored ----

PaymentList rowsNotReady(const PaymentReview& review)
{
    PaymentList left = review.list;
    left.rows.clear();
    std::map<std::size_t, std::size_t> moved;
    for (std::size_t i = 0; i < review.list.rows.size(); ++i)
        if (review.list.rows[i].verdict() != Verdict::Ready) {
            moved[i] = left.rows.size();
            left.rows.push_back(review.list.rows[i]);
        }
    for (PaymentRow& row : left.rows) {
        std::vector<std::size_t> same;
        for (const std::size_t o : row.sameAs)
            if (const auto m = moved.find(o); m != moved.end()) same.push_back(m->second);
        // A row whose twin was stored keeps its question: it would pay the
        // same payee the same amount once more.
        row.sameAs = same;
        row.findings = row.ownFindings;
    }
    return left;
}

std::string refusedRowsCsv(const PaymentReview& review)
{
    std::string csv = "\xEF\xBB\xBF行号";
    for (const char* caption : kCaptions) csv += std::string(",") + caption;
    csv += ",原因\r\n";
    for (const PaymentRow& row : review.list.rows) {
        if (row.verdict() == Verdict::Ready) continue;
        csv += std::to_string(row.row);
        for (const std::string& text : row.texts) csv += "," + csvField(text);
        csv += "," + csvField(row.reasons()) + "\r\n";
    }
    return csv;
}

void exportRefusedRows(const PaymentReview& review, const std::string& path)
{
    file::writeWholeFile(QString::fromStdString(path), refusedRowsCsv(review));
}

} // namespace pemvora::app
