// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// CSV text into one sheet: the encoding told from the bytes, the separator
// from the first lines, fields quoted as RFC 4180 asks.
#include "platform/sheets/sheet_parts.h"
#include "platform/text/gbk.h"

#include <fmt/format.h>

#include <array>

namespace pemvora::sheets::detail {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
// The first lines are where the separator is counted: enough to get past a
// bank's title lines to its table.
constexpr int kSeparatorSampleLines = 30;

// Valid UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool isUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b == 0xE0) length = 3, low = 0xA0;
        else if (b == 0xED) length = 3, high = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) length = 3;
        else if (b == 0xF0) length = 4, low = 0x90;
        else if (b == 0xF4) length = 4, high = 0x8F;
        else if (b >= 0xF1 && b <= 0xF3) length = 4;
        else return false;
        if (i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// The separator the first lines use most outside quotes: comma, tab or
// semicolon, the comma when they tie.
char countSeparator(std::string_view text)
{
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> separators{',', '\t', ';'};
    bool quoted = false;
    int lines = 0;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '\n' && ++lines == kSeparatorSampleLines) break;
        else if (!quoted)
            for (std::size_t k = 0; k < separators.size(); ++k)
                if (c == separators[k]) ++counts[k];
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < counts.size(); ++k)
        if (counts[k] > counts[best]) best = k;
    return separators[best];
}

} // namespace

Workbook readCsv(std::string_view bytes, const std::string& fileName, const ReadLimits& limits)
{
    if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos)
        fail(SheetErrorKind::NotASpreadsheet, fileName,
             fmt::format("is no spreadsheet: it is neither XLSX, XLS nor CSV text (a byte 0 at offset {})", zero));
    std::string converted;
    std::string_view text = bytes;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (!isUtf8(text)) {
        converted = text::gbkToUtf8(text);
        if (converted.find(kReplacementCharacter) != std::string::npos)
            fail(SheetErrorKind::NotASpreadsheet, fileName, "is no spreadsheet: its text is neither UTF-8 nor GBK");
        text = converted;
    }

    // "sep=;" alone on the first line names the separator and is no row.
    char separator;
    if (text.size() >= 5 && text.starts_with("sep=") && (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
        separator = text[4];
        text.remove_prefix(5);
        if (text.starts_with("\r\n")) text.remove_prefix(2);
        else if (!text.empty()) text.remove_prefix(1);
    } else {
        separator = countSeparator(text);
    }

    Workbook book;
    book.format = SheetFormat::Csv;
    Sheet& sheet = book.sheets.emplace_back();
    // The sheet's name, as spreadsheet programs name a CSV file's one sheet.
    const std::size_t slash = fileName.find_last_of('/');
    sheet.name = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const std::size_t dot = sheet.name.find_last_of('.'); dot != std::string::npos && dot > 0)
        sheet.name.erase(dot);

    std::size_t cellsUsed = 0;
    SheetFiller filler(sheet, limits, cellsUsed, fileName);
    std::size_t row = 0, column = 0;
    std::string field;
    bool fieldTouched = false;   // the field has begun: a character or a quote
    bool recordOpen = false;     // the record has begun: a field or a separator
    const auto endField = [&] {
        filler.put(row, column, field.empty() ? Cell{} : Cell{CellKind::Text, false, std::move(field), {}});
        field.clear();
        fieldTouched = false;
        ++column;
    };
    const auto endRecord = [&] {
        if (recordOpen) endField();
        filler.touchRow(row);
        ++row;
        column = 0;
        recordOpen = false;
    };
    const auto take = [&](char c) {
        field += c;
        if (field.size() > limits.cellBytes) filler.checkText(row, column, field.size());
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && !fieldTouched) {
            // A quoted field: up to the quote that is not doubled.
            const std::size_t openedInRow = row;
            ++i;
            for (;;) {
                if (i >= text.size())
                    fail(SheetErrorKind::Damaged, fileName,
                         fmt::format("is damaged or cut short: a quoted field that starts in row {} is never closed",
                                     openedInRow + 1));
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        take('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                take(text[i++]);
            }
            // What follows the closing quote up to the separator is kept as it is, as spreadsheets do.
            fieldTouched = recordOpen = true;
        } else if (c == separator) {
            endField();
            recordOpen = true;
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRecord();
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            take(c);
            fieldTouched = recordOpen = true;
            ++i;
        }
    }
    if (recordOpen) endRecord();
    return book;
}

} // namespace pemvora::sheets::detail
