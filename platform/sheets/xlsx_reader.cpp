// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// XLSX: a zip archive (libzip) of XML parts (QXmlStreamReader). The parts
// read: the package's relationships to find the workbook, the workbook (its
// sheets and date system) and its relationships, the styles (which cells show
// dates), the shared strings and the worksheets asked for.
#include "platform/sheets/sheet_parts.h"

#include <QXmlStreamReader>

#include <fmt/format.h>
#include <zip.h>

#include <charconv>
#include <map>
#include <memory>

namespace pemvora::sheets::detail {

namespace {

// The archive, read from memory. Every member is read whole, within the limit
// of what it may inflate to: the size the archive states is checked first,
// and the bytes are counted as they come, since a damaged or hostile archive
// may state less than it holds.
class Zip {
public:
    // Opens the archive over the caller's bytes without copying them, since the buffer source is
    // made with 0 for "free when done". So `bytes`, `fileName` and `limits` must all outlive the
    // Zip. When the archive cannot be opened, the constructor throws through fail: TooLarge for a
    // libzip memory error, Damaged for anything else.
    Zip(std::string_view bytes, const std::string& fileName, const ReadLimits& limits)
        : fileName_(fileName), limits_(limits)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
            // zip_open_from_source takes over the source only when it succeeds. After a failure
            // the source still belongs to this code and is freed here.
            if (!archive_) zip_source_free(source);
        }
        if (!archive_) {
            // The code and the message are copied out before zip_error_fini, which releases the
            // error's storage.
            const int code = zip_error_code_zip(&error);
            const std::string reason = zip_error_strerror(&error);
            zip_error_fini(&error);
            fail(code == ZIP_ER_MEMORY ? SheetErrorKind::TooLarge : SheetErrorKind::Damaged, fileName_,
                 fmt::format("is damaged or cut short: its zip archive cannot be opened ({})", reason));
        }
        // The error is finalised on the success path as well, since zip_error_init was called
        // either way.
        zip_error_fini(&error);
    }
    // zip_discard closes the archive without writing anything back, as suits an archive opened
    // read-only. It only runs for a Zip whose constructor returned, so archive_ is set by then.
    ~Zip() { zip_discard(archive_); }
    // Copies are refused because two Zips would discard the same archive twice.
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // Part names compare ignoring case, as the package format says.
    bool has(const std::string& name) const { return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0; }

    // Finds the member by name, refuses it if it is encrypted or states too large a size, then
    // inflates it in 64 KiB chunks. The whole member is returned as one string.
    std::string read(const std::string& name) const
    {
        const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) fail(SheetErrorKind::Damaged, fileName_, fmt::format("is damaged: its part '{}' is missing", name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The stat is only a first check. If it fails, or leaves encryption or size unknown, the
        // counted check in the loop below still applies.
        if (zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) == 0) {
            // Encryption is detected before opening, so the error is PasswordProtected rather than
            // Damaged.
            if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
                fail(SheetErrorKind::PasswordProtected, fileName_, "is protected by a password");
            // A member whose stated size is over the limit is refused before a single byte is
            // inflated.
            if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits_.memberBytes) tooLarge(name);
        }
        zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
        if (!file) {
            // The archive's last error is what tells a missing or wrong password apart from other
            // open failures.
            const int code = zip_error_code_zip(zip_get_error(archive_));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
                fail(SheetErrorKind::PasswordProtected, fileName_, "is protected by a password");
            fail(SheetErrorKind::Damaged, fileName_,
                 fmt::format("is damaged: its part '{}' cannot be read ({})", name, zip_strerror(archive_)));
        }
        // zip_fclose runs on every way out, including the exceptions thrown by fail and tooLarge.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
        std::string bytes;
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0)
                fail(SheetErrorKind::Damaged, fileName_,
                     fmt::format("is damaged or cut short: its part '{}' cannot be read ({})", name,
                                 zip_file_strerror(file)));
            if (n == 0) break;
            bytes.append(buffer, std::size_t(n));
            // The size is checked after each chunk, so at most the limit plus one chunk is held
            // before refusal. With a limit of 1,000,000 bytes, 16 chunks make 1,048,576 bytes and
            // the member is refused.
            if (bytes.size() > limits_.memberBytes) tooLarge(name);
        }
        return bytes;
    }

