// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/statementlines.h"

#include "app/data/sqlvalue.h"

#include <fmt/format.h>

#include <QCryptographicHash>
#include <QByteArray>

#include <charconv>
#include <climits>

namespace pemvora::data {

namespace {

// The order of these 14 columns fixes the indexes lineOf reads and the 14 placeholders of the
// insert. Moving or adding one means changing all three.
constexpr const char* kColumns =
    "line_id, bank_dh, line_key, booked_on, reference, debit_fen, credit_fen, counterparty, memo, source_file, "
    "imported_at, operator_name, cheque_number, match_kind";

// An empty text is stored as NULL. The `cheque_number IS NULL` tests below depend on this for
// lines that pay no cheque.
Value textOrNull(const std::string& text) { return text.empty() ? Value::null() : Value(text); }

Value fenOrNull(const std::optional<std::int64_t>& fen)
{
    return fen ? Value(static_cast<long long>(*fen)) : Value::null();
}

// A NULL amount stays absent rather than reading as 0, so a line can tell "no debit" from a debit
// of 0.
std::optional<std::int64_t> optionalInteger(const Statement& row, int column)
{
    if (row.kind(column) == CellKind::Null) return std::nullopt;
    return row.value(column).toInteger();
}

// "2024-03-04" as the date-time a date column binds.
Value dayValue(const std::string& day)
{
    // Parsing refuses impossible days such as "2024-02-30". It also accepts text with a time, such
    // as "2024-03-04 10:00".
    const std::optional<DateTime> d = dateTimeFromSql(day);
    if (!d) throw DatabaseError(DbErrorKind::Other, fmt::format("'{}' is not a day (YYYY-MM-DD)", day));
    return Value(*d);
}

std::string dayOf(const Statement& row, int column)
{
    const Value v = row.value(column, true);
    const std::string text = v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText();
    // Whether the cell reads back as a date-time or as text, its first ten characters are the day:
    // "2024-03-04 00:00:00" gives "2024-03-04".
    return text.substr(0, 10);
}

StoredLine lineOf(const Statement& row)
{
    StoredLine l;
    l.id = row.value(0).toInteger();
    l.bankDh = row.value(1).toInteger();
    l.key = row.value(2).toText();
    l.bookedOn = dayOf(row, 3);
    l.reference = row.value(4).toText();
    l.debitFen = optionalInteger(row, 5);
    l.creditFen = optionalInteger(row, 6);
    l.counterparty = row.value(7).toText();
    l.memo = row.value(8).toText();
    l.sourceFile = row.value(9).toText();
    l.importedAt = row.value(10).toText();
    l.operatorName = row.value(11).toText();
    l.chequeNumber = row.value(12).toText();
    l.matchKind = row.value(13).toText();
    return l;
}

// Each part with its length before it, so that no text can end one part and
// begin the next.
void addPart(QByteArray& bytes, std::string_view part)
{
    // Parts "a","bc" give "1:a2:bc", while "ab","c" give "2:ab1:c": the bytes differ, so the
    // digests do too.
    bytes.append(QByteArray::number(qulonglong(part.size())));
    bytes.append(':');
    bytes.append(part.data(), qsizetype(part.size()));
}

// "-" marks a missing amount, so it hashes differently from a debit of 0, which gives "0".
std::string fenPart(const std::optional<std::int64_t>& fen) { return fen ? std::to_string(*fen) : std::string("-"); }

} // namespace

std::string statementLineKey(std::int64_t bankDh, const LineContent& content, int occurrence)
{
    QByteArray bytes;
    // The order and text form of these seven parts define every key. If either changes, lines
    // already stored stop matching on a new import.
    for (const std::string& part : {content.bookedOn, content.reference, fenPart(content.debitFen),
                                    fenPart(content.creditFen), content.counterparty, content.memo,
                                    std::to_string(occurrence)})
        addPart(bytes, part);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return fmt::format("{}/{}", bankDh, std::string_view(digest.constData(), std::size_t(digest.size())));
}

std::string keyForAccount(std::string_view key, std::int64_t bankDh)
{
    const std::size_t slash = key.find('/');
    // Everything before the first slash is replaced: "12/ab…" for account 7 gives "7/ab…". A key
    // with no slash is kept whole as the digest.
    return fmt::format("{}/{}", bankDh, slash == std::string_view::npos ? key : key.substr(slash + 1));
}

std::vector<StoredLine> storedLines(Connection& db, std::int64_t bankDh, const std::string& fromDay,
                                    const std::string& toDay)
{
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} WHERE bank_dh = ? AND booked_on >= ? AND booked_on "
                                              "<= ? ORDER BY line_id",
                                              kColumns, kStatementLineTable));
    // Up to the last second of the last day (times are stored to the second):
    // a day stored with a time falls within it. Not "before the day after":
    // after 9999-12-31 that day's text, "10000-01-01", sorts before every other.
    const std::optional<DateTime> last = dateTimeFromSql(toDay);
    // toDay is checked here because it is shifted before binding instead of going through
    // dayValue.
    if (!last) throw DatabaseError(DbErrorKind::Other, fmt::format("'{}' is not a day (YYYY-MM-DD)", toDay));
    // 86399/86400 of a day is 23:59:59. So toDay "2024-03-31" bounds the range at "2024-03-31
    // 23:59:59".
    constexpr double kLastSecondOfADay = 86399.0 / 86400.0;
    select.bind({Value(static_cast<long long>(bankDh)), dayValue(fromDay), Value(DateTime{last->days + kLastSecondOfADay})});
    std::vector<StoredLine> lines;
    while (select.step()) lines.push_back(lineOf(select));
    return lines;
}

