// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the three readers share: their entry points, the limits as cells go
// into a sheet, the choice of sheets, and spreadsheet dates. Not for callers:
// they use sheet_reader.h.

#include "platform/sheets/sheet_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemvora::sheets::detail {

Workbook readCsv(std::string_view bytes, const std::string& fileName, const ReadLimits& limits);
Workbook readXlsx(std::string_view bytes, const std::string& fileName, const ReadOptions& options);
Workbook readXls(std::string_view bytes, const std::string& fileName, const ReadOptions& options);

[[noreturn]] void fail(SheetErrorKind kind, const std::string& fileName, std::string_view what);

// "B7" for row 6, column 1 (both from 0).
std::string cellName(std::size_t row, std::size_t column);

// The indices of the sheets to read among `names`, as the options ask.
std::vector<std::size_t> chooseSheets(const std::vector<std::string>& names, const ReadOptions& options,
                                      const std::string& fileName);

// Puts cells into a sheet within the limits; one budget of cells for all the
// sheets of a file.
class SheetFiller {
public:
    SheetFiller(Sheet& sheet, const ReadLimits& limits, std::size_t& cellsUsed, const std::string& fileName)
        : sheet_(sheet), limits_(limits), cellsUsed_(cellsUsed), fileName_(fileName) {}
    // An empty cell is not stored, but a row the file names is counted.
    void put(std::size_t row, std::size_t column, Cell cell);
    void touchRow(std::size_t row);
    void checkText(std::size_t row, std::size_t column, std::size_t bytes) const;

private:
    Sheet& sheet_;
    const ReadLimits& limits_;
    std::size_t& cellsUsed_;
    const std::string& fileName_;
};

// A spreadsheet serial number as a day and time: "2024-03-05", or
// "2024-03-05T10:30:00" when it has a time of day (rounded to the second).
// Nothing for a serial that names no day: below 1 (a time alone), the
// 29 February 1900 that the 1900 system counts but the calendar lacks, or
// beyond the year 9999.
std::optional<std::string> serialToIso(double serial, bool date1904);
// The serial of "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (the shortest decimal
// that reads back to it), for a date that libfreexl gives as text.
std::optional<std::string> isoToSerial(std::string_view iso, bool date1904);
// Whether a number format shows a date: the built-in ones by id (those of the
// Chinese locale among them), a format code by its day or year parts outside
// quoted text, escapes and brackets.
bool isDateFormatId(int id);
bool isDateFormatCode(std::string_view code);

// The shortest decimal that reads back to the same double ("4700.005", "1e+20").
std::string shortestDecimal(double value);

} // namespace pemvora::sheets::detail
