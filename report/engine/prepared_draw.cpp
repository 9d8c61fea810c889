// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing prepared pages and finding the object under the pointer, with the
// rules for following hyperlink objects.

#include "report/engine/link_opener.h"
#include "report/engine/prepared_pages.h"

#include "platform/text/gbk.h"
#include "platform/value/numbertext.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/report.h"
#include "report/printer/paper_jobs.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pemvora::report {

namespace {

// A device coordinate; objects from a file may lie anywhere, so the value is
// kept within what an int holds.
int devicePixel(double v)
{
    // Half the int range leaves room for the ten pixels that Draw adds or takes off on each side
    // without overflowing. A coordinate of 1e12, for example, becomes about 1.07e9.
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(roundHalfEven(std::clamp(v, -kLimit, kLimit)));
}

// The test is case-sensitive and looks at the first three characters only: "URL1" and "URLmail"
// match, "url1" does not, and a name shorter than three characters never does.
bool startsWithUrl(std::string_view name) { return name.substr(0, 3) == "URL"; }

} // namespace

// ---------------------------------------------------------------- links

std::optional<QUrl> followableLink(std::string_view tag)
{
    // Only http and https addresses that have a host, and mailto addresses that have a path, come
    // back. Anything else, such as a javascript: or file: address, gives no link.
    const std::string_view trimmed = text::trim(tag);
    // One control character anywhere in the tag refuses the whole tag, a tab or newline in the
    // middle included, not only at its ends.
    for (const char c : trimmed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    QString address;
    // A tag that the text conversion cannot take throws. That counts as no link rather than as an
    // error for the caller.
    try {
        address = text::toQString(trimmed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // StrictMode makes a malformed address invalid instead of having it repaired.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // An address such as "http:page" parses but has no host, so it is refused.
        if (url.host().isEmpty()) return std::nullopt;
        return url;
    }
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) return url;
    return std::nullopt;
}

std::optional<int> pageLink(std::string_view url)
{
    // Only "@" followed by a decimal page number and nothing else is taken: "@3" gives 3, while
    // "@", "@0", "@-2", "@3x", "@ 3" and a number too big for an int give none.
    if (url.size() < 2 || url.front() != '@') return std::nullopt;
    int page = 0;
    const char* first = url.data() + 1;
    const char* last = url.data() + url.size();
    const auto [end, error] = std::from_chars(first, last, page);
    if (error != std::errc() || end != last || page < 1) return std::nullopt;
    return page;
}

// ---------------------------------------------------------------- drawing

void PrintPreparedPage(TfrEMFPages& pages, int index, PaperJobs& jobs, PrinterBackend& backend, TfrPrinter& printer)
{
    TfrPreparedPage& page = pages.Page(index);
    jobs.BeforePage(page.Paper);
    Canvas& canvas = backend.beginPage();
    TfrPageMetrics m;
    printer.FillPageMetrics(m);

    Rect target;
    // With margins in use, or when the printer reports no printable size, the page covers the
    // whole sheet. The rectangle starts at minus the device offset, so the paper corner lands on
    // the sheet corner while the canvas starts at the printable area.
    if (page.UseMargins || m.PrintWidth <= 0 || m.PrintHeight <= 0) {
        target = {-m.DevOffsetX, -m.DevOffsetY, m.DevPaperWidth - m.DevOffsetX, m.DevPaperHeight - m.DevOffsetY};
    } else {
        const PageMargins& g = page.Margins;
        // Margins are in the units of PrintWidth and PrintHeight and are scaled to device pixels.
        // With PrintWidth 2000 and DevPrintWidth 4000, a left margin of 100 becomes 200 pixels.
        const auto sx = [&](int v) { return roundEven(double(v) * m.DevPrintWidth / m.PrintWidth); };
        const auto sy = [&](int v) { return roundEven(double(v) * m.DevPrintHeight / m.PrintHeight); };
        target = {sx(g.Left), sy(g.Top), m.DevPrintWidth - sx(g.Right), m.DevPrintHeight - sy(g.Bottom)};
    }
    // Draw paints only a page marked in use. The guard below clears the mark and frees the loaded
    // objects even when drawing throws, so a printed page keeps no objects in memory.
    page.InUse = true;
    struct Release {
        TfrEMFPages& pages;
        int index;
        ~Release()
        {
            pages.Page(index).InUse = false;
            pages.ReleasePageObjects(index);
        }
    } release{pages, index};
    pages.Draw(index, canvas, target);
}

void TfrEMFPages::Draw(int index, Canvas& canvas, const Rect& rect)
{
    TfrPreparedPage& page = Page(index);
    EngineContext& e = engine();
    // Only a printer canvas during a running print job counts as printing; a printer canvas at any
    // other time is treated like a screen.
    const bool toPrinter = canvas.isPrinter() && printing().backend().isPrinting();
    e.Running = 1;
    if (!page.InUse) {
        // This is how pages that leave the view give their memory back.
        ReleasePageObjects(index);
        return;
    }
    // Objects are loaded if they are not yet and stay loaded, and the engine's current page points
    // at them while they paint.
    LoadPageObjects(index);
    e.CurrentPage = page.PageObjects.get();

    const TfrPageMetrics& m = page.Paper.metrics;
    // Without a paper size no scale can be found, and nothing is painted.
    if (m.PaperWidth <= 0 || m.PaperHeight <= 0) return;
    // This maps page units to device pixels: an 800-pixel-wide rectangle for paper 4000 wide gives
    // kx 0.2.
    const double kx = static_cast<double>(rect.width()) / m.PaperWidth;
    const double ky = static_cast<double>(rect.height()) / m.PaperHeight;
    for (const auto& view : page.PageObjects->PageObjects) {
        // On screen, an object is skipped when its box, grown by ten pixels on each side, misses
        // the visible region. A printer gets every object.
        if (!toPrinter) {
            const Rect box{devicePixel(view->Left * kx + rect.left) - 10, devicePixel(view->Top * ky + rect.top) - 10,
                           devicePixel((static_cast<double>(view->Left) + view->Width) * kx + rect.left) + 10,
                           devicePixel((static_cast<double>(view->Top) + view->Height) * ky + rect.top) + 10};
            if (!canvas.isVisible(box)) continue;
        }
        // The mapping is set on every painted view each time, since the same view may next be
        // painted at another scale or to another device.
        view->DeviceScaleX = kx;
        view->DeviceScaleY = ky;
        view->DeviceOffsetX = rect.left;
        view->DeviceOffsetY = rect.top;
        view->ToPrinter = toPrinter;
        view->Paint(canvas);
    }
}

// ---------------------------------------------------------------- pointing

bool TfrEMFPages::HitTest(int index, Point point, std::string& url, int& cursor, bool isClick, std::string* status)
{
    TfrPreparedPage& page = Page(index);
    // Objects are loaded and left loaded, and the point is compared with the object boxes after
    // the mapping below.
    LoadPageObjects(index);
    const TfrPageMetrics& m = page.Paper.metrics;

    // Objects of a page stretched to the printable area are shown mapped into it.
    double sx = 1, sy = 1, ox = 0, oy = 0;
    // Paper coordinates are squeezed into the printable area between the margins. With PrintWidth
    // 2000, margins of 100 and 100 and PaperWidth 2100, sx is 1800/2100, and ox is 100 plus the
    // printer's OffsetX.
    if (!page.UseMargins && m.PaperWidth > 0 && m.PaperHeight > 0) {
        // In doubles: a file's margins may be any 32-bit values.
        sx = (static_cast<double>(m.PrintWidth) - page.Margins.Left - page.Margins.Right) / m.PaperWidth;
        sy = (static_cast<double>(m.PrintHeight) - page.Margins.Top - page.Margins.Bottom) / m.PaperHeight;
        ox = static_cast<double>(page.Margins.Left) + m.OffsetX;
        oy = static_cast<double>(page.Margins.Top) + m.OffsetY;
    }

    const auto& objects = page.PageObjects->PageObjects;
    // The search runs from the last object back, so the one painted on top is found first. Only
    // that object is tried, whether or not it takes the event.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TfrView& view = **it;
        const double left = view.Left * sx + ox;
        const double top = view.Top * sy + oy;
        const double right = (static_cast<double>(view.Left) + view.Width) * sx + ox;
        const double bottom = (static_cast<double>(view.Top) + view.Height) * sy + oy;
        // Boxes are half-open: a point on the right or bottom edge lies outside.
        if (point.x < left || point.x >= right || point.y < top || point.y >= bottom) continue;

        bool taken = false;
        // A click goes to the report's handler first, and a URL object then follows its tag as
        // well.
        if (isClick) {
            if (report_ && report_->OnObjectClick) {
                report_->OnObjectClick(view);
                taken = true;
            }
            if (startsWithUrl(view.Name)) {
                taken = true;
                // A click leaves url empty unless the tag names a preview page, so the caller only
                // ever gets a page jump back.
                url.clear();
                if (!view.Tag.empty() && view.Tag.front() == '@') {
                    url = view.Tag;   // a page of the preview
                } else if (const std::optional<QUrl> address = followableLink(view.Tag)) {
                    LinkOpener* opener = engine().Links;
                    // When there is no opener, or the opener fails, a message is left in status
                    // only if the caller passed one.
                    if ((!opener || !opener->open(*address)) && status)
                        *status = fmt::format("The link could not be opened: {}", text::gbkToUtf8(view.Tag));
                } else if (status) {
                    *status = fmt::format("The link was not followed: \"{}\" is not a web or mail address",
                                          text::gbkToUtf8(view.Tag));
                }
            }
        } else {
            // The hover handler may set the cursor, but a URL object then sets the hand pointer
            // anyway and passes back its raw tag unchecked.
            if (report_ && report_->OnMouseOverObject) {
                report_->OnMouseOverObject(view, cursor);
                taken = true;
            }
            if (startsWithUrl(view.Name)) {
                cursor = hitcursor::HandPoint;
                url = view.Tag;
                taken = true;
            }
        }
        // This is true when a handler or a URL name took the event. An object with neither still
        // ends the search, with false.
        return taken;
    }
    return false;
}

} // namespace pemvora::report
