// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <iconv.h>

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace pemvora::text {

namespace {

// Only 'a'..'z' and 'A'..'Z' change; every byte from 0x80 up, lead bytes included, comes back as
// it was.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Copies `s` and maps only the bytes that stand alone as one-byte characters. The walk follows
// charLength, so the trail byte of a two-byte character (which may be 0x61, an "a") is stepped
// over with its lead and never mapped.
template <typename Map>
std::string mapAscii(std::string_view s, Map map)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t n = charLength(out, i);
        // A lead byte left alone at the very end also has length 1, but both maps return it
        // unchanged.
        if (n == 1) out[i] = map(out[i]);
        i += n;
    }
    return out;
}

// One conversion descriptor per direction and thread, reset before each use.
class Converter {
public:
    // iconv_open signals failure with (iconv_t)-1, not null; a Converter never exists without a
    // working descriptor.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(fmt::format("iconv cannot convert {} to {}", from, to));
    }
    ~Converter() { iconv_close(cd_); }
    // Copying is deleted so that each descriptor has one owner and is closed once.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Done when all input is used; Incomplete when iconv reports EINVAL, the input ending inside a
    // multibyte sequence; Invalid for any other error, such as bytes that are not in the source
    // encoding or a character with no form in the target.
    enum class Stop { Done, Invalid, Incomplete };

    // Converts as much of `in` as it can, appending to `out`; `in` advances.
    Stop run(std::string_view& in, std::string& out)
    {
        // Null input resets the conversion state, so a run that stopped in the middle leaves
        // nothing behind for the next caller of this reused descriptor.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[1024];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // errno is read at once, before the append below can change it.
            const int err = errno;
            // Bytes converted before a stop are kept, even when the call then reports an error.
            out.append(buf, static_cast<std::size_t>(dst - buf));
            // iconv left srcLeft bytes unread, so after an error `in` begins at the refused
            // sequence, which the callers inspect.
            in.remove_prefix(in.size() - srcLeft);
            if (r != static_cast<std::size_t>(-1)) continue;
            // E2BIG only means the 1024-byte buffer filled up; it has just been emptied into
            // `out`, so the loop goes on.
            if (err == E2BIG) continue;
            return err == EINVAL ? Stop::Incomplete : Stop::Invalid;
        }
        return Stop::Done;
    }

private:
    iconv_t cd_;
};

