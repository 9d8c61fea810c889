// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Payments in bulk: a payment list from a spreadsheet (one payee and amount
// a row) becomes checked cheques of one account, numbered from its cheque
// books, stored in one transaction.
//
// Three steps, so that nothing is stored that the operator did not see:
//
//   read     the sheet's rows by the names of its columns (收款单位, 金额,
//            用途, and 日期, 支票号码, 附加信息, 开户银行, 账号 where they are),
//            each cell as written; what a row holds by itself is judged here
//            (an amount that is no amount in fen, a day that does not exist,
//            a character GBK cannot hold, a tab or a line break in a cell,
//            the same payee and amount twice). No database.
//   review   what the database says of each row: a payee or a purpose not in
//            its list, a payee too long for the payee box of the forms the
//            account's cheques of the type print on, a number stored, voided
//            or of another book; the ready
//            rows numbered from the account's books in the list's order. With
//            the operator's choices (payees to add, a purpose chosen for a
//            row, a duplicate kept, a row refused). Nothing is stored.
//   store    the ready rows in one transaction, each with its history row as
//            the cheque window's 保存 writes it, the payees agreed to added
//            first. The review is made again inside the transaction, holding
//            the cheques: when it differs from the one shown (another seat
//            stored a number meanwhile) nothing is stored.

#include "app/capitals/fen.h"
#include "app/data/tdata.h"
#include "app/reconcile/reconciliation.h"
#include "app/templates/payeeroom.h"
#include "platform/sheets/workbook.h"
#include "platform/value/datetime.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::app {

enum class PaymentField { Payee, Amount, Purpose, Date, Number, Note, PayeeBank, PayeeAccount };
inline constexpr std::size_t kPaymentFieldCount = 8;
// 收款单位, 金额, 用途, 日期, 支票号码, 附加信息, 开户银行, 账号.
const char* paymentFieldCaption(PaymentField field);

enum class PaymentErrorKind {
    File,       // the file cannot be read as a spreadsheet
    NoHeader,   // no row names a payee column and an amount column
    NoRows,     // nothing below the header
    Changed,    // another seat changed what the review rests on: review again
};

class PaymentError : public std::runtime_error {
public:
    PaymentError(PaymentErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    PaymentErrorKind kind() const { return kind_; }

private:
    PaymentErrorKind kind_;
};

// What keeps a row from being stored. The first three are questions the
// operator may settle in the review; the others refuse the row.
enum class RowFault {
    UnknownPayee,          // not in the payee list: to be added, or the row refused
    UnknownPurpose,        // not in the purpose list (or none): one chosen from it, or refused
    Duplicate,             // the same payee and amount on another row: kept, or refused
    NoPayee,
    Amount,                // no amount in fen: blank, words, 12.345, negative, zero, a formula without value
    BeyondForm,            // 100,000,000.00 or more: the form's boxes cannot hold it
    Date,                  // a day that does not exist, or no date
    NotGbk,                // a character that GBK cannot hold (the form prints GBK)
    ControlCharacter,      // a tab, a line break or another control character in a cell
    PayeeTooLong,          // the payee's box on the account's form cannot hold the name
    PayeeAccountDiffers,   // 开户银行 or 账号 other than the payee list's, or than another row's for a new payee
    NoteTooLong,           // the stub's note (附加信息) holds one line of 40 characters
    NumberNotDigits,
    NumberStored,          // a stored cheque has the number
    NumberVoided,
    NumberOfAnotherBook,   // a book of another account or type
    NumberInNoBook,        // the account keeps books of the type, and none has it
    NumberTwice,           // two rows of the list give it
    NoBlankNumber,         // the account's books of the type have no blank number left
    RefusedByOperator,
};
bool isQuestion(RowFault fault);
// The words of the command line: "unknown-payee", "amount", "number-stored"...
const char* faultWord(RowFault fault);

struct RowFinding {
    RowFault fault;
    std::string text;   // the operator's words: 金额“12.345”超过两位小数
};

enum class Verdict { Ready, Question, Refused };
// 可保存, 待确认, 不保存.
const char* verdictCaption(Verdict verdict);

struct PaymentRow {
    std::size_t row = 0;                                 // in the file, from 1
    std::array<std::string, kPaymentFieldCount> texts;   // the cells as written, blanks at the ends dropped
    std::optional<Fen> amount;
    std::optional<std::chrono::year_month_day> date;     // the row's own (none: the list's date)
    std::string payee;                                   // as stored: the payee list's name, else as written
    std::string purpose;                                 // as stored: the purpose list's name or the one chosen
    std::string number;                                  // given, or from the book for a ready row
    bool numberFromBook = false;
    std::vector<std::size_t> sameAs;                     // duplicates: other rows (indexes in the list), at most 20
    std::vector<RowFinding> ownFindings;                 // what the row holds by itself
    std::vector<RowFinding> findings;                    // those and what the review found

