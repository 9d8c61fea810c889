#include "report/canvas/pdf_text_map.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/file/safe_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace pemvora::report {

namespace {

std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Radicals, their supplement and the compatibility ideographs: forms that
// share a glyph with a unified ideograph.
bool isVariantForm(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Names compared as the file and Qt may spell them: letters, digits and '-'.
QByteArray comparableName(QByteArray name)
{
    if (name.startsWith('/')) name.remove(0, 1);
    QByteArray out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
    return out;
}

quint16 be16(const QByteArray& table, qsizetype at)
{
    if (at < 0 || at + 2 > table.size()) return 0;
    return quint16((quint8(table[at]) << 8) | quint8(table[at + 1]));
}

// ---------------------------------------------------------------- ToUnicode maps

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

// The glyph of every character from U+0001 up to `highest` in `font` (0 where
// it has none; surrogates left out), as Qt's PDF writer looks them up to name
// glyphs. Worked out once per font for the program: a font's character map
// does not change, and looking up some 40,000 characters costs more than a
// page of text.
std::vector<quint32> glyphsOfCharacters(const QRawFont& font, char16_t highest)
{
    struct Known {
        QRawFont font;
        std::vector<quint32> glyphs;   // of U+0001 onwards
    };
    // Held for the life of the program (font engines must not outlive the
    // application): a new application starts afresh.
    struct Cache {
        const QCoreApplication* application = nullptr;
        std::vector<Known> fonts;
    };
    static std::mutex mutex;
    static Cache* cache = nullptr;
    const std::lock_guard lock(mutex);
    if (!cache || cache->application != QCoreApplication::instance()) {
        cache = new Cache;   // the old application's fonts are gone: left as they are
        cache->application = QCoreApplication::instance();
    }
    auto known = std::find_if(cache->fonts.begin(), cache->fonts.end(), [&](const Known& k) { return k.font == font; });
    if (known == cache->fonts.end()) {
        constexpr std::size_t kMostFonts = 64;
        if (cache->fonts.size() >= kMostFonts) cache->fonts.clear();
        known = cache->fonts.insert(cache->fonts.end(), Known{font, {}});
    }
    std::vector<quint32>& glyphs = known->glyphs;
    if (glyphs.size() < highest) {
        // Surrogates are asked as U+0000: paired, they would make one glyph of two.
        const char32_t from = char32_t(glyphs.size()) + 1;
        const auto isSurrogate = [](char32_t u) { return u >= 0xD800 && u <= 0xDFFF; };
        std::vector<QChar> chars;
        for (char32_t u = from; u <= highest; ++u) chars.push_back(isSurrogate(u) ? QChar() : QChar(char16_t(u)));
        std::vector<quint32> more(chars.size());
        int n = int(more.size());
        if (!font.glyphIndexesForChars(chars.data(), int(chars.size()), more.data(), &n) || n != int(more.size()))
            return {};
        for (char32_t u = from; u <= highest; ++u)
            if (isSurrogate(u)) more[u - from] = 0;
        glyphs.insert(glyphs.end(), more.begin(), more.end());
    }
    return {glyphs.begin(), glyphs.begin() + highest};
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

PdfTextMap::PdfTextMap() : serial_(nextSerial()) {}

QByteArray PdfTextMap::postscriptNameOf(const QRawFont& font)
{
    // The 'name' table's name 6, the Windows (UTF-16) record before the Macintosh one.
    const QByteArray table = font.fontTable("name");
    const int count = be16(table, 2);
    const int storage = be16(table, 4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > table.size()) break;
        const int platform = be16(table, record), nameId = be16(table, record + 6);
        const int length = be16(table, record + 8), offset = be16(table, record + 10);
        if (nameId != 6 || storage + offset + length > table.size()) continue;
        const QByteArray bytes = table.mid(storage + offset, length);
        if (platform == 3) {
            QByteArray name;
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                if (bytes[k] == 0) name += bytes[k + 1];
            if (!name.isEmpty()) return name;
        } else if (platform == 1 && mac.isEmpty()) {
            mac = bytes;
        }
    }
    if (!mac.isEmpty()) return mac;
    // No PostScript name: Qt names the font by its family without spaces.
    return font.familyName().toLatin1().replace(' ', "");
}

void PdfTextMap::note(const QRawFont& font, const QByteArray& postscriptName, quint32 glyph, char16_t ch)
{
    Face& face = faces_[comparableName(postscriptName)];
    if (!face.font.isValid()) face.font = font;
    const auto [it, added] = face.drawn.emplace(glyph, ch);
    if (added) {
        changed_ = true;
    } else if (it->second != ch && isVariantForm(it->second) && !isVariantForm(ch)) {
        it->second = ch;
        changed_ = true;
    }
}

const PdfTextMap::Corrections& PdfTextMap::corrections()
{
    if (!changed_) return corrections_;
    changed_ = false;
    corrections_.clear();
    // Qt names a glyph by the lowest code point below U+10000 whose character
    // the font's map shows with it (surrogates left out): only code points up
    // to the character drawn can name its glyph otherwise.
    for (auto& [name, face] : faces_) {
        char16_t highest = 0;
        for (const auto& [glyph, ch] : face.drawn) highest = std::max(highest, ch);
        const std::vector<quint32> glyphs = glyphsOfCharacters(face.font, highest);
        std::unordered_map<quint32, char16_t> namedBy;
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && face.drawn.count(glyphs[i])) namedBy.emplace(glyphs[i], char16_t(i + 1));
        for (const auto& [glyph, ch] : face.drawn) {
            const auto named = namedBy.find(glyph);
            if (named != namedBy.end() && named->second != ch) corrections_[name][named->second] = ch;
        }
    }
    return corrections_;
}

bool PdfTextMap::needsRewrite() { return !corrections().empty(); }

void PdfTextMap::rewrite(const QString& source, QIODevice& target)
{
    const Corrections& fixes = corrections();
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

void PdfTextMap::rewriteFile(const QString& path)
{
    if (!needsRewrite()) return;
    file::SafeFileDevice file(path);
    rewrite(path, file);
    file.commit();
}

} // namespace pemvora::report