Converter& gbkToUtf8Converter()
{
    // thread_local: each thread builds its own descriptor on its first call and keeps it until the
    // thread ends.
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

Converter& utf8ToGbkConverter()
{
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
std::size_t utf8Length(unsigned char lead)
{
    // 0xC0 and 0xC1 only start overlong forms and 0xF5 upward would pass U+10FFFF, so they return
    // 0, as do the continuation bytes 0x80-0xBF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The character at the start of `rest` that the converter stopped at: its code
// point and length, or nullopt when the bytes there are no UTF-8.
std::optional<std::pair<char32_t, std::size_t>> unencodableAt(std::string_view rest)
{
    const std::size_t n = utf8Length(static_cast<unsigned char>(rest[0]));
    // A sequence cut short by the end of the text counts as no UTF-8, so it is named by its first
    // byte.
    if (n == 0 || n > rest.size()) return std::nullopt;
    const QString ch = QString::fromUtf8(rest.data(), static_cast<qsizetype>(n));
    // Qt decodes bad bytes to U+FFFD; U+FFFD written as itself is a character.
    if (ch.contains(QChar::ReplacementCharacter) && rest.substr(0, n) != "\xEF\xBF\xBD") return std::nullopt;
    // For "한", bytes ED 95 9C, n is 3 and the result is (0xD55C, 3).
    return std::make_pair(ch.toUcs4().value(0), n);
}

std::string describeUnencodable(std::string_view rest)
{
    const auto ch = unencodableAt(rest);
    // A stray 0xFF gives "byte 0xFF"; otherwise the character is quoted in its own UTF-8 bytes
    // beside its code point.
    if (!ch) return fmt::format("The text is not valid UTF-8 (byte 0x{:02X})", static_cast<unsigned char>(rest[0]));
    return fmt::format("The character \"{}\" (U+{:04X}) cannot be written in GBK", rest.substr(0, ch->second),
                       static_cast<unsigned>(ch->first));
}

} // namespace

std::size_t charCount(std::string_view s)
{
    // Counts steps of nextChar: "A" followed by one two-byte character is 3 bytes and 2
    // characters; a lone lead byte at the end counts as one.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = nextChar(s, i)) ++n;
    return n;
}

std::string toUpper(std::string_view s) { return mapAscii(s, asciiUpper); }
std::string toLower(std::string_view s) { return mapAscii(s, asciiLower); }

int compareNoCase(std::string_view a, std::string_view b)
{
    // Both texts are read from the same offset `i`, so they stay in step only while their
    // characters have equal lengths. "abc" against "ABD" compares C with D and gives -1.
    std::size_t i = 0;
    const std::size_t n = std::min(a.size(), b.size());
    while (i < n) {
        const std::size_t la = charLength(a, i);
        const std::size_t lb = charLength(b, i);
        if (la == 1 && lb == 1) {
            const auto ca = static_cast<unsigned char>(asciiUpper(a[i]));
            const auto cb = static_cast<unsigned char>(asciiUpper(b[i]));
            if (ca != cb) return ca < cb ? -1 : 1;
            ++i;
            continue;
        }
        // At least one side is a two-byte character: compare the bytes as they are.
        const std::size_t len = std::max(la, lb);
        for (std::size_t k = 0; k < len; ++k) {
            // When one side ends inside the span, the length test below decides.
            if (i + k >= a.size() || i + k >= b.size()) break;
            const auto ca = static_cast<unsigned char>(a[i + k]);
            const auto cb = static_cast<unsigned char>(b[i + k]);
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        i += len;
    }
    // All compared characters were equal, so the shorter text sorts first: "ab" against "abc"
    // gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from)
{
    // Only positions reached by nextChar from `from` are tried, so `from` must itself be a
    // character boundary. Going up to hay.size() inclusive lets an empty needle match, at `from`
    // at once; a `from` past the end gives npos.
    for (std::size_t i = from; i <= hay.size(); i = nextChar(hay, i)) {
        if (hay.substr(i, needle.size()) == needle) return i;
        // nextChar at the end returns the end again, so without this break the loop would never
        // stop.
        if (i == hay.size()) break;
    }
    return std::string_view::npos;
}

std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from)
{
    for (std::size_t i = from; i <= hay.size(); i = nextChar(hay, i)) {
        // A tail shorter than the needle is never compared, and a match always covers exactly
        // needle.size() bytes.
        if (hay.size() - i >= needle.size() && compareNoCase(hay.substr(i, needle.size()), needle) == 0)
            return i;
        if (i == hay.size()) break;
    }
    return std::string_view::npos;
}

// Trail bytes are 0x40 or more and lead bytes 0x81 or more, so a two-byte character at either end
// is never cut; 0x7F is kept.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

std::string gbkToUtf8(std::string_view gbk)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";   // U+FFFD
    std::string out;
    // The two GBK bytes of a Chinese character become three UTF-8 bytes, so all-Chinese text fits
    // this reserve exactly.
    out.reserve(gbk.size() * 3 / 2);
    Converter& c = gbkToUtf8Converter();
    while (!gbk.empty()) {
        // run resets the descriptor and advances `gbk`; after a stop, `gbk` starts at the bytes it
        // refused.
        const Converter::Stop stop = c.run(gbk, out);
        if (stop == Converter::Stop::Done) break;
        out += replacement;
        // Incomplete means the text ends inside a character: that cut character gets the one
        // U+FFFD and conversion ends.
        if (stop == Converter::Stop::Incomplete) break;
        // A lead byte with an impossible trail: drop the lead only, so that an ASCII
        // byte after it is still shown as itself.
        gbk.remove_prefix(1);
    }
    return out;
}

bool tryUtf8ToGbk(std::string_view utf8, std::string& out)
{
    // Converted into a local so that `out` is assigned only on success.
    std::string result;
    result.reserve(utf8.size());
    if (utf8ToGbkConverter().run(utf8, result) != Converter::Stop::Done) return false;
    out = std::move(result);
    return true;
}

std::string utf8ToGbk(std::string_view utf8)
{
    std::string result;
    result.reserve(utf8.size());
    // A separate view, so that after a stop it still points at the refused bytes for the message.
    std::string_view rest = utf8;
    if (utf8ToGbkConverter().run(rest, result) != Converter::Stop::Done)
        throw EncodingError(describeUnencodable(rest));
    return result;
}

std::string utf8ToGbkNamingTheRest(std::string_view utf8)
{
    std::string result;
    result.reserve(utf8.size());
    std::string_view rest = utf8;
    // Each round removes at least one byte, so the loop ends. "a😀b" gives "aU+1F600b"; a cut
    // "\xF0\x9F" at the end gives "0xF0", then the lone continuation byte is refused in turn and
    // gives "0x9F".
    while (utf8ToGbkConverter().run(rest, result) != Converter::Stop::Done) {
        if (const auto ch = unencodableAt(rest)) {
            result += fmt::format("U+{:04X}", static_cast<unsigned>(ch->first));
            rest.remove_prefix(ch->second);
        } else {
            result += fmt::format("0x{:02X}", static_cast<unsigned char>(rest[0]));
            rest.remove_prefix(1);
        }
    }
    return result;
}

QString toQString(std::string_view gbk)
{
    // Digits, dates and Latin text are the same bytes in GBK and Latin-1.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    // Any byte from 0x80 up sends the whole text through gbkToUtf8, so bytes that are no GBK
    // appear in the widget as U+FFFD.
    const std::string utf8 = gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

namespace {

bool gbkHolds(char32_t c)
{
    // Surrogates and values past U+10FFFF are refused before any conversion; any other character
    // is converted alone, through UTF-8, and counts as held when tryUtf8ToGbk succeeds.
    if (QChar::isSurrogate(c) || c > 0x10FFFF) return false;
    const QString one = QString::fromUcs4(&c, 1);
    const QByteArray utf8 = one.toUtf8();
    std::string out;
    return tryUtf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out);
}

} // namespace

std::optional<char32_t> firstCharacterGbkCannotHold(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // A high surrogate followed by a low one is joined into one code point and both units are
        // consumed; a lone surrogate keeps its own code, which gbkHolds refuses, so it is reported
        // as, for example, U+D800.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        // ASCII is passed without a conversion; every other character costs one conversion of its
        // own.
        if (c < 0x80) continue;
        if (!gbkHolds(c)) return c;
    }
    return std::nullopt;
}

std::optional<char32_t> firstCharacterGbkCannotHold(std::string_view utf8)
{
    std::string out;
    // The whole text is tried first, so text GBK holds costs one conversion; the search character
    // by character runs only after a failure.
    if (tryUtf8ToGbk(utf8, out)) return std::nullopt;
    return firstCharacterGbkCannotHold(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string characterName(char32_t c)
{
    // Only printable characters are quoted, and the code is padded to at least four hex digits:
    // 0x41 gives “A”(U+0041), 0x1F600 gives U+1F600.
    const bool showable = !QChar::isSurrogate(c) && c <= 0x10FFFF && QChar::isPrint(c);
    if (!showable) return fmt::format("U+{:04X}", static_cast<unsigned>(c));
    const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
    return fmt::format("“{}”(U+{:04X})", utf8.toStdString(), static_cast<unsigned>(c));
}

std::string gbkCannotHoldMessage(char32_t c)
{
    return fmt::format("字符{}不是 GBK 字符,不能输入!", characterName(c));
}

} // namespace pemvora::text