    const std::string& text(PaymentField f) const { return texts[std::size_t(f)]; }
    bool has(RowFault fault) const;
    Verdict verdict() const;
    // The findings' texts, joined with "；".
    std::string reasons() const;
};

struct PaymentList {
    std::string file;    // as given
    std::string sheet;
    std::size_t headerRow = 0;   // from 1
    std::array<std::optional<std::size_t>, kPaymentFieldCount> columns;
    std::vector<PaymentRow> rows;   // only what the rows hold by themselves is judged
};

// Reads the sheet's payments. The header is the first row naming a payee
// column (收款单位, 收款人...) and an amount column (金额...); names compare as
// the statements' do (half-width, blanks dropped, a unit in brackets after
// them), merged cells show their value in every cell. Empty rows and a row
// of totals (合计, 总计, 小计 as payee) are left out. PaymentError (NoHeader,
// NoRows).
PaymentList readPaymentList(const sheets::Sheet& sheet, const std::string& file);
// The same from a file: the first sheet, or the one named. PaymentError
// (File) with the reader's message, which names the file.
PaymentList readPaymentFile(const std::string& path, const std::optional<std::string>& sheet = std::nullopt);

// What the operator decided in the review. Indexes are rows of the list.
struct PaymentChoices {
    std::set<std::string> payeesToAdd;             // names as written
    std::map<std::size_t, std::string> purposes;   // a purpose of the list for a row
    std::set<std::size_t> duplicatesKept;
    std::set<std::size_t> refused;
    bool addEveryPayee = false;                    // the command line's --add-payees
    bool keepEveryDuplicate = false;               // --keep-duplicates
};

struct PaymentReview {
    BankAccount account;
    int chequeType = 2;                     // data::kCashCheque or kTransferCheque
    std::chrono::year_month_day date{};     // of the rows without their own
    PaymentList list;                       // the rows with every finding, numbered
    PaymentChoices choices;
    std::vector<std::string> purposeNames;  // the purpose list, to choose from

    std::size_t count(Verdict verdict) const;
    // The ready rows in the list's order.
    std::vector<std::size_t> readyRows() const;
};

struct StoredPayments {
    std::vector<std::string> numbers;        // the cheques stored, in the list's order
    std::vector<std::string> payeesAdded;
};

class PaymentImporter {
public:
    // `operatorName`: who imports (the system user for the command line);
    // `now`: the local time (the history's and the list's default date).
    PaymentImporter(data::TData& data, std::function<std::string()> operatorName,
                    std::function<DateTime()> now = {});

    // The day a list without dates is dated: today.
    std::chrono::year_month_day today() const;
    // Where printing finds the cheque templates (empty: the current folder):
    // a payee is measured against the payee boxes of the account's templates
    // of the cheque type (a transfer cheque's in both print modes).
    void setTemplateFolder(std::filesystem::path folder) { payeeRoom_ = std::make_unique<templates::PayeeRoom>(std::move(folder)); }

    // Judges every row against the database with the choices; stores nothing.
    PaymentReview review(const BankAccount& account, int chequeType, std::chrono::year_month_day date,
                         PaymentList list, const PaymentChoices& choices = {});
    // The same list judged again with other choices.
    PaymentReview reviewAgain(const PaymentReview& shown, const PaymentChoices& choices);

    // Stores the ready rows of the review shown, in one transaction.
    // PaymentError (Changed) when the review made again inside it differs.
    StoredPayments store(const PaymentReview& shown);

    // Reviews and stores in one transaction, for a caller that asks nothing
    // in between (the command line): the ready rows, and only when every row
    // is ready unless `partial`. The review is put into `review`; nothing
    // stored returns no numbers. `beforeCommit`, when given, runs with the
    // rows written and the transaction still open: what it throws rolls
    // them back (the file that goes with them could not be written).
    StoredPayments importAtOnce(const BankAccount& account, int chequeType, std::chrono::year_month_day date,
                                PaymentList list, const PaymentChoices& choices, bool partial, PaymentReview& review,
                                const std::function<void(const PaymentReview&)>& beforeCommit = {});

private:
    void judge(PaymentReview& r);
    StoredPayments write(const PaymentReview& r);

    data::TData& data_;
    std::function<std::string()> operatorName_;
    std::function<DateTime()> now_;
    std::unique_ptr<templates::PayeeRoom> payeeRoom_ = std::make_unique<templates::PayeeRoom>();
};

// The list without its ready rows (once they are stored): what is left to
// mend, each row as it was read (a duplicate still asked, its twin maybe stored).
PaymentList rowsNotReady(const PaymentReview& review);

// The rows that are not ready, with their reasons, as CSV (UTF-8 with a
// byte-order mark, so that a spreadsheet program reads the Chinese): 行号,
// the eight fields as written, 原因. The same file read as a list again gives
// those rows, to be mended and imported.
std::string refusedRowsCsv(const PaymentReview& review);
// Written the safe way (platform/file/safe_file.h); FileWriteError.
void exportRefusedRows(const PaymentReview& review, const std::string& path);

} // namespace pemvora::app
