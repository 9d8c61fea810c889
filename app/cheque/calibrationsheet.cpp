// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/calibrationsheet.h"

#include "app/cheque/jobtitle.h"
#include "platform/text/gbk.h"
#include "report/canvas/canvas.h"
#include "report/printer/page_offset.h"
#include "report/printer/paper.h"
#include "report/printer/printing_context.h"

#include <QList>
#include <QString>

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace pemvora::app {

namespace {

// The operator's names of the template objects' boxes.
const std::map<std::string, std::string>& boxLabels()
{
    // Built once. A box name missing from the map is shown under its own name by calibrationBoxes.
    static const std::map<std::string, std::string> labels = {
        {"Year", "年"},          {"Month", "月"},           {"Day", "日"},
        {"Bank", "付款行名称"},  {"Payee", "收款人"},       {"Account", "出票人账号"},
        {"Capital", "人民币（大写）"}, {"Purpose", "用途"}, {"StubPayee", "存根 收款人"},
        {"StubAmount", "存根 金额"}, {"StubPurpose", "存根 用途"},
        {"Password", "密码"},    {"BankCode", "行号"},      {"StubNote", "存根 附加信息"},
        {"StubYear", "存根 年"}, {"StubMonth", "月"},       {"StubDay", "日"},
    };
    return labels;
}

// The deposit slip's.
const std::map<std::string, std::string>& slipLabels()
{
    static const std::map<std::string, std::string> labels = {
        {"Year", "年"},
        {"Month", "月"},
        {"Day", "日"},
        {"Drawer", "出票人 全称"},
        {"DrawerAccount", "出票人 账号"},
        {"DrawerBank", "出票人 开户银行"},
        {"Payee", "收款人 全称"},
        {"PayeeAccount", "收款人 账号"},
        {"PayeeBank", "收款人 开户银行"},
        {"Capital", "人民币（大写）"},
        {"BillKind", "票据种类"},
        {"BillCount", "票据张数"},
        {"BillNumber", "票据号码"},
    };
    return labels;
}

// The eleven digit boxes, left to right.
constexpr const char* kDigitUnits[] = {"亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"};

// rfind at position 0 only tests whether the name begins with "Digit".
bool isDigitBox(const std::string& name) { return name.rfind("Digit", 0) == 0; }

// Engine text of a name that may hold characters GBK lacks (a printer's, a
// file's): those show as "?".
std::string gbkShowing(const QString& name)
{
    std::string out;
    // Each code point is converted on its own, so one character GBK lacks becomes a single "?" and
    // the rest of the name still shows. An empty conversion counts as a failure too.
    for (const uint code : name.toUcs4()) {
        std::string gbk;
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        out += text::tryUtf8ToGbk(one.toStdString(), gbk) && !gbk.empty() ? gbk : "?";
    }
    return out;
}

} // namespace

std::vector<CalibrationBox> calibrationBoxes(FormFamily family)
{
    // Transfer forms carry a stub as cash forms do: the acarry family fills it.
    const bool slip = family == FormFamily::DepositSlip;
    // Slips use the Deposit family and cash forms the Cash family; every other form uses ACarry.
    const TemplateFamily templates = slip                          ? TemplateFamily::Deposit
                                     : family == FormFamily::Cash ? TemplateFamily::Cash
                                                                  : TemplateFamily::ACarry;
    const templates::ChequeFormDescription& description =
        slip ? templates::referenceSlipDescription() : templates::referenceDescription();
    const std::map<std::string, std::string>& labels = slip ? slipLabels() : boxLabels();
    std::vector<CalibrationBox> boxes;
    int digit = 0;
    // at() throws std::out_of_range when the description has no such family. The boxes keep the
    // template's order.
    for (const templates::TemplateText& t : description.families.at(templates)) {
        std::string label;
        // Digit boxes are named by the order they appear in: the first gets "亿", the ninth "元",
        // the eleventh "分". A twelfth or later gets an empty label.
        if (isDigitBox(t.name))
            label = digit < 11 ? kDigitUnits[digit++] : "";
        else if (const auto it = labels.find(t.name); it != labels.end())
            label = it->second;
        else
            label = t.name;
        boxes.push_back({label, t.box});
    }
    return boxes;
}

const std::vector<CalibrationCross>& calibrationCrosses(FormFamily family)
{
    // Away from the boxes and the rulers, spread over the paper.
    static const std::vector<CalibrationCross> crosses = {{30, 20}, {110, 72}, {210, 60}, {200, 6}};
    static const std::vector<CalibrationCross> slipCrosses = {{20, 10}, {105, 88}, {200, 60}, {190, 6}};
    // The crosses are in millimetres from the paper's top-left corner, and a slip has its own set.
    return family == FormFamily::DepositSlip ? slipCrosses : crosses;
}

CalibrationPaper calibrationPaper(FormFamily family)
{
    // The size is in tenths of a millimetre, since drawCalibrationSheet divides it by ten to get
    // millimetres.
    if (family != FormFamily::DepositSlip) return {kCalibrationPaperWidth, kCalibrationPaperHeight};
    const templates::ChequeFormDescription& slip = templates::referenceSlipDescription();
    return {slip.paperWidth, slip.paperHeight};
}

std::string calibrationAdvice()
{
    return "把校准页叠在一张空白支票上，对着光看：方框、刻度和十字应与支票上的格子重合。\n"
           "文字偏下 2 毫米 → 垂直偏移减 2.0（如 -2.0）；偏上 → 垂直偏移加。\n"
           "文字偏右 1.5 毫米 → 水平偏移减 1.5（如 -1.5）；偏左 → 水平偏移加。\n"
           "偏移以 0.1 毫米为单位，范围 -20.0 至 +20.0；保存后再打印一张校准页核对。";
}

void drawCalibrationSheet(report::Canvas& canvas, FormFamily family, int dpi, int printableLeft, int printableTop,
                          const std::string& caption)
{
    using report::Pen;
    // Millimetres from the paper edge become device pixels, less the printable area's offset,
    // because the canvas origin is the printable corner. At 600 dpi, 25.4 mm gives 600 pixels
    // before the offset.
    const auto x = [&](double mm) { return int(std::lround(mm * dpi / 25.4)) - printableLeft; };
    const auto y = [&](double mm) { return int(std::lround(mm * dpi / 25.4)) - printableTop; };
    // pixels never falls below 1, so a thin pen or small font keeps a size. At 300 dpi the 0.15 mm
    // pen rounds to 2.
    const auto pixels = [&](double mm) { return std::max(1, int(std::lround(mm * dpi / 25.4))); };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        canvas.moveTo(x(x1), y(y1));
        canvas.lineTo(x(x2), y(y2));
    };
    const auto font = [&](double heightMm) {
        report::Font f;
        f.name = text::utf8ToGbk("宋体");
        f.height = pixels(heightMm);
        f.charset = report::kGb2312Charset;
        canvas.setFont(f);
    };
    const auto label = [&](double left, double top, const std::string& utf8) {
        canvas.textOut(x(left), y(top), gbkShowing(QString::fromStdString(utf8)));
    };
    canvas.setBackgroundMode(report::BackgroundMode::Transparent);
    canvas.setPen(Pen{report::kBlack, pixels(0.15)});

    // The form's boxes, each named inside its top-left corner.
    for (const CalibrationBox& b : calibrationBoxes(family)) {
        const templates::MillimetreBox& m = b.box;
        line(m.left, m.top, m.right, m.top);
        line(m.right, m.top, m.right, m.bottom);
        line(m.right, m.bottom, m.left, m.bottom);
        line(m.left, m.bottom, m.left, m.top);
        // Boxes under 8 mm wide get a smaller font, and the label is set further in from the left
        // edge.
        const bool narrow = m.right - m.left < 8;
        font(narrow ? 2.2 : 2.4);
        label(m.left + (narrow ? 1.3 : 0.6), m.top + 0.4, b.label);
    }

    // The rulers: from the top-left corner along the top and the left edge.
    const CalibrationPaper paper = calibrationPaper(family);
    const double width = paper.width / 10.0;
    const double height = paper.height / 10.0;
    font(1.8);
    // int() truncates the width, and ticks start at 1 mm and stop short of the edge. A width of
    // 1780 tenths gives ticks 1 to 177.
    for (int mm = 1; mm < int(width); ++mm) {
        const double tick = mm % 10 == 0 ? kRulerTick10 : mm % 5 == 0 ? kRulerTick5 : kRulerTick;
        line(mm, 0, mm, tick);
        // The top ruler numbers every tenth millimetre from 20 on; the left ruler numbers from 10.
        if (mm % 10 == 0 && mm >= 20) label(mm + 0.3, kRulerTick10 - 1.6, std::to_string(mm));
    }
    for (int mm = 1; mm < int(height); ++mm) {
        const double tick = mm % 10 == 0 ? kRulerTick10 : mm % 5 == 0 ? kRulerTick5 : kRulerTick;
        line(0, mm, tick, mm);
        if (mm % 10 == 0) label(kRulerTick10 + 0.4, mm - 0.9, std::to_string(mm));
    }

    // The crosses, each with its place in millimetres.
    for (const CalibrationCross& c : calibrationCrosses(family)) {
        line(c.x - kCrossArm, c.y, c.x + kCrossArm, c.y);
        line(c.x, c.y - kCrossArm, c.x, c.y + kCrossArm);
        // The printed place drops any fraction of a millimetre.
        label(c.x + 0.8, c.y + 0.6, fmt::format("({},{})", int(c.x), int(c.y)));
    }

    // Under the form's boxes: the payee's side of a cheque, below the number of a slip.
    const double captionX = family == FormFamily::DepositSlip ? 80 : 68;
    const double captionY = family == FormFamily::DepositSlip ? 74 : 57;
    font(2.6);
    label(captionX, captionY - 4,
          std::string(formFamilyName(family)) + (family == FormFamily::DepositSlip ? "校准页" : "支票校准页"));
    font(2.2);
    label(captionX, captionY + 0.5, caption);
}