std::vector<StoredLine> debitsWithoutCheque(Connection& db, std::int64_t bankDh, const std::string& fromDay)
{
    // Lines without a cheque are found by NULL only; textOrNull stores an empty cheque number that
    // way.
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} WHERE bank_dh = ? AND booked_on >= ? AND "
                                              "cheque_number IS NULL AND debit_fen IS NOT NULL ORDER BY line_id",
                                              kColumns, kStatementLineTable));
    select.bind({Value(static_cast<long long>(bankDh)), dayValue(fromDay)});
    std::vector<StoredLine> lines;
    while (select.step()) lines.push_back(lineOf(select));
    return lines;
}

void appendStatementLines(Connection& db, std::vector<StoredLine>& lines)
{
    // With nothing to store, no transaction or lock is taken.
    if (lines.empty()) return;
    Transaction write(db);
    // Another seat may number its lines at the same moment.
    db.driver().lockForNumbering(kStatementLineTable);
    Statement last = db.prepare(fmt::format("SELECT MAX(line_id) FROM {}", kStatementLineTable));
    // MAX over an empty table gives a NULL row, so numbering starts at 0 and the first line gets
    // 1.
    std::int64_t id = last.step() && last.kind(0) != CellKind::Null ? last.value(0).toInteger() : 0;
    // Drops the select before the insert is prepared.
    last = Statement();
    // Written as a subtraction so the test cannot overflow. With the last id at INT64_MAX - 2,
    // three lines are refused.
    if (id > INT64_MAX - static_cast<std::int64_t>(lines.size()))
        throw DatabaseError(DbErrorKind::Other, fmt::format("The statement lines of '{}' have no free number left: "
                                                            "the last is numbered {}",
                                                            db.path(), id));
    Statement insert = db.prepare(fmt::format("INSERT INTO {} ({}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                              kStatementLineTable, kColumns));
    std::vector<std::int64_t> ids;
    ids.reserve(lines.size());
    for (const StoredLine& l : lines) {
        // Ids are consecutive from the stored maximum plus one, in the order of `lines`. They are
        // collected here and copied to the lines only after the commit.
        ids.push_back(++id);
        insert.reset();
        // importedAt and operatorName are bound as given, so an empty one is stored as '' rather
        // than NULL.
        insert.bind({Value(static_cast<long long>(id)), Value(static_cast<long long>(l.bankDh)), Value(l.key),
                     dayValue(l.bookedOn), textOrNull(l.reference), fenOrNull(l.debitFen), fenOrNull(l.creditFen),
                     textOrNull(l.counterparty), textOrNull(l.memo), textOrNull(l.sourceFile), Value(l.importedAt),
                     Value(l.operatorName), textOrNull(l.chequeNumber), textOrNull(l.matchKind)});
        insert.step();
    }
    insert = Statement();
    write.commit();
    // Numbered only once they are stored.
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].id = ids[i];
}

void matchStoredLine(Connection& db, std::int64_t lineId, const std::string& chequeNumber, const char* matchKind)
{
    // The `cheque_number IS NULL` condition stops a line from being matched twice. One changed row
    // means this call made the match.
    db.execute(fmt::format("UPDATE {} SET cheque_number = ?, match_kind = ? WHERE line_id = ? AND cheque_number IS "
                           "NULL",
                           kStatementLineTable),
               {Value(chequeNumber), Value(matchKind), Value(static_cast<long long>(lineId))});
    // No changed row is reported the same way whether the line already has a cheque or its id is
    // not stored.
    if (db.changes() != 1)
        throw DatabaseError(DbErrorKind::Constraint,
                            fmt::format("The statement line {} of '{}' was matched to a cheque meanwhile", lineId,
                                        db.path()));
}

std::optional<std::string> statementFormat(Connection& db, std::int64_t bankDh)
{
    Statement select = db.prepare(fmt::format("SELECT mapping FROM {} WHERE bank_dh = ?", kStatementFormatTable));
    select.bind({Value(static_cast<long long>(bankDh))});
    if (!select.step()) return std::nullopt;
    return select.value(0).toText();
}

void setStatementFormat(Connection& db, std::int64_t bankDh, const std::string& mappingJson)
{
    Transaction write(db);
    // Update first, then insert when no row was changed. The transaction keeps this to one row per
    // account.
    db.execute(fmt::format("UPDATE {} SET mapping = ? WHERE bank_dh = ?", kStatementFormatTable),
               {Value(mappingJson), Value(static_cast<long long>(bankDh))});
    if (db.changes() == 0)
        db.execute(fmt::format("INSERT INTO {} (bank_dh, mapping) VALUES (?, ?)", kStatementFormatTable),
                   {Value(static_cast<long long>(bankDh)), Value(mappingJson)});
    write.commit();
}

} // namespace pemvora::data
