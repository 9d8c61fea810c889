// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/statement/statement.h"
#include "app/statement/halfwidth.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstring>

namespace pemvora::app {

namespace {

using namespace std::chrono;

// The names banks give each column, most specific first.
const std::array<std::vector<std::string>, kStatementFieldCount> kDefaultNames{{
    {"交易日期", "记账日期"},
    {"支票号", "票据号", "票据号码", "凭证号", "凭证号码"},
    {"借方发生额", "支出金额", "付款金额", "借方金额"},
    {"贷方发生额", "收入金额", "贷方金额"},
    {"对方户名", "收款人", "对方单位"},
    {"摘要", "用途", "备注"},
}};

// Indexed by the StatementField value, so the order must follow the enum; these are the names the
// mapping's JSON stores.
constexpr std::array<const char*, kStatementFieldCount> kFieldNames{"date", "reference", "debit", "credit",
                                                                    "counterparty", "memo"};
// The words used for a field in a line's problem messages.
constexpr std::array<const char*, kStatementFieldCount> kFieldWords{"date", "reference", "debit", "credit",
                                                                    "counterparty", "memo"};

// For each field, its names in order of preference: the mapping's where it
// names the field, the defaults otherwise.
std::array<std::vector<std::string>, kStatementFieldCount> namesFor(const StatementMapping& mapping)
{
    std::array<std::vector<std::string>, kStatementFieldCount> names;
    // The mapping's headers go through the same form as a sheet's headers so they compare alike;
    // their order of preference is the std::map's sorted order of header text.
    for (const auto& [header, field] : mapping.headers) names[std::size_t(field)].push_back(headerForms(header).whole);
    for (std::size_t f = 0; f < kStatementFieldCount; ++f)
        if (names[f].empty()) names[f] = kDefaultNames[f];
    return names;
}

// The columns a row names; a field's best name wins, then the leftmost column.
std::array<std::optional<StatementColumn>, kStatementFieldCount>
columnsOf(const std::vector<sheets::Cell>& row, const std::array<std::vector<std::string>, kStatementFieldCount>& names)
{
    std::array<std::optional<StatementColumn>, kStatementFieldCount> columns;
    // For each field, the position in its name list of the best match so far; SIZE_MAX means none
    // yet.
    std::array<std::size_t, kStatementFieldCount> rank;
    rank.fill(SIZE_MAX);
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (row[c].kind != sheets::CellKind::Text) continue;
        const HeaderForms forms = headerForms(row[c].text);
        for (std::size_t f = 0; f < kStatementFieldCount; ++f)
            for (std::size_t n = 0; n < names[f].size() && n < rank[f]; ++n)
                if (names[f][n] == forms.whole || names[f][n] == forms.withoutUnit) {
                    rank[f] = n;
                    columns[f] = StatementColumn{c, row[c].text};
                    break;
                }
    }
    return columns;
}

std::optional<year_month_day> dayOf(int y, unsigned m, unsigned d)
{
    // ok() turns away impossible days such as 2024-02-30; the year range turns away the rest.
    const year_month_day day{year(y), month(m), std::chrono::day(d)};
    if (!day.ok() || y < 1900 || y > 9999) return std::nullopt;
    return day;
}

// "2024-03-05", "2024/3/5", "2024.3.5", "2024年3月5日", "20240305", a time allowed after it.
std::optional<year_month_day> parseDateText(std::string_view text)
{
    // Made half-width first, so full-width digits, slashes and dashes read as ASCII.
    const std::string s = halfWidthForm(text, Blanks::Collapse);
    std::size_t i = 0;
    // Reads at most maxDigits digits from the shared position i and succeeds when at least
    // minDigits were read; with four digits at most, out cannot overflow.
    const auto number = [&](std::size_t minDigits, std::size_t maxDigits, unsigned& out) {
        const std::size_t start = i;
        out = 0;
        while (i < s.size() && i - start < maxDigits && s[i] >= '0' && s[i] <= '9') out = out * 10 + unsigned(s[i++] - '0');
        return i - start >= minDigits;
    };
    unsigned y = 0, m = 0, d = 0;
    // The compact form: the first eight characters are digits and are followed by nothing, a blank
    // or a "T", as in "20240305 10:00".
    if (s.size() >= 8 && s.find_first_not_of("0123456789") >= 8 && (s.size() == 8 || s[8] == ' ' || s[8] == 'T')) {
        number(4, 4, y);
        number(2, 2, m);
        number(2, 2, d);
    } else {
        // A "年" anywhere means the separators must be 年 and 月. Otherwise each separator may be
        // "-", "/" or ".", and they need not match: "2024-3/5" is read.
        const bool chinese = s.find("年") != std::string::npos;
        const auto separator = [&](const char* chineseWord) {
            if (chinese) {
                // The Chinese words are several UTF-8 bytes long, so they are compared and skipped
                // by their byte length.
                if (s.compare(i, std::strlen(chineseWord), chineseWord) != 0) return false;
                i += std::strlen(chineseWord);
                return true;
            }
            if (i < s.size() && (s[i] == '-' || s[i] == '/' || s[i] == '.')) {
                ++i;
                return true;
            }
            return false;
        };
        if (!number(4, 4, y) || !separator("年") || !number(1, 2, m) || !separator("月") || !number(1, 2, d)) return std::nullopt;
        if (chinese && s.compare(i, 3, "日") == 0) i += 3;
    }
    // Whatever follows must be a time: a blank or a "T", then digits and colons.
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        if (s.find_first_not_of("0123456789:.", i + 1) != std::string::npos) return std::nullopt;
    }
    return dayOf(int(y), m, d);
}

