// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/oldimport.h"

#include "app/capitals/fen.h"
#include "app/data/chequebook.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/databasefile.h"
#include "app/data/idcounter.h"
#include "app/data/operatorpasswords.h"
#include "app/data/connection.h"
#include "app/data/schema.h"
#include "app/data/printjournal.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/statementlines.h"
#include "app/oldfile/jetfile.h"
#include "platform/file/safe_file.h"
#include "platform/text/gbkrefusal.h"
#include "platform/value/numbertext.h"

#include <QFile>
#include <QString>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace pemvora::oldfile {

namespace {

namespace fs = std::filesystem;
using app::Fen;

// ---- Converting one value ----
//
// Each column of the current layout takes one kind of value. A value the
// program would not show or print as the old one did is flagged; an amount
// is then imported as it was, anything else as NULL.

enum class ColumnKind { Amount, Date, Integer, Text, Password };

// Chooses by table and column. The amount, the date and the password are named by their table,
// while the listed integer names are integers in whichever table holds them; everything else is
// text. For example, ("BANK","bank_dh") is Integer and ("ZPJE","zphm") is Text.
ColumnKind kindOf(const std::string& table, const std::string& column)
{
    if (table == "ZPJE" && column == "ZPJE") return ColumnKind::Amount;
    if (table == "ZPJE" && column == "date") return ColumnKind::Date;
    if (table == "admin" && column == "password") return ColumnKind::Password;
    static const std::set<std::string> integers = {"lb", "yh_h", "yt_h", "dw_h", "bank_dh", "ytdh", "dw_dh", "id"};
    return integers.count(column) ? ColumnKind::Integer : ColumnKind::Text;
}

// What convert gives for one value: the value to write, the report's remarks on it, and for an
// amount the fen it adds to the sums. fen stays empty for an amount left out of them.
struct Converted {
    Value value = Value::null();
    std::vector<std::string> flags;
    std::optional<Fen> fen;   // an amount that is a whole number of fen
};

// The exact decimal of Jet's currency (ten-thousandths), trailing zeros cut.
std::string currencyText(std::int64_t c)
{
    // The magnitude is taken in unsigned arithmetic, so the most negative value negates without
    // overflow. For example, -12345 gives "-1.2345" and 150000 gives "15.0000", then "15." and
    // then "15". Zero gives "0". The point always remains, so the trim never reaches into the
    // whole part.
    const bool negative = c < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    std::string text = fmt::format("{}{}.{:04}", negative ? "-" : "", magnitude / 10000, magnitude % 10000);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string shortest(float v)
{
    char buffer[64];
    // The shortest text that reads back as this float, in fixed notation and from the float's own
    // digits: 0.1f gives "0.1", not the longer digits of its widened double.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

std::string shortest(double v)
{
    char buffer[400];
    // The shortest round-trip text of the double, which may be in exponent form; 1e300 gives
    // "1e+300".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// A stored real as the program reads an amount: the real nearest to a whole
// number of fen is that amount, else its text (15 digits) says what it is.
Fen::Reading amountOfReal(double yuan)
{
    // Below 9e13 yuan, yuan * 100 stays under 2^53, so every fen count is exact in a double. For
    // 12.34, llround gives 1234, and 1234 / 100.0 equals 12.34, so it is taken. For 12.345 it
    // gives 1235, and 12.35 differs, so the text reading decides.
    if (std::isfinite(yuan) && std::fabs(yuan) < 9e13) {
        const auto fen = static_cast<std::int64_t>(std::llround(yuan * 100.0));
        if (static_cast<double>(fen) / 100.0 == yuan) return {Fen(fen), Fen::Fault::None};
    }
    return Fen::read(formatNumber(yuan));
}

// Amounts are stored as yuan in a double: fen 1234 is stored as 12.34.
Value storedAmount(Fen fen) { return Value(static_cast<double>(fen.count()) / 100.0); }

Converted amount(const OldValue& v)
{
    Converted c;
    // A reading that yields fen stores the double made from those fen and counts them. Otherwise
    // the stored value is kept as found, with a remark that tells too many decimals apart from any
    // other fault.
    const auto asRead = [&](Value stored, const std::string& shown, Fen::Reading reading) {
        if (reading.fen) {
            c.fen = reading.fen;
            c.value = storedAmount(*reading.fen);
            return;
        }
        c.value = std::move(stored);
        c.flags.push_back(reading.fault == Fen::Fault::MoreThanTwoDecimals
                              ? fmt::format("金额 {} 多于两位小数,照原样导入", shown)
                              : fmt::format("金额“{}”不是可以打印的金额,照原样导入", shown));
    };
    switch (v.kind) {
    case OldValue::Kind::Null:
        c.flags.push_back("没有金额(空值),照原样导入");
        return c;
    case OldValue::Kind::Currency: {
        const std::string text = currencyText(v.integer);
        // Read through its exact text: 123400 gives "12.34", while 123456 gives "12.3456", which
        // has more than two decimals.
        asRead(Value(static_cast<double>(v.integer) / 10000.0), text, Fen::read(text));
        break;
    }
    case OldValue::Kind::Double:
        // NaN and the infinities become NULL and are not counted.
        if (!std::isfinite(v.real)) {
            c.flags.push_back(fmt::format("金额“{}”不是数,导入为空", shortest(v.real)));
            return c;
        }
        asRead(Value(v.real), shortest(v.real), amountOfReal(v.real));
        break;
    case OldValue::Kind::Single: {
        const std::string text = shortest(static_cast<float>(v.real));
        if (!std::isfinite(v.real)) {
            c.flags.push_back(fmt::format("金额“{}”不是数,导入为空", text));
            return c;
        }
        // Read from the float's shortest text, so the value 12.34f, whose widened double is
        // slightly above 12.34, reads as 12.34. If that text is no amount, the double parsed back
        // from the same text is what gets stored.
        asRead(Value(std::strtod(text.c_str(), nullptr)), text, Fen::read(text));
        break;
    }
    case OldValue::Kind::Integer:
        // An integer is read as whole yuan through its decimal text, matching storedAmounts, which
        // counts a stored integer as that many yuan.
        asRead(Value(static_cast<long long>(v.integer)), std::to_string(v.integer),
               Fen::read(std::to_string(v.integer)));
        break;
    case OldValue::Kind::Decimal:
    case OldValue::Kind::Text:
        asRead(Value(v.text), v.text, Fen::read(v.text));
        break;
    case OldValue::Kind::DateTime:
    // A date or an unreadable value cannot be an amount: it becomes NULL and is not counted.
    case OldValue::Kind::Other:
        c.flags.push_back(fmt::format("金额是 {},不是数,导入为空", v.kind == OldValue::Kind::DateTime ? "日期" : v.text));
        return c;
    }
    // Negative and zero amounts are imported and counted like any other, but each gets a remark.
    if (c.fen && c.fen->count() < 0)
        c.flags.push_back(fmt::format("金额 {} 是负数,照原样导入", c.fen->moneyText()));
    else if (c.fen && c.fen->count() == 0)
        c.flags.push_back("金额为零,照原样导入");
    return c;
}

Converted date(const OldValue& v)
{
    Converted c;
    std::optional<DateTime> read;
    // A DateTime is taken only when it is finite and falls on a calendar day; a text is taken when
    // the SQL date reader accepts it. Anything else is NULL, with its own remark when it was NULL
    // already.
    if (v.kind == OldValue::Kind::DateTime && std::isfinite(v.real) && calendarDay(DateTime{v.real}))
        read = DateTime{v.real};
    else if (v.kind == OldValue::Kind::Text)
        read = data::dateTimeFromSql(v.text);
    if (read) {
        // To the second, as the database keeps dates.
        c.value = Value(*data::dateTimeFromSql(data::dateTimeToSql(*read)));
    } else if (v.kind == OldValue::Kind::Null) {
        c.flags.push_back("没有出票日期(空值)");
    } else {
        c.flags.push_back("出票日期读不出来,导入为空");
    }
    return c;
}

// Accepts an integer; a currency of whole units (50000 gives 5); a whole real under 2e9 in
// magnitude, which keeps the cast in range; and a text or decimal that is an integer throughout
// ("42", but not " 42" or "42.0"). The result must then fit in 32 bits. Anything else becomes NULL
// with a remark, except a NULL, which stays NULL with no remark.
Converted integer(const OldValue& v)
{
    Converted c;
    std::optional<std::int64_t> n;
    if (v.kind == OldValue::Kind::Integer) n = v.integer;
    if (v.kind == OldValue::Kind::Currency && v.integer % 10000 == 0) n = v.integer / 10000;
    if ((v.kind == OldValue::Kind::Double || v.kind == OldValue::Kind::Single) && std::isfinite(v.real) &&
        v.real == std::floor(v.real) && std::fabs(v.real) < 2e9)
        n = static_cast<std::int64_t>(v.real);
    if (v.kind == OldValue::Kind::Text || v.kind == OldValue::Kind::Decimal) {
        std::int64_t parsed = 0;
        const char* end = v.text.data() + v.text.size();
        if (const auto r = std::from_chars(v.text.data(), end, parsed); r.ec == std::errc() && r.ptr == end) n = parsed;
    }
    if (n && *n >= INT32_MIN && *n <= INT32_MAX)
        c.value = Value(static_cast<long long>(*n));
    else if (v.kind != OldValue::Kind::Null)
        c.flags.push_back("编号读不出来,导入为空");
    return c;
}

// Each character GBK cannot hold, once, in the order met.
std::vector<char32_t> charactersGbkCannotHold(const std::string& utf8)
{
    std::vector<char32_t> found;
    // One check over the whole string returns at once in the usual case where GBK holds
    // everything. Only then is each code point tested on its own.
    if (!text::firstCharacterGbkCannotHold(std::string_view(utf8))) return found;
    for (const char32_t c : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4()) {
        const std::string one = QString::fromUcs4(&c, 1).toStdString();
        if (text::firstCharacterGbkCannotHold(std::string_view(one)) &&
            std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
    }
    return found;
}

// A value of another kind is written as text, in the same forms the amount code uses: currency in
// exact decimals, reals in their shortest text, and a DateTime on a calendar day as SQL text.
// Characters GBK lacks are kept but listed by name, since the cheque cannot print them.
Converted textValue(const OldValue& v, const std::string& column)
{
    Converted c;
    switch (v.kind) {
    case OldValue::Kind::Null: return c;
    case OldValue::Kind::Text: c.value = Value(v.text); break;
    case OldValue::Kind::Integer: c.value = Value(std::to_string(v.integer)); break;
    case OldValue::Kind::Currency: c.value = Value(currencyText(v.integer)); break;
    case OldValue::Kind::Double: c.value = Value(shortest(v.real)); break;
    case OldValue::Kind::Single: c.value = Value(shortest(static_cast<float>(v.real))); break;
    case OldValue::Kind::Decimal: c.value = Value(v.text); break;
    case OldValue::Kind::DateTime:
        if (std::isfinite(v.real) && calendarDay(DateTime{v.real})) {
            c.value = Value(data::dateTimeToSql(DateTime{v.real}));
            break;
        }
        [[fallthrough]];
    case OldValue::Kind::Other:
        c.flags.push_back(fmt::format("{} 的值读不出来,导入为空", column));
        return c;
    }
    std::string names;
    // value holds a string here, since every kind that does not set one has returned above.
    for (const char32_t ch : charactersGbkCannotHold(c.value.string()))
        names += (names.empty() ? "" : "、") + text::characterName(ch);
    if (!names.empty())
        c.flags.push_back(fmt::format("{}“{}”含 GBK 没有的字符 {},照原样导入(支票上印不出)", column,
                                      c.value.string(), names));
    return c;
}

// Operators' passwords are stored hashed, as every password is; a missing
// one as an empty one, which the old program took for it, so that its
// operator logs in as before.
Value storedPassword(const OldValue& v)
{
    if (v.kind == OldValue::Kind::Null) return Value(data::hashPassword(""));
    // Other kinds go through textValue first, so the integer 1234 is hashed as "1234". Its remarks
    // are dropped, since any of them would quote the password.
    return Value(data::hashPassword(textValue(v, "password").value.toText()));
}

Converted convert(const std::string& table, const std::string& column, const OldValue& v)
{
    switch (kindOf(table, column)) {
    case ColumnKind::Amount: return amount(v);
    case ColumnKind::Date: return date(v);
    case ColumnKind::Integer: return integer(v);
    case ColumnKind::Password: {
        // Never named in the report: it would show the password.
        Converted c;
        c.value = storedPassword(v);
        return c;
    }
    case ColumnKind::Text: return textValue(v, column);
    }
    // Reached only for a kind outside the listed enumerators.
    return {};
}

// The column that names a row in the report.
struct KeyColumn {
    const char* table;
    const char* column;
    const char* label;
};
// For each table, the first listed column with a non-NULL value names the row: a ZPJE row with
// zphm 123 is shown with that label and 123. Tables not listed get an empty key.
constexpr KeyColumn kKeys[] = {{"ZPJE", "zphm", "支票号码"}, {"BANK", "bank_dh", "编号"}, {"YT", "ytdh", "编号"},
                               {"skdw", "dw_dh", "编号"},    {"admin", "user_name", "用户"}};

// A cheque's references: its column, the table of the rows, their id column, the name in words.
struct Reference {
    const char* column;
    const char* table;
    const char* idColumn;
    const char* label;
};
// Each cheque column holds the id of a row in the named table, found in that table's id column.
constexpr Reference kReferences[] = {{"yh_h", "BANK", "bank_dh", "付款行"},
                                     {"yt_h", "YT", "ytdh", "用途"},
                                     {"dw_h", "skdw", "dw_dh", "收款单位"}};

// Gives columns.size() for a column not there. Callers test the result against the row's size, so
// an absent column reads as having no value.
std::size_t columnIndex(const ImportPlan::Table& t, const std::string& column)
{
    return static_cast<std::size_t>(std::find(t.columns.begin(), t.columns.end(), column) - t.columns.begin());
}

std::optional<std::int64_t> integerAt(const ImportPlan::Table& t, const std::vector<Value>& row, const std::string& column)
{
    const std::size_t at = columnIndex(t, column);
    // nullopt also covers a value that conversion left NULL, so such a row counts as having no id.
    if (at >= row.size() || !row[at].isInteger()) return std::nullopt;
    return row[at].integer();
}

std::string keyOf(const ImportPlan::Table& t, const std::vector<Value>& row)
{
    for (const KeyColumn& k : kKeys) {
        if (t.name != k.table) continue;
        const std::size_t at = columnIndex(t, k.column);
        if (at < row.size() && !row[at].isNull()) return fmt::format("{} {}", k.label, row[at].toText());
    }
    return {};
}

std::string localTime(DateTime when) { return data::dateTimeToSql(when); }

std::vector<std::string> ourTables()
{
    std::vector<std::string> tables;
    // Every table of the current schema, which writeImportedRows empties before writing.
    for (const data::Table& t : data::currentSchema().tables) tables.push_back(t.name);
    return tables;
}

// ---- Counting again ----

std::int64_t countRows(data::Connection& db, const std::string& table)
{
    // The table name goes into the SQL text as it stands; callers pass schema constants and plan
    // table names.
    data::Statement s = db.prepare(fmt::format("SELECT count(*) FROM {}", table));
    s.step();
    return s.value(0).toInteger();
}

// summed counts the amounts read as whole fen, fen is their total, and leftOut counts the rest.
struct AmountSum {
    long long summed = 0;
    std::int64_t fen = 0;
    long long leftOut = 0;
};

// The stored amounts as the program reads them back.
AmountSum storedAmounts(data::Connection& db)
{
    // Reads each stored amount back by its storage class: an integer as yuan, a double through
    // amountOfReal, a string through Fen::read. This mirrors how planImport counted, so the totals
    // before and after compare like with like. A NULL, or anything else, is left out.
    AmountSum sum;
    data::Statement s = db.prepare("SELECT ZPJE FROM ZPJE");
    while (s.step()) {
        const Value v = s.value(0);
        std::optional<Fen> fen;
        if (v.isInteger()) fen = Fen(v.integer() * 100);
        else if (v.isDouble()) fen = amountOfReal(v.dbl()).fen;
        else if (v.isString()) fen = Fen::read(v.string()).fen;
        if (fen) {
            ++sum.summed;
            sum.fen += fen->count();
        } else {
            ++sum.leftOut;
        }
    }
    return sum;
}

// Writes, then counts every table and sums the amounts again before the
// caller commits: any difference refuses the whole import.
void writeAndCheck(data::Connection& db, const ImportPlan& plan, const ImportStamp& stamp, ImportReport& report)
{
    // Refused before anything is written, so the target stays as it was.
    const std::int64_t cheques = db.tableExists("ZPJE") ? countRows(db, "ZPJE") : 0;
    if (cheques > 0)
        throw ImportRefused(fmt::format("“{}”中已经有 {} 张支票,没有导入。请先导入到一个新的数据库文件,"
                                        "再用 pemvora-cli migrate --append 把两者合并。",
                                        db.path(), cheques));
    // Nor its cheque books, voids, journal, history or statements: the import
    // would delete the books and lines with no word of it, and the records
    // kept for good refuse a delete.
    for (const char* table : {data::kChequeBookTable, data::kVoidedNumberTable, data::kPrintJournalTable,
                              data::kChequeHistoryTable, data::kStatementLineTable, data::kStatementFormatTable}) {
        const std::int64_t rows = db.tableExists(table) ? countRows(db, table) : 0;
        if (rows > 0)
            throw ImportRefused(fmt::format("“{}”的表 {} 中已经有 {} 行记录(支票簿、作废、打印记录、修改记录或银行对账),"
                                            "没有导入。请导入到一个新的数据库文件,再用 pemvora-cli migrate --append "
                                            "把两者合并。",
                                            db.path(), table, rows));
    }
    writeImportedRows(db, plan, stamp);
    for (ImportReport::Table& t : report.tables) {
        // Each imported table is counted after the write. A difference throws, so the caller never
        // reaches its commit and the transaction rolls back.
        t.written = countRows(db, t.name);
        if (t.written != t.read)
            throw data::DatabaseError(data::DbErrorKind::Other,
                                      fmt::format("表 {} 导入后有 {} 行,应为 {} 行;没有导入。", t.name, t.written, t.read));
    }
    const AmountSum after = storedAmounts(db);
    report.fenAfter = after.fen;
    // Both the fen total and the number of amounts counted must match the old file's figures.
    if (after.fen != report.fenBefore || after.summed != report.amountsSummed)
        throw data::DatabaseError(data::DbErrorKind::Other,
                                  fmt::format("导入后的金额合计 {} 分({} 张)与旧版的 {} 分({} 张)不同;没有导入。",
                                              after.fen, after.summed, report.fenBefore, report.amountsSummed));
    // The journal was checked empty above, so its count is exactly the entries this import added.
    report.journalEntries = countRows(db, data::kPrintJournalTable);
}

// The operator the journal names: the one given, else the system user.
ImportStamp stampOf(const ImportOptions& options, const std::string& oldFile, const std::string& when)
{
    std::string who = options.operatorName;
    if (who.empty()) {
        // When getpwuid finds no user, the operator name stays empty.
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name) who = user->pw_name;
    }
    return {who, when, oldFile};
}

// Uses the clock given in the options when one is set, else the local time.
DateTime nowOf(const ImportOptions& options) { return options.now ? options.now() : localDateTimeNow(); }

} // namespace

// ---- The plan ----

ImportPlan planImport(const OldFile& file, bool partial)
{
    ImportPlan plan;
    ImportReport& report = plan.report;
    report.format = file.format;
    report.otherTables = file.otherTables;
    // Records each expected table the file lacks. All of them missing means this is not the old
    // program's file; some missing is refused unless `partial` is set.
    for (const OldTableLayout& layout : oldProgramTables())
        if (!file.table(layout.table)) report.missingTables.push_back(layout.table);
    if (report.missingTables.size() == oldProgramTables().size())
        throw ImportRefused(fmt::format("这个 Jet 文件不是旧版支票程序的数据库:它没有 ZPJE、YT、BANK、skdw、admin、USE_DW "
                                        "中的任何一个表{}。没有导入。",
                                        file.otherTables.empty() ? std::string()
                                                                 : fmt::format("(它有 {} 个其他的表)", file.otherTables.size())));
    if (!report.missingTables.empty() && !partial) {
        std::string names;
        for (const std::string& t : report.missingTables) names += (names.empty() ? "" : "、") + t;
        throw ImportRefused(fmt::format("旧版文件缺少表 {},没有导入。只导入现有的表请加 --partial。", names));
    }

    // Converts each present table in the layout's order, keeping the old file's columns. Only
    // ZPJE's amount column feeds the count and the fen total that writeAndCheck compares against
    // later.
    for (const OldTableLayout& layout : oldProgramTables()) {
        const OldTable* old = file.table(layout.table);
        if (!old) continue;
        ImportPlan::Table t;
        t.name = layout.table;
        t.columns = old->columns;
        // Written starts at 0; writeAndCheck fills it in after the rows are stored.
        report.tables.push_back({t.name, static_cast<long long>(old->rows.size()), 0, old->otherColumns});
        long long rowNumber = 0;
        for (const auto& oldRow : old->rows) {
            ++rowNumber;
            std::vector<Value> row;
            std::vector<std::string> flags;
            // Bounded by both sizes. Rows coming from fromJson always match, so no value is
            // skipped there.
            for (std::size_t i = 0; i < old->columns.size() && i < oldRow.size(); ++i) {
                Converted c = convert(t.name, old->columns[i], oldRow[i]);
                if (t.name == "ZPJE" && old->columns[i] == "ZPJE") {
                    if (c.fen) {
                        ++report.amountsSummed;
                        report.fenBefore += c.fen->count();
                    } else {
                        ++report.amountsLeftOut;
                    }
                }
                row.push_back(std::move(c.value));
                flags.insert(flags.end(), c.flags.begin(), c.flags.end());
            }
            // The key comes from the converted row, so every remark of the row carries, for
            // example, its cheque number.
            const std::string key = keyOf(t, row);
            for (std::string& f : flags) report.flags.push_back({t.name, rowNumber, key, std::move(f)});
            t.rows.push_back(std::move(row));
        }
        plan.tables.push_back(std::move(t));
    }

    const auto tableNamed = [&](const std::string& name) -> const ImportPlan::Table* {
        for (const auto& t : plan.tables)
            if (t.name == name) return &t;
        return nullptr;
    };
    // Ids: each once; the counters past the largest that anything names.
    std::map<std::string, std::set<std::int64_t>> ids;
    // For each referenced table, every id is collected. A row with no integer id is flagged, and a
    // repeated id is flagged but kept. highest starts at 0, so a table with no ids sets its
    // counter to 0.
    for (const Reference& r : kReferences) {
        const ImportPlan::Table* t = tableNamed(r.table);
        if (!t) continue;
        std::int64_t highest = 0;
        long long rowNumber = 0;
        for (const auto& row : t->rows) {
            ++rowNumber;
            const auto id = integerAt(*t, row, r.idColumn);
            if (!id) {
                report.flags.push_back({t->name, rowNumber, keyOf(*t, row), "没有编号,引用不到这一行"});
                continue;
            }
            if (!ids[r.table].insert(*id).second)
                report.flags.push_back({t->name, rowNumber, keyOf(*t, row), "编号与前面的一行相同"});
            highest = std::max(highest, *id);
        }
        plan.highestIds[r.table] = highest;
    }
    // Ids named only by cheques raise the counters too: if a cheque names payer bank 40 and BANK
    // ends at 12, BANK's counter becomes 40. A reference counts as dangling only when its table
    // was imported. It is kept as a (row index, column index) pair for writeImportedRows.
    if (const ImportPlan::Table* cheques = tableNamed("ZPJE")) {
        std::set<std::string> numbers;
        long long rowNumber = 0;
        for (const auto& row : cheques->rows) {
            ++rowNumber;
            const std::string key = keyOf(*cheques, row);
            for (const Reference& r : kReferences) {
                const auto id = integerAt(*cheques, row, r.column);
                if (!id) continue;
                plan.highestIds[r.table] = std::max(plan.highestIds[r.table], *id);
                if (tableNamed(r.table) && !ids[r.table].count(*id)) {
                    report.flags.push_back({"ZPJE", rowNumber, key,
                                            fmt::format("{}编号 {} 不在表 {} 中(那一行已删除?),支票显示时该项为空"
                                                        "(数据库服务器上存为空)",
                                                        r.label, *id, r.table)});
                    plan.danglingReferences.emplace(static_cast<std::size_t>(rowNumber - 1),
                                                    columnIndex(*cheques, r.column));
                }
            }
            // A cheque with no number gets no journal entry. A repeated number still gets one,
            // with a remark.
            const std::size_t at = columnIndex(*cheques, "zphm");
            if (at >= row.size() || row[at].isNull() || row[at].toText().empty()) {
                report.flags.push_back({"ZPJE", rowNumber, key, "没有支票号码,不记入打印记录"});
                continue;
            }
            const std::string number = row[at].toText();
            if (!numbers.insert(number).second)
                report.flags.push_back({"ZPJE", rowNumber, key, "支票号码与前面的一张相同"});
            // ordered_json keeps the columns in table order. A NULL stays null, a date becomes SQL
            // text, and everything else becomes text.
            nlohmann::ordered_json values;
            for (std::size_t i = 0; i < cheques->columns.size(); ++i)
                values[cheques->columns[i]] =
                    row[i].isNull()       ? nlohmann::ordered_json(nullptr)
                    : row[i].isDateTime() ? nlohmann::ordered_json(data::dateTimeToSql(row[i].dateTime()))
                                          : nlohmann::ordered_json(row[i].toText());
            plan.prints.push_back({number, values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
        }
    }
    // The operators keep their numbers when each has its own; otherwise
    // they are numbered anew (nothing refers to them).
    for (auto& t : plan.tables) {
        if (t.name != "admin") continue;
        const std::size_t at = columnIndex(t, "id");
        // No id column means there is nothing to renumber; there is only one admin table, so the
        // loop ends.
        if (at == t.columns.size()) break;
        std::set<std::int64_t> seen;
        // all_of stops at the first id that is not an integer or repeats one seen before.
        const bool own = std::all_of(t.rows.begin(), t.rows.end(), [&](const std::vector<Value>& row) {
            return row[at].isInteger() && seen.insert(row[at].integer()).second;
        });
        if (own) break;
        // With the id column gone from the plan's columns and rows, the database gives each
        // operator its number.
        t.columns.erase(t.columns.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& row : t.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(at));
        report.operatorsRenumbered = true;
    }
    // Sorts by the table's place in the layout, then by row. Remarks from the id and cheque
    // passes, made after the conversion, join their rows, and the stable sort keeps each row's
    // remarks in the order made. A table not in the layout would sort last.
    std::stable_sort(report.flags.begin(), report.flags.end(), [&](const ImportFlag& a, const ImportFlag& b) {
        const auto order = [](const std::string& table) {
            const auto& l = oldProgramTables();
            return std::find_if(l.begin(), l.end(), [&](const OldTableLayout& x) { return table == x.table; }) - l.begin();
        };
        return std::make_pair(order(a.table), a.row) < std::make_pair(order(b.table), b.row);
    });
    return plan;
}

// ---- Writing ----

void writeImportedRows(data::Connection& db, const ImportPlan& plan, const ImportStamp& stamp)
{
    // The target holds no cheques: its own rows (the first operator of a
    // new file, the counters) give way, as they do to a copy by migrate.
    for (const std::string& table : ourTables())
        if (db.tableExists(table)) db.execute(fmt::format("DELETE FROM {}", table));

    for (const ImportPlan::Table& t : plan.tables) {
        // A table with no columns would make an INSERT with an empty column list, so it is
        // skipped.
        if (t.columns.empty()) continue;
        // For columns a and b this builds "a, b" and "?, ?".
        std::string columns, marks;
        for (const std::string& c : t.columns) {
            columns += (columns.empty() ? "" : ", ") + c;
            marks += marks.empty() ? "?" : ", ?";
        }
        data::Statement insert = db.prepare(fmt::format("INSERT INTO {} ({}) VALUES ({})", t.name, columns, marks));
        // A reference to a row the old file lacks is left empty where the
        // engine keeps references as constraints (a server), which would
        // refuse it; elsewhere it is kept as it was.
        const data::Table* described = data::currentSchema().table(t.name);
        std::vector<bool> enforced;
        for (const std::string& c : t.columns) {
            const data::Column* column = described ? described->column(c) : nullptr;
            // True for a column whose schema reference this driver enforces as a constraint.
            enforced.push_back(column && column->references && db.driver().enforces(column->references->enforcement));
        }
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            // A copy, so the plan is left unchanged when a dangling reference is cleared.
            std::vector<Value> row = t.rows[r];
            for (std::size_t c = 0; c < row.size() && c < enforced.size(); ++c)
                if (enforced[c] && plan.danglingReferences.count({r, c})) row[c] = Value::null();
            // The statement is reset before each new binding, so it can be stepped once for every
            // row.
            insert.reset();
            insert.bind(row);
            insert.step();
        }
    }
    // Each counter is set to the highest id the plan found, so the ids handed out later do not
    // collide with imported ones.
    for (const auto& [table, id] : plan.highestIds) data::recordHighestId(db, table, id);

    std::vector<data::PrintEntry> entries;
    for (const ImportPlan::Print& p : plan.prints) {
        data::PrintEntry e;
        e.chequeNumber = p.chequeNumber;
        // Every entry carries the import's time and operator, not any time from the old file.
        e.printedAt = stamp.at;
        e.operatorName = stamp.operatorName;
        e.origin = importtext::kJournalOrigin;
        e.templateFile = stamp.oldFile;   // where the cheque was printed from
        e.values = p.values;
        entries.push_back(std::move(e));
    }
    data::appendPrints(db, entries);
    data::catchUpNumbering(db);
}

// ---- Importing ----

ImportReport importOldFile(const OldFile& file, const std::string& oldFileShown, const std::string& target,
                           const ImportOptions& options)
{
    // Planning comes first, so a refused file leaves every target untouched.
    ImportPlan plan = planImport(file, options.partial);
    ImportReport report = plan.report;
    const DateTime now = nowOf(options);
    report.oldFile = oldFileShown;
    report.when = localTime(now);
    const ImportStamp stamp = stampOf(options, oldFileShown, report.when);

    if (data::isServerAddress(target)) {
        report.target = data::addressWithoutPassword(target);
        data::Connection db;
        db.open(target, {});
        // A database without our tables gets them in the import's own
        // transaction: a refused import leaves it as empty as it was.
        const bool empty = !data::holdsChequeTables(db);
        // An existing database is upgraded before the import's transaction begins; only the new
        // tables are made inside it.
        if (!empty) data::upgradeDatabase(db);
        data::Transaction tx(db);
        if (empty) data::writeTables(db, {});
        writeAndCheck(db, plan, stamp, report);
        tx.commit();
        return report;
    }

    std::error_code ec;
    report.target = fs::absolute(target, ec).string();
    if (fs::exists(target, ec)) {
        // Refuses to write into a Jet file or into the old file itself. The target is checked by
        // signature, and by identity under another path.
        if (isJetFile(target) || fs::equivalent(target, oldFileShown, ec))
            throw ImportRefused(fmt::format("“{}”是 Jet 文件,不能导入到它里面。请给一个新的文件名。", target));
        data::Connection db;
        data::openAtCurrentLayout(db, target);
        data::Transaction tx(db);
        writeAndCheck(db, plan, stamp, report);
        tx.commit();
        return report;
    }
    data::DatabaseFileOptions write;
    // For a new file, writeChequeDatabase creates it and runs this step. The report, captured by
    // reference, is filled in as it runs.
    write.rows = [&](data::Connection& db) { writeAndCheck(db, plan, stamp, report); };
    data::writeChequeDatabase(target, write);
    return report;
}

ImportReport importInPlaceOfOldFile(const OldFile& file, const fs::path& oldFile, const fs::path& aside,
                                    const ImportOptions& options)
{
    ImportPlan plan = planImport(file, options.partial);
    ImportReport report = plan.report;
    const DateTime now = nowOf(options);
    report.oldFile = oldFile.string();
    report.keptAs = aside.string();
    report.target = oldFile.string();
    report.when = localTime(now);
    // The journal names the file by the name it will have once the import is done.
    const ImportStamp stamp = stampOf(options, aside.string(), report.when);

    // The old file gets its second name when the new one is whole: a link
    // (its bytes stay where they are), else a copy written whole. Then the
    // new file is renamed over the first name.
    bool asideMade = false;
    data::DatabaseFileOptions write;
    // Lets the new database be written over the old file's path.
    write.force = true;
    write.rows = [&](data::Connection& db) { writeAndCheck(db, plan, stamp, report); };
    write.beforePublish = [&] {
        // A hard link leaves the old file's bytes where they are. EEXIST means the second name is
        // taken, and the import is refused. Any other failure falls back to a full copy, which
        // KeepExisting will not write over an existing file.
        if (::link(oldFile.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST)
                throw ImportRefused(fmt::format("“{}”已经存在,旧版文件不能改成这个名字;没有导入。", aside.string()));
            QFile in(QString::fromStdString(oldFile.string()));
            if (!in.open(QIODevice::ReadOnly))
                throw ImportRefused(fmt::format("旧版文件“{}”读不出来:{}", oldFile.string(), in.errorString().toStdString()));
            const QByteArray bytes = in.readAll();
            file::writeWholeFile(QString::fromStdString(aside.string()),
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                 file::Publish::KeepExisting);
        }
        asideMade = true;
    };
    try {
        data::writeChequeDatabase(oldFile.string(), write);
    } catch (...) {
        // The old file is still under its first name: its second goes.
        std::error_code ec;
        // The aside copy is removed only if the old file is still a Jet file under its first name,
        // so no data is lost when the new file has already replaced it.
        if (asideMade && isJetFile(oldFile)) fs::remove(aside, ec);
        throw;
    }
    return report;
}

fs::path asideName(const fs::path& oldFile, DateTime now)
{
    // The name is the stem, the marker and the day's year, month and day as eight digits, with the
    // extension kept. If that name is taken, -2, -3 and so on are added. is_symlink also catches a
    // dangling link, which exists alone would miss.
    const DateParts d = decodeDate(now);
    const std::string stem = oldFile.stem().string();
    const std::string extension = oldFile.extension().string();
    const std::string base = fmt::format("{}-旧版-{:04}{:02}{:02}", stem, d.year, d.month, d.day);
    std::error_code ec;
    fs::path candidate = oldFile.parent_path() / (base + extension);
    for (int n = 2; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n)
        candidate = oldFile.parent_path() / fmt::format("{}-{}{}", base, n, extension);
    return candidate;
}

fs::path keepReport(const ImportReport& report, const fs::path& folder, const std::string& databaseStem, DateTime now)
{
    const DateParts d = decodeDate(now);
    const TimeParts t = decodeTime(now);
    const std::string base = fmt::format("{}-导入报告-{:04}{:02}{:02}-{:02}{:02}{:02}", databaseStem, d.year, d.month,
                                         d.day, t.hour, t.minute, t.second);
    // Tries base.txt, then base-2.txt and up to base-100.txt. KeepExisting makes a taken name fail
    // with EEXIST, which moves on to the next name. Any other error, or the 100th name taken,
    // throws.
    for (int n = 1;; ++n) {
        const fs::path file = folder / (n == 1 ? base + ".txt" : fmt::format("{}-{}.txt", base, n));
        try {
            file::writeWholeFile(QString::fromStdString(file.string()), report.text(), file::Publish::KeepExisting);
            return file;
        } catch (const file::FileWriteError& e) {
            if (e.code() != EEXIST || n > 99) throw;
        }
    }
}

std::string ImportReport::text() const
{
    std::string out = "旧版数据导入报告\n";
    out += fmt::format("旧版文件:{}({}),其内容没有任何改动\n", oldFile, format);
    if (!keptAs.empty()) out += fmt::format("旧版文件现在的名字:{}\n", keptAs);
    out += fmt::format("新数据库:{}\n", target);
    out += fmt::format("导入时间:{}\n\n", when);
    for (const Table& t : tables) {
        // Shows each table's count of rows read beside its count of rows written; writeAndCheck
        // has already made sure the two are equal.
        out += fmt::format("{}:旧版 {} 行,导入 {} 行", t.name, t.read, t.written);
        if (!t.ignoredColumns.empty()) {
            std::string names;
            for (const std::string& c : t.ignoredColumns) names += (names.empty() ? "" : "、") + c;
            out += fmt::format(";未导入的列 {} 个:{}", t.ignoredColumns.size(), names);
        }
        out += '\n';
    }
    const auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names) s += (s.empty() ? "" : "、") + n;
        return s;
    };
    if (!missingTables.empty()) out += fmt::format("旧版文件没有的表(未导入):{}\n", list(missingTables));
    if (!otherTables.empty()) out += fmt::format("旧版程序不用的表(未导入):{}\n", list(otherTables));
    // Only amounts of whole fen enter the totals; the ones left out are counted on the next line,
    // and their rows are among the flagged ones.
    out += fmt::format("\n金额合计(整分的金额,{} 张支票):旧版 {} 分({} 元),导入后 {} 分({} 元)\n", amountsSummed,
                       fenBefore, Fen(fenBefore).moneyText(), fenAfter, Fen(fenAfter).moneyText());
    if (amountsLeftOut > 0) out += fmt::format("未计入合计的金额:{} 张支票(见下面标出的行)\n", amountsLeftOut);
    out += fmt::format("打印记录:{} 张支票记为在旧版程序中已打印(打印方式“{}”)\n", journalEntries,
                       importtext::kJournalOrigin);
    out += "操作员的密码照旧版文件保存。\n";
    if (operatorsRenumbered) out += "操作员的编号在旧版文件中不是各不相同的整数,已重新编号。\n";
    out += fmt::format("\n标出的行:{} 处\n", flags.size());
    for (const ImportFlag& f : flags)
        out += fmt::format("{} 第 {} 行{}:{}\n", f.table, f.row, f.key.empty() ? std::string() : "(" + f.key + ")",
                           f.what);
    return out;
}

} // namespace pemvora::oldfile
