// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet reader: the same statement in CSV, XLSX and XLS, the
// details of each format, and files that must be refused.

#include "platform/sheets/sheet_parts.h"
#include "platform/sheets/sheet_reader.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace pemvora::sheets;
namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name)
{
    // The path is built from the PEMVORA_SOURCE macro without checking that the file exists, so a
    // missing fixture reaches the reader and surfaces as its own error; the "no-such-file.xlsx"
    // case relies on this to get CannotOpen.
    return std::string(PEMVORA_SOURCE) + "/tests/app/fixtures/statements/" + name;
}

// A folder of this test's own, removed at its end.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must sit in a
        // writable buffer; pattern.data() gives one, and the finished name is then copied into
        // path_.
        std::string pattern = (fs::temp_directory_path() / "pemvora-sheets-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // Removes the folder together with every file a test wrote into it, so cases that reuse one
    // name such as "cells.xlsx" leave nothing behind.
    ~TempDir() { fs::remove_all(path_); }
    // Only joins the name onto the folder's path; the file itself is created by whoever writes to
    // it.
    std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

// Writes a zip archive of these members (name -> content) with libzip.
void writeZip(const std::string& path, const std::map<std::string, std::string>& members)
{
    int error = 0;
    // ZIP_TRUNCATE lets several cases rewrite the same archive path one after another without old
    // members lingering from the previous case.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // An ASSERT in a void helper returns from this helper only; the calling test goes on and then
    // fails when it reads the missing or partial archive.
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : members) {
        // With the last argument 0, libzip does not free the buffer and reads the content only
        // when the archive is closed; the members map lives through zip_close below, so the
        // pointers stay valid. Members are added in the map's sorted name order.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Serves both as the prefix of each relationship Type and as the namespace the workbook binds to
// its r: prefix for the sheet's r:id.
const std::string kRelsNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of one sheet "S" whose parts are these (empty: left out).
std::map<std::string, std::string> xlsxParts(const std::string& sheetData, const std::string& sharedStrings = "",
                                             const std::string& styles = "", const std::string& workbookPr = "")
{
    // Each placeholder occurs once and is replaced once; the lengths 4, 6 and 8 passed to replace
    // are those of "{id}", "{type}" and "{target}".
    const std::string rel = "<Relationship Id=\"{id}\" Type=\"" + kRelsNamespace + "/{type}\" Target=\"{target}\"/>";
    // For example, relationship("rId1", "worksheet", "worksheets/sheet1.xml") yields a
    // Relationship whose Type is kRelsNamespace followed by "/worksheet".
    const auto relationship = [&](const std::string& id, const std::string& type, const std::string& target) {
        std::string r = rel;
        r.replace(r.find("{id}"), 4, id);
        r.replace(r.find("{type}"), 6, type);
        r.replace(r.find("{target}"), 8, target);
        return r;
    };
    // The worksheet target is relative to the xl/ folder.
    std::string workbookRels = "<Relationships>" + relationship("rId1", "worksheet", "worksheets/sheet1.xml");
    if (!sharedStrings.empty()) workbookRels += relationship("rId2", "sharedStrings", "sharedStrings.xml");
    // The styles target is absolute ("/xl/styles.xml"), unlike the relative worksheet target, so
    // every workbook built here makes the reader resolve both forms.
    if (!styles.empty()) workbookRels += relationship("rId3", "styles", "/xl/styles.xml");
    workbookRels += "</Relationships>";
    // The sheet part is used as given when it already starts with an XML declaration, a "<!"
    // document type or its own worksheet element. That lets the hostile cases put a DOCTYPE before
    // the root, and lets the deep case leave its worksheet unclosed. Any other text is wrapped as
    // rows inside sheetData.
    std::map<std::string, std::string> parts{
        {"_rels/.rels", "<Relationships>" + relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + kRelsNamespace + "\">" + workbookPr
                                + "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/worksheets/sheet1.xml", sheetData.starts_with("<?xml") || sheetData.starts_with("<!") || sheetData.starts_with("<worksheet")
                                         ? sheetData
                                         : "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    // Optional parts are added only together with their relationships above, so a workbook without
    // shared strings or styles has neither the part nor a link to it.
    if (!sharedStrings.empty()) parts["xl/sharedStrings.xml"] = "<sst>" + sharedStrings + "</sst>";
    if (!styles.empty()) parts["xl/styles.xml"] = "<styleSheet>" + styles + "</styleSheet>";
    return parts;
}

// A sheet of one cell and `count` merged ranges.
std::map<std::string, std::string> mergedRanges(int count)
{
    // The sheet holds one cell, yet the ranges A1:B1 through A<count>:B<count> reach far past it;
    // with count 10'001 only the number of ranges can trigger the refusal.
    std::string xml = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData><mergeCells>";
    for (int i = 1; i <= count; ++i) xml += "<mergeCell ref=\"A" + std::to_string(i) + ":B" + std::to_string(i) + "\"/>";
    return xlsxParts(xml + "</mergeCells></worksheet>");
}

std::string kinds(const Sheet& sheet, std::size_t row)
{
    // names is indexed by int(cell.kind), so its order must follow the order of the cell kinds'
    // enumeration; a kind added there needs a name here.
    static const char* names[] = {"empty", "text", "number", "date", "boolean", "error", "formula"};
    std::string out;
    // A row past the end gives "", the same as a blank row; the tests check sheet.rows.size()
    // first, so the two cannot be confused.
    if (row >= sheet.rows.size()) return out;
    for (const Cell& cell : sheet.rows[row])
        out += std::string(out.empty() ? "" : " ") + names[int(cell.kind)] + (cell.fromFormula ? "=" : "") + ":" + cell.text;
    return out;
}

TEST(SheetReader, ReadsTheSameStatementFromCsvXlsxAndXls)
{
    // The three fixtures hold the same statement, so each must yield the same twelve rows and cell
    // texts below; they differ only in the types, checked further down.
    const Workbook csv = readWorkbook(fixture("statement-gbk.csv"));
    const Workbook xlsx = readWorkbook(fixture("statement.xlsx"));
    const Workbook xls = readWorkbook(fixture("statement.xls"));
    EXPECT_EQ(csv.format, SheetFormat::Csv);
    EXPECT_EQ(xlsx.format, SheetFormat::Xlsx);
    EXPECT_EQ(xls.format, SheetFormat::Xls);
    ASSERT_EQ(xlsx.sheets.size(), 1u);   // the first sheet only, by default
    EXPECT_EQ(xlsx.sheets[0].name, "对账单");
    EXPECT_EQ(xls.sheets[0].name, "对账单");
    // A CSV has no sheet names, so its one sheet is named after the file without its extension.
    EXPECT_EQ(csv.sheets[0].name, "statement-gbk");

    for (const Workbook* book : {&csv, &xlsx, &xls}) {
        const Sheet& sheet = book->sheets[0];
        ASSERT_EQ(sheet.rows.size(), 12u);
        EXPECT_EQ(sheet.cell(0, 0).text, "中国工商银行 对公账户对账单");
        EXPECT_EQ(sheet.cell(3, 3).text, "借方发生额");
        EXPECT_EQ(sheet.cell(5, 5).text, "上海（浦东）物流有限公司");
        EXPECT_EQ(sheet.cell(9, 2).text, "货款,三月");
        EXPECT_EQ(sheet.cell(10, 3).text, "壹仟元整");
        // Three decimals as typed: never a double rounded for display.
        EXPECT_EQ(sheet.cell(11, 3).text, "4700.005");
        // A cell that is present in the row but blank counts as empty in every format, the same as
        // a cell missing from the row.
        EXPECT_TRUE(sheet.cell(6, 5).empty());
    }
    // Types where the format has them; the CSV's amounts are as the bank wrote them.
    EXPECT_EQ(kinds(csv.sheets[0], 4), "text:2024-03-04 text:10203301 text:支票 text:8,000.00 empty: "
                                       "text:北京瑞丰科技有限公司 text:92,000.00");
    for (const Workbook* book : {&xlsx, &xls}) {
        const Sheet& sheet = book->sheets[0];
        EXPECT_EQ(kinds(sheet, 4), "date:2024-03-04 number:10203301 text:支票 number:8000 empty: "
                                   "text:北京瑞丰科技有限公司 number:92000");
        // Besides the ISO text, a date cell keeps the serial it was stored as: 45355 here, which
        // serialToIso turns into 2024-03-04 (see the serial test below).
        EXPECT_EQ(sheet.cell(4, 0).serial, "45355");
        EXPECT_EQ(sheet.cell(5, 3).text, "1234.5");
    }
    // The title is merged across the table in the XLSX file.
    ASSERT_EQ(xlsx.sheets[0].merged.size(), 1u);
    EXPECT_EQ(xlsx.sheets[0].merged[0], (CellRange{0, 0, 0, 6}));
    // shownCell gives a cell inside a merged range the text of the range's first cell, while
    // cell() reports the stored cell, which is empty.
    EXPECT_EQ(xlsx.sheets[0].shownCell(0, 4).text, "中国工商银行 对公账户对账单");
    EXPECT_TRUE(xlsx.sheets[0].cell(0, 4).empty());
}

TEST(SheetReader, ChoosesASheetByNameAndNamesTheSheetsThereAre)
{
    for (const char* file : {"statement.xlsx", "statement.xls"}) {
        ReadOptions options;
        options.sheet = "说明";
        const Workbook book = readWorkbook(fixture(file), options);
        ASSERT_EQ(book.sheets.size(), 1u) << file;
        EXPECT_EQ(book.sheets[0].cell(0, 0).text, "本对账单仅供核对") << file;

        options.sheet = "明细";
        try {
            readWorkbook(fixture(file), options);
            ADD_FAILURE() << file << ": no error for a sheet that is not there";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), SheetErrorKind::NoSuchSheet);
            // The error names the missing sheet and lists the sheets that exist, in the workbook's
            // order.
            EXPECT_NE(std::string(e.what()).find("has no sheet '明细'; its sheets are '对账单', '说明'"), std::string::npos)
                << e.what();
        }
        ReadOptions all;
        all.allSheets = true;
        EXPECT_EQ(readWorkbook(fixture(file), all).sheets.size(), 2u) << file;
    }
    ReadOptions options;
    options.sheet = "明细";
    // A CSV has one sheet only, so asking for any other sheet by name is refused as well.
    EXPECT_THROW(readWorkbook(fixture("statement-gbk.csv"), options), SheetError);
}

TEST(SheetReader, ToldByContentNotByName)
{
    TempDir dir;
    // Each copy carries another format's extension, so a reader that went by the name would pick
    // the wrong parser for all three.
    fs::copy_file(fixture("statement.xlsx"), dir.file("statement.csv"));
    fs::copy_file(fixture("statement.xls"), dir.file("statement.txt"));
    fs::copy_file(fixture("statement-gbk.csv"), dir.file("statement.xls"));
    EXPECT_EQ(readWorkbook(dir.file("statement.csv")).format, SheetFormat::Xlsx);
    EXPECT_EQ(readWorkbook(dir.file("statement.txt")).format, SheetFormat::Xls);
    EXPECT_EQ(readWorkbook(dir.file("statement.xls")).format, SheetFormat::Csv);
}

TEST(SheetReader, ReadsCsvEncodingsSeparatorsAndQuotes)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;   // each row's kinds and texts
    } cases[] = {
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF日期,金额\r\n2024-03-05,12.50\r\n",
         {"text:日期 text:金额", "text:2024-03-05 text:12.50"}},
        {"utf-8", "日期,金额\n", {"text:日期 text:金额"}},
        {"gbk", "\xC8\xD5\xC6\xDA,\xBD\xF0\xB6\xEE\n", {"text:日期 text:金额"}},
        {"utf-8 that GBK cannot hold", "한,😀\n", {"text:한 text:😀"}},
        {"tab", "日期\t金额\t摘要\n1\t2,000.00\t\"a\tb\"\n", {"text:日期 text:金额 text:摘要", "text:1 text:2,000.00 text:a\tb"}},
        {"semicolon", "a;b;c\n1,5;2;3\n", {"text:a text:b text:c", "text:1,5 text:2 text:3"}},
        {"sep= names the separator", "sep=;\na;b,c\n", {"text:a text:b,c"}},
        {"the separator counted past a title line", "对账单\n日期\t金额\n1\t2\n", {"text:对账单", "text:日期 text:金额", "text:1 text:2"}},
        {"quotes", "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n", {"text:a,b text:say \"hi\" text:two\nlines"}},
        {"text after a closing quote is kept", "\"12\"34,x\n", {"text:1234 text:x"}},
        {"a quote inside a field is a character", "a\"b,c\n", {"text:a\"b text:c"}},
        {"empty fields, a blank line and CR endings", ",x,\r\rlast", {"empty: text:x", "", "text:last"}},
        {"no line end at the end", "a,b", {"text:a text:b"}},
    };
    for (const auto& c : cases) {
        // The name "list.csv" is the one errors and the sheet name take; the format is still told
        // by the bytes.
        const Workbook book = readWorkbookBytes(c.bytes, "list.csv");
        const Sheet& sheet = book.sheets.at(0);
        ASSERT_EQ(sheet.rows.size(), c.rows.size()) << c.name;
        for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(kinds(sheet, r), c.rows[r]) << c.name << ", row " << r + 1;
    }
}

