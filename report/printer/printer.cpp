// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/printer/printer.h"

#include "platform/text/gbk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pemvora::report {

namespace {

// Engine text for a name from the platform; characters GBK cannot hold become "?".
std::string toEngineText(const QString& s)
{
    // The whole name is converted first; only when that fails is it redone one QChar at a time, so
    // a single character GBK cannot hold costs only that character, which becomes "?".
    std::string out;
    if (text::tryUtf8ToGbk(s.toStdString(), out)) return out;
    out.clear();
    for (QChar ch : s) {
        std::string one;
        out += text::tryUtf8ToGbk(QString(ch).toStdString(), one) ? one : std::string("?");
    }
    return out;
}

// Converts device pixels to tenths of a millimetre through inches: a 4960-pixel sheet at 600 dpi
// is 8.2667 in, times 254 is 2099.73, which rounds to 2100 (210 mm).
int tenthsFromDevice(int pixels, int pixelsPerInch) { return roundEven(double(pixels) / pixelsPerInch * 254.0); }

} // namespace

TfrPrinter::TfrPrinter()
{
    // Until a device is read, the bin lists hold only the "Default" entry. LoadPaperNames changes
    // nothing here, since PrinterNames is still empty.
    BinNames = {"Default"};
    BinIds = {kDefaultBin};
    BinCount = 1;
    LoadPaperNames();
}

void TfrPrinter::Startup(PrinterBackend* platform)
{
    try {
        AttachPrinter(platform);
        // A record counts only when the platform has printers and its selected printer's settings
        // read. Without one, the virtual entry is selected and PaperSize is set to -1, which no
        // page's code equals, so the next SetPaper is never skipped as the same.
        const bool hasRecord = platform && !platform->printerNames().empty() && platform->settings().has_value();
        if (!hasRecord) {
            SelectPrinter(VirtualPrinterIndex);
            PaperSize = kUnknownPaper;
        }
    } catch (const std::exception&) {
        // A printer that cannot be reached at start-up is not an error: the
        // engine runs on the virtual printer.
    }
}

void TfrPrinter::LoadPaperNames()
{
    // Renames the last entry, the virtual printer's, and does nothing on an empty list.
    if (!PrinterNames.empty()) PrinterNames.back() = std::string(kVirtualPrinterName);
}

void TfrPrinter::AttachPrinter(PrinterBackend* platform)
{
    Printer = platform;
    PrinterNames.clear();
    PrinterIndex = 0;
    const std::vector<QString> names = platform ? platform->printerNames() : std::vector<QString>{};
    for (const QString& n : names) PrinterNames.push_back(toEngineText(n));
    // A currentIndex of -1 clamps to 0. Engine and platform indices agree because the platform's
    // printers come first, in the platform's order.
    if (!names.empty()) PrinterIndex = std::max(0, platform->currentIndex());
    PrinterNames.emplace_back(kVirtualPrinterName);
    PlatformNames = names;
    // PlatformNames stays parallel to PrinterNames, index for index, including the virtual entry
    // last.
    PlatformNames.push_back(QString::fromLatin1(kVirtualPrinterName.data(), qsizetype(kVirtualPrinterName.size())));
    VirtualPrinterIndex = int(PrinterNames.size()) - 1;
    // With no platform printers, both PrinterIndex and VirtualPrinterIndex are 0, so ApplySettings
    // fills the virtual printer's paper table.
    if (names.empty())
        ApplySettings();
    else
        ReadDeviceSettings();
}

void TfrPrinter::SelectPrinter(int index)
{
    // Reselecting the current entry returns at once. This also stops the fallback in
    // ReadDeviceSettings from recursing when the virtual entry is already selected.
    if (index == PrinterIndex) return;
    if (index < 0 || index >= int(PrinterNames.size())) throw PrinterError("no printer with that index");
    PrinterIndex = index;
    if (isVirtual()) {
        ApplySettings();
    } else if (Printer && !Printer->printerNames().empty()) {
        // The backend takes the same index, which is valid only because the platform's names fill
        // the first entries.
        Printer->setCurrentIndex(index);
        ReadDeviceSettings();
    }
}