// An Empty cell counts as "" whatever text it carries.
std::string cellText(const sheets::Cell& cell) { return cell.kind == sheets::CellKind::Empty ? std::string() : cell.text; }

} // namespace

const char* statementFieldName(StatementField field) { return kFieldNames[std::size_t(field)]; }

std::optional<StatementField> statementFieldByName(std::string_view name)
{
    for (std::size_t f = 0; f < kStatementFieldCount; ++f)
        if (name == kFieldNames[f]) return StatementField(f);
    return std::nullopt;
}

void to_json(nlohmann::json& json, const StatementMapping& mapping)
{
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [header, field] : mapping.headers) headers[header] = statementFieldName(field);
    json = nlohmann::json{{"headers", headers}};
}

void from_json(const nlohmann::json& json, StatementMapping& mapping)
{
    // Cleared first so old headers never mix with the new ones; on a throw, the headers read
    // before it stay.
    mapping.headers.clear();
    if (!json.is_object() || !json.contains("headers") || !json["headers"].is_object())
        throw StatementError(StatementErrorKind::BadMapping, "A column mapping is an object with \"headers\"");
    for (const auto& [header, value] : json["headers"].items()) {
        const std::optional<StatementField> field =
            value.is_string() ? statementFieldByName(value.get<std::string>()) : std::nullopt;
        if (!field)
            throw StatementError(StatementErrorKind::BadMapping,
                                 fmt::format("The column mapping names no known field for the header '{}': {}", header,
                                             value.dump()));
        mapping.headers[header] = *field;
    }
}

std::string mappingToJson(const StatementMapping& mapping) { return nlohmann::json(mapping).dump(); }

StatementMapping mappingFromJson(std::string_view json)
{
    // Parsed without exceptions, so bad JSON gives a discarded value, turned into a BadMapping
    // error. get() then runs from_json, which may also throw.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded()) throw StatementError(StatementErrorKind::BadMapping, "The column mapping is no JSON");
    return parsed.get<StatementMapping>();
}

std::string isoDate(year_month_day day)
{
    return fmt::format("{:04}-{:02}-{:02}", int(day.year()), unsigned(day.month()), unsigned(day.day()));
}

