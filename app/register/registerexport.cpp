// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/register/registerexport.h"

#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>

namespace pemvora::app {

namespace {

// The columns exported, in order: those of the window. The amount stays the
// eighth (H), as spreadsheets made from earlier exports sum that column; the
// state came later (J), and the payment password, when asked, after it.
constexpr std::array kExportColumns = {
    RegisterColumn::Number,  RegisterColumn::Date,    RegisterColumn::Type,   RegisterColumn::Bank,
    RegisterColumn::Account, RegisterColumn::Payee,   RegisterColumn::Purpose, RegisterColumn::Amount,
    RegisterColumn::TimesPrinted, RegisterColumn::State,
};
constexpr int kAmountColumn = 7;
constexpr const char* kStateColumnLetter = "J";

// The columns of an export: the payment password last, in full, only when asked.
std::vector<RegisterColumn> exportColumns(bool withPassword)
{
    std::vector<RegisterColumn> columns(kExportColumns.begin(), kExportColumns.end());
    if (withPassword) columns.push_back(RegisterColumn::Password);
    return columns;
}

// A cell's text as exported: the password as stored.
std::string exportedText(const RegisterRow& row, RegisterColumn column)
{
    return column == RegisterColumn::Password ? row.password : ChequeRegister::cellText(row, column);
}

// Whether a spreadsheet shows the day as a date. Its serial days start with
// 1900, and counting a 29 February 1900 that never was they agree with the
// calendar only from March 1900: an earlier day (the old program's zero date
// 1899-12-30, say) is written as its text, not as a negative number.
bool spreadsheetDay(const RegisterDate& day) { return day >= RegisterDate{1900, 3, 1}; }

bool looksLikeFormula(const std::string& text)
{
    if (text.empty()) return false;
    const char c = text.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// A field as RFC 4180 writes it: in quotes, with inner quotes doubled, when it
// holds a comma, a quote or a line break.
std::string csvField(std::string text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvText(const std::string& text) { return csvField(looksLikeFormula(text) ? "'" + text : text); }

// An amount as a plain decimal with two places: "2045.67", "-0.05".
std::string csvAmount(const RegisterRow& row)
{
    if (!row.amount) return csvText(row.storedAmount);
    const std::int64_t fen = row.amount->count();
    const std::uint64_t magnitude = fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    return fmt::format("{}{}.{:02}", fen < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

// Display width of a text in a spreadsheet column: wide (CJK) characters count two.
double displayWidth(const std::string& utf8)
{
    double width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;
        width += c >= 0xE1 ? 2.0 : 1.0;   // U+1000 and beyond: CJK, full-width forms, emoji
    }
    return width;
}

[[noreturn]] void xlsxFailed(lxw_error error)
{
    throw ExportError(fmt::format("写入 Excel 文件失败: {}", lxw_strerror(error)));
}

} // namespace

std::string registerCsv(const std::vector<RegisterRow>& rows, CsvEncoding encoding, bool withPassword)
{
    const std::vector<RegisterColumn> columns = exportColumns(withPassword);
    std::string utf8 = encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) utf8 += ',';
        utf8 += registerColumnTitle(columns[i]);
    }
    utf8 += "\r\n";
    for (const RegisterRow& row : rows) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) utf8 += ',';
            if (columns[i] == RegisterColumn::Amount) utf8 += csvAmount(row);
            else utf8 += csvText(exportedText(row, columns[i]));
        }
        utf8 += "\r\n";
    }
    if (encoding == CsvEncoding::Utf8) return utf8;
    std::string gbk;
    if (!text::tryUtf8ToGbk(utf8, gbk)) {
        const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(utf8);
        throw ExportError(fmt::format("{} 不能存入 GBK 编码的文件，请改用 UTF-8 导出。",
                                      c ? text::characterName(*c) : std::string("一个字符")));
    }
    return gbk;
}

void exportRegisterCsv(const std::vector<RegisterRow>& rows, const std::string& path, CsvEncoding encoding,
                       bool withPassword)
{
    writeFileWhole(path, registerCsv(rows, encoding, withPassword));
}