private:
    [[noreturn]] void tooLarge(const std::string& name) const
    {
        fail(SheetErrorKind::TooLarge, fileName_,
             fmt::format("has a part '{}' that inflates to more than {} bytes", name, limits_.memberBytes));
    }

    zip_t* archive_ = nullptr;
    // Both are references into the caller's objects and are only read.
    const std::string& fileName_;
    const ReadLimits& limits_;
};

// One XML part, read token by token. A document type declaration is refused
// (no part of a workbook has one, and without it no entity can be declared,
// let alone expanded or fetched), and so is nesting deeper than the limit.
class XmlPart {
public:
    // fromRawData does not copy, so `bytes` must stay alive and unchanged while this XmlPart reads
    // it.
    XmlPart(const std::string& bytes, std::string name, const std::string& fileName, int maxDepth)
        : xml_(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))), name_(std::move(name)),
          fileName_(fileName), maxDepth_(maxDepth)
    {
    }

    // The next start or end element; false at the end of the part.
    bool next()
    {
        // Tokens other than the ones handled below (characters, comments, processing instructions,
        // the document start) are skipped by looping.
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                // depth_ rises on each start and falls on each end, so it counts the elements that
                // are still open.
                if (++depth_ > maxDepth_)
                    fail(SheetErrorKind::Damaged, fileName_,
                         fmt::format("is damaged: its part '{}' nests deeper than {} elements", name_, maxDepth_));
                return true;
            case QXmlStreamReader::EndElement: --depth_; return true;
            // fail does not return, so this case never falls through.
            case QXmlStreamReader::DTD:
                fail(SheetErrorKind::Damaged, fileName_,
                     fmt::format("is damaged: its part '{}' holds a document type declaration, which no workbook has",
                                 name_));
            case QXmlStreamReader::EndDocument: return false;
            // Invalid covers malformed XML and a part that ends early. broken does not return.
            case QXmlStreamReader::Invalid: broken();
            default: break;
            }
        }
    }
    // Both report on the token that next() last returned.
    bool start() const { return xml_.isStartElement(); }
    bool is(const char* localName) const { return xml_.name() == QLatin1String(localName); }
    // A missing attribute and an empty one both read as "". hasAttribute tells the two apart.
    std::string attribute(const char* localName) const
    {
        // By local name: r:id and the strict format's namespaces read alike.
        for (const QXmlStreamAttribute& a : xml_.attributes())
            if (a.name() == QLatin1String(localName)) return a.value().toString().toStdString();
        return {};
    }
    bool hasAttribute(const char* localName) const
    {
        for (const QXmlStreamAttribute& a : xml_.attributes())
            if (a.name() == QLatin1String(localName)) return true;
        return false;
    }
    // The text of the element just started, up to its end.
    std::string text()
    {
        // readElementText leaves the reader on this element's end, so next() never sees that end.
        // That is why depth_ is lowered here.
        const QString s = xml_.readElementText(QXmlStreamReader::IncludeChildElements);
        if (xml_.hasError()) broken();
        --depth_;
        return s.toStdString();
    }
    // Lets the readers report bad content with the part's name added.
    [[noreturn]] void damaged(std::string_view what) const
    {
        fail(SheetErrorKind::Damaged, fileName_, fmt::format("is damaged: its part '{}' {}", name_, what));
    }

private:
    [[noreturn]] void broken() const
    {
        fail(SheetErrorKind::Damaged, fileName_,
             fmt::format("is damaged or cut short: its part '{}' is no well-formed XML at line {}, column {} ({})",
                         name_, xml_.lineNumber(), xml_.columnNumber(), xml_.errorString().toStdString()));
    }

    QXmlStreamReader xml_;
    std::string name_;
    const std::string& fileName_;
    int maxDepth_;
    // The number of elements started and not yet ended.
    int depth_ = 0;
};

