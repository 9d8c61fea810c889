// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Export of what the register shows: CSV and XLSX.
//
// CSV: a header row and one row per cheque, fields quoted as RFC 4180 asks
// (CRLF line ends), UTF-8 with a byte-order mark so that spreadsheet programs
// read Chinese right, or GBK for older ones. Amounts are plain decimals
// ("2045.67"). A text field that a spreadsheet would take for a formula (it
// begins with =, +, -, @, a tab or a carriage return) is written with a
// leading apostrophe, so that opening the file never runs it.
//
// XLSX: a header row, amounts as numbers formatted #,##0.00, dates as dates,
// every text as a text cell (never a formula), column widths fitted to what
// they hold, and a totals row whose sum is a formula.
//
// Both are written whole to a temporary file that replaces OUT only when
// complete; a failure leaves OUT as it was and throws ExportError.
//
// The payment password (支付密码) of each cheque is a secret of the unit: it
// is left out unless `withPassword` asks for it, then written in full as the
// last column.

#include "app/register/chequeregister.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::app {

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    // The errno value of the file write that failed (0 when none did): a
    // window says a full disk in its own words.
    int code() const { return code_; }

private:
    int code_;
};

enum class CsvEncoding { Utf8, Gbk };

// The CSV bytes. With GBK, a character GBK cannot hold throws ExportError naming it.
std::string registerCsv(const std::vector<RegisterRow>& rows, CsvEncoding encoding, bool withPassword = false);
void exportRegisterCsv(const std::vector<RegisterRow>& rows, const std::string& path, CsvEncoding encoding,
                       bool withPassword = false);
void exportRegisterXlsx(const std::vector<RegisterRow>& rows, const RegisterTotals& totals, const std::string& path,
                        bool withPassword = false);

// Writes `bytes` to `path` through the checked file writer (a temporary file
// synced and renamed into place when whole). Every file the register writes
// goes through here.
void writeFileWhole(const std::string& path, std::string_view bytes);

} // namespace pemvora::app
