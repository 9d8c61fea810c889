// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/printoffsets.h"

#include <QSettings>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace pemvora::app {

namespace {

// These are the same texts formFamilyName returns, so a name it gives is read back to the same
// family.
constexpr std::string_view kTransfer = "转帐";
constexpr std::string_view kCash = "现金";
constexpr std::string_view kDepositSlip = "进账单";

// Gives the key segment for the family; a value outside the three enumerators falls through the
// switch and is stored as transfer.
QString settingsName(FormFamily family)
{
    switch (family) {
    case FormFamily::Cash: return QStringLiteral("cash");
    case FormFamily::DepositSlip: return QStringLiteral("deposit");
    case FormFamily::Transfer: break;
    }
    return QStringLiteral("transfer");
}

std::unique_ptr<QSettings> openSettings(const QString& iniFile)
{
    // An empty name means the program's own settings, found by organisation and application name;
    // any other name is opened as an INI file.
    if (iniFile.isEmpty()) return std::make_unique<QSettings>(QStringLiteral("Vorlentrix"), QStringLiteral("Pemvora"));
    return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

// One group per printer: printer names may hold "/" and other characters
// that settings keys give a meaning, and CUPS does not tell case apart.
QString keyOf(std::string_view printer, FormFamily family, const char* axis)
{
    // Lower-casing before encoding makes "HP/LaserJet" and "hp/laserjet" share one group;
    // percent-encoding turns "/" and non-ASCII bytes into %XX, e.g.
    // "PrintOffsets/hp%2Flaserjet/cash/x". The Latin-1 conversion is enough because only ASCII is
    // left.
    const QString name = QString::fromUtf8(printer.data(), qsizetype(printer.size())).toLower();
    return QStringLiteral("PrintOffsets/") + QString::fromLatin1(QUrl::toPercentEncoding(name)) + '/' +
           settingsName(family) + '/' +
           QLatin1String(axis);
}

// Both ends are included: -200 and 200 are valid.
bool inRange(int tenths) { return tenths >= -kMaxOffsetTenths && tenths <= kMaxOffsetTenths; }

int storedValue(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    // A missing key, a non-number or a value beyond ±200 reads as 0, so a hand-edited file cannot
    // push a page further than typing could.
    return ok && inRange(value) ? value : 0;
}

} // namespace

const char* formFamilyName(FormFamily family)
{
    switch (family) {
    case FormFamily::Cash: return "现金";
    case FormFamily::DepositSlip: return "进账单";
    case FormFamily::Transfer: break;
    }
    return "转帐";
}

std::optional<FormFamily> formFamilyByName(std::string_view name)
{
    if (name == kTransfer) return FormFamily::Transfer;
    if (name == kCash) return FormFamily::Cash;
    if (name == kDepositSlip) return FormFamily::DepositSlip;
    return std::nullopt;
}

FormFamily formFamilyOf(TemplateFamily family)
{
    switch (family) {
    case TemplateFamily::Cash: return FormFamily::Cash;
    case TemplateFamily::Deposit: return FormFamily::DepositSlip;
    // Any other template family prints on a transfer form.
    default: return FormFamily::Transfer;
    }
}

std::optional<FormFamily> formFamilyOfTemplateFile(std::string_view fileName)
{
    const std::optional<TemplateFamily> family = templateFileFamily(fileName);
    if (!family) return std::nullopt;
    return formFamilyOf(*family);
}

std::optional<int> parseOffsetMillimetres(std::string_view text, std::string* why)
{
    const auto refuse = [why](const char* reason) -> std::optional<int> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    if (rest.empty()) return refuse("请输入偏移量（毫米）");
    bool negative = false;
    if (rest.front() == '+' || rest.front() == '-') {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int whole = 0;
    int digits = 0;
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
        // The check comes before the next digit is added, so whole never goes much past 200 and a
        // long run of digits cannot overflow: "2015" is refused at its last digit. Leading zeros
        // such as "005" pass.
        if (whole > kMaxOffsetTenths) return refuse("偏移量须在 -20.0 至 +20.0 毫米之间");
        whole = whole * 10 + (rest.front() - '0');
        ++digits;
        rest.remove_prefix(1);
    }
    int tenth = 0;
    // "2." is accepted as 2.0 and ".5" as 0.5, but "." alone is refused.
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        if (rest.empty() && digits == 0) return refuse("偏移量须是数字，如 1.5 或 -0.8");
        if (!rest.empty()) {
            if (rest.front() < '0' || rest.front() > '9') return refuse("偏移量须是数字，如 1.5 或 -0.8");
            tenth = rest.front() - '0';
            ++digits;
            rest.remove_prefix(1);
            // A second decimal digit is refused, as in "1.55".
            if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9')
                return refuse("偏移量最多一位小数（0.1 毫米）");
        }
    }
    // Leftovers such as "1.5mm", or a sign with no digits, are refused here.
    if (!rest.empty() || digits == 0) return refuse("偏移量须是数字，如 1.5 或 -0.8");
    const int tenths = whole * 10 + tenth;
    // The range is symmetric, so the sign is applied only after the check: "20.1" gives 201 and is
    // refused, while "-20.0" gives -200.
    if (tenths > kMaxOffsetTenths) return refuse("偏移量须在 -20.0 至 +20.0 毫米之间");
    return negative ? -tenths : tenths;
}

