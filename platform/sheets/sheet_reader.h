// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a spreadsheet file: CSV, XLSX or XLS, told apart by their first
// bytes, never by the file's name (a zip archive is XLSX, an OLE2 compound
// file is XLS, anything else is CSV text).
//
// A file comes from outside (a bank's download, a list someone typed), so
// every reader is bounded: the file's size, rows, columns, cells, the bytes of
// a cell, what a zip member inflates to, the depth of XML. A file beyond a
// limit, damaged, truncated, empty, protected by a password or of another
// kind is refused with a SheetError that names the file and what is wrong,
// never half read.
//
// CSV: UTF-8 (with or without byte-order mark) when the bytes are valid
// UTF-8, otherwise GBK; fields quoted as RFC 4180 asks; the separator is the
// comma, or the tab or semicolon when the first lines hold more of those
// outside quotes (or a first line "sep=;" says so, as spreadsheet programs
// write it). Every field is a Text cell, an empty one an Empty cell.
//
// XLSX: libzip and QXmlStreamReader. Shared and inline strings, numbers,
// booleans, errors, dates told by their number format, formulas (their
// cached value; one without is FormulaWithoutValue), merged cells. An XML
// part with a document type declaration is refused: a workbook has none, and
// refusing it keeps entity expansion out altogether.
//
// XLS (BIFF8 and older): libfreexl, run in a child process with a memory and
// a time limit, since libfreexl sets up room for every cell that a sheet's
// stated size claims before it reads any (a file of a few kilobytes can claim
// gigabytes) and a damaged file must not take the program down. libfreexl
// skips formula cells: in an XLS file they read as empty. Booleans read as
// the numbers 1 and 0, and a time of day without a date as its text.

#include "platform/sheets/workbook.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pemvora::sheets {

// What went wrong, for callers that say it in their own words.
enum class SheetErrorKind {
    CannotOpen,          // the file cannot be read (missing, no permission, a folder)
    Empty,               // 0 bytes
    TooLarge,            // beyond one of the limits
    Damaged,             // truncated or damaged
    PasswordProtected,   // encrypted or protected by a password
    NotASpreadsheet,     // another kind of file: a zip or OLE2 file without a workbook, binary data
    NoSuchSheet,         // the sheet asked for is not in the workbook
};

class SheetError : public std::runtime_error {
public:
    SheetError(SheetErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    SheetErrorKind kind() const { return kind_; }

private:
    SheetErrorKind kind_;
};

struct ReadLimits {
    std::size_t fileBytes = std::size_t{64} << 20;
    std::size_t rows = 100'000;
    std::size_t columns = 1'024;
    // Cells of all sheets, counting the empty ones that fill a row up to its last cell.
    std::size_t cells = 4'000'000;
    // Merged ranges of a sheet (Sheet::shownCell looks through them one by one).
    std::size_t mergedRanges = 10'000;
    // Bytes of one cell's text (Excel holds 32,767 characters, three bytes each in UTF-8).
    std::size_t cellBytes = 32'767 * 3;
    // What one zip member may inflate to: a worksheet of 100,000 rows of ten
    // cells is some 50 MiB of XML.
    std::size_t memberBytes = std::size_t{128} << 20;
    int xmlDepth = 32;
    // The XLS reader's child process: the memory it may add to what it starts
    // with, and the seconds it may take.
    std::size_t xlsMemoryBytes = std::size_t{512} << 20;
    unsigned xlsSeconds = 20;
};

struct ReadOptions {
    // The sheet to read by name; none: the first sheet.
    std::optional<std::string> sheet;
    // Every sheet (and `sheet` is not looked at).
    bool allSheets = false;
    ReadLimits limits;
};

// Reads the file at `path`. The result holds the one sheet asked for (the
// first by default), or every sheet with `allSheets`. A sheet name that the
// workbook lacks is a SheetError (NoSuchSheet) naming the sheets it has.
Workbook readWorkbook(const std::string& path, const ReadOptions& options = {});

// The same for bytes already in memory; `fileName` names them in errors.
Workbook readWorkbookBytes(std::string_view bytes, const std::string& fileName, const ReadOptions& options = {});

// The format the first bytes tell (Csv for anything that is neither a zip nor an OLE2 file).
SheetFormat detectFormat(std::string_view bytes);

} // namespace pemvora::sheets
