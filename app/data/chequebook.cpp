// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/chequebook.h"

#include "app/data/sqlvalue.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace pemvora::data {

namespace {

// Book numbers: up to 18 digits, so that every number of a book fits in 64 bits.
constexpr std::size_t kMostDigits = 18;

std::optional<std::uint64_t> digitsValue(std::string_view text)
{
    // Refuses empty text and more than 18 characters before parsing, so the value never exceeds
    // 999,999,999,999,999,999 and the multiply by ten cannot wrap.
    if (text.empty() || text.size() > kMostDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Only called with up to 18 digits, so the result reaches at most 10^18 and stays within 64 bits.
std::uint64_t powerOfTen(std::size_t digits)
{
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < digits; ++i) p *= 10;
    return p;
}

constexpr const char* kColumns =
    "book_id, bank_dh, cheque_type, first_number, form_count, taken_on, taken_by, registered_at, registered_by";

// Keeps only the first ten characters of the stored text or formatted date-time; empty or NULL
// gives an empty string.
std::string dayText(const Value& v)
{
    if (v.isEmptyOrNull()) return {};
    return (v.isDateTime() ? dateTimeToSql(v.dateTime()) : v.toText()).substr(0, 10);
}

ChequeBook bookOfRow(const Statement& row)
{
    ChequeBook b;
    b.id = row.value(0).toInteger();
    b.bankId = static_cast<int>(row.value(1).toInteger());
    b.chequeType = static_cast<int>(row.value(2).toInteger());
    b.firstNumber = row.value(3).toText();
    // Clamps the stored form count into 0..kMostFormsInBook, so a bad row cannot make the loops
    // over a book's forms run negative or huge.
    b.formCount = static_cast<int>(std::clamp<std::int64_t>(row.value(4).toInteger(), 0, kMostFormsInBook));
    b.takenOn = dayText(row.value(5, true));
    b.takenBy = row.value(6).toText();
    b.registeredAt = row.value(7).toText();
    b.registeredBy = row.value(8).toText();
    return b;
}

// The numbers of the book that stored cheques and voided numbers hold.
struct Taken {
    std::set<int> used, voided;
};

Taken takenOf(Connection& db, const ChequeBook& book)
{
    Taken taken;
    // A book with no forms holds no numbers, so no query is run.
    if (book.formCount <= 0) return taken;
    // Compares numbers as text, which follows numeric order only for equal lengths; indexOf then
    // drops any number of another length or outside the book.
    Statement voided = db.prepare("SELECT cheque_number FROM voided_number WHERE cheque_number >= ? AND cheque_number <= ?");
    voided.bind({Value(book.firstNumber), Value(book.lastNumber())});
    while (voided.step())
        if (const std::optional<int> i = book.indexOf(voided.text(0))) taken.voided.insert(*i);
    // Stored cheques are read after voided ones, and a number found in both counts only as voided.
    // This keeps the two sets apart, so blank = formCount - used - voided is not lowered twice.
    // The sets also collapse duplicate rows.
    Statement stored = db.prepare("SELECT zphm FROM ZPJE WHERE zphm >= ? AND zphm <= ?");
    stored.bind({Value(book.firstNumber), Value(book.lastNumber())});
    while (stored.step())
        if (const std::optional<int> i = book.indexOf(stored.text(0)); i && !taken.voided.contains(*i))
            taken.used.insert(*i);
    return taken;
}

} // namespace

bool booksOverlap(const ChequeBook& a, const ChequeBook& b)
{
    // Numbers of different lengths are treated as separate series and never overlap.
    if (a.firstNumber.size() != b.firstNumber.size()) return false;
    const std::optional<std::uint64_t> fa = digitsValue(a.firstNumber), fb = digitsValue(b.firstNumber);
    if (!fa || !fb || a.formCount <= 0 || b.formCount <= 0) return false;
    // Closed ranges overlap when each start is at or before the other's last number. For example,
    // 0100 with 50 forms (100-149) and 0140 with 20 (140-159) give 100 <= 159 and 140 <= 149, so
    // they overlap.
    return *fa <= *fb + static_cast<std::uint64_t>(b.formCount) - 1 &&
           *fb <= *fa + static_cast<std::uint64_t>(a.formCount) - 1;
}

const char* chequeTypeName(int type) { return type == kCashCheque ? "现金" : "转帐"; }

std::string ChequeBook::numberAt(int index) const
{
    const std::optional<std::uint64_t> first = digitsValue(firstNumber);
    if (!first || index < 0) return {};
    // Zero-pads to the width of the first number. For example, "000123" at index 5 gives "000128".
    return fmt::format("{:0{}}", *first + static_cast<std::uint64_t>(index), firstNumber.size());
}

std::optional<int> ChequeBook::indexOf(std::string_view number) const
{
    if (number.size() != firstNumber.size()) return std::nullopt;
    const std::optional<std::uint64_t> value = digitsValue(number), first = digitsValue(firstNumber);
    if (!value || !first || *value < *first) return std::nullopt;
    const std::uint64_t index = *value - *first;
    // For example, with first number "000123" and 10 forms, "000130" gives index 7 and "000133"
    // gives nothing. A negative form count holds no numbers.
    if (index >= static_cast<std::uint64_t>(std::max(formCount, 0))) return std::nullopt;
    return static_cast<int>(index);
}

std::vector<ChequeBook> readBooks(Connection& db, std::optional<int> bankId)
{
    // Orders by book_id, so callers that take the first match use the oldest-registered book.
    Statement select = db.prepare(fmt::format("SELECT {} FROM {} {} ORDER BY book_id", kColumns, kChequeBookTable,
                                              bankId ? "WHERE bank_dh = ?" : ""));
    if (bankId) select.bind({Value(*bankId)});
    std::vector<ChequeBook> books;
    while (select.step()) books.push_back(bookOfRow(select));
    return books;
}

std::vector<BookUsage> readBookUsage(Connection& db, std::optional<int> bankId)
{
    std::vector<BookUsage> usage;
    // Prepared once and reset for each book. ORDER BY rowid picks the first row when several share
    // the code; a book whose bank is missing keeps empty name and account.
    Statement bank = db.prepare("SELECT bank_name, bank_zh FROM BANK WHERE bank_dh = ? ORDER BY rowid");
    for (ChequeBook& book : readBooks(db, bankId)) {
        BookUsage u;
        bank.reset();
        bank.bind({Value(book.bankId)});
        if (bank.step()) {
            u.bankName = bank.value(0).toText();
            u.account = bank.value(1).toText();
        }
        const Taken taken = takenOf(db, book);
        u.used = static_cast<int>(taken.used.size());
        u.voided = static_cast<int>(taken.voided.size());
        u.blank = book.formCount - u.used - u.voided;
        u.book = std::move(book);
        usage.push_back(std::move(u));
    }
    return usage;
}

std::string describeBook(Connection& db, const ChequeBook& book)
{
    std::string bankName;
    Statement bank = db.prepare("SELECT bank_name FROM BANK WHERE bank_dh = ? ORDER BY rowid");
    bank.bind({Value(book.bankId)});
    if (bank.step()) bankName = bank.value(0).toText();
    return fmt::format("第 {} 本 {} {} {}-{}", book.id, bankName, chequeTypeName(book.chequeType), book.firstNumber,
                       book.lastNumber());
}

std::optional<std::string> bookFault(const ChequeBook& book)
{
    if (book.chequeType != kCashCheque && book.chequeType != kTransferCheque) return "支票类型只能是现金或转帐!";
    if (book.formCount < 1 || book.formCount > kMostFormsInBook)
        return fmt::format("支票张数应为 1 至 {} 张,现在是 {} 张!", kMostFormsInBook, book.formCount);
    const std::optional<std::uint64_t> first = digitsValue(book.firstNumber);
    if (!first) return fmt::format("起始号码应为 1 至 {} 位数字,“{}”不是!", kMostDigits, book.firstNumber);
    // The last number must keep the same number of digits. For example, "9998" with 3 forms ends
    // at 10000, which reaches 10^4, so it is refused.
    if (*first + static_cast<std::uint64_t>(book.formCount) - 1 >= powerOfTen(book.firstNumber.size()))
        return fmt::format("起始号码“{}”之后没有 {} 个同样位数的号码!", book.firstNumber, book.formCount);
    if (!book.takenOn.empty() && !dateTimeFromSql(book.takenOn))
        return fmt::format("领用日期“{}”不是有效日期!", book.takenOn);
    return std::nullopt;
}

void registerBook(Connection& db, ChequeBook& book)
{
    // Checks the book's own fields before any transaction is opened.
    if (const std::optional<std::string> fault = bookFault(book)) throw ChequeBookError(*fault);

    Transaction write(db);
    // Another seat may register a book at the same moment: its numbers are
    // checked against this one's only once it is stored.
    db.driver().lockForNumbering(kChequeBookTable);
    Statement bank = db.prepare("SELECT 1 FROM BANK WHERE bank_dh = ?");
    bank.bind({Value(book.bankId)});
    if (!bank.step()) throw ChequeBookError("该帐号不在帐号列表中,请先在“帐号设置”中增加!");
    // Discards the bank statement before the books are read and the row is inserted.
    bank = Statement();
    std::int64_t last = 0;
    for (const ChequeBook& other : readBooks(db)) {
        last = std::max(last, other.id);
        if (booksOverlap(book, other))
            throw ChequeBookError(fmt::format("号码 {}-{} 与{}重叠,未登记!", book.firstNumber, book.lastNumber(),
                                              describeBook(db, other)));
    }
    // The new id is one above the largest id found; with no books yet it is 1.
    book.id = last + 1;
    // An empty takenOn or takenBy is stored as NULL rather than empty text.
    const std::optional<DateTime> takenOn = book.takenOn.empty() ? std::nullopt : dateTimeFromSql(book.takenOn);
    db.execute(fmt::format("INSERT INTO {} ({}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", kChequeBookTable, kColumns),
               {Value(static_cast<long long>(book.id)), Value(book.bankId), Value(book.chequeType),
                Value(book.firstNumber), Value(book.formCount), takenOn ? Value(*takenOn) : Value::null(),
                book.takenBy.empty() ? Value::null() : Value(book.takenBy), Value(book.registeredAt),
                Value(book.registeredBy)});
    write.commit();
}

std::optional<ChequeBook> bookOf(Connection& db, std::string_view number)
{
    // Text that is not 1 to 18 digits cannot lie in any book, so the books are not read.
    if (!digitsValue(number)) return std::nullopt;
    // Returns the first book, by id, whose range holds the number.
    for (ChequeBook& book : readBooks(db))
        if (book.indexOf(number)) return std::move(book);
    return std::nullopt;
}

std::optional<NumberProposal> proposeNumber(Connection& db, int bankId, int chequeType)
{
    // Walks the bank's books by id and proposes the lowest blank number of the first book of this
    // type that has one. Fully used books are skipped.
    for (ChequeBook& book : readBooks(db, bankId)) {
        if (book.chequeType != chequeType) continue;
        const Taken taken = takenOf(db, book);
        for (int i = 0; i < book.formCount; ++i) {
            if (taken.used.contains(i) || taken.voided.contains(i)) continue;
            // Counts the book's remaining blanks, including the one proposed. For example, 25
            // forms with 3 used and 1 voided give 21.
            const int blanks = book.formCount - static_cast<int>(taken.used.size() + taken.voided.size());
            std::string number = book.numberAt(i);
            return NumberProposal{std::move(number), std::move(book), blanks};
        }
    }
    return std::nullopt;
}

std::vector<std::string> blankNumbers(Connection& db, int bankId, int chequeType)
{
    std::vector<std::string> numbers;
    for (const ChequeBook& book : readBooks(db, bankId)) {
        if (book.chequeType != chequeType) continue;
        const Taken taken = takenOf(db, book);
        // Collects every blank number, book by book in id order and then in number order within
        // each book.
        for (int i = 0; i < book.formCount; ++i)
            if (!taken.used.contains(i) && !taken.voided.contains(i)) numbers.push_back(book.numberAt(i));
    }
    return numbers;
}

} // namespace pemvora::data
