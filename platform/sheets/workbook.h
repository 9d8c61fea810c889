// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spreadsheet as it was read: sheets of rows of cells, each cell with its
// kind and its text exactly as the file stores it.
//
// Nothing is converted on the way: an XLSX number keeps the text of its <v>
// ("4700.005" stays "4700.005", never a double rounded for display), so the
// amount an accountant typed is what a reader of amounts gets. Plain structs,
// no Qt: a window, a command and a test all take them as they are.

#include <cstddef>
#include <string>
#include <vector>

namespace pemvora::sheets {

enum class CellKind {
    Empty,
    Text,
    Number,                // text: XLSX the <v> as stored; XLS the shortest decimal of the double
    Date,                  // text: "2024-03-05" or "2024-03-05T10:30:00"; serial: the stored serial
    Boolean,               // text: "TRUE" or "FALSE"
    Error,                 // text: the error as stored ("#DIV/0!", "#N/A")
    FormulaWithoutValue,   // a formula no program has computed: there is no value to read
};

struct Cell {
    CellKind kind = CellKind::Empty;
    // The value was computed by a formula (its cached result); formula cells
    // without a result have the kind FormulaWithoutValue.
    bool fromFormula = false;
    std::string text;     // UTF-8
    std::string serial;   // date cells: the serial number as stored ("45356", "45356.5")

    bool empty() const { return kind == CellKind::Empty; }
};

// A rectangle of cells shown as one: the value is in its top-left cell, the
// others are empty. Rows and columns count from 0, both ends included.
struct CellRange {
    std::size_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool contains(std::size_t row, std::size_t column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct Sheet {
    std::string name;
    // rows[r][c] is the cell in row r + 1 of the file, column c (A = 0). Rows
    // the file skips are here as empty rows, so an index is always the row
    // number less one; a row ends with its last cell that the file holds.
    std::vector<std::vector<Cell>> rows;
    std::vector<CellRange> merged;   // XLSX only: libfreexl does not report them for XLS

    // The cell at (row, column), an empty cell beyond what the sheet holds.
    const Cell& cell(std::size_t row, std::size_t column) const
    {
        static const Cell none;
        if (row >= rows.size() || column >= rows[row].size()) return none;
        return rows[row][column];
    }
    // The cell that shows at (row, column): a merged range's top-left cell
    // for every cell of the range. It looks through the ranges one by one
    // (a sheet has at most ReadLimits::mergedRanges of them).
    const Cell& shownCell(std::size_t row, std::size_t column) const
    {
        for (const CellRange& range : merged)
            if (range.contains(row, column)) return cell(range.firstRow, range.firstColumn);
        return cell(row, column);
    }
};

enum class SheetFormat { Csv, Xlsx, Xls };

struct Workbook {
    SheetFormat format = SheetFormat::Csv;
    std::vector<Sheet> sheets;   // in the workbook's order; a CSV file is one sheet
};

} // namespace pemvora::sheets
