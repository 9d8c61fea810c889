// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/pinyin.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace pemvora::text {

namespace {

// Readings without tone marks: "北京" -> "bei jing". One per thread, made once
// (building it reads ICU's rule data).
icu::Transliterator& hanToAscii()
{
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !t)
            throw std::runtime_error(std::string("ICU has no Han-Latin transliteration: ") + u_errorName(status));
        return t;
    }();
    return *instance;
}

bool isHan(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

bool isAsciiAlnum(UChar32 c) { return c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')); }
char asciiLower(UChar32 c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// The initials of a run of Chinese characters, read as a whole so that words
// with a reading of their own are read as words.
void appendInitials(icu::UnicodeString run, std::string& out)
{
    hanToAscii().transliterate(run);
    bool atSyllableStart = true;
    for (int32_t i = 0; i < run.length(); i = run.moveIndex32(i, 1)) {
        const UChar32 c = run.char32At(i);
        if (c == ' ') {
            atSyllableStart = true;
            continue;
        }
        // A character ICU cannot read stays Chinese: it gives no letter.
        if (atSyllableStart && c < 0x80 && isAsciiAlnum(c)) out += asciiLower(c);
        atSyllableStart = false;
    }
}

} // namespace

std::string pinyinInitials(std::string_view utf8)
{
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::string out;
    icu::UnicodeString run;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (isHan(c)) {
            run.append(c);
            continue;
        }
        if (!run.isEmpty()) {
            appendInitials(run, out);
            run.remove();
        }
        if (isAsciiAlnum(c)) out += asciiLower(c);
    }
    if (!run.isEmpty()) appendInitials(run, out);
    return out;
}

} // namespace pemvora::text