void TfrPrinter::ReadDeviceSettings()
{
    // Every failure below, including a thrown PrinterError, lands in the catch and selects the
    // virtual printer instead.
    try {
        if (!Printer || Printer->printerNames().empty()) throw PrinterError("no printer");
        const DeviceIdentity id = Printer->identity();
        std::optional<DeviceSettings> record = Printer->settings();
        if (!record) record = Printer->settings();   // a device may need a second request
        if (!record) throw PrinterError("the printer's settings cannot be read");
        const DeviceCaps caps = Printer->caps();
        // The resolution is checked here because tenthsFromDevice divides by it.
        if (caps.logPixelsX <= 0 || caps.logPixelsY <= 0) throw PrinterError("the printer reports no resolution");

        Device = toEngineText(id.device);
        Driver = toEngineText(id.driver);
        Port = toEngineText(id.port);
        PaperSize = record->paperSize;
        // The sheet size is measured from the device's capabilities, in the current orientation,
        // not taken from the record's custom fields.
        PaperWidth = tenthsFromDevice(caps.physicalWidth, caps.logPixelsX);
        PaperHeight = tenthsFromDevice(caps.physicalHeight, caps.logPixelsY);
        PaperIds.clear();
        PaperNames.clear();
        for (const DevicePaper& p : Printer->papers()) {
            PaperIds.push_back(p.id);
            PaperNames.push_back(toEngineText(p.name));
        }
        PaperCount = int(PaperIds.size());
        // A record without a default source leaves Bin as the default, -1.
        Bin = record->has(DeviceSettings::kDefaultSource) ? record->defaultSource : kDefaultBin;
        BinIds = {kDefaultBin};
        BinNames = {"Default"};
        for (const DeviceBin& b : Printer->bins()) {
            BinIds.push_back(b.id);
            BinNames.push_back(toEngineText(b.name));
        }
        BinCount = int(BinIds.size());
        // Device orientation 1, or a record without the field, means portrait (0). Any other value
        // means landscape (1).
        Orientation = (!record->has(DeviceSettings::kOrientation) || record->orientation == 1) ? 0 : 1;
    } catch (const std::exception&) {
        SelectPrinter(VirtualPrinterIndex);
    }
}

void TfrPrinter::ApplySettings()
{
    if (isVirtual())
        ApplyVirtualSettings();
    else
        ApplyDeviceSettings();
}

void TfrPrinter::ApplyVirtualSettings()
{
    PaperNames.clear();
    PaperIds.clear();
    // The virtual printer's paper list is the built-in table.
    for (const PaperInfo& p : paperTable()) {
        PaperNames.emplace_back(p.name);
        PaperIds.push_back(p.id);
    }
    PaperCount = int(PaperIds.size());
    // For a listed size, width and height come from the table and are swapped for landscape.
    // Custom and unlisted sizes keep the current PaperWidth and PaperHeight.
    if (PaperSize != kCustomPaper) {
        if (const PaperInfo* p = findPaper(PaperSize)) {
            PaperWidth = Orientation == 1 ? p->height : p->width;
            PaperHeight = Orientation == 1 ? p->width : p->height;
        }
    }
}

void TfrPrinter::ApplyDeviceSettings()
{
    if (!Printer) throw PrinterError("no printer");
    std::optional<DeviceSettings> record = Printer->settings();
    if (!record) throw PrinterError("the printer's settings cannot be read");
    // For a non-custom size, the custom length and width flags are cleared so the device does not
    // read them.
    constexpr unsigned customFields = DeviceSettings::kPaperLength | DeviceSettings::kPaperWidth;
    if (PaperSize == kCustomPaper) {
        record->fields |= customFields;
        // The record describes the sheet as it is fed (portrait); a landscape
        // page of W x H is a W-long, H-wide sheet turned.
        record->paperWidth = Orientation == 1 ? PaperHeight : PaperWidth;
        record->paperLength = Orientation == 1 ? PaperWidth : PaperHeight;
    } else {
        record->fields &= ~customFields;
    }
    // Only fields the record already carries are overwritten.
    if (record->has(DeviceSettings::kPaperSize)) record->paperSize = PaperSize;
    if (record->has(DeviceSettings::kOrientation)) record->orientation = Orientation == 1 ? 2 : 1;
    // Copies stay 1 in the record, because beginJob is given the job's copies.
    if (record->has(DeviceSettings::kCopies)) record->copies = 1;
    // A default bin leaves the record's source untouched.
    if (record->has(DeviceSettings::kDefaultSource) && !isDefaultBin(Bin)) record->defaultSource = Bin;
    Printer->setSettings(*record);
    // Reads back what the device accepted, so PaperWidth and PaperHeight become the device's
    // measured size.
    ReadDeviceSettings();
}