std::optional<report::PageOffset> parseOffsetPair(std::string_view text, std::string* why)
{
    const std::size_t comma = text.find(',');
    // Exactly one comma is required. Each half is trimmed by the single-value parser, so "1.5,
    // -0.8" is accepted as x 15 and y -8.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
        if (why) *why = "the offset is X,Y in millimetres, such as 1.5,-0.8";
        return std::nullopt;
    }
    const std::optional<int> x = parseOffsetMillimetres(text.substr(0, comma), why);
    if (!x) return std::nullopt;
    const std::optional<int> y = parseOffsetMillimetres(text.substr(comma + 1), why);
    if (!y) return std::nullopt;
    return report::PageOffset{*x, *y};
}

std::string formatOffset(int tenths)
{
    // The sign is written apart from the digits, so -8 becomes "-0.8" and -15 becomes "-1.5"; 0
    // becomes "0.0".
    const int magnitude = std::abs(tenths);
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += '.';
    text += char('0' + magnitude % 10);
    return text;
}

PrintOffsets::PrintOffsets() = default;

PrintOffsets::PrintOffsets(const QString& iniFile) : iniFile_(iniFile) {}

report::PageOffset PrintOffsets::offset(std::string_view printer, FormFamily family) const
{
    // The settings are opened anew on each call and closed on return.
    const auto settings = openSettings(iniFile_);
    return {storedValue(*settings, keyOf(printer, family, "x")), storedValue(*settings, keyOf(printer, family, "y"))};
}

bool PrintOffsets::setOffset(std::string_view printer, FormFamily family, report::PageOffset offset)
{
    // The range is checked before the settings are opened, so a refused offset writes neither
    // axis.
    if (!inRange(offset.x) || !inRange(offset.y)) return false;
    const auto settings = openSettings(iniFile_);
    settings->setValue(keyOf(printer, family, "x"), offset.x);
    settings->setValue(keyOf(printer, family, "y"), offset.y);
    settings->sync();
    // sync writes the values out, and its status reports a failed write, such as a read-only file,
    // as false.
    return settings->status() == QSettings::NoError;
}

report::PageOffsetSource chequeOffsetSource(std::optional<FormFamily> family,
                                            std::optional<report::PageOffset> override)
{
    // The lambda copies family and override, so it outlives the arguments it was built from.
    return [family, override](const report::DeviceIdentity& printer) -> report::PageOffset {
        if (override) return *override;
        // A file (PDF) is no printer: what it holds stays where the template puts it.
        if (!family || !printer.port.isEmpty()) return {};
        // The lookup uses the program's own settings, even when offsets were stored through an
        // INI-file instance.
        return PrintOffsets().offset(printer.device.toStdString(), *family);
    };
}

} // namespace pemvora::app
