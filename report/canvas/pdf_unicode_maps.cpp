// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later

#include "report/canvas/pdf_unicode_maps.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemvora::report::pdfunicode {

namespace {

// A font's ToUnicode map as glyph code -> UTF-16 text. Reads the bfchar and
// bfrange sections that PDF writers produce; anything else is passed over.
std::map<quint32, std::u16string> readToUnicode(const std::string& cmap)
{
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < cmap.size();) {
        const char c = cmap[i];
        if (c == '<') {
            const std::size_t end = cmap.find('>', i);
            if (end == std::string::npos) break;
            tokens.push_back(cmap.substr(i, end - i + 1));
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            std::size_t end = i;
            while (end < cmap.size() && !std::isspace(static_cast<unsigned char>(cmap[end])) && cmap[end] != '<' &&
                   cmap[end] != '[' && cmap[end] != ']')
                ++end;
            tokens.push_back(cmap.substr(i, end - i));
            i = end;
        }
    }
    const auto isHex = [](const std::string& t) { return t.size() >= 2 && t.front() == '<'; };
    const auto digit = [](char c) -> unsigned {
        if (c >= '0' && c <= '9') return unsigned(c - '0');
        if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
        return 0;
    };
    const auto number = [&](const std::string& t) -> quint32 {
        quint32 v = 0;
        for (std::size_t i = 1; i + 1 < t.size() && i < 9; ++i) v = v * 16 + digit(t[i]);
        return v;
    };
    const auto text = [&](const std::string& t) {
        std::u16string s;
        for (std::size_t i = 1; i + 4 < t.size(); i += 4)
            s += char16_t((digit(t[i]) << 12) | (digit(t[i + 1]) << 8) | (digit(t[i + 2]) << 4) | digit(t[i + 3]));
        return s;
    };
    std::map<quint32, std::u16string> out;
    enum { None, Char, Range } section = None;
    constexpr quint32 kMaxRange = 0x10000;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "beginbfchar") section = Char;
        else if (t == "beginbfrange") section = Range;
        else if (t == "endbfchar" || t == "endbfrange") section = None;
        else if (section == Char && isHex(t) && i + 1 < tokens.size() && isHex(tokens[i + 1])) {
            out[number(t)] = text(tokens[i + 1]);
            ++i;
        } else if (section == Range && isHex(t) && i + 2 < tokens.size() && isHex(tokens[i + 1])) {
            const quint32 lo = number(t), hi = number(tokens[i + 1]);
            if (hi < lo || hi - lo >= kMaxRange) continue;
            if (tokens[i + 2] == "[") {
                std::size_t j = i + 3;
                for (quint32 code = lo; code <= hi && j < tokens.size() && isHex(tokens[j]); ++code, ++j)
                    out[code] = text(tokens[j]);
                while (j < tokens.size() && tokens[j] != "]") ++j;
                i = j;
            } else if (isHex(tokens[i + 2])) {
                std::u16string first = text(tokens[i + 2]);
                for (quint32 code = lo; code <= hi && !first.empty(); ++code) {
                    out[code] = first;
                    ++first.back();
                }
                i += 2;
            }
        }
    }
    return out;
}

std::string hex4(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int k = 3; k >= 0; --k, v >>= 4) s[std::size_t(k)] = digits[v & 0xF];
    return s;
}

// A ToUnicode map for two-byte glyph codes, in sections of at most 100 entries.
std::string writeToUnicode(const std::map<quint32, std::u16string>& map)
{
    std::string s = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, std::u16string>> entries(map.begin(), map.end());
    for (std::size_t from = 0; from < entries.size(); from += 100) {
        const std::size_t to = std::min(entries.size(), from + 100);
        s += std::to_string(to - from) + " beginbfchar\n";
        for (std::size_t i = from; i < to; ++i) {
            s += '<' + hex4(entries[i].first) + "> <";
            for (const char16_t c : entries[i].second) s += hex4(c);
            s += ">\n";
        }
        s += "endbfchar\n";
    }
    s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return s;
}

// Writes what QPDFWriter produces into a QIODevice.
class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice& device) : Pipeline("PDF file", nullptr), device_(device) {}
    void write(unsigned char const* data, size_t length) override
    {
        if (device_.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            throw std::runtime_error("the PDF file cannot be written: " + device_.errorString().toStdString());
    }
    void finish() override {}

private:
    QIODevice& device_;
};