std::optional<year_month_day> readStatementDate(const sheets::Cell& cell)
{
    switch (cell.kind) {
    case sheets::CellKind::Date: return parseDateText(cell.text);
    case sheets::CellKind::Text: return parseDateText(cell.text);
    case sheets::CellKind::Number:
        // 20240305 as a number: only the eight digits of a day, never a serial without its date format.
        if (cell.text.size() == 8 && cell.text.find_first_not_of("0123456789") == std::string::npos)
            return parseDateText(cell.text);
        return std::nullopt;
    default: return std::nullopt;
    }
}

Statement readStatement(const sheets::Sheet& sheet, const StatementMapping& mapping)
{
    const auto names = namesFor(mapping);
    Statement statement;
    std::size_t header = 0;
    for (; header < sheet.rows.size(); ++header) {
        // Columns are recomputed for each row, so only the row that stops the loop leaves its
        // columns behind.
        statement.columns = columnsOf(sheet.rows[header], names);
        if (statement.column(StatementField::Date) && statement.column(StatementField::Debit)) break;
    }
    if (header == sheet.rows.size()) {
        const auto list = [&](StatementField f) {
            std::string s;
            for (const std::string& name : names[std::size_t(f)]) s += (s.empty() ? "" : "/") + name;
            return s;
        };
        throw StatementError(StatementErrorKind::NoHeader,
                             fmt::format("The sheet '{}' has no row naming a date column ({}) and a debit column ({})",
                                         sheet.name, list(StatementField::Date), list(StatementField::Debit)));
    }
    statement.headerRow = header + 1;

    const auto cellOf = [&](std::size_t row, StatementField field) -> const sheets::Cell& {
        // Fields without a column read as this empty cell; it is static because a reference to it
        // is returned.
        static const sheets::Cell none;
        const std::optional<StatementColumn>& column = statement.column(field);
        return column ? sheet.cell(row, column->index) : none;
    };
    for (std::size_t r = header + 1; r < sheet.rows.size(); ++r) {
        bool any = false;
        // Only the cells of the found columns count, so a row that holds text only in other
        // columns is skipped.
        for (std::size_t f = 0; f < kStatementFieldCount; ++f) any = any || !cellOf(r, StatementField(f)).empty();
        if (!any) continue;

        StatementLine line;
        line.row = r + 1;
        line.reference = withoutEndBlanks(cellOf(r, StatementField::Reference).text);
        line.counterparty = withoutEndBlanks(cellOf(r, StatementField::Counterparty).text);
        line.memo = withoutEndBlanks(cellOf(r, StatementField::Memo).text);
        const sheets::Cell& date = cellOf(r, StatementField::Date);
        line.date = readStatementDate(date);
        if (!line.date)
            line.problems.push_back({StatementField::Date, cellText(date), AmountFault::None,
                                     fmt::format("row {}: the date '{}' cannot be read", line.row, cellText(date))});
        for (const StatementField field : {StatementField::Debit, StatementField::Credit}) {
            const sheets::Cell& cell = cellOf(r, field);
            WrittenAmount amount = readAmountCell(cell);
            // A debit is what a cheque paid: one no cheque can carry is no line to store.
            if (field == StatementField::Debit && amount.fen && *amount.fen >= kFenBeyondForm)
                amount = {std::nullopt, AmountFault::BeyondCheque};
            std::optional<Fen>& target = field == StatementField::Debit ? line.debit : line.credit;
            if (amount.fault == AmountFault::None) {
                // A 0 leaves the field empty, so a line whose debit is 0 is not isDebit() and is
                // treated as a credit.
                if (amount.fen->count() != 0) target = amount.fen;   // a 0 in the other column is no amount
            } else if (amount.fault != AmountFault::Blank) {
                line.problems.push_back({field, cellText(cell), amount.fault,
                                         fmt::format("row {}: the {} '{}' is {}", line.row, kFieldWords[std::size_t(field)],
                                                     cellText(cell), describeAmountFault(amount.fault))});
            }
        }
        statement.lines.push_back(std::move(line));
    }
    return statement;
}

} // namespace pemvora::app