// "_x000D_" in a string stands for the character U+000D (and "_x005F_" for "_").
std::string decodeEscapes(std::string s)
{
    // Fast path: a string with no "_x" is returned as it came.
    std::size_t at = s.find("_x");
    if (at == std::string::npos) return s;
    std::string out;
    std::size_t done = 0;
    // After a sequence that is not an escape, the search moves on by one character, so "_x_x0041_"
    // still finds the second "_x". After a decoded escape, `at` has been moved so that the search
    // resumes past the closing underscore.
    for (; at != std::string::npos; at = s.find("_x", at + 1)) {
        unsigned code = 0;
        // An escape is exactly seven characters, "_xHHHH_". Anything shorter, or one with no
        // underscore in the seventh place, stays literal.
        if (at + 7 > s.size() || s[at + 6] != '_') continue;
        const auto [end, error] = std::from_chars(s.data() + at + 2, s.data() + at + 6, code, 16);
        // All four characters must be hex digits. Surrogate codes cannot be written alone in
        // UTF-8, so they are left as literal text.
        if (error != std::errc() || end != s.data() + at + 6 || (code >= 0xD800 && code <= 0xDFFF)) continue;
        out.append(s, done, at - done);
        // Encodes the code as UTF-8 in one, two or three bytes. For example _x00E9_ gives 0xC0|3 =
        // 0xC3, then 0x80|0x29 = 0xA9.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        done = at + 7;
        at += 6;
    }
    // Appends whatever follows the last escape.
    out.append(s, done);
    return out;
}