// The BaseFont of a font dictionary without its subset tag ("ABCDEF+"), as
// the corrections name it.
QByteArray baseFontName(QPDFObjectHandle font)
{
    QPDFObjectHandle baseFont = font.getKey("/BaseFont");
    if (!baseFont.isName()) return {};
    QByteArray name = QByteArray::fromStdString(baseFont.getName());
    if (const qsizetype plus = name.indexOf('+'); plus >= 0 && plus <= 7) name.remove(0, plus + 1);
    return comparableName(name);
}

// `font`'s ToUnicode stream when it is a font dictionary that has one.
std::optional<QPDFObjectHandle> toUnicodeOf(QPDFObjectHandle font)
{
    if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font")) return std::nullopt;
    QPDFObjectHandle toUnicode = font.getKey("/ToUnicode");
    if (!toUnicode.isStream()) return std::nullopt;
    return toUnicode;
}

// The ToUnicode map `toUnicode` with the characters `fix` puts right, or
// nothing when it names none of them.
std::optional<std::string> correctedToUnicode(QPDFObjectHandle toUnicode,
                                              const std::unordered_map<char16_t, char16_t>& fix)
{
    const std::shared_ptr<Buffer> data = toUnicode.getStreamData();
    std::map<quint32, std::u16string> map =
        readToUnicode(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
    bool touched = false;
    for (auto& [code, text] : map) {
        if (text.size() != 1) continue;
        const auto right = fix.find(text.front());
        if (right == fix.end()) continue;
        text = std::u16string(1, right->second);
        touched = true;
    }
    if (!touched) return std::nullopt;
    return writeToUnicode(map);
}

// The font dictionaries whose text names a ToUnicode map, found by that name
// in the file's bytes (Qt writes fonts as plain objects, outside compressed
// streams) and read as objects: far fewer than every object of a file of
// thousands of pages. A match inside a stream's bytes is no font and is left.
std::vector<QPDFObjectHandle> fontsNamingToUnicode(std::string_view bytes, QPDF& pdf)
{
    std::vector<QPDFObjectHandle> fonts;
    std::set<std::pair<int, int>> seen;
    constexpr std::string_view kKey = "/ToUnicode";
    const std::boyer_moore_horspool_searcher searcher(kKey.begin(), kKey.end());
    for (auto at = std::search(bytes.begin(), bytes.end(), searcher); at != bytes.end();
         at = std::search(at + 1, bytes.end(), searcher)) {
        // "N G obj" before it: the object it is in.
        const std::string_view before = bytes.substr(0, std::size_t(at - bytes.begin()));
        std::size_t i = before.rfind(" obj");
        if (i == std::string_view::npos) continue;
        const auto numberBefore = [&](std::size_t& end) -> std::optional<int> {
            while (end > 0 && before[end - 1] == ' ') --end;
            std::size_t from = end;
            while (from > 0 && std::isdigit(static_cast<unsigned char>(before[from - 1])) && end - from < 9) --from;
            if (from == end) return std::nullopt;
            const int n = std::stoi(std::string(before.substr(from, end - from)));
            end = from;
            return n;
        };
        const std::optional<int> generation = numberBefore(i);
        const std::optional<int> number = generation ? numberBefore(i) : std::nullopt;
        if (!number || !seen.emplace(*number, *generation).second) continue;
        QPDFObjectHandle object = pdf.getObjectByID(*number, *generation);
        if (toUnicodeOf(object)) fonts.push_back(object);
    }
    return fonts;
}

// A stream that replaces the file's object of the same number.
struct ReplacedStream {
    QPDFObjectHandle object;
    std::string data;   // as it reads, uncompressed
};

// Writes `original` and, after it, an update that replaces `streams`: the new
// objects, a cross-reference section naming them and a trailer that points
// back to the file's own, as PDF readers take a file updated in place. False,
// with nothing written, when `original` does not end as such an update needs
// (a classic cross-reference table named at its end).
bool writeUpdated(std::string_view original, QPDF& pdf, const std::vector<ReplacedStream>& streams, QIODevice& target)
{
    const std::size_t startxref = original.rfind("startxref");
    if (startxref == std::string_view::npos) return false;
    std::size_t digits = startxref + 9;
    while (digits < original.size() && std::isspace(static_cast<unsigned char>(original[digits]))) ++digits;
    std::size_t end = digits;
    while (end < original.size() && std::isdigit(static_cast<unsigned char>(original[end])) && end - digits < 15) ++end;
    if (end == digits) return false;
    const unsigned long long previous = std::stoull(std::string(original.substr(digits, end - digits)));
    if (previous >= original.size() || original.substr(previous, 4) != "xref") return false;

    const auto put = [&](std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 << 20);
            if (target.write(bytes.data() + at, qint64(n)) != qint64(n))
                throw std::runtime_error("the PDF file cannot be written: " + target.errorString().toStdString());
            at += n;
        }
    };
    put(original);
    const std::size_t position = original.size();
    std::string update = original.empty() || original.back() != '\n' ? "\n" : "";
    std::vector<std::pair<QPDFObjGen, std::size_t>> offsets;
    for (const ReplacedStream& s : streams) {
        const QByteArray packed = qCompress(QByteArray::fromRawData(s.data.data(), qsizetype(s.data.size())));
        // qCompress puts the length before the zlib stream that FlateDecode reads.
        const std::string_view flate(packed.constData() + 4, std::size_t(packed.size() - 4));
        const QPDFObjGen id = s.object.getObjGen();
        offsets.emplace_back(id, position + update.size());
        update += std::to_string(id.getObj()) + ' ' + std::to_string(id.getGen()) + " obj\n<< /Length " +
                  std::to_string(flate.size()) + " /Filter /FlateDecode >>\nstream\n";
        update.append(flate);
        update += "\nendstream\nendobj\n";
    }
    const std::size_t xref = position + update.size();
    update += "xref\n";
    for (const auto& [id, offset] : offsets) {
        char entry[40];
        std::snprintf(entry, sizeof entry, "%d 1\n%010zu %05d n\r\n", id.getObj(), offset, id.getGen());
        update += entry;
    }
    QPDFObjectHandle trailer = pdf.getTrailer().shallowCopy();
    trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(static_cast<long long>(previous)));
    trailer.removeKey("/XRefStm");
    update += "trailer\n" + trailer.unparse() + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(update);
    return true;
}

