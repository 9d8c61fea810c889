// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/sheet_parts.h"
#include "platform/file/input_file.h"

#include <fmt/format.h>


namespace pemvora::sheets {

namespace {

// The first bytes that tell the format; the empty-zip mark lets a zip archive with no members
// still go to the XLSX reader.
constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kEmptyZipMagic = "PK\x05\x06";
constexpr std::string_view kOle2Magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Reads the whole file within limits.fileBytes and turns a file error into a SheetError: TooLarge
// for a file over the limit, CannotOpen for any other fault. Both branches throw, so the function
// never falls off its end.
std::string readFile(const std::string& path, const ReadLimits& limits)
{
    try {
        return file::readInputFile(path, limits.fileBytes);
    } catch (const file::InputFileError& e) {
        if (e.fault() == file::InputFault::TooLarge)
            detail::fail(SheetErrorKind::TooLarge, path,
                         fmt::format("has more than the {} bytes a spreadsheet may have", limits.fileBytes));
        detail::fail(SheetErrorKind::CannotOpen, path, "cannot be read: " + e.reason());
    }
}

} // namespace

// Only a prefix is compared, so input shorter than a mark, or binary data of another kind, is
// judged Csv and left for the CSV reader to refuse.
SheetFormat detectFormat(std::string_view bytes)
{
    if (bytes.starts_with(kZipMagic) || bytes.starts_with(kEmptyZipMagic)) return SheetFormat::Xlsx;
    if (bytes.starts_with(kOle2Magic)) return SheetFormat::Xls;
    return SheetFormat::Csv;
}

Workbook readWorkbook(const std::string& path, const ReadOptions& options)
{
    return readWorkbookBytes(readFile(path, options.limits), path, options);
}

Workbook readWorkbookBytes(std::string_view bytes, const std::string& fileName, const ReadOptions& options)
{
    if (bytes.empty()) detail::fail(SheetErrorKind::Empty, fileName, "is empty (0 bytes)");
    // Bytes handed in directly never passed readFile's limit, so the size is checked again here.
    if (bytes.size() > options.limits.fileBytes)
        detail::fail(SheetErrorKind::TooLarge, fileName,
                     fmt::format("has {} bytes, more than the {} a spreadsheet may have", bytes.size(),
                                 options.limits.fileBytes));
    switch (detectFormat(bytes)) {
    case SheetFormat::Xlsx: return detail::readXlsx(bytes, fileName, options);
    case SheetFormat::Xls: return detail::readXls(bytes, fileName, options);
    case SheetFormat::Csv: break;
    }
    // The CSV reader takes only the limits and always yields one sheet, so a sheet name asked for
    // is checked afterwards: chooseSheets on that one name returns or throws NoSuchSheet.
    Workbook book = detail::readCsv(bytes, fileName, options.limits);
    // A CSV file is one sheet: asking for another by name is asking for what is not there.
    if (!options.allSheets && options.sheet) detail::chooseSheets({book.sheets.front().name}, options, fileName);
    return book;
}

namespace detail {

void fail(SheetErrorKind kind, const std::string& fileName, std::string_view what)
{
    // Every `what` is written to follow "The spreadsheet 'name' ", so it starts with a verb ("is
    // empty (0 bytes)").
    throw SheetError(kind, fmt::format("The spreadsheet '{}' {}", fileName, what));
}

std::string cellName(std::size_t row, std::size_t column)
{
    std::string letters;
    // Letters in base 26 with no zero digit: column 27 gives c = 28, letter 'B', then c = 1,
    // letter 'A', so "AB"; row 6 gives "7".
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return fmt::format("{}{}", letters, row + 1);
}

std::vector<std::size_t> chooseSheets(const std::vector<std::string>& names, const ReadOptions& options,
                                      const std::string& fileName)
{
    // With several sheets of the same name, the first one wins.
    if (names.empty()) fail(SheetErrorKind::Damaged, fileName, "holds no sheet");
    std::vector<std::size_t> chosen;
    if (options.allSheets) {
        for (std::size_t i = 0; i < names.size(); ++i) chosen.push_back(i);
        return chosen;
    }
    if (!options.sheet) return {0};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *options.sheet) return {i};
    std::string list;
    // Builds "'Sheet1', 'Sheet2'" for the message.
    for (const std::string& name : names) list += fmt::format("{}'{}'", list.empty() ? "" : ", ", name);
    fail(SheetErrorKind::NoSuchSheet, fileName,
         fmt::format("has no sheet '{}'; its sheets are {}", *options.sheet, list));
}

void SheetFiller::touchRow(std::size_t row)
{
    // Rows count from 0, so with a limit of 100,000 the row at index 100,000 is the first one too
    // many. Resizing keeps the rows the file skips as empty rows.
    if (row >= limits_.rows)
        fail(SheetErrorKind::TooLarge, fileName_,
             fmt::format("has more than {} rows in the sheet '{}'", limits_.rows, sheet_.name));
    if (row >= sheet_.rows.size()) sheet_.rows.resize(row + 1);
}

void SheetFiller::checkText(std::size_t row, std::size_t column, std::size_t bytes) const
{
    if (bytes > limits_.cellBytes)
        fail(SheetErrorKind::TooLarge, fileName_,
             fmt::format("has a cell of more than {} bytes ({} of the sheet '{}')", limits_.cellBytes,
                         cellName(row, column), sheet_.name));
}

void SheetFiller::put(std::size_t row, std::size_t column, Cell cell)
{
    // The limits are checked before the empty test, so an empty field still counts its row and its
    // column.
    if (column >= limits_.columns)
        fail(SheetErrorKind::TooLarge, fileName_,
             fmt::format("has more than {} columns in the sheet '{}'", limits_.columns, sheet_.name));
    touchRow(row);
    checkText(row, column, cell.text.size());
    if (cell.empty()) return;
    std::vector<Cell>& cells = sheet_.rows[row];
    if (column >= cells.size()) {
        // The budget counts the empty cells that pad a row: a row holding 3 cells that gets column
        // 5 adds 3. The counter is shared by every sheet of the file.
        cellsUsed_ += column + 1 - cells.size();
        if (cellsUsed_ > limits_.cells)
            fail(SheetErrorKind::TooLarge, fileName_, fmt::format("has more than {} cells", limits_.cells));
        cells.resize(column + 1);
    }
    cells[column] = std::move(cell);
}

} // namespace detail

} // namespace pemvora::sheets