// "xl/worksheets/../x.xml" as "xl/x.xml"; a target from a relationship of
// the part in `folder` ("xl/"), or from the package's root when it starts with "/".
std::string resolveTarget(const std::string& folder, const std::string& target)
{
    // Example: folder "xl/" with target "worksheets/../sharedStrings.xml" gives the segments xl,
    // worksheets, .., sharedStrings.xml. The ".." drops "worksheets", leaving
    // "xl/sharedStrings.xml".
    std::string path = target.starts_with('/') ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // The `<=` lets the last segment, the one after the final slash, be handled too.
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..") {
            // A ".." at the root is dropped, so the result never climbs out of the package.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

// "xl/workbook.xml" gives "xl/". A name with no slash gives "", the package root.
std::string folderOf(const std::string& part)
{
    const std::size_t slash = part.find_last_of('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Relationship id -> part, and the parts found by their type: the package's
// workbook, the workbook's styles and shared strings.
struct Relationships {
    // If an Id repeats, the last target read wins.
    std::map<std::string, std::string> targets;
    // When a type appears more than once, the last relationship of that type wins.
    std::string officeDocument, styles, sharedStrings;
};

Relationships readRelationships(const Zip& zip, const std::string& relsPart, const std::string& folder,
                                const std::string& fileName, int maxDepth)
{
    Relationships rels;
    // A missing relationships part gives empty results rather than an error. readXlsx then falls
    // back to its default workbook name.
    if (!zip.has(relsPart)) return rels;
    const std::string bytes = zip.read(relsPart);
    XmlPart xml(bytes, relsPart, fileName, maxDepth);
    while (xml.next()) {
        // External relationships point outside the package and are skipped.
        if (!xml.start() || !xml.is("Relationship") || xml.attribute("TargetMode") == "External") continue;
        const std::string target = resolveTarget(folder, xml.attribute("Target"));
        rels.targets[xml.attribute("Id")] = target;
        const std::string type = xml.attribute("Type");
        // Types are matched by suffix, so both the transitional and the strict namespace URIs
        // match.
        if (type.ends_with("/officeDocument")) rels.officeDocument = target;
        if (type.ends_with("/styles")) rels.styles = target;
        if (type.ends_with("/sharedStrings")) rels.sharedStrings = target;
    }
    return rels;
}

struct SheetEntry {
    std::string name;
    std::string part;
};

struct WorkbookPart {
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
};

WorkbookPart readWorkbookPart(const Zip& zip, const std::string& part, const Relationships& rels,
                              const std::string& fileName, int maxDepth)
{
    WorkbookPart book;
    const std::string bytes = zip.read(part);
    XmlPart xml(bytes, part, fileName, maxDepth);
    while (xml.next()) {
        if (!xml.start()) continue;
        if (xml.is("workbookPr")) {
            // Only "1" and "true" turn the 1904 date system on.
            const std::string value = xml.attribute("date1904");
            book.date1904 = value == "1" || value == "true";
        } else if (xml.is("sheet")) {
            // attribute() reads by local name, so "id" finds r:id.
            const std::string id = xml.attribute("id");
            const auto target = rels.targets.find(id);
            // A sheet whose id has no relationship makes the workbook damaged. damaged does not
            // return, so target is valid below.
            if (target == rels.targets.end())
                xml.damaged(fmt::format("names a sheet '{}' without its part", xml.attribute("name")));
            // Sheets keep the workbook's order, and chooseSheets returns indexes into that order.
            book.sheets.push_back({xml.attribute("name"), target->second});
        }
    }
    return book;
}

// Which cell formats (the index of <c s="...">) show dates.
std::vector<bool> readDateStyles(const Zip& zip, const std::string& part, const std::string& fileName, int maxDepth)
{
    // dates[i] says whether the i-th xf of cellXfs shows dates. With no styles part the vector
    // stays empty, and every number stays a number.
    std::vector<bool> dates;
    if (part.empty() || !zip.has(part)) return dates;
    const std::string bytes = zip.read(part);
    XmlPart xml(bytes, part, fileName, maxDepth);
    std::map<int, std::string> codes;
    std::vector<int> formats;
    bool inCellFormats = false;
    while (xml.next()) {
        // The flag is set on cellXfs' start and cleared on its end. This keeps the xf elements of
        // cellStyleXfs out of the list.
        if (xml.is("cellXfs")) {
            inCellFormats = xml.start();
        } else if (xml.start() && xml.is("numFmt")) {
            int id = -1;
            const std::string text = xml.attribute("numFmtId");
            // If numFmtId is missing or unparsable, from_chars leaves id at -1.
            std::from_chars(text.data(), text.data() + text.size(), id);
            codes[id] = xml.attribute("formatCode");
        } else if (xml.start() && inCellFormats && xml.is("xf")) {
            int id = 0;
            const std::string text = xml.attribute("numFmtId");
            // An xf without a usable numFmtId counts as format 0.
            std::from_chars(text.data(), text.data() + text.size(), id);
            formats.push_back(id);
        }
    }
    for (const int id : formats) {
        const auto code = codes.find(id);
        // A format code declared in numFmts takes precedence over the built-in meaning of its id.
        // An xf with numFmtId 164 is judged by codes[164]; one whose id has no declared code goes
        // to isDateFormatId.
        dates.push_back(code != codes.end() ? isDateFormatCode(code->second) : isDateFormatId(id));
    }
    return dates;
}

std::vector<std::string> readSharedStrings(const Zip& zip, const std::string& part, const std::string& fileName,
                                           const ReadLimits& limits)
{
    std::vector<std::string> strings;
    if (part.empty() || !zip.has(part)) return strings;
    const std::string bytes = zip.read(part);
    XmlPart xml(bytes, part, fileName, limits.xmlDepth);
    std::string current;
    bool inPhonetic = false;   // <rPh>: the reading of the text, not the text
    while (xml.next()) {
        // The flag is set on rPh's start and cleared on its end.
        if (xml.is("rPh")) {
            inPhonetic = xml.start();
        } else if (xml.start() && xml.is("si")) {
            current.clear();
        } else if (xml.start() && xml.is("t")) {
            // text() also consumes </t>.
            const std::string text = xml.text();
            if (!inPhonetic) current += text;
            // The limit applies to each string as it grows, run by run.
            if (current.size() > limits.cellBytes)
                fail(SheetErrorKind::TooLarge, fileName,
                     fmt::format("has a text of more than {} bytes", limits.cellBytes));
        } else if (!xml.start() && xml.is("si")) {
            // Position in `strings` is the shared-string index that type "s" cells use. clear()
            // returns the moved-from string to a known empty state.
            strings.push_back(decodeEscapes(std::move(current)));
            current.clear();
        }
    }
    return strings;
}

// "B7" as row 6, column 1; false for what is no cell reference.
bool parseReference(std::string_view ref, std::size_t& row, std::size_t& column)
{
    // Reads up to four capital letters as a base-26 column with no zero digit: "AA" is 1·26+1 =
    // 27, giving column 26. At most nine digits follow for the row.
    std::size_t i = 0, c = 0, r = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4; ++i) c = c * 26 + std::size_t(ref[i] - 'A' + 1);
    const std::size_t letters = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && i < letters + 9; ++i) r = r * 10 + std::size_t(ref[i] - '0');
    // Refused: no letters, no digits, anything left over (lower case, "$", a fifth letter, a tenth
    // digit), or row 0.
    if (letters == 0 || i == letters || i != ref.size() || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

struct Styles {
    std::vector<bool> dates;
    bool date1904 = false;
};

// One <c> as it was read, made into a cell when it ends.
struct PendingCell {
    std::size_t row = 0, column = 0;
    std::string type, style, value, inlineText;
    // hasValue tells a missing <v> apart from an empty one.
    bool hasValue = false, hasFormula = false;
};

// The t attribute picks how the raw value is read. Any content that does not fit its type makes
// the part damaged.
Cell makeCell(const PendingCell& c, const std::vector<std::string>& shared, const Styles& styles, XmlPart& xml)
{
    const std::string where = cellName(c.row, c.column);
    Cell cell;
    const auto text = [&](std::string s) {
        // Empty text becomes an Empty cell rather than an empty Text cell.
        cell.kind = s.empty() ? CellKind::Empty : CellKind::Text;
        cell.text = std::move(s);
    };
    if (c.type == "s") {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(c.value.data(), c.value.data() + c.value.size(), index);
        // The index must be a whole decimal number below the count of shared strings.
        if (!c.hasValue || error != std::errc() || end != c.value.data() + c.value.size() || index >= shared.size())
            xml.damaged(fmt::format("has the cell {} name the shared text '{}' of {}", where, c.value, shared.size()));
        text(shared[index]);
    } else if (c.type == "inlineStr") {
        text(decodeEscapes(c.inlineText));
    } else if (!c.hasValue || (c.hasFormula && c.value.empty() && c.type != "str")) {
        // No value: a formula nothing computed (some writers leave an empty
        // <v> after it), or a cell that is only formatted.
        cell.kind = c.hasFormula ? CellKind::FormulaWithoutValue : CellKind::Empty;
    } else if (c.type == "str") {
        text(decodeEscapes(c.value));
    } else if (c.type == "b") {
        // Only "0" and "1" are valid truth values.
        if (c.value != "0" && c.value != "1") xml.damaged(fmt::format("has the cell {} hold '{}' as a truth value", where, c.value));
        cell.kind = CellKind::Boolean;
        cell.text = c.value == "1" ? "TRUE" : "FALSE";
    } else if (c.type == "e") {
        cell.kind = CellKind::Error;
        cell.text = c.value;
    } else if (c.type == "d") {
        // An ISO date as text (written so by a few programs).
        std::string iso = c.value.substr(0, 19);
        // Only the first 19 characters are kept, and a midnight time is cut to the bare date:
        // "YYYY-MM-DDT00:00:00Z" becomes "YYYY-MM-DD".
        if (iso.size() == 19 && iso.ends_with("T00:00:00")) iso.resize(10);
        const std::optional<std::string> serial = isoToSerial(iso, styles.date1904);
        if (!serial) xml.damaged(fmt::format("has the cell {} hold '{}' as a date", where, c.value));
        cell.kind = CellKind::Date;
        cell.text = iso;
        // For a date, serial holds the date-system serial as text, and text holds the ISO form.
        cell.serial = *serial;
    } else if (c.type.empty() || c.type == "n") {
        double number = 0;
        const char* begin = c.value.data();
        const char* finish = begin + c.value.size();
        const auto [end, error] = std::from_chars(begin, finish, number);
        // The whole value must parse as a finite number.
        if (error != std::errc() || end != finish || !std::isfinite(number))
            xml.damaged(fmt::format("has the cell {} hold '{}' as a number", where, c.value));
        std::size_t style = 0;
        // An unparsable style leaves index 0. An index past the known formats means not a date.
        std::from_chars(c.style.data(), c.style.data() + c.style.size(), style);
        const std::optional<std::string> date =
            style < styles.dates.size() && styles.dates[style] ? serialToIso(number, styles.date1904) : std::nullopt;
        if (date) {
            cell.kind = CellKind::Date;
            cell.text = *date;
            // The original number text is kept as the serial, and the ISO form becomes the shown
            // text.
            cell.serial = c.value;
        } else {
            cell.kind = CellKind::Number;
            cell.text = c.value;
        }
    } else {
        xml.damaged(fmt::format("has the cell {} of the unknown type '{}'", where, c.type));
    }
    // A formula counts as the cell's source only when it left a value.
    cell.fromFormula = c.hasFormula && cell.kind != CellKind::FormulaWithoutValue;
    return cell;
}

// Reads one worksheet part token by token, building each cell from its <c> and putting it in place
// when the <c> ends. Merged ranges are collected along the way.
void readWorksheet(const Zip& zip, const std::string& part, Sheet& sheet, const std::vector<std::string>& shared,
                   const Styles& styles, const ReadLimits& limits, std::size_t& cellsUsed, const std::string& fileName)
{
    if (!zip.has(part))
        fail(SheetErrorKind::Damaged, fileName, fmt::format("is damaged: the part '{}' of its sheet '{}' is missing",
                                                            part, sheet.name));
    const std::string bytes = zip.read(part);
    XmlPart xml(bytes, part, fileName, limits.xmlDepth);
    // cellsUsed is passed by reference, so the filler's count runs across every sheet readXlsx
    // reads.
    SheetFiller filler(sheet, limits, cellsUsed, fileName);
    // row and nextColumn place cells and rows whose r attribute is missing.
    std::size_t row = 0, nextColumn = 0;
    bool firstRow = true, inInline = false, inPhonetic = false;
    PendingCell cell;
    while (xml.next()) {
        if (xml.start()) {
            if (xml.is("row")) {
                // An explicit r sets the row. Without one, each row follows the last, and a first
                // row without r is row 0.
                const std::string r = xml.attribute("r");
                std::size_t number = 0;
                if (!r.empty()) {
                    const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), number);
                    if (error != std::errc() || end != r.data() + r.size() || number == 0)
                        xml.damaged(fmt::format("has a row numbered '{}'", r));
                    row = number - 1;
                } else if (!firstRow) {
                    ++row;
                }
                firstRow = false;
                nextColumn = 0;
            } else if (xml.is("c")) {
                // Each <c> starts from a blank PendingCell, so nothing carries over from the
                // previous cell.
                cell = PendingCell{};
                cell.row = row;
                cell.column = nextColumn;
                const std::string ref = xml.attribute("r");
                // An explicit reference overrides the running position. nextColumn follows it, so
                // after "C5" a cell without r lands at D5.
                if (!ref.empty() && !parseReference(ref, cell.row, cell.column))
                    xml.damaged(fmt::format("has a cell at '{}'", ref));
                cell.type = xml.attribute("t");
                cell.style = xml.attribute("s");
                nextColumn = cell.column + 1;
            } else if (xml.is("v")) {
                // text() consumes </v>, so the end seen next belongs to an enclosing element.
                cell.value = xml.text();
                cell.hasValue = true;
            } else if (xml.is("f")) {
                cell.hasFormula = true;
                // The formula's text is read only to consume it. Just its presence is kept.
                xml.text();
            } else if (xml.is("is")) {
                inInline = true;
            } else if (xml.is("rPh")) {
                inPhonetic = true;
            } else if (xml.is("t") && inInline) {
                const std::string text = xml.text();
                if (!inPhonetic) cell.inlineText += text;
                // The size of the inline text so far is checked on each run.
                filler.checkText(cell.row, cell.column, cell.inlineText.size());
            } else if (xml.is("mergeCell")) {
                const std::string ref = xml.attribute("ref");
                const std::size_t colon = ref.find(':');
                CellRange range;
                // A merge must be "first:last" with two valid references and last not before first
                // in either direction.
                if (colon == std::string::npos
                    || !parseReference(std::string_view(ref).substr(0, colon), range.firstRow, range.firstColumn)
                    || !parseReference(std::string_view(ref).substr(colon + 1), range.lastRow, range.lastColumn)
                    || range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
                    xml.damaged(fmt::format("merges the cells '{}'", ref));
                sheet.merged.push_back(range);
                // The count of merged ranges per sheet is limited.
                if (sheet.merged.size() > limits.mergedRanges)
                    fail(SheetErrorKind::TooLarge, fileName,
                         fmt::format("has more than {} merged ranges in the sheet '{}'", limits.mergedRanges, sheet.name));
            }
        } else if (xml.is("c")) {
            // The value's size is checked before the cell is built.
            filler.checkText(cell.row, cell.column, cell.value.size());
            filler.put(cell.row, cell.column, makeCell(cell, shared, styles, xml));
        } else if (xml.is("is")) {
            inInline = false;
        } else if (xml.is("rPh")) {
            inPhonetic = false;
        }
    }
}

} // namespace

// Reads in a fixed order: the package's relationships, the workbook and its relationships, the
// sheet choice, then the styles and shared strings. Only after that are the chosen worksheets
// read, so styles and shared strings are read once for all sheets.
Workbook readXlsx(std::string_view bytes, const std::string& fileName, const ReadOptions& options)
{
    const ReadLimits& limits = options.limits;
    const Zip zip(bytes, fileName, limits);
    const Relationships package = readRelationships(zip, "_rels/.rels", "", fileName, limits.xmlDepth);
    // Falls back to the usual workbook part when the package names none.
    const std::string workbookPart = package.officeDocument.empty() ? "xl/workbook.xml" : package.officeDocument;
    if (!zip.has(workbookPart)) {
        // A mimetype or content.xml member marks an OpenDocument archive.
        if (zip.has("mimetype") || zip.has("content.xml"))
            fail(SheetErrorKind::NotASpreadsheet, fileName,
                 "is an OpenDocument file, which is not read: save it as XLSX, XLS or CSV");
        fail(SheetErrorKind::NotASpreadsheet, fileName, "is a zip archive without an XLSX workbook in it");
    }
    // A workbook part ending in ".bin" is a binary workbook, which is refused.
    if (workbookPart.ends_with(".bin"))
        fail(SheetErrorKind::NotASpreadsheet, fileName,
             "is a binary workbook (XLSB), which is not read: save it as XLSX, XLS or CSV");

    const std::string folder = folderOf(workbookPart);
    // For "xl/workbook.xml" this reads "xl/_rels/workbook.xml.rels".
    const Relationships rels = readRelationships(
        zip, folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels", folder, fileName, limits.xmlDepth);
    const WorkbookPart workbook = readWorkbookPart(zip, workbookPart, rels, fileName, limits.xmlDepth);
    std::vector<std::string> names;
    for (const SheetEntry& entry : workbook.sheets) names.push_back(entry.name);
    // chooseSheets returns indexes into `names`, and the chosen sheets are read in that order.
    const std::vector<std::size_t> chosen = chooseSheets(names, options, fileName);

    Styles styles;
    styles.dates = readDateStyles(zip, rels.styles, fileName, limits.xmlDepth);
    styles.date1904 = workbook.date1904;
    const std::vector<std::string> shared = readSharedStrings(zip, rels.sharedStrings, fileName, limits);

    Workbook book;
    book.format = SheetFormat::Xlsx;
    std::size_t cellsUsed = 0;
    for (const std::size_t index : chosen) {
        // The reference is used only within this pass of the loop, before the next emplace_back
        // can move the vector's contents.
        Sheet& sheet = book.sheets.emplace_back();
        sheet.name = workbook.sheets[index].name;
        readWorksheet(zip, workbook.sheets[index].part, sheet, shared, styles, limits, cellsUsed, fileName);
    }
    return book;
}

} // namespace pemvora::sheets::detail