void printCalibrationSheet(report::PrintingContext& printing, FormFamily family)
{
    report::TfrPrinter& printer = printing.printer();
    report::PrinterBackend& backend = printing.backend();
    // Refused before anything is sent: with a virtual printer there is no device to print the
    // sheet on.
    if (printer.isVirtual()) throw report::PrinterError("no printer is selected");
    const CalibrationPaper paper = calibrationPaper(family);
    // The paper is set before the device identity and its stored offset are read, and before the
    // job starts.
    printer.SetPaper(report::kCustomPaper, paper.width, paper.height, 0, report::kDefaultBin, true);
    const report::DeviceIdentity device = backend.identity();
    const report::PageOffset offset = report::pageOffsetFor(device);
    // An empty port means a real printer named by its device; otherwise the port is taken as the
    // output file.
    const std::string printerName = device.port.isEmpty() ? device.device.toStdString() : device.port.toStdString();
    const std::string caption = (device.port.isEmpty() ? "打印机 " : "文件 ") + printerName + "   水平偏移 " +
                                formatOffset(offset.x) + " 毫米   垂直偏移 " + formatOffset(offset.y) + " 毫米";
    // A job the backend will not begin is reported as a PrinterError, with no page drawn.
    if (!backend.beginJob(QString::fromStdString(calibrationJobTitle(formFamilyName(family))), 1, false)) throw report::PrinterError("the printer does not take print jobs");
    // Any exception while drawing aborts the job before it is rethrown, so no half-finished job is
    // left open; endJob runs only after the whole page is drawn.
    try {
        report::Canvas& canvas = backend.beginPage();
        const report::DeviceCaps caps = backend.caps();
        // The horizontal resolution serves as the dpi for both axes.
        drawCalibrationSheet(canvas, family, caps.logPixelsX, caps.physicalOffsetX, caps.physicalOffsetY, caption);
        backend.endJob();
    } catch (...) {
        backend.abortJob();
        throw;
    }
}

} // namespace pemvora::app