// The whole file read and written again by libqpdf, every font looked at: for
// a file that names its fonts otherwise than Qt does.
void rewriteWhole(QPDF& pdf, const Corrections& fixes, QIODevice& target)
{
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        std::optional<QPDFObjectHandle> toUnicode = toUnicodeOf(object);
        if (!toUnicode) continue;
        const auto fix = fixes.find(baseFontName(object));
        if (fix == fixes.end()) continue;
        if (const std::optional<std::string> map = correctedToUnicode(*toUnicode, fix->second))
            toUnicode->replaceStreamData(*map, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    DevicePipeline out(target);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&out);
    // The pages' own streams are copied as they are, compressed as Qt left them.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_preserve);
    writer.write();
}

} // namespace

QByteArray comparableName(QByteArray name)
{
    if (name.startsWith('/')) name.remove(0, 1);
    QByteArray out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
    return out;
}

void rewrite(const QString& source, QIODevice& target, const Corrections& fixes)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the PDF file cannot be read: " + file.errorString().toStdString());
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped == nullptr)
        throw std::runtime_error("the PDF file cannot be read: " + file.errorString().toStdString());
    const std::string_view bytes(reinterpret_cast<const char*>(mapped), std::size_t(size));
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(QFile::encodeName(source).constData(), bytes.data(), bytes.size());

    // Qt's file as it is, with the fonts' maps that need it put right in an
    // update after it: the pages are not read or written again.
    std::vector<ReplacedStream> replaced;
    std::set<QByteArray> found;
    for (QPDFObjectHandle& font : fontsNamingToUnicode(bytes, pdf)) {
        const QByteArray name = baseFontName(font);
        const auto fix = fixes.find(name);
        if (fix == fixes.end()) continue;
        found.insert(name);
        QPDFObjectHandle toUnicode = *toUnicodeOf(font);
        if (std::optional<std::string> map = correctedToUnicode(toUnicode, fix->second))
            replaced.push_back({toUnicode, std::move(*map)});
    }
    const bool everyFont = std::all_of(fixes.begin(), fixes.end(), [&](const auto& f) { return found.count(f.first) > 0; });
    if (everyFont && writeUpdated(bytes, pdf, replaced, target)) return;
    rewriteWhole(pdf, fixes, target);
}

} // namespace pemvora::report::pdfunicode