void exportRegisterXlsx(const std::vector<RegisterRow>& rows, const RegisterTotals& totals, const std::string& path,
                        bool withPassword)
{
    const std::vector<RegisterColumn> columns = exportColumns(withPassword);
    // libxlsxwriter writes to a file name: it writes into a private folder,
    // and the finished bytes go through writeFileWhole like every other file.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw ExportError("无法建立临时文件夹: " + scratch.errorString().toStdString());
    const std::string scratchFile = scratch.filePath("register.xlsx").toStdString();

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    lxw_workbook* book = workbook_new_opt(scratchFile.c_str(), &options);
    if (!book) throw ExportError("无法建立 Excel 文件");
    lxw_worksheet* sheet = workbook_add_worksheet(book, "支票登记簿");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* moneyBold = workbook_add_format(book);
    format_set_num_format(moneyBold, "#,##0.00");
    format_set_bold(moneyBold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");

    std::vector<double> widths(columns.size());
    auto fit = [&](std::size_t column, double width) { widths[column] = std::max(widths[column], width); };
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR) {
            workbook_close(book);
            xlsxFailed(e);
        }
    };

    for (std::size_t c = 0; c < columns.size(); ++c) {
        const char* title = registerColumnTitle(columns[c]);
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), title, header));
        fit(c, displayWidth(title));
    }
    lxw_row_t r = 1;
    for (const RegisterRow& row : rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const RegisterColumn column = columns[c];
            if (column == RegisterColumn::Amount && row.amount) {
                check(worksheet_write_number(sheet, r, col, static_cast<double>(row.amount->count()) / 100.0, money));
                fit(c, displayWidth(row.amount->moneyText()));
            } else if (column == RegisterColumn::TimesPrinted) {
                check(worksheet_write_number(sheet, r, col, row.timesPrinted, nullptr));
                fit(c, displayWidth(std::to_string(row.timesPrinted)));
            } else if (column == RegisterColumn::Date && row.date.valid() && spreadsheetDay(row.date)) {
                lxw_datetime when{row.date.year, row.date.month, row.date.day, 0, 0, 0};
                check(worksheet_write_datetime(sheet, r, col, &when, date));
                fit(c, 10);
            } else {
                // Text cells only: a payee named "=1+1" stays a text.
                const std::string text = exportedText(row, column);
                if (!text.empty()) check(worksheet_write_string(sheet, r, col, text.c_str(), nullptr));
                fit(c, displayWidth(text));
            }
        }
        ++r;
    }
    // The totals row: its sum is a formula over the amounts above of the
    // cheques issued (voided ones left out), with the value worked out in
    // fen as its cached result; the voided ones follow on a row of their own.
    const lxw_row_t lastRow = r;
    const auto totalsRow = [&](const char* title, std::size_t cheques, Fen amount, const char* stateCondition) {
        check(worksheet_write_string(sheet, r, 0, title, header));
        const std::string count = fmt::format("{} 张", cheques);
        check(worksheet_write_string(sheet, r, 1, count.c_str(), header));
        const double sum = static_cast<double>(amount.count()) / 100.0;
        if (rows.empty()) {
            check(worksheet_write_number(sheet, r, kAmountColumn, 0, moneyBold));
        } else {
            const std::string formula = fmt::format("=SUMIF({0}2:{0}{1},\"{2}\",H2:H{1})", kStateColumnLetter, lastRow,
                                                    stateCondition);
            check(worksheet_write_formula_num(sheet, r, kAmountColumn, formula.c_str(), moneyBold, sum));
        }
        fit(kAmountColumn, displayWidth(amount.moneyText()));
        ++r;
    };
    const std::string notVoided = std::string("<>") + registerStateName(RegisterState::Voided);
    totalsRow("合计", totals.count, totals.sum, notVoided.c_str());
    const StateTally& voided = totals.of(RegisterState::Voided);
    if (voided.count > 0) totalsRow("作废", voided.count, voided.sum, registerStateName(RegisterState::Voided));
    for (std::size_t c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                   std::min(widths[c], 60.0) + 2, nullptr));
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) xlsxFailed(closed);
    QFile file(QString::fromStdString(scratchFile));
    if (!file.open(QIODevice::ReadOnly)) throw ExportError("无法读回临时的 Excel 文件");
    const QByteArray bytes = file.readAll();
    writeFileWhole(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void writeFileWhole(const std::string& path, std::string_view bytes)
{
    try {
        file::writeWholeFile(QString::fromStdString(path), bytes);
    } catch (const file::FileWriteError& e) {
        throw ExportError(e.what(), e.code());
    }
}

} // namespace pemvora::app
