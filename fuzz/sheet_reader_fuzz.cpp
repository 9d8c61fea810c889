// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the spreadsheet reader, and a statement, a payment list and
// their amounts read from what it gives.
//
// The input is read as a file (CSV, XLSX or XLS by its first bytes). An input
// that starts with "<" is also read as the worksheet of an XLSX built around
// it, stored uncompressed, so that mutations reach the XML reader rather than
// a deflate stream and a checksum. Any input either reads into sheets that
// keep the limits or is refused with a SheetError that says something;
// nothing crashes, hangs or reads out of bounds.

#include "app/payments/paymentlist.h"
#include "app/statement/statement.h"
#include "platform/sheets/sheet_reader.h"

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace pemvora;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "sheet_reader: %s\n", what);
    std::abort();
}

sheets::ReadOptions fuzzOptions()
{
    sheets::ReadOptions options;
    options.allSheets = true;
    options.limits.memberBytes = 8 << 20;
    options.limits.cells = 200'000;
    options.limits.xlsSeconds = 5;
    options.limits.xlsMemoryBytes = 256 << 20;
    return options;
}

void check(const sheets::Workbook& book, const sheets::ReadLimits& limits)
{
    std::size_t cells = 0;
    for (const sheets::Sheet& sheet : book.sheets) {
        if (sheet.rows.size() > limits.rows) fail("more rows than the limit");
        for (const auto& row : sheet.rows) {
            if (row.size() > limits.columns) fail("more columns than the limit");
            cells += row.size();
            for (const sheets::Cell& cell : row) {
                if (cell.text.size() > limits.cellBytes) fail("a cell beyond its limit");
                if (cell.empty() && !cell.text.empty()) fail("an empty cell with text");
                if ((cell.kind == sheets::CellKind::Date) == cell.serial.empty()) fail("a date without its serial");
                (void)app::readAmountCell(cell);
                (void)app::readStatementDate(cell);
            }
        }
        for (const sheets::CellRange& range : sheet.merged)
            if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn) fail("a merged range inside out");
        try {
            const app::Statement statement = app::readStatement(sheet);
            for (const app::StatementLine& line : statement.lines)
                if (line.row <= statement.headerRow || line.row > sheet.rows.size()) fail("a line outside the sheet");
        } catch (const app::StatementError& e) {
            if (std::string_view(e.what()).empty()) fail("refused without a message");
        }
        try {
            const app::PaymentList list = app::readPaymentList(sheet, "fuzz");
            for (const app::PaymentRow& row : list.rows) {
                if (row.row <= list.headerRow || row.row > sheet.rows.size()) fail("a payment outside the sheet");
                if (row.amount && (row.amount->count() <= 0 || *row.amount >= app::kFenBeyondForm))
                    fail("an amount taken that no cheque form holds");
                if (row.amount && row.has(app::RowFault::Amount)) fail("an amount taken and refused");
            }
        } catch (const app::PaymentError& e) {
            if (std::string_view(e.what()).find("'fuzz'") == std::string_view::npos) fail("a list refused naming no file");
        }
    }
    if (cells > limits.cells) fail("more cells than the limit");
}

void read(std::string_view bytes)
{
    const sheets::ReadOptions options = fuzzOptions();
    try {
        check(sheets::readWorkbookBytes(bytes, "fuzz", options), options.limits);
    } catch (const sheets::SheetError& e) {
        if (std::string_view(e.what()).find("'fuzz'") == std::string_view::npos) fail("an error that names no file");
    }
}

// An XLSX of one sheet whose worksheet part is `sheetXml`, with shared texts
// and a date format for it to use; every member stored as it is.
std::string xlsxAround(std::string_view sheetXml)
{
    static const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    static const std::string workbook = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>";
    static const std::string workbookRels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>";
    static const std::string shared = "<sst><si><t>交易日期</t></si><si><t>借方发生额</t></si><si><t>1,234.50</t></si>"
                                     "<si><t>收款单位</t></si><si><t>金额</t></si></sst>";
    static const std::string styles = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) fail("no zip buffer");
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) fail("no zip archive");
    const std::pair<const char*, std::string_view> members[] = {
        {"_rels/.rels", rels},           {"xl/workbook.xml", workbook},    {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/sharedStrings.xml", shared}, {"xl/styles.xml", styles},        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    for (const auto& [name, content] : members) {
        const zip_int64_t index =
            zip_file_add(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        if (index < 0) fail("a member not added");
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) fail("the zip not written");
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(stat.size);
        if (zip_source_read(buffer, bytes.data(), stat.size) != zip_int64_t(stat.size)) fail("the zip not read back");
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    read(input);
    if (input.starts_with('<')) read(xlsxAround(input));
    return 0;
}
