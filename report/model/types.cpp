// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/types.h"

#include "platform/text/gbk.h"

#include <QCoreApplication>

#include <array>

namespace pemvora::report {

// Puts CR LF between lines and none after the last, so {"a", "b"} gives "a\r\nb" and an empty list
// gives an empty string.
std::string joinLines(const StringList& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// CR, LF and CR LF each end a line; a terminator at the very end adds no empty last line, so
// "a\r\n\nb" gives {"a", "", "b"} and "a\r\n" gives {"a"}.
StringList splitLines(std::string_view text)
{
    // CR and LF are never trail bytes of a two-byte character, so a byte scan
    // cannot cut a character.
    StringList lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A CR LF pair counts as one break: without this step "a\r\nb" would yield an extra
            // empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Keeps a last line that has no terminator; empty text yields an empty list.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

namespace bandkind {

std::string_view displayName(int k)
{
    // QT_TRANSLATE_NOOP only marks the names for translation, so the table holds the untranslated
    // names, in band-kind order.
    static constexpr std::array<std::string_view, Count> names{
        QT_TRANSLATE_NOOP("BandKind", "Report title"),
        QT_TRANSLATE_NOOP("BandKind", "Report summary"),
        QT_TRANSLATE_NOOP("BandKind", "Page header"),
        QT_TRANSLATE_NOOP("BandKind", "Page footer"),
        QT_TRANSLATE_NOOP("BandKind", "Master header"),
        QT_TRANSLATE_NOOP("BandKind", "Master data"),
        QT_TRANSLATE_NOOP("BandKind", "Master footer"),
        QT_TRANSLATE_NOOP("BandKind", "Detail header"),
        QT_TRANSLATE_NOOP("BandKind", "Detail data"),
        QT_TRANSLATE_NOOP("BandKind", "Detail footer"),
        QT_TRANSLATE_NOOP("BandKind", "Subdetail header"),
        QT_TRANSLATE_NOOP("BandKind", "Subdetail data"),
        QT_TRANSLATE_NOOP("BandKind", "Subdetail footer"),
        QT_TRANSLATE_NOOP("BandKind", "Overlay"),
        QT_TRANSLATE_NOOP("BandKind", "Column header"),
        QT_TRANSLATE_NOOP("BandKind", "Column footer"),
        QT_TRANSLATE_NOOP("BandKind", "Group header"),
        QT_TRANSLATE_NOOP("BandKind", "Group footer"),
        QT_TRANSLATE_NOOP("BandKind", "Cross header"),
        QT_TRANSLATE_NOOP("BandKind", "Cross data"),
        QT_TRANSLATE_NOOP("BandKind", "Cross footer"),
        QT_TRANSLATE_NOOP("BandKind", "Child"),
        QT_TRANSLATE_NOOP("BandKind", "None"),
    };
    // A kind outside 0..Count-1 gets an empty name.
    if (k < 0 || k >= Count) return {};
    return names[static_cast<std::size_t>(k)];
}

std::string shownName(int k)
{
    const std::string_view name = displayName(k);
    // Translates in the same "BandKind" context the names were marked with, then converts to GBK;
    // a translation that has no GBK form falls back to the untranslated name.
    const QString shown = QCoreApplication::translate("BandKind", std::string(name).c_str());
    std::string gbk;
    return text::tryUtf8ToGbk(shown.toStdString(), gbk) ? gbk : std::string(name);
}

} // namespace bandkind

} // namespace pemvora::report
