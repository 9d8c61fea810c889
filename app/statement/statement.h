// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bank statement's lines, read from a sheet by the names of its columns.
//
// Banks put title rows (the bank, the account, the period) above the table,
// so the header is the first row that names at least a date column and a
// debit column. Each column is found by its header text, compared after
// blanks are dropped and full-width letters, digits and brackets are made
// half-width, with a unit in brackets after it allowed ("借方发生额(元)"):
//
//   date          交易日期 记账日期
//   reference     支票号 票据号 票据号码 凭证号 凭证号码 (in this order of preference)
//   debit         借方发生额 支出金额 付款金额 借方金额
//   credit        贷方发生额 收入金额 贷方金额
//   counterparty  对方户名 收款人 对方单位
//   memo          摘要 用途 备注
//
// A bank that names them otherwise gets a StatementMapping, set once for its
// account and kept as JSON: its header texts replace the defaults for the
// fields they name. Where two columns would serve one field, the name earlier
// in the list wins, then the column further left.
//
// Every row below the header that holds anything is a line, with its row
// number in the file. Credits (a line without a debit, or a debit of 0) are
// kept and marked; a date or an amount that cannot be read is reported on its
// line, and the other lines are read all the same.

#include "app/capitals/writtenamount.h"
#include "platform/sheets/workbook.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::app {

enum class StatementField { Date, Reference, Debit, Credit, Counterparty, Memo };
inline constexpr std::size_t kStatementFieldCount = 6;

// "date", "reference", "debit", "credit", "counterparty", "memo": the names
// the mapping's JSON uses.
const char* statementFieldName(StatementField field);
std::optional<StatementField> statementFieldByName(std::string_view name);

// A bank's own header texts, for one account.
struct StatementMapping {
    std::map<std::string, StatementField> headers;   // header text -> field
    friend bool operator==(const StatementMapping&, const StatementMapping&) = default;
};

// {"headers": {"交易时间": "date", "支出": "debit"}}. Reading a JSON that is
// not such a mapping raises StatementError (BadMapping).
void to_json(nlohmann::json& json, const StatementMapping& mapping);
void from_json(const nlohmann::json& json, StatementMapping& mapping);
std::string mappingToJson(const StatementMapping& mapping);
StatementMapping mappingFromJson(std::string_view json);

enum class StatementErrorKind {
    NoHeader,     // no row names a date column and a debit column
    BadMapping,   // a stored mapping that cannot be read
};

class StatementError : public std::runtime_error {
public:
    StatementError(StatementErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    StatementErrorKind kind() const { return kind_; }

private:
    StatementErrorKind kind_;
};

// Why a line's date or amount was not read.
struct LineProblem {
    StatementField field;                       // Date, Debit or Credit
    std::string text;                           // what the cell holds
    AmountFault fault = AmountFault::None;      // for an amount
    std::string message;                        // "row 11: the debit '壹仟元整' is not an amount"
};

struct StatementLine {
    std::size_t row = 0;   // in the file, from 1
    std::optional<std::chrono::year_month_day> date;
    std::string reference;
    std::optional<Fen> debit;    // none for a credit, and for a debit that could not be read
    std::optional<Fen> credit;
    std::string counterparty;
    std::string memo;
    std::vector<LineProblem> problems;

    bool isDebit() const { return debit.has_value(); }
    bool readable() const { return problems.empty(); }
};

struct StatementColumn {
    std::size_t index = 0;   // column, from 0
    std::string header;      // as the file has it
};

struct Statement {
    std::size_t headerRow = 0;   // in the file, from 1
    std::array<std::optional<StatementColumn>, kStatementFieldCount> columns;
    std::vector<StatementLine> lines;

    const std::optional<StatementColumn>& column(StatementField field) const { return columns[std::size_t(field)]; }
};

// Raises StatementError (NoHeader) naming the date and debit names looked for.
Statement readStatement(const sheets::Sheet& sheet, const StatementMapping& mapping = {});

// A date as statements write it: a date cell, "2024-03-05", "2024/3/5",
// "2024.03.05", "20240305" (also as a number), "2024年3月5日", any of them
// with a time after it.
std::optional<std::chrono::year_month_day> readStatementDate(const sheets::Cell& cell);

// "2024-03-05"
std::string isoDate(std::chrono::year_month_day day);

} // namespace pemvora::app
