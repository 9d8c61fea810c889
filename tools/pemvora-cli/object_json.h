// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON form of a report object, shared by dump (objects of a template, as
// written) and frp-dump (objects of a prepared page, as printed).

#include "platform/text/gbk.h"
#include "report/model/memo.h"
#include "report/model/objects.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace pemvora::cli {

enum class ObjectJsonForm {
    Template,   // memo and script as written, visibility and highlight
    Prepared,   // memo as printed, without end-of-paragraph marks
};

// Writes each byte as two uppercase hex digits, high nibble first, so the output is twice the
// input's length; byte 0xA7 gives "A7", and an empty view gives "".
inline std::string hexOf(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// Gives one JSON string per line, converted from GBK to UTF-8, and keeps the list's order.
inline nlohmann::json linesJson(const report::StringList& list, ObjectJsonForm form)
{
    nlohmann::json out = nlohmann::json::array();
    for (std::string_view line : list) {
        // Only the Prepared form strips trailing '\x01' bytes, so "ab\x01\x01" becomes "ab" and a
        // line made only of such bytes becomes "". Template lines keep these bytes.
        if (form == ObjectJsonForm::Prepared)
            while (!line.empty() && line.back() == '\x01') line.remove_suffix(1);
        out.push_back(text::gbkToUtf8(line));
    }
    return out;
}

// Builds the fields every object has, then adds those of the first of memo, band, subreport or
// picture that the object's dynamic type matches, tested in that order; an object that matches
// none of them gets only the common fields.
inline nlohmann::json objectJson(const report::TfrView& v, ObjectJsonForm form)
{
    using namespace pemvora::report;
    // The model holds its text in GBK, so each string field passes through this helper and all
    // text in the JSON is UTF-8.
    const auto u = [](std::string_view gbk) { return text::gbkToUtf8(gbk); };
    nlohmann::json o{
        {"kind", v.ObjectKind},
        {"class", std::string(v.ClassName())},
        {"name", u(v.Name)},
        {"left", v.Left},
        {"top", v.Top},
        {"width", v.Width},
        {"height", v.Height},
        {"flags", v.Flags},
        {"frameTyp", v.FrameTyp},
        {"frameWidth", v.FrameWidth},
        {"frameColor", v.FrameColor},
        {"frameStyle", v.FrameStyle},
        {"fillColor", v.FillColor},
        {"memo", linesJson(v.Memo, form)},
        {"restrictions", v.Restrictions},
        {"tag", u(v.Tag)},
        {"gapX", v.GapX},
        {"gapY", v.GapY},
        {"bandAlign", v.BandAlign},
    };
    // Script and visibility belong only to the template form; the prepared JSON leaves these keys
    // out.
    if (form == ObjectJsonForm::Template) {
        o["script"] = linesJson(v.ScriptLines, form);
        o["visible"] = v.Visible;
    }
    if (const auto* m = dynamic_cast<const TfrMemoView*>(&v)) {
        o["font"] = {{"name", u(m->Font.Name)},
                     {"size", m->Font.Size},
                     {"style", m->Font.Style},
                     {"color", m->Font.FontColor},
                     {"charset", m->Font.Charset}};
        o["alignment"] = m->Alignment;
        o["lineSpacing"] = m->LineSpacing;
        o["charSpacing"] = m->CharSpacing;
        // The highlight key, condition included, is likewise left out of the prepared form.
        if (form == ObjectJsonForm::Template)
            o["highlight"] = {{"fontStyle", m->Highlight.FontStyle},
                              {"fontColor", m->Highlight.FontColor},
                              {"fillColor", m->Highlight.FillColor},
                              {"condition", u(m->HighlightCondition)}};
    } else if (const auto* b = dynamic_cast<const TfrBandView*>(&v)) {
        o["childBand"] = u(b->ChildBand);
        o["master"] = u(b->Master);
        o["columns"] = b->Columns;
        o["columnWidth"] = b->ColumnWidth;
        o["columnGap"] = b->ColumnGap;
        o["newColumnAfter"] = b->NewColumnAfter;
    } else if (const auto* s = dynamic_cast<const TfrSubReportView*>(&v)) {
        o["subPage"] = s->SubPageIndex;
    } else if (const auto* p = dynamic_cast<const TfrPictureView*>(&v)) {
        // An empty picture reports GraphicKind::None whatever Kind it stores, and its bytes are
        // still hex-encoded below.
        o["graphicKind"] = static_cast<int>(p->Picture.IsEmpty() ? GraphicKind::None : p->Picture.Kind);
        o["blobType"] = p->BlobType;
        o["graphicBytes"] = hexOf(p->Picture.Data);
    }
    return o;
}

} // namespace pemvora::cli
