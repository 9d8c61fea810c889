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
#include <memory>
#include <stdexcept>
#include <string>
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
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(source).constData());
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font")) continue;
        QPDFObjectHandle toUnicode = object.getKey("/ToUnicode");
        QPDFObjectHandle baseFont = object.getKey("/BaseFont");
        if (!toUnicode.isStream() || !baseFont.isName()) continue;
        QByteArray name = QByteArray::fromStdString(baseFont.getName());
        if (const qsizetype plus = name.indexOf('+'); plus >= 0 && plus <= 7) name.remove(0, plus + 1);   // subset tag
        const auto fix = fixes.find(comparableName(name));
        if (fix == fixes.end()) continue;
        const std::shared_ptr<Buffer> data = toUnicode.getStreamData();
        std::map<quint32, std::u16string> map =
            readToUnicode(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
        bool touched = false;
        for (auto& [code, text] : map) {
            if (text.size() != 1) continue;
            const auto right = fix->second.find(text.front());
            if (right == fix->second.end()) continue;
            text = std::u16string(1, right->second);
            touched = true;
        }
        if (touched)
            toUnicode.replaceStreamData(writeToUnicode(map), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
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

} // namespace pemvora::report::pdfunicode
