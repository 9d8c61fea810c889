// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/formboxes.h"

#include "platform/text/gbkrefusal.h"
#include "platform/value/datetime.h"

#include <fmt/format.h>

#include <QList>
#include <QString>

namespace pemvora::app {

namespace {

// Digits only, exactly `length` of them; otherwise what is wrong, in the
// messages of the box.
std::optional<std::string> digitsRefusal(std::string_view utf8, int length, const char* wrongLength,
                                         const char* notDigit, const char* fullWidth, const char* space)
{
    // An empty box is not refused here; whether it may stay empty is left to the caller.
    if (utf8.empty()) return std::nullopt;
    // Counted in code points, so a character of several UTF-8 bytes counts once against the
    // length.
    const QList<uint> characters = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    for (const uint c : characters) {
        if (c >= '0' && c <= '9') continue;
        // Spaces, including the ideographic space U+3000 and tabs, get their own message only when
        // the box supplies one; otherwise they fall to notDigit.
        if (space && (c == ' ' || c == 0x3000 || c == '\t')) return std::string(space);
        // Full-width digits U+FF10 to U+FF19 are refused by name when a message is given; the bank
        // code passes null, so they count as any non-digit.
        if (fullWidth && c >= 0xFF10 && c <= 0xFF19) return fmt::format(fmt::runtime(fullWidth), text::characterName(c));
        return fmt::format(fmt::runtime(notDigit), text::characterName(c));
    }
    // The length is checked only once every character is a digit, so "12a" is refused for the
    // letter, not for its length.
    if (characters.size() != length) return fmt::format(fmt::runtime(wrongLength), characters.size());
    return std::nullopt;
}

} // namespace

std::optional<std::string> paymentPasswordRefusal(std::string_view utf8)
{
    return digitsRefusal(utf8, kPaymentPasswordDigits, formtext::kPasswordLength, formtext::kPasswordNotDigit,
                         formtext::kPasswordFullWidth, formtext::kPasswordSpace);
}

std::optional<std::string> bankCodeRefusal(std::string_view utf8)
{
    return digitsRefusal(utf8, kBankCodeDigits, formtext::kBankCodeLength, formtext::kBankCodeNotDigit, nullptr,
                         nullptr);
}

std::optional<std::string> stubNoteRefusal(std::string_view utf8)
{
    const QList<uint> characters = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    // Checked in this order: a line break first, then the first character GBK cannot store, then
    // the length in code points.
    for (const uint c : characters)
        if (c == '\n' || c == '\r') return std::string(formtext::kNoteLineBreak);
    if (const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(utf8))
        return fmt::format(formtext::kNoteCharacter, text::characterName(*c));
    if (characters.size() > kStubNoteCharacters) return fmt::format(formtext::kNoteTooLong, characters.size());
    return std::nullopt;
}

FigureDate figureDate(const Value& date)
{
    // Empty, null, impossible or unconvertible dates all give an empty FigureDate rather than
    // throwing.
    if (date.isEmptyOrNull()) return {};
    try {
        const DateParts d = decodeDate(date.toDateTime());
        if (!isValidDate(d.year, d.month, d.day)) return {};
        // The parts are not padded, so a month of 3 is written "3".
        return {std::to_string(d.year), std::to_string(d.month), std::to_string(d.day)};
    } catch (const ConversionError&) {
        return {};
    }
}

std::string maskedPaymentPassword(std::string_view stored)
{
    // Any stored password gives the same mask, so its length is not shown; only an empty one stays
    // empty.
    return stored.empty() ? std::string() : std::string(formtext::kPasswordMask);
}

} // namespace pemvora::app
