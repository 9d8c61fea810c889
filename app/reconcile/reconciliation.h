// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reconciling a bank account's cheques with the account's statement: which
// cheques the bank has paid, which lines of the statement no cheque explains,
// and which cheques are still outstanding.
//
// Two steps, so that the operator sees before anything is stored:
//
//   examine  reads the statement's lines from a sheet (by the usual column
//            names, or the account's own mapping), the account's cheques with
//            their states, and the lines imported before; matches them
//            (chequematch.h). Nothing is stored.
//   apply    stores, in one transaction: every line not imported before
//            (matched or not, so that importing the same statement again
//            changes nothing), with the cheque it pays where it was matched
//            by number and amount or where the operator confirmed an offer;
//            a line imported before without a cheque gets one the same way
//            (a cheque stored or printed since, an offer confirmed now); a
//            row of the change history for every cheque newly paid; and the
//            account's column mapping when it is new. The findings are made
//            again inside the transaction, which holds the statement lines
//            against other seats: when they differ from those shown (another
//            seat imported or changed something meanwhile) nothing is stored.
//
// A line is the same line when the account, its date, reference, amounts,
// counterparty and memo are, and it is the same one of several equal lines
// of its statement (statementlines.h). Beyond the matcher's findings, a line
// for a cheque that another line paid already is refused as paid twice, and
// a line imported before with its cheque is recorded already.

#include "app/data/connection.h"
#include "app/data/statementlines.h"
#include "app/statement/chequematch.h"
#include "app/statement/statement.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/workbook.h"
#include "platform/value/datetime.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::app {

struct BankAccount {
    std::int64_t id = 0;   // bank_dh
    std::string bank;      // bank_name
    std::string number;    // bank_zh
    // "工商银行北京海淀支行 0200001234567890123"
    std::string shown() const;
};

enum class ReconcileErrorKind {
    File,        // the file cannot be read as a spreadsheet (damaged, foreign, empty...)
    NoHeader,    // no row of the sheet names a date column and a debit column
    NoAccount,   // no such bank account
    Changed,     // another seat changed what the findings rest on: examine again
    Mapping,     // a column mapping that cannot be read or names no date or debit
};

// Every message names the file (or the account) it is about.
class ReconcileError : public std::runtime_error {
public:
    ReconcileError(ReconcileErrorKind kind, const std::string& message,
                   std::optional<sheets::SheetErrorKind> sheetError = std::nullopt)
        : std::runtime_error(message), kind_(kind), sheetError_(sheetError)
    {
    }
    ReconcileErrorKind kind() const { return kind_; }
    // For a file that cannot be read: what the spreadsheet reader found.
    std::optional<sheets::SheetErrorKind> sheetError() const { return sheetError_; }

private:
    ReconcileErrorKind kind_;
    std::optional<sheets::SheetErrorKind> sheetError_;
};

// The accounts of the bank list, in table order.
std::vector<BankAccount> bankAccounts(data::Connection& db);
// The account with this number, else the one account with this bank name;
// ReconcileError (NoAccount) naming the accounts there are.
BankAccount findBankAccount(data::Connection& db, std::string_view numberOrName);

// A statement file, every sheet of it. ReconcileError (File) with the
// reader's message, which names the file and what is wrong with it.
struct StatementFile {
    std::string path;
    sheets::Workbook workbook;
};
StatementFile readStatementFile(const std::string& path);

// The texts of the row most likely to be the header of a sheet whose header
// the usual names do not find: among the first 50 rows, the one with the most
// texts (the first of those). For the operator to map the columns from.
std::vector<std::string> headerCandidates(const sheets::Sheet& sheet);

// "日期=交易时间,借方=支出": fields by their Chinese or English names (日期
// date, 凭证号 reference, 借方 debit, 贷方 credit, 对方户名 counterparty, 摘要
// memo). ReconcileError (Mapping) for a text that is not such a list.
StatementMapping parseMappingText(std::string_view text);
// The mapping with the fields that `changes` names replaced by its headers.
StatementMapping mergedMapping(const StatementMapping& stored, const StatementMapping& changes);
// 日期, 凭证号, 借方, 贷方, 对方户名, 摘要.
const char* fieldCaption(StatementField field);

