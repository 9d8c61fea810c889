// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/oldfile/jetreader.h"

#include "app/oldfile/jetfile.h"
#include "platform/text/utf8.h"

#include <mdbtools.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pemvora::oldfile {

namespace {

// More rows than any cheque register holds: a damaged file that seems to
// hold more is refused rather than read until memory runs out.
constexpr std::size_t kMostRows = 5'000'000;

// Reads `size` bytes (1 to 8) least significant first, then sign-extends from the top bit of that
// width: the left shift moves that bit to bit 63 and the arithmetic right shift copies it back
// down. For size 2 and bytes FE FF, v is 0xFFFE, shifted left 48 and back it gives -2. For size 8
// there is nothing to extend, and no shift by 64 is made, since that shift is undefined.
std::int64_t littleEndian(const unsigned char* p, int size)
{
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    // Sign-extended from its own width.
    const int unused = 64 - 8 * size;
    return unused ? static_cast<std::int64_t>(v << unused) >> unused : static_cast<std::int64_t>(v);
}

// Deleters for the unique_ptrs in readFrom and readTable, so the handle and the table definition
// are released by libmdb's own functions on every way out, a throw included.
struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// The value the current row holds in `col`, from the bytes libmdb found it on.
OldValue valueOf(MdbHandle* mdb, MdbColumn* col)
{
    // After mdb_fetch_row, libmdb leaves the current row's value at this offset and length in its
    // page buffer pg_buf.
    const int start = col->cur_value_start;
    const int length = col->cur_value_len;
    if (length <= 0) return OldValue::null();   // NULL, or an empty text
    // Keeps the read inside one page. Writing the test as start > MDB_PGSIZE - length, rather than
    // start + length > MDB_PGSIZE, means no sum can overflow.
    if (start < 0 || length > MDB_PGSIZE || start > MDB_PGSIZE - length)
        return OldValue::ofOther("位置超出页面的值");
    const unsigned char* bytes = mdb->pg_buf + start;
    // A fixed-width type is read only when the stored length covers its width. A shorter value
    // becomes Other, named by its Jet type, instead of being read past its end.
    const auto fixed = [&](int size) { return length >= size; };
    switch (col->col_type) {
    case MDB_BYTE:
        return fixed(1) ? OldValue::ofInteger(bytes[0]) : OldValue::ofOther("Byte");
    case MDB_INT:
        return fixed(2) ? OldValue::ofInteger(littleEndian(bytes, 2)) : OldValue::ofOther("Integer");
    case MDB_LONGINT:
        return fixed(4) ? OldValue::ofInteger(littleEndian(bytes, 4)) : OldValue::ofOther("Long Integer");
    case MDB_MONEY:
        return fixed(8) ? OldValue::ofCurrency(littleEndian(bytes, 8)) : OldValue::ofOther("Currency");
    case MDB_FLOAT: {
        if (!fixed(4)) return OldValue::ofOther("Single");
        // memcpy copies the bytes into the float, whatever the alignment of the page buffer.
        float v;
        std::memcpy(&v, bytes, 4);
        return OldValue::ofSingle(v);
    }
    case MDB_DOUBLE:
    // DateTime is stored in the same 8 bytes as Double, so both share one read; only the kind of
    // OldValue differs.
    case MDB_DATETIME: {
        if (!fixed(8)) return OldValue::ofOther(col->col_type == MDB_DOUBLE ? "Double" : "DateTime");
        double v;
        std::memcpy(&v, bytes, 8);
        return col->col_type == MDB_DOUBLE ? OldValue::ofDouble(v) : OldValue::ofDateTime(v);
    }
    case MDB_NUMERIC: {
        // The 17-byte decimal is turned into text by libmdb. That string is released with g_free
        // through the unique_ptr, and a null result becomes Other.
        if (!fixed(17)) return OldValue::ofOther("Decimal");
        std::unique_ptr<char, decltype(&g_free)> text(
            mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec), &g_free);
        return text ? OldValue::ofDecimal(text.get()) : OldValue::ofOther("Decimal");
    }
    case MDB_TEXT:
        // Text stands on the page itself and is converted by jetTextToUtf8, not by libmdb.
        return OldValue::ofText(jetTextToUtf8(std::string_view(reinterpret_cast<const char*>(bytes),
                                                               static_cast<std::size_t>(length))));
    case MDB_MEMO: {
        // The memo's bytes may lie on other pages; libmdb follows them.
        std::size_t size = 0;
        // mdb_ole_read_full gives a buffer and its size, released with free. A null result, for a
        // memo that cannot be followed, becomes Other.
        std::unique_ptr<void, decltype(&free)> memo(mdb_ole_read_full(mdb, col, &size), &free);
        if (!memo) return OldValue::ofOther("Memo");
        return OldValue::ofText(jetTextToUtf8(std::string_view(static_cast<const char*>(memo.get()), size)));
    }
    default:
        // Any other type keeps its code in two hex digits, so that the import report can say which
        // type it was.
        return OldValue::ofOther(fmt::format("类型 0x{:02X}", col->col_type));
    }
}

