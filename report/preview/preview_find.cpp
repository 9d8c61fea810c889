// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's text search over the recorded drawing of each page.

#include "report/preview/preview_find.h"

#include "platform/text/gbk.h"
#include "platform/value/numbertext.h"
#include "report/canvas/recording_canvas.h"
#include "report/engine/prepared_pages.h"
#include "report/model/engine_context.h"

#include <variant>

namespace pemvora::report {

namespace {

// Rounds half to even before the cast: 2.5 gives 2 and 3.5 gives 4.
int scaled(double v) { return static_cast<int>(roundHalfEven(v)); }

} // namespace

Rect pageDrawRect(const TfrPreparedPage& page, const Rect& placed, double factor)
{
    // A page that used margins draws over the whole placed rectangle unchanged.
    if (page.UseMargins) return placed;
    const TfrPageMetrics& m = page.Paper.metrics;
    const PageMargins& g = page.Margins;
    // Example: OffsetX 10, Left 20, factor 0.5 give left 15; PrintWidth 500, Left 20 and Right 30
    // give width 225; with placed.left 100 the result runs from 115 to 340.
    const int left = scaled((m.OffsetX + g.Left) * factor);
    const int top = scaled((m.OffsetY + g.Top) * factor);
    const int width = scaled((m.PrintWidth - g.Left - g.Right) * factor);
    const int height = scaled((m.PrintHeight - g.Top - g.Bottom) * factor);
    return {placed.left + left, placed.top + top, placed.left + left + width, placed.top + top + height};
}

void TextSearch::Start(std::string text, bool caseSensitive, bool fromFirstPage, int currentPage)
{
    caseSensitive_ = caseSensitive;
    // The search text is upper-cased once here and every drawn run in Next, so both sides compare
    // in the same case.
    text_ = caseSensitive ? std::move(text) : text::toUpper(text);
    if (fromFirstPage) {
        lastFoundPage_ = 0;
        lastFoundObject_ = 0;
    } else {
        Resume(currentPage);
    }
}

void TextSearch::Resume(int currentPage)
{
    // lastFoundPage_ is 0-based and currentPage 1-based, so equality after + 1 means the user is
    // still on the page of the last hit and the search goes on after that hit; otherwise it starts
    // at the top of the current page.
    if (currentPage != lastFoundPage_ + 1) {
        lastFoundPage_ = currentPage - 1;
        lastFoundObject_ = 0;
    }
}

std::optional<FoundText> TextSearch::Next(TfrEMFPages& pages)
{
    if (text_.empty()) return std::nullopt;
    // A negative page, as Resume sets for a current page of 0, starts at the first page.
    if (lastFoundPage_ < 0) lastFoundPage_ = 0;
    for (; lastFoundPage_ < pages.Count(); ++lastFoundPage_, lastFoundObject_ = 0) {
        TfrPreparedPage& page = pages.Page(lastFoundPage_);
        const bool wasInUse = page.InUse;
        const TfrPageMetrics& m = page.Paper.metrics;
        RecordingCanvas canvas;
        // The page is marked in use for the drawing and given its own state back right after.
        page.InUse = true;
        pages.Draw(lastFoundPage_, canvas, pageDrawRect(page, {0, 0, m.PaperWidth, m.PaperHeight}, 1.0));
        page.InUse = wasInUse;

        std::optional<FoundText> hit;
        int counter = 0;
        for (const Recorded& record : canvas.records()) {
            const int number = counter++;
            const auto* drawn = std::get_if<RecordedText>(&record);
            if (drawn == nullptr || number < lastFoundObject_) continue;
            const std::string hay = caseSensitive_ ? drawn->text : text::toUpper(drawn->text);
            if (text::find(hay, text_) == std::string::npos) continue;
            // The number after the hit is stored, so the next call skips this run and every
            // operation before it on the page.
            lastFoundObject_ = counter;
            hit = FoundText{lastFoundPage_, drawn->box, drawn->text};
            break;
        }
        // A page that is not shown gives its objects back at once (and is no
        // longer the engine's current page).
        if (!wasInUse) {
            pages.Draw(lastFoundPage_, canvas, Rect{});
            engine().CurrentPage = nullptr;
        }
        if (hit) return hit;
    }
    return std::nullopt;
}

} // namespace pemvora::report
