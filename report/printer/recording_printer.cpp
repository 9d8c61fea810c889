// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/printer/recording_printer.h"

#include "report/printer/paper.h"

#include <algorithm>
#include <cmath>

namespace pemvora::report {

namespace {

// Converts tenths of a millimetre to pixels: A4's 2100 at 300 dpi gives 2100 / 254 * 300, about
// 2480.3, rounded to 2480.
int tenthsToPixels(int tenths, int dpi) { return int(std::lround(tenths / 254.0 * dpi)); }

} // namespace

// With no printers current_ is -1, and every query then returns an empty result or refuses. The
// given index is otherwise kept as passed.
RecordingPrinterBackend::RecordingPrinterBackend(std::vector<FakePrinter> printers, int current)
    : printers_(std::move(printers)), current_(printers_.empty() ? -1 : current)
{
    // Every fake printer starts from the same A4 record with its four fields flagged.
    DeviceSettings initial;
    initial.fields = DeviceSettings::kPaperSize | DeviceSettings::kOrientation | DeviceSettings::kCopies |
                     DeviceSettings::kDefaultSource;
    initial.paperSize = kA4;
    records_.assign(printers_.size(), initial);
}

std::vector<QString> RecordingPrinterBackend::printerNames() const
{
    std::vector<QString> names;
    for (const FakePrinter& p : printers_) names.push_back(p.name);
    return names;
}

void RecordingPrinterBackend::setCurrentIndex(int index)
{
    if (index >= 0 && index < int(printers_.size())) current_ = index;
}

DeviceIdentity RecordingPrinterBackend::identity() const
{
    if (current_ < 0) return {};
    return {device().name, QStringLiteral("recording"), QStringLiteral("memory")};
}

std::optional<DeviceSettings> RecordingPrinterBackend::settings() const
{
    // An unreadable fake printer reports no settings, though setSettings still records them.
    if (current_ < 0 || !device().readable) return std::nullopt;
    return records_[std::size_t(current_)];
}

void RecordingPrinterBackend::setSettings(const DeviceSettings& s)
{
    if (current_ < 0) throw PrinterError("no printer");
    const FakePrinter& d = device();
    // Custom paper needs customSizes and positive dimensions. Otherwise a printer with no paperIds
    // takes any table paper except kCustomPaper, and one with paperIds takes only those codes.
    const bool custom = s.has(DeviceSettings::kPaperLength) && s.has(DeviceSettings::kPaperWidth);
    if (custom) {
        if (!d.customSizes || s.paperLength <= 0 || s.paperWidth <= 0)
            throw PrinterError("the printer takes no custom paper size");
    } else {
        const bool known = d.paperIds.empty()
                               ? findPaper(s.paperSize) != nullptr && s.paperSize != kCustomPaper
                               : std::find(d.paperIds.begin(), d.paperIds.end(), s.paperSize) != d.paperIds.end();
        if (!known) throw PrinterError("the printer does not take that paper");
    }
    // applied_ keeps every accepted record in order, while records_ holds only the latest one per
    // printer.
    applied_.push_back(s);
    records_[std::size_t(current_)] = s;
}

DeviceCaps RecordingPrinterBackend::caps() const
{
    if (current_ < 0) return {};
    const FakePrinter& d = device();
    const DeviceSettings& s = records_[std::size_t(current_)];
    int w = 0, h = 0;
    // Custom dimensions win over paperSize, landscape swaps them, and an unknown code leaves 0 x
    // 0. The offset is taken from both sides: A4 at 300 dpi with offset 50 gives a page 2480 - 100
    // = 2380 pixels wide.
    if (s.has(DeviceSettings::kPaperLength) && s.has(DeviceSettings::kPaperWidth)) {
        w = s.paperWidth;
        h = s.paperLength;
    } else if (const PaperInfo* p = findPaper(s.paperSize)) {
        w = p->width;
        h = p->height;
    }
    if (s.orientation == 2) std::swap(w, h);
    DeviceCaps c;
    c.logPixelsX = c.logPixelsY = d.dpi;
    c.physicalWidth = tenthsToPixels(w, d.dpi);
    c.physicalHeight = tenthsToPixels(h, d.dpi);
    c.physicalOffsetX = d.offsetX;
    c.physicalOffsetY = d.offsetY;
    c.pageWidth = c.physicalWidth - 2 * d.offsetX;
    c.pageHeight = c.physicalHeight - 2 * d.offsetY;
    return c;
}

std::vector<DevicePaper> RecordingPrinterBackend::papers() const
{
    std::vector<DevicePaper> out;
    if (current_ < 0) return out;
    for (const PaperInfo& p : paperTable()) {
        const auto& ids = device().paperIds;
        const bool listed = ids.empty() ? p.id != kCustomPaper || device().customSizes
                                        : std::find(ids.begin(), ids.end(), p.id) != ids.end();
        if (listed) out.push_back({p.id, QString::fromUtf8(p.name.data(), qsizetype(p.name.size()))});
    }
    return out;
}

std::vector<DeviceBin> RecordingPrinterBackend::bins() const
{
    return current_ < 0 ? std::vector<DeviceBin>{} : device().bins;
}

bool RecordingPrinterBackend::beginJob(const QString& title, int copies, bool collate)
{
    if (current_ < 0 || printing_) return false;
    Job job;
    job.printer = device().name;
    job.title = title;
    job.copies = copies;
    job.collate = collate;
    jobs_.push_back(std::move(job));
    printing_ = true;
    return true;
}

Canvas& RecordingPrinterBackend::beginPage()
{
    if (!printing_) throw PrinterError("no print job");
    // With failAfterPages n, n pages begin normally and page n + 1 throws; a negative value never
    // fails.
    if (device().failAfterPages >= 0 && int(jobs_.back().pages.size()) >= device().failAfterPages)
        throw PrinterError("the printer does not answer");
    // Each page keeps a copy of the settings and caps in force when it began, so later setSettings
    // calls do not alter recorded pages.
    Page page{records_[std::size_t(current_)], caps(), std::make_unique<RecordingCanvas>(device().dpi, true)};
    jobs_.back().pages.push_back(std::move(page));
    return *jobs_.back().pages.back().canvas;
}

void RecordingPrinterBackend::endJob()
{
    // Without a running job this does nothing; otherwise it marks only the last job.
    if (!printing_) return;
    jobs_.back().ended = true;
    printing_ = false;
}

void RecordingPrinterBackend::abortJob()
{
    // Without a running job this does nothing; an aborted job keeps the pages it recorded.
    if (!printing_) return;
    jobs_.back().aborted = true;
    printing_ = false;
}

} // namespace pemvora::report