TEST(SheetReader, ReadsXlsxCellTypesFormulasAndDates)
{
    // Used through the s attribute, indices 0 to 5: s0 General, s1 built-in id 14, s2 a custom
    // year-month-day code, s3 hh:mm, s4 a coloured number with quoted "day", s5 built-in id 31. s
    // indexes cellXfs only, so the id 14 in cellStyleXfs must not make s0 a date.
    const std::string styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/><numFmt numFmtId=\"166\" formatCode=\"[Red]&quot;day&quot;0.00\"/>"
        "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
        "<xf numFmtId=\"31\"/></cellXfs>";
    // Index 1 holds two text runs and a phonetic rPh part that must be left out; index 2 holds
    // _x000D_, decoded to CR, and _x005F_, an escaped underscore, which keeps the following
    // _x0041_ literal.
    const std::string shared =
        "<si><t>收款人</t></si>"
        "<si><r><rPr><b/></rPr><t>北京</t></r><r><t xml:space=\"preserve\"> 瑞丰</t></r><rPh><t>ペキン</t></rPh></si>"
        "<si><t>a_x000D_b_x005F_x0041_</t></si>";
    const struct {
        const char* name;
        std::string sheetData;
        std::string workbookPr;
        std::vector<std::string> rows;
    } cases[] = {
        {"shared strings: runs joined, the reading left out, escapes decoded",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>",
         "", {"text:收款人 text:北京 瑞丰 text:a\rb_x0041_"}},
        {"inline strings, numbers as stored, truth values, errors",
         "<row r=\"1\"><c t=\"inlineStr\"><is><t>现金</t></is></c><c><v>4700.005</v></c><c><v>1.0000000000000001E-3</v></c>"
         "<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c t=\"e\"><v>#DIV/0!</v></c></row>",
         "", {"text:现金 number:4700.005 number:1.0000000000000001E-3 boolean:TRUE boolean:FALSE error:#DIV/0!"}},
        {"formulas: the cached value, or none",
         "<row r=\"1\"><c r=\"A1\"><f>B1*2</f><v>24.6</v></c><c r=\"B1\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>"
         "<c r=\"C1\"><f>SUM(A1:B1)</f></c><c r=\"D1\" t=\"str\"><f>A1</f></c><c r=\"E1\"><f>A1*2</f><v></v></c></row>",
         "", {"number=:24.6 text=:xy formula: formula: formula:"}},
        {"dates by their formats; a time, a coloured number and General stay numbers",
         "<row r=\"1\"><c s=\"1\"><v>45356</v></c><c s=\"2\"><v>45356.5</v></c><c s=\"3\"><v>0.5</v></c>"
         "<c s=\"4\"><v>45356</v></c><c s=\"0\"><v>45356</v></c><c s=\"5\"><v>61</v></c><c s=\"1\"><v>60</v></c></row>",
         "", {"date:2024-03-05 date:2024-03-05T12:00:00 number:0.5 number:45356 number:45356 date:1900-03-01 number:60"}},
        {"the 1904 date system", "<row r=\"1\"><c s=\"1\"><v>43894</v></c></row>", "<workbookPr date1904=\"1\"/>",
         {"date:2024-03-05"}},
        {"rows and cells without numbers follow each other; skipped rows are empty",
         "<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C2\"><v>3</v></c></row><row r=\"4\"><c><v>4</v></c></row>",
         "", {"number:1 number:2", "empty: empty: number:3", "", "number:4"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("cells.xlsx");
        // Each case rewrites the same archive with the shared strings and styles, and only the
        // sheet part and the workbook properties change.
        writeZip(path, xlsxParts(c.sheetData, shared, styles, c.workbookPr));
        const Workbook book = readWorkbook(path);
        const Sheet& sheet = book.sheets.at(0);
        ASSERT_EQ(sheet.rows.size(), c.rows.size()) << c.name;
        for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(kinds(sheet, r), c.rows[r]) << c.name << ", row " << r + 1;
    }
    writeZip(dir.file("d.xlsx"), xlsxParts("<row r=\"1\"><c s=\"2\"><v>45356.5</v></c></row>", "", styles));
    // A date-time cell keeps its fractional serial as stored, "45356.5", while its text carries
    // the time of day.
    EXPECT_EQ(readWorkbook(dir.file("d.xlsx")).sheets[0].cell(0, 0).serial, "45356.5");
}

TEST(SheetReader, RefusesHostileAndDamagedXlsxParts)
{
    // Any document type declaration is refused before its entities are used, so this external
    // entity and the multiplying ones below fail with the same words.
    const std::string passwd = "<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                               "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>";
    const std::string laughs = "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                               "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&c;</t></is></c></row></sheetData></worksheet>";
    // Forty nested elements, never closed, pass the depth limit of 32 before the missing end of
    // the XML is found.
    std::string deep = "<worksheet><sheetData>";
    for (int i = 0; i < 40; ++i) deep += "<x>";
    const struct {
        const char* name;
        std::map<std::string, std::string> parts;
        SheetErrorKind kind;
        const char* words;
    } cases[] = {
        {"an external entity", xlsxParts(passwd), SheetErrorKind::Damaged, "document type declaration"},
        {"entities that multiply", xlsxParts(laughs), SheetErrorKind::Damaged, "document type declaration"},
        {"nesting without end", xlsxParts(deep), SheetErrorKind::Damaged, "nests deeper than 32"},
        {"XML cut short", xlsxParts("<row><c><v>1</v></c>"), SheetErrorKind::Damaged, "no well-formed XML"},
        {"a shared text that is not there", xlsxParts("<row><c t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"),
         SheetErrorKind::Damaged, "the cell A1 name the shared text '5' of 1"},
        {"a number that is none", xlsxParts("<row><c><v>12,5</v></c></row>"), SheetErrorKind::Damaged,
         "the cell A1 hold '12,5' as a number"},
        {"a cell of an unknown type", xlsxParts("<row><c r=\"B2\" t=\"q\"><v>1</v></c></row>"), SheetErrorKind::Damaged,
         "the cell B2 of the unknown type 'q'"},
        {"a cell beyond the columns", xlsxParts("<row><c r=\"XFD1\"><v>1</v></c></row>"), SheetErrorKind::TooLarge,
         "more than 1024 columns"},
        {"a row beyond the rows", xlsxParts("<row r=\"1048576\"><c><v>1</v></c></row>"), SheetErrorKind::TooLarge,
         "more than 100000 rows"},
        {"too many merged ranges", mergedRanges(10'001), SheetErrorKind::TooLarge, "more than 10000 merged ranges"},
        {"a zip without a workbook", {{"word/document.xml", "<document/>"}}, SheetErrorKind::NotASpreadsheet,
         "without an XLSX workbook"},
        {"an OpenDocument spreadsheet", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}},
         SheetErrorKind::NotASpreadsheet, "OpenDocument"},
    };
    // Every case writes the same path, which each error message must name.
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("hostile.xlsx");
        writeZip(path, c.parts);
        try {
            const Workbook book = readWorkbook(path);
            ADD_FAILURE() << c.name << ": read as " << kinds(book.sheets.at(0), 0);
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Behind the refusal of a document type: Qt's reader does not fetch an
// external entity even when it is given one.
TEST(SheetReader, QtsXmlReaderFetchesNoExternalEntity)
{
    // Had the reader fetched the external entity, the entity's text would appear among the
    // characters collected below; the loop stops at the end of the input or at the first error.
    QXmlStreamReader xml("<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><w>&e;</w>");
    QString text;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isCharacters()) text += xml.text();
    }
    EXPECT_FALSE(text.contains("root:"));
}

// Every fixture here must be refused, with a message that quotes its path in single quotes; a
// missing file and a folder are both CannotOpen, each with its own words.
TEST(SheetReader, RefusesHostileFilesNamingFileAndFault)
{
    const struct {
        const char* file;
        SheetErrorKind kind;
        const char* words;
    } cases[] = {
        {"hostile/empty.csv", SheetErrorKind::Empty, "is empty (0 bytes)"},
        {"hostile/random.xlsx", SheetErrorKind::NotASpreadsheet, "neither XLSX, XLS nor CSV"},
        {"hostile/statement-cut.xlsx", SheetErrorKind::Damaged, "cut short"},
        {"hostile/statement-cut.xls", SheetErrorKind::Damaged, "cut short"},
        {"hostile/zip-bomb.xlsx", SheetErrorKind::TooLarge, "inflates to more than"},
        {"hostile/zip-bomb-false-size.xlsx", SheetErrorKind::TooLarge, "inflates to more than"},
        {"hostile/password.xls", SheetErrorKind::PasswordProtected, "protected by a password"},
        {"hostile/encrypted.xlsx", SheetErrorKind::PasswordProtected, "protected by a password"},
        {"hostile/dimension-bomb.xls", SheetErrorKind::TooLarge, "more room"},
        {"hostile/word-document.xls", SheetErrorKind::NotASpreadsheet, "OLE2 file without a workbook"},
        {"no-such-file.xlsx", SheetErrorKind::CannotOpen, "cannot be read"},
        {"hostile", SheetErrorKind::CannotOpen, "is a folder"},
    };
    for (const auto& c : cases) {
        const std::string path = fixture(c.file);
        try {
            readWorkbook(path);
            ADD_FAILURE() << c.file << ": read without an error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.file << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.file << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(SheetReader, RefusesCsvThatIsNoTextOrIsCutShortOrTooLarge)
{
    ReadOptions small;
    // With these limits every case below can exceed one limit while keeping within the others; for
    // example, "1,2\n3,4\n5\n" has 3 rows and 2 columns but 5 cells, one over 4.
    small.limits.rows = 3;
    small.limits.columns = 2;
    small.limits.cellBytes = 5;
    small.limits.cells = 4;
    small.limits.fileBytes = 40;
    const struct {
        const char* name;
        std::string bytes;
        SheetErrorKind kind;
        const char* words;
    } cases[] = {
        {"neither UTF-8 nor GBK", "a,\xFF\xFF\n", SheetErrorKind::NotASpreadsheet, "neither UTF-8 nor GBK"},
        {"a quote never closed", "a\nb\n\"c,d\n", SheetErrorKind::Damaged, "starts in row 3 is never closed"},
        {"rows", "1\n2\n3\n4\n", SheetErrorKind::TooLarge, "more than 3 rows"},
        {"columns", "1,2,3\n", SheetErrorKind::TooLarge, "more than 2 columns"},
        {"a cell's bytes", "123456\n", SheetErrorKind::TooLarge, "a cell of more than 5 bytes (A1"},
        {"a quoted cell's bytes", "\"123456\"\n", SheetErrorKind::TooLarge, "a cell of more than 5 bytes (A1"},
        {"cells", "1,2\n3,4\n5\n", SheetErrorKind::TooLarge, "more than 4 cells"},
        {"the file's bytes", std::string(41, 'a'), SheetErrorKind::TooLarge, "41 bytes"},
    };
    for (const auto& c : cases) {
        try {
            readWorkbookBytes(c.bytes, "list.csv", small);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(SheetReader, SerialDatesAndDateFormats)
{
    using namespace pemvora::sheets::detail;
    const struct {
        double serial;
        bool date1904;
        std::optional<std::string> iso;
    } serials[] = {
        {1, false, "1900-01-01"},        {59, false, "1900-02-28"}, {60, false, std::nullopt},
        {61, false, "1900-03-01"},       {45355, false, "2024-03-04"}, {45355.4375, false, "2024-03-04T10:30:00"},
        {45355.99999999, false, "2024-03-05"}, {0.5, false, std::nullopt}, {-1, false, std::nullopt},
        {2958465, false, "9999-12-31"},  {2958466, false, std::nullopt}, {0, true, "1904-01-01"},
        {43894, true, "2024-03-05"},
    };
    for (const auto& s : serials) {
        EXPECT_EQ(serialToIso(s.serial, s.date1904), s.iso) << s.serial;
        // Only whole serials are checked on the way back, as shortestDecimal of the serial: 45355
        // must give "45355". Fractional values are checked separately below.
        if (s.iso && s.serial == std::floor(s.serial)) {
            EXPECT_EQ(isoToSerial(*s.iso, s.date1904), shortestDecimal(s.serial)) << *s.iso;
        }
    }
    // A space may stand in place of the T: 10:30 is 10.5 of 24 hours, which is 0.4375 of a day.
    EXPECT_EQ(isoToSerial("2024-03-04 10:30:00", false), "45355.4375");
    EXPECT_EQ(isoToSerial("2024-02-30", false), std::nullopt);

    const struct {
        const char* code;
        bool date;
    } formats[] = {
        {"yyyy-mm-dd", true}, {"m/d/yy h:mm", true}, {"yyyy\"年\"m\"月\"d\"日\"", true}, {"[$-804]dddd", true},
        {"General", false},   {"#,##0.00", false},   {"hh:mm:ss", false},             {"\"day\"0.00", false},
        {"0.00_d", false},    {"[Red]0.00", false},  {"\\d0", false},                 {"*d0", false},
    };
    for (const auto& f : formats) EXPECT_EQ(isDateFormatCode(f.code), f.date) << f.code;
    EXPECT_TRUE(isDateFormatId(14));
    EXPECT_TRUE(isDateFormatId(31));
    // Built-in ids count as dates only for day formats such as 14 and 31; 20 (a time) and 4 (a
    // number) do not.
    EXPECT_FALSE(isDateFormatId(20));   // h:mm
    EXPECT_FALSE(isDateFormatId(4));    // #,##0.00
}

} // namespace