struct Reconciliation {
    BankAccount account;
    std::string file;                      // as given
    std::string sheet;                     // the sheet read
    Statement statement;                   // the lines as read, with the columns found
    StatementMapping mapping;              // in force: stored, or given
    bool mappingIsNew = false;             // given and not stored: stored by apply
    std::vector<ChequeRecord> cheques;     // the account's cheques with their states
    std::vector<std::int64_t> chequeRows;  // their rows (ZPJE's row identity)
    MatchResult result;                    // a finding for each line of the statement
    // For each line: its key (empty for a line that cannot be read, which is
    // not stored) and, when imported before, the line as stored.
    std::vector<std::string> keys;
    std::vector<std::optional<data::StoredLine>> stored;
    // For a line refused because another line imported before paid its
    // cheque on the line's date, or names the cheque without paying it:
    // that line.
    std::vector<std::optional<data::StoredLine>> paidBy;

    // The lines to store that were never stored.
    std::size_t newLineCount() const;
    // The lines offered for the operator to confirm.
    std::vector<std::size_t> offers() const;
    // Whether the line, matched now or by a confirmed offer, pays its cheque.
    bool pays(std::size_t line, std::span<const std::size_t> confirmed) const;
    // The printed cheques not paid, and not paid by this statement's matches
    // and the confirmed offers: expired first (chequematch.h).
    std::vector<OutstandingCheque> outstanding(std::chrono::year_month_day today,
                                               std::span<const std::size_t> confirmed) const;
};

struct ReconcileOptions {
    std::optional<std::string> sheet = {};          // by name; none: the first sheet that names the columns
    std::optional<StatementMapping> mapping = {};   // in place of the stored one (stored by apply)
};

struct AppliedReconciliation {
    std::size_t linesStored = 0;               // new lines
    std::vector<std::string> paid;             // the cheques now paid, in the statement's order
    bool mappingStored = false;
};

class Reconciler {
public:
    // `operatorName`: who imports (the operator logged in; the system user
    // for the command line). `now`: the local time (for the records and for
    // which cheques expired).
    Reconciler(data::Connection& db, std::function<std::string()> operatorName, std::function<DateTime()> now = {});

    // The account's stored mapping (none when there is none). ReconcileError
    // (Mapping) for a stored one that cannot be read.
    std::optional<StatementMapping> storedMapping(const BankAccount& account);

    // Reads and matches; stores nothing. ReconcileError (NoHeader) when no
    // sheet (or not the sheet named) names the columns with the mapping or
    // the usual names, or (File) for a sheet the workbook lacks.
    Reconciliation examine(const BankAccount& account, const StatementFile& file, const ReconcileOptions& options = {});

    // Stores what `findings` says, with the offers confirmed (lines that are
    // Offered), in one transaction. ReconcileError (Changed) when the
    // findings made again inside it differ; DatabaseError from the database.
    AppliedReconciliation apply(const Reconciliation& findings, std::span<const std::size_t> confirmed = {});

    // Examines and stores at once, in one transaction (for a caller that
    // does not ask the operator in between, as the command line does): the
    // exact matches, and the offers too with `acceptOffers`. The findings
    // are put into `findings`.
    AppliedReconciliation importAtOnce(const BankAccount& account, const StatementFile& file,
                                       const ReconcileOptions& options, bool acceptOffers, Reconciliation& findings);

    // The day the outstanding cheques are judged on: today.
    std::chrono::year_month_day today() const;

private:
    // What the findings say stored, inside the caller's transaction.
    AppliedReconciliation store(const Reconciliation& findings, std::span<const std::size_t> confirmed);
    Reconciliation examineStatement(const BankAccount& account, const std::string& file, const std::string& sheet,
                                    Statement statement, StatementMapping mapping, bool mappingIsNew);
    // Refuses the matches and offers of cheques that lines imported before
    // name without paying them.
    void refuseChequesNamedElsewhere(Reconciliation& r);

    data::Connection& db_;
    std::function<std::string()> operatorName_;
    std::function<DateTime()> now_;
};

// What the command line prints for a finding: "matched", "offered",
// "ambiguous", "unmatched", "recorded", "paid-on-another-day", "paid-twice",
// "voided", "not-printed", "credit", "unreadable".
const char* outcomeWord(MatchOutcome outcome);

// What the window shows: 已匹配, 待确认, 多张相符, 未匹配, 已登记, 他日已兑付,
// 重复兑付, 已作废, 未打印, 收入, 无法读取; and the finding in words.
const char* outcomeCaption(MatchOutcome outcome);
std::string findingText(const Reconciliation& findings, std::size_t line);
// The findings counted, as the window's status line starts: "共 3 行:已匹配 1,收入 2;
// 其中 3 行尚未导入。"; for a statement without lines (its header alone) kNoStatementLines.
std::string linesSummary(const Reconciliation& findings);
inline constexpr const char* kNoStatementLines = "对账单中没有对账行,没有要导入的内容。";

} // namespace pemvora::app
