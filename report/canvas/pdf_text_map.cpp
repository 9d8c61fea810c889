#include "report/canvas/pdf_text_map.h"

#include "platform/file/safe_file.h"
#include "report/canvas/pdf_unicode_maps.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <atomic>
#include <mutex>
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

quint16 be16(const QByteArray& table, qsizetype at)
{
    if (at < 0 || at + 2 > table.size()) return 0;
    return quint16((quint8(table[at]) << 8) | quint8(table[at + 1]));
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
    Face& face = faces_[pdfunicode::comparableName(postscriptName)];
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
    pdfunicode::rewrite(source, target, corrections());
}

void PdfTextMap::rewriteFile(const QString& path)
{
    if (!needsRewrite()) return;
    file::SafeFileDevice file(path);
    rewrite(path, file);
    file.commit();
}

} // namespace pemvora::report