// Reads one table's definition and every row, keeping only the columns the layout names, in the
// layout's order. A layout column the file lacks is simply absent from result.columns, so each row
// holds one value per column found, and a row index is a column index.
OldTable readTable(MdbCatalogEntry* entry, const OldTableLayout& layout, const std::string& shown)
{
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        throw OldFileError(fmt::format("“{}”中的表 {} 读不出来,文件可能已损坏。", shown, entry->object_name));
    OldTable result;
    result.name = entry->object_name;
    std::vector<MdbColumn*> wanted;
    // The layout drives the outer loop so that result.columns and wanted share one order. The
    // break takes only the first file column matching each name, and the layout's spelling is the
    // one kept.
    for (const char* name : layout.columns) {
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (sameName(col->name, name)) {
                result.columns.push_back(name);
                wanted.push_back(col);
                break;
            }
        }
    }
    // Comparing pointers finds every file column not taken, including a second column whose name
    // matches one already read.
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (std::find(wanted.begin(), wanted.end(), col) == wanted.end()) result.otherColumns.push_back(col->name);
    }
    mdb_rewind_table(table.get());
    MdbHandle* mdb = entry->mdb;
    while (mdb_fetch_row(table.get())) {
        // The check comes before each row is added: a table of exactly kMostRows rows is read, and
        // one more row throws.
        if (result.rows.size() == kMostRows)
            throw OldFileError(fmt::format("“{}”的表 {} 有超过 {} 行,文件可能已损坏。", shown, result.name, kMostRows));
        std::vector<OldValue> row;
        row.reserve(wanted.size());
        // Fixed and text values first: a memo's reading may move the page.
        for (MdbColumn* col : wanted)
            row.push_back(col->col_type == MDB_MEMO ? OldValue::null() : valueOf(mdb, col));
        // Second pass: the memos are filled in at their own indexes, once every other value of the
        // row has been taken from the buffer.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i]->col_type == MDB_MEMO) row[i] = valueOf(mdb, wanted[i]);
        result.rows.push_back(std::move(row));
    }
    return result;
}

OldFile readFrom(MdbHandle* opened, const std::string& shown, JetFormat format)
{
    // Takes ownership of the handle at once, so it is closed on every throw below and when the
    // function returns.
    std::unique_ptr<MdbHandle, HandleCloser> mdb(opened);
    if (!mdb)
        throw OldFileError(fmt::format("“{}”打不开:不是 Jet 数据库文件,或者已经损坏。", shown));
    if (format == JetFormat::Jet3)
        throw OldFileError(fmt::format("“{}”是 Access 97 (Jet 3) 文件;旧版支票程序的数据库是 Jet 4.0 格式。", shown));
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw OldFileError(fmt::format("“{}”的目录读不出来,文件可能已损坏。", shown));

    OldFile file;
    file.format = formatName(format);
    std::vector<std::pair<MdbCatalogEntry*, const OldTableLayout*>> found;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Only user tables are considered: other catalog objects and libmdb's system tables are
        // skipped.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        const auto layout = std::find_if(oldProgramTables().begin(), oldProgramTables().end(),
                                         [&](const OldTableLayout& l) { return sameName(l.table, entry->object_name); });
        // `again` is true for a later table whose name matches a layout already found. Only the
        // first such table is read; the later ones are listed with the other tables.
        const bool again = layout != oldProgramTables().end() &&
                           std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.second == &*layout; });
        if (layout == oldProgramTables().end() || again)
            file.otherTables.push_back(entry->object_name);
        else
            found.emplace_back(entry, &*layout);
    }
    // In the layout's order, which is the order of the references.
    for (const OldTableLayout& layout : oldProgramTables())
        for (const auto& [entry, l] : found)
            if (l == &layout) file.tables.push_back(readTable(entry, layout, shown));
    return file;
}

} // namespace

// Builds UTF-16 code units, then converts them. In the compressed form each nonzero byte is one
// unit in one-byte mode, a 0x00 flips the mode, and in two-byte mode a pair gives one unit, low
// byte first. For example, FF FE 41 00 34 12 gives 'A' and then U+1234. A lone last byte in
// two-byte mode, or an odd last byte in the plain form, is dropped.
std::string jetTextToUtf8(std::string_view stored)
{
    std::u16string units;
    if (stored.size() >= 2 && static_cast<unsigned char>(stored[0]) == 0xFF &&
        static_cast<unsigned char>(stored[1]) == 0xFE) {
        bool oneByte = true;
        for (std::size_t i = 2; i < stored.size();) {
            const auto b = static_cast<unsigned char>(stored[i]);
            if (b == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                units += static_cast<char16_t>(b);
                ++i;
            } else if (i + 1 < stored.size()) {
                units += static_cast<char16_t>(b | (static_cast<unsigned char>(stored[i + 1]) << 8));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < stored.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(stored[i]) |
                                           (static_cast<unsigned char>(stored[i + 1]) << 8));
    }
    return text::utf8FromUtf16(units);
}

OldFile readJetFile(const std::filesystem::path& file)
{
    // The path is checked and its signature read here, before libmdb sees it, so a missing or
    // non-Jet file gets a message of its own.
    const std::string shown = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw OldFileError(fmt::format("“{}”不存在或不是文件。", shown));
    const JetFormat format = jetFormatOfFile(file);
    if (format == JetFormat::NotJet)
        throw OldFileError(fmt::format("“{}”不是 Jet 数据库文件(旧版支票程序的 banck.mdb)。", shown));
    // The format read from the signature goes along, and readFrom refuses Jet 3 before reading the
    // catalog.
    return readFrom(mdb_open(file.c_str(), MDB_NOFLAGS), shown, format);
}

OldFile readJetBytes(std::string_view bytes, const std::string& shown)
{
    const JetFormat format = jetFormatOf(bytes);
    if (format == JetFormat::NotJet)
        throw OldFileError(fmt::format("“{}”不是 Jet 数据库文件(旧版支票程序的 banck.mdb)。", shown));
    // libmdb reads from the buffer as from a file, for as long as it is open.
    std::string copy(bytes);
    // `copy` stays in scope until readFrom returns, and readFrom closes the handle before then, so
    // libmdb never reads a freed buffer.
    return readFrom(mdb_open_buffer(copy.data(), copy.size(), MDB_NOFLAGS), shown, format);
}

} // namespace pemvora::oldfile