bool TfrPrinter::SameSettings(int size, int width, int height, int orientation, int bin) const
{
    // A page's sizes come from the file as they are stored: compared wide, so that
    // two far apart never overflow into "the same".
    const auto within1 = [](int a, int b) { return std::abs(std::int64_t(a) - std::int64_t(b)) <= 1; };
    // Two custom sizes count as the same within 1 tenth each way, ignoring the bin: 2100x2970
    // matches 2101x2969. Any other size must match code and orientation exactly, and bin unless
    // the page asks for the default.
    if (size == kCustomPaper && PaperSize == kCustomPaper)
        return within1(PaperWidth, width) && within1(PaperHeight, height) && orientation == Orientation;
    return size == PaperSize && orientation == Orientation && (bin == Bin || isDefaultBin(bin));
}

void TfrPrinter::SetPaper(int size, int width, int height, int orientation, int bin, bool force)
{
    // While the device prints, the wrapper's paper is left alone. PaperJobs changes the device
    // directly within a job.
    if (Printer && !isVirtual() && Printer->isPrinting()) return;
    if (!force && SameSettings(size, width, height, orientation, bin)) return;
    PaperSize = size;
    PaperWidth = width;
    PaperHeight = height;
    Orientation = orientation;
    Bin = bin;
    ApplySettings();
}

void TfrPrinter::FillPageMetrics(TfrPageMetrics& m) const
{
    const double k = kDesignPixelsPerInch;
    if (isVirtual()) {
        // The virtual page uses the built-in table's size with a 5 mm border. For A4, 2100 tenths
        // give 758 design pixels, the border 18, and the print width 722. The Dev fields are not
        // written.
        m.PaperWidth = roundEven(PaperWidth * k / 254.0);
        m.PaperHeight = roundEven(PaperHeight * k / 254.0);
        m.OffsetX = m.OffsetY = roundEven(50 * k / 254.0);
        m.PrintWidth = m.PaperWidth - 2 * m.OffsetX;
        m.PrintHeight = m.PaperHeight - 2 * m.OffsetY;
        return;
    }
    if (!Printer) throw PrinterError("no printer");
    const DeviceCaps caps = Printer->caps();
    if (caps.logPixelsX <= 0 || caps.logPixelsY <= 0) throw PrinterError("the printer reports no resolution");
    // These are design pixels per printer pixel. At 600 dpi kx is 0.15271, so a 4960-pixel sheet
    // is 757 design pixels wide.
    const double kx = k / caps.logPixelsX, ky = k / caps.logPixelsY;
    m.DevPaperWidth = caps.physicalWidth;
    m.PaperWidth = roundEven(kx * m.DevPaperWidth);
    m.DevPaperHeight = caps.physicalHeight;
    m.PaperHeight = roundEven(ky * m.DevPaperHeight);
    m.DevOffsetX = caps.physicalOffsetX;
    m.OffsetX = roundEven(kx * m.DevOffsetX);
    m.DevOffsetY = caps.physicalOffsetY;
    m.OffsetY = roundEven(ky * m.DevOffsetY);
    m.DevPrintWidth = caps.pageWidth;
    m.PrintWidth = roundEven(kx * m.DevPrintWidth);
    m.DevPrintHeight = caps.pageHeight;
    m.PrintHeight = roundEven(ky * m.DevPrintHeight);
}

bool TfrPrinter::ShowPropertiesDialog()
{
    if (isVirtual() || !Printer) return false;
    return Printer->showPropertiesDialog();
}

int TfrPrinter::IndexOfPlatformName(const QString& name) const
{
    // An exact match anywhere wins over an earlier entry that differs only in case.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int i = 0; i < int(PlatformNames.size()); ++i)
            if (PlatformNames[std::size_t(i)].compare(name, sensitivity) == 0) return i;
    }
    return -1;
}

