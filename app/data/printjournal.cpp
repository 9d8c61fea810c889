/*
 * Keeps the print journal of cheque prints. appendPrints numbers new entries on from the highest
 * stored print_id, under the driver's numbering lock, and inserts them in one transaction.
 * readPrints and lastPrints turn each selected row into a PrintEntry through entryOf, which reads
 * columns by their position in kColumns. printCounts groups the journal into per-number counts,
 * and PrintCounts answers look-ups that mostly arrive in order by resuming from a caller-held
 * hint. lastPrintId reads the same maximum that appendPrints numbers on from.
 */
#include "app/data/printjournal.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pemvora::data {

namespace {

// entryOf reads columns by this position, and the insert binds its eleven placeholders in the same
// order, so a change here must move all three together.
constexpr const char* kColumns =
    "print_id, cheque_number, printed_at, operator_name, origin, printer_name, pdf_file, template_file, "
    "offset_x, offset_y, printed_values";

// A number another program stored as something else reads as 0, and one
// beyond any offset or count as the nearest such.
std::int64_t numberOr0(const Value& v)
{
    // A stored 2.5 reads as 2 and 3e20 as 1e15; text, NaN or infinity reads as 0.
    if (v.isInteger()) return v.toInteger();
    if (!v.isDouble() || !std::isfinite(v.dbl())) return 0;
    return static_cast<std::int64_t>(std::clamp(v.dbl(), -1e15, 1e15));
}

PrintEntry entryOf(const Statement& row)
{
    PrintEntry e;
    e.id = numberOr0(row.value(0));
    e.chequeNumber = row.value(1).toText();
    e.printedAt = row.value(2).toText();
    e.operatorName = row.value(3).toText();
    e.origin = row.value(4).toText();
    e.printer = row.value(5).toText();
    e.pdfFile = row.value(6).toText();
    e.templateFile = row.value(7).toText();
    // An offset stored beyond the range reads as the nearest bound, for example 123456 as 9999, so
    // the cast to int cannot overflow.
    e.offsetX = static_cast<int>(std::clamp<std::int64_t>(numberOr0(row.value(8)), -9999, 9999));
    e.offsetY = static_cast<int>(std::clamp<std::int64_t>(numberOr0(row.value(9)), -9999, 9999));
    e.values = row.value(10).toText();
    return e;
}

// An empty printer or PDF name is stored as NULL, since a print has one or the other.
Value textOrNull(const std::string& text) { return text.empty() ? Value::null() : Value(text); }

} // namespace

void appendPrints(Connection& db, std::vector<PrintEntry>& entries)
{
    if (entries.empty()) return;
    // The MAX read and every insert share this transaction, so two writes cannot both number on
    // from the same maximum.
    Transaction write(db);
    // Another seat may number its prints at the same moment.
    db.driver().lockForNumbering(kPrintJournalTable);
    Statement last = db.prepare(fmt::format("SELECT MAX(print_id) FROM {}", kPrintJournalTable));
    // An empty journal yields NULL, which numberOr0 reads as 0, so the first print is numbered 1.
    std::int64_t id = last.step() ? numberOr0(last.value(0)) : 0;
    last = Statement();
    Statement insert = db.prepare(fmt::format("INSERT INTO {} ({}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                              kPrintJournalTable, kColumns));
    std::vector<std::int64_t> ids;
    for (const PrintEntry& e : entries) {
        // A journal another program numbered up to the end has no number left.
        if (id >= INT64_MAX)
            throw DatabaseError(DbErrorKind::Other, fmt::format("The print journal of '{}' has no free number left: "
                                                                "its last print is numbered {}",
                                                                db.path(), id));
        // With a last id of 41 and two entries, they get 42 and 43.
        ids.push_back(++id);
        insert.reset();
        insert.bind({Value(static_cast<long long>(id)), Value(e.chequeNumber), Value(e.printedAt),
                     Value(e.operatorName), Value(e.origin), textOrNull(e.printer), textOrNull(e.pdfFile),
                     Value(e.templateFile), Value(e.offsetX), Value(e.offsetY), Value(e.values)});
        insert.step();
    }
    insert = Statement();
    write.commit();
    // Numbered only once they are stored.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].id = ids[i];
}

std::vector<PrintEntry> readPrints(Connection& db, const std::optional<std::string>& chequeNumber)
{
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} {} ORDER BY print_id", kColumns, kPrintJournalTable,
                                              chequeNumber ? "WHERE cheque_number = ?" : ""));
    if (chequeNumber) select.bind({Value(*chequeNumber)});
    std::vector<PrintEntry> prints;
    while (select.step()) prints.push_back(entryOf(select));
    return prints;
}

std::unordered_map<std::string, PrintEntry> lastPrints(Connection& db, const std::vector<std::string>& numbers)
{
    std::unordered_map<std::string, PrintEntry> last;
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} WHERE cheque_number = ? ORDER BY print_id DESC",
                                              kColumns, kPrintJournalTable));
    for (const std::string& number : numbers) {
        // A number that appears twice in the list is queried only once. A number never printed
        // gets no key.
        if (last.contains(number)) continue;
        select.reset();
        select.bind({Value(number)});
        // Rows come newest first, so one step gives the last print.
        if (select.step()) last.emplace(number, entryOf(select));
    }
    return last;
}

PrintCounts::PrintCounts(std::vector<std::pair<std::string, int>> counts) : counts_(std::move(counts))
{
    // A file's index gives the numbers in byte order already; a server's
    // collation may not.
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Input that is already sorted skips the sort.
    if (!std::is_sorted(counts_.begin(), counts_.end(), byNumber)) std::sort(counts_.begin(), counts_.end(), byNumber);
}

int PrintCounts::of(std::string_view number, std::size_t& hint) const
{
    const std::size_t n = counts_.size();
    hint = std::min(hint, n);
    // The number after the last one found, or one that falls between it and
    // the printed number after it (never printed): no search.
    const bool afterHint = hint == 0 || std::string_view(counts_[hint - 1].first) < number;
    // Example with counts A, C, E and hint 1 after finding A: C returns its count and moves the
    // hint to 2. B returns 0 and keeps the hint at 1. A with hint 2 falls through to the binary
    // search.
    if (afterHint && (hint == n || number <= std::string_view(counts_[hint].first))) {
        if (hint < n && counts_[hint].first == number) return counts_[hint++].second;
        return 0;
    }
    const auto found = std::lower_bound(counts_.begin(), counts_.end(), number,
                                        [](const auto& entry, std::string_view key) { return entry.first < key; });
    // After a miss the hint points at the first larger number, so the next ordered look-up starts
    // there.
    hint = static_cast<std::size_t>(found - counts_.begin());
    if (found == counts_.end() || found->first != number) return 0;
    ++hint;
    return found->second;
}

PrintCounts printCounts(Connection& db)
{
    std::vector<std::pair<std::string, int>> counts;
    Statement select = db.prepare(fmt::format(
        "SELECT cheque_number, COUNT(*) FROM {} GROUP BY cheque_number ORDER BY cheque_number", kPrintJournalTable));
    while (select.step())
        counts.emplace_back(select.value(0).toText(),
                            static_cast<int>(std::clamp<std::int64_t>(select.value(1).toInteger(), 0, INT_MAX)));
    return PrintCounts(std::move(counts));
}

std::int64_t lastPrintId(Connection& db)
{
    Statement select = db.prepare(fmt::format("SELECT MAX(print_id) FROM {}", kPrintJournalTable));
    // An empty journal gives 0 here, as in appendPrints.
    return select.step() ? numberOr0(select.value(0)) : 0;
}

} // namespace pemvora::data