QString TfrPrinter::SelectedPlatformName() const
{
    // An index outside the list gives an empty string.
    return PrinterIndex >= 0 && PrinterIndex < int(PlatformNames.size()) ? PlatformNames[std::size_t(PrinterIndex)]
                                                                         : QString();
}

bool TfrPrinter::NamedByEngineText(int index) const
{
    if (index < 0 || index >= int(PlatformNames.size())) return false;
    std::string whole;
    // True only when the whole name converts to GBK, so an entry shown with "?" is never matched
    // by engine text.
    return text::tryUtf8ToGbk(PlatformNames[std::size_t(index)].toStdString(), whole);
}

int TfrPrinter::PaperIndexOf(int id) const
{
    const auto it = std::find(PaperIds.begin(), PaperIds.end(), id);
    // An unknown id gives the last entry, or -1 when the list is empty.
    return it != PaperIds.end() ? int(it - PaperIds.begin()) : PaperCount - 1;
}

int TfrPrinter::BinIndexOf(int id) const
{
    const auto it = std::find(BinIds.begin(), BinIds.end(), id);
    // An unknown id gives 0, the "Default" bin.
    return it != BinIds.end() ? int(it - BinIds.begin()) : 0;
}

// ---------------------------------------------------------------- pages and reports

void ApplyPaper(TfrPrinter& printer, PagePaper& page, int size, int width, int height, int orientation, int bin)
{
    try {
        // The paper is not forced, so a page already matching the printer costs no device
        // round-trip.
        printer.SetPaper(size, width, height, orientation, bin, false);
        printer.FillPageMetrics(page.metrics);
    } catch (const PrinterError&) {
        // When the device refuses, the retry uses the page's own size as custom, on the default
        // bin.
        printer.SetPaper(kCustomPaper, width, height, orientation, kDefaultBin, false);
        printer.FillPageMetrics(page.metrics);
    }
    // The page takes what the printer holds after the read-back, not what it asked for.
    page.size = printer.PaperSize;
    page.width = printer.PaperWidth;
    page.height = printer.PaperHeight;
    page.orientation = printer.Orientation;
    // A page that asked for the default bin keeps -1, so later SameSettings checks accept whatever
    // source the device reports.
    page.bin = isDefaultBin(bin) ? kDefaultBin : printer.Bin;
}

void SelectPrinterByName(TfrPrinter& printer, ReportPrinter& report, std::string_view name)
{
    if (!report.PrintToDefault) {
        for (int i = 0; i < int(printer.PrinterNames.size()); ++i) {
            // The match ignores case, and only entries whose whole name converts to GBK are tried.
            if (printer.NamedByEngineText(i) && text::equalsNoCase(printer.PrinterNames[std::size_t(i)], name)) {
                printer.SelectPrinter(i);
                break;
            }
        }
    }
    // PrinterName becomes `name` even when no entry matched or PrintToDefault held.
    report.PrinterName = std::string(name);
}

bool SwitchPrinter(TfrPrinter& printer, ReportPrinter& report, std::span<PagePaper*> pages, int oldIndex,
                   int newIndex, const std::function<void(const std::string&, const std::string&)>& showError)
{
    // Each page re-applies its own stored paper, refilling its metrics for the selected printer.
    auto reapply = [&] {
        for (PagePaper* page : pages)
            ApplyPaper(printer, *page, page->size, page->width, page->height, page->orientation, page->bin);
    };
    try {
        printer.SelectPrinter(newIndex);
        report.PrinterName = printer.PrinterNames[std::size_t(printer.PrinterIndex)];
        // PaperSize is set to -1 so the first page's paper reaches the new device, even if the
        // read-back code equals it.
        printer.PaperSize = kUnknownPaper;
        reapply();
        return true;
    } catch (const std::exception&) {
        // The error callback is optional.
        if (showError) showError("Printer selected is not valid", "Error");
        try {
            // Selecting the old index can itself throw, for instance when that printer has
            // vanished. The inner catch then keeps the pages as they were.
            printer.SelectPrinter(oldIndex);
            report.PrinterName = printer.PrinterNames[std::size_t(printer.PrinterIndex)];
            reapply();
        } catch (const std::exception&) {
            // The old printer has gone as well: the pages keep what they had.
        }
        return false;
    }
}

} // namespace pemvora::report
