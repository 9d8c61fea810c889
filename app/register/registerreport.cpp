// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/register/registerreport.h"

#include "app/templates/chequeform.h"
#include "platform/file/safe_file.h"
#include "platform/text/gbk.h"
#include "platform/text/gbkrefusal.h"
#include "report/data/datasource.h"
#include "report/data/memorydataset.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/band_runtime.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/objects.h"
#include "report/model/report.h"
#include "report/script/displayformat.h"

#include <QDate>

#include <fmt/format.h>

#include <algorithm>

namespace pemvora::app {

namespace {

using namespace pemvora::report;
using templates::millimetresToPixels;

// The names the template's expressions use.
constexpr const char* kSourceName = "RegisterRows";
// Every text the built template writes uses this font, converted to GBK in addText.
constexpr const char* kFont = "宋体";

// A4 portrait, 12 mm margins left and right: 186 mm of table.
constexpr double kLeft = 12, kTop = 10;
// A column of the printed table: `field` names both the data set's field and the end of the cell
// objects' names, `width` is in millimetres, `align` is a textalign value, and `wrap` lets long
// text break over lines.
struct Column {
    const char* field;
    RegisterColumn column;
    double width;   // millimetres
    std::uint32_t align;
    bool wrap;
};
// The widths add up to 186 mm, kTableWidth: 17+17+8+23+30+30+15+22+13+11. The payment password has
// no column here, so a printed register never shows it. The Amount entry must stay at
// kAmountIndex.
constexpr Column kColumns[] = {
    {"No", RegisterColumn::Number, 17, textalign::Left, true},
    {"Date", RegisterColumn::Date, 17, textalign::Center, false},
    {"Type", RegisterColumn::Type, 8, textalign::Center, false},
    {"Bank", RegisterColumn::Bank, 23, textalign::Left, true},
    {"Account", RegisterColumn::Account, 30, textalign::Left, true},
    {"Payee", RegisterColumn::Payee, 30, textalign::Left, true},
    {"Purpose", RegisterColumn::Purpose, 15, textalign::Left, true},
    {"Amount", RegisterColumn::Amount, 22, textalign::Right, false},
    {"Times", RegisterColumn::TimesPrinted, 13, textalign::Center, false},
    {"State", RegisterColumn::State, 11, textalign::Center, false},
};
// The index of Amount in kColumns. The subtotal and total cells are placed by adding the widths
// before it: 12 + 140 = 152 mm from the page's left edge.
constexpr std::size_t kAmountIndex = 7;
// Equal to the sum of the column widths, so that 12 + 186 + 12 = 210 mm spans the page.
constexpr double kTableWidth = 186;

// Used for the texts this file writes itself. Values read from the database go through engineCell
// instead.
std::string gbk(std::string_view utf8) { return text::utf8ToGbk(utf8); }

// Engine text of a value read from the database: a character GBK cannot hold
// is named by its code point, and a text past the limit is cut.
std::string engineCell(std::string_view utf8)
{
    // Characters are counted from each UTF-8 lead byte: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, else four.
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Once the count passes kRegisterCellLimit, an ellipsis replaces the rest. The result
        // keeps exactly the limit's number of characters followed by "…".
        if (++characters > kRegisterCellLimit) {
            shown += "…";
            break;
        }
        shown.append(utf8.substr(i, len));
        i += len;
    }
    return text::utf8ToGbkNamingTheRest(shown);
}

// The band starts at x = 0 and is 210 mm wide, the table plus both margins. Top and height are
// given in millimetres, and Flags starts cleared so each caller sets its own.
TfrBandView& addBand(TfrPage& page, int kind, const char* name, double top, double height)
{
    auto& band = page.Add<TfrBandView>();
    band.SetBandKind(kind);
    band.Name = name;
    band.Flags = 0;
    band.PlaceAt(0, millimetresToPixels(top), millimetresToPixels(kLeft * 2 + kTableWidth),
                 millimetresToPixels(height));
    return band;
}

// Name, memo and font are converted to GBK. Alignment always gets vertical Middle added, and
// frame, flags and display format start cleared for the caller to set.
TfrMemoView& addText(TfrPage& page, const std::string& name, double left, double top, double width, double height,
                     const std::string& memo, int size, std::uint32_t align)
{
    auto& m = page.Add<TfrMemoView>();
    m.Name = gbk(name);
    const int x = millimetresToPixels(left);
    const int y = millimetresToPixels(top);
    // Width and height are taken as differences of rounded edges. Adjacent cells that share an
    // edge in millimetres therefore meet at the same pixel, with no gap or overlap from rounding.
    m.PlaceAt(x, y, millimetresToPixels(left + width) - x, millimetresToPixels(top + height) - y);
    m.Memo = {gbk(memo)};
    m.Font.Name = gbk(kFont);
    m.Font.Size = size;
    m.Alignment = align | textalign::Middle;
    m.GapX = 3;
    m.FrameTyp = 0;
    m.Flags = 0;
    m.DisplayFormat = 0;
    return m;
}

// A row of the table: one framed cell per column.
void addCells(TfrPage& page, const char* prefix, double top, double height, bool titles)
{
    double x = kLeft;
    for (const Column& c : kColumns) {
        // The title row writes each column's title. A data row writes an expression such as
        // "[RegisterRows.No]" that the engine fills from the current row.
        const std::string memo = titles ? registerColumnTitle(c.column) : fmt::format("[{}.{}]", kSourceName, c.field);
        // Object names are the prefix plus the field ("TitleNo", "CellNo"), so the two rows get
        // distinct names.
        TfrMemoView& m = addText(page, std::string(prefix) + c.field, x, top, c.width, height, memo, 8,
                                 titles ? textalign::Center : c.align);
        m.FrameTyp = frame::All;
        m.FrameWidth = 1;
        if (titles) m.Font.Style = fontstyle::Bold;
        // A long name wraps and the row grows with it.
        else if (c.wrap) m.Flags = flag::WordWrap | flag::Stretched;
        else m.Flags = flag::Stretched;
        // Cells lie side by side from the left margin, each as wide as its column.
        x += c.width;
    }
}

// An amount in fen as the engine's number, shown #,##0.00.
void showAsMoney(TfrMemoView& m)
{
    // The expression divides the fen by 100, and this format shows the result with thousands
    // separators and two places.
    m.DisplayFormat = DisplayFormat{category::Number, kCustomKind, 0, 0}.pack();
    m.DisplayFormatText = "#,##0.00";
}

std::string monthText(const RegisterDate& d)
{
    // Gives "2008年03月", or 日期不明 for a row with no valid date. Such a date is all zeros and sorts
    // before every real one, so undated rows form the first group.
    return d.valid() ? fmt::format("{:04}年{:02}月", d.year, d.month) : "日期不明";
}

// prepare looks the month bands up by these names to show or hide them, and OnBeginBand recognises
// the header by the first. A loaded template whose bands have other names always prints them,
// since FindObject finds nothing to hide.
const char* const kMonthBands[] = {"MonthHeader", "MonthFooter"};

} // namespace

// Parts follow a fixed order: dates, bank, payee, purpose, amounts, search, state. They are joined
// with full-width commas. A filter with only `from` and a Paid state reads "出票日期 … 起，状态 已兑付".
std::string registerFilterText(const RegisterFilter& f)
{
    std::vector<std::string> parts;
    if (f.from && f.to) parts.push_back(fmt::format("出票日期 {} 至 {}", f.from->text(), f.to->text()));
    else if (f.from) parts.push_back(fmt::format("出票日期 {} 起", f.from->text()));
    else if (f.to) parts.push_back(fmt::format("出票日期 {} 止", f.to->text()));
    if (f.bank) parts.push_back(fmt::format("付款行 {}", *f.bank));
    if (f.payee) parts.push_back(fmt::format("收款单位 {}", *f.payee));
    if (f.purpose) parts.push_back(fmt::format("用途 {}", *f.purpose));
    if (f.minAmount && f.maxAmount)
        parts.push_back(fmt::format("金额 {} 至 {}", f.minAmount->moneyText(), f.maxAmount->moneyText()));
    else if (f.minAmount) parts.push_back(fmt::format("金额不少于 {}", f.minAmount->moneyText()));
    else if (f.maxAmount) parts.push_back(fmt::format("金额不超过 {}", f.maxAmount->moneyText()));
    if (!f.search.empty()) parts.push_back(fmt::format("含“{}”", f.search));
    if (f.state) parts.push_back(fmt::format("状态 {}", stateFilterName(*f.state)));
    if (parts.empty()) return "全部支票";
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "，") + p;
    return text;
}

std::string registerUnitName(data::Connection& db)
{
    // The unit is the first row of USE_DW in rowid order. No row or a null name gives an empty
    // text.
    data::Statement stmt = db.prepare("SELECT uses_dwmc FROM USE_DW ORDER BY rowid LIMIT 1");
    if (!stmt.step()) return {};
    const Value name = stmt.value(0);
    return name.isNull() ? std::string() : name.toText();
}

// Each band's top is stepped down from kTop in millimetres, and its texts are placed at the same y
// as the band.
void buildRegisterTemplate(TfrReport& report)
{
    report.Clear();
    // "共 M 页" needs the page count: the first pass counts the pages.
    report.TwoPass = true;
    report.Title = gbk("支票登记簿");
    const int index = report.Pages.Add(PaperRequest{kA4, 2100, 2970, 0, kDefaultBin});
    TfrPage& page = report.Pages[index];
    const int margin = millimetresToPixels(kLeft);
    page.Margins = {margin, millimetresToPixels(kTop), margin, millimetresToPixels(kTop)};

    // The page header on every page: the unit, the filter, the column titles.
    double y = kTop;
    // The flag asks for the header on the first page as well.
    addBand(page, bandkind::PageHeader, "PageHeader", y, 25).Flags = flag::OnFirstPage;
    // [Unit], [FilterText] and [PrintDate] are variables that prepare sets under these very names.
    TfrMemoView& title = addText(page, "Title", kLeft, y, kTableWidth, 9, "[Unit]支票登记簿", 14, textalign::Center);
    title.Font.Style = fontstyle::Bold;
    addText(page, "Filter", kLeft, y + 10, kTableWidth - 50, 6, "[FilterText]", 9, textalign::Left);
    addText(page, "Printed", kLeft + kTableWidth - 50, y + 10, 50, 6, "打印日期 [PrintDate]", 9, textalign::Right);
    addCells(page, "Title", y + 18, 7, true);

    // A month's header, when subtotals are asked.
    y += 30;
    TfrBandView& monthHeader = addBand(page, bandkind::GroupHeader, kMonthBands[0], y, 6);
    // A new month group begins when the Month text changes. This is why the constructor sorts rows
    // by date when month totals are asked.
    monthHeader.SetProperty("Condition", Value(fmt::format("[{}.Month]", kSourceName)));
    addText(page, "MonthTitle", kLeft, y, kTableWidth, 6, fmt::format("[{}.Month]", kSourceName), 9, textalign::Left)
        .Font.Style = fontstyle::Bold;

    // One row per cheque.
    y += 10;
    TfrBandView& rows = addBand(page, bandkind::MasterData, "Rows", y, 6);
    // Binds the rows to the data source by its name, kSourceName, which is the name given to the
    // TfrDBDataSet in Parts.
    rows.SetProperty("DataSource", Value(std::string(kSourceName)));
    rows.Flags = flag::Stretched;
    addCells(page, "Cell", y, 6, false);

    // The month's count and subtotal, added up in fen.
    y += 10;
    addBand(page, bandkind::GroupFooter, kMonthBands[1], y, 7);
    double amountLeft = kLeft;
    // amountLeft comes to 152 mm. sumLeft is then 128 mm, and sumWidth 46 mm, so a sum ends at 174
    // mm, the right edge of the amount column.
    for (std::size_t i = 0; i < kAmountIndex; ++i) amountLeft += kColumns[i].width;
    // Sums reach left over the purpose column: a total is wider than an amount.
    const double sumLeft = amountLeft - 24, sumWidth = kColumns[kAmountIndex].width + 24;
    // Voided cheques are listed but neither counted nor summed as issued.
    addText(page, "MonthCount", kLeft, y, sumLeft - kLeft, 7,
            fmt::format("[MonthOf] 小计  [SUM([{}.Issued])] 张", kSourceName), 9, textalign::Right);
    // Fen is null for voided rows and for rows without a whole amount. SUM thus adds only issued
    // amounts, still in whole fen until the final division.
    showAsMoney(addText(page, "MonthSum", sumLeft, y, sumWidth, 7,
                        fmt::format("[SUM([{}.Fen]) / 100]", kSourceName), 9, textalign::Right));

    // The totals of every row shown, worked out in fen before the run.
    y += 12;
    // These texts show variables that prepare works out from the register's totals, not engine
    // sums.
    addBand(page, bandkind::ReportSummary, "Totals", y, 22);
    TfrMemoView& total = addText(page, "TotalCount", kLeft, y + 1, sumLeft - kLeft, 7, "合计  [TotalCount] 张", 10,
                                 textalign::Right);
    total.Font.Style = fontstyle::Bold;
    TfrMemoView& sum = addText(page, "TotalSum", sumLeft, y + 1, sumWidth, 7, "[TotalSum]", 10, textalign::Right);
    sum.Font.Style = fontstyle::Bold;
    sum.FrameTyp = frame::Top | frame::Bottom;
    addText(page, "TotalNote", kLeft, y + 8, kTableWidth, 7, "[TotalNote]", 9, textalign::Left);
    addText(page, "StateTotals", kLeft, y + 14, kTableWidth, 7, "[StateTotals]", 9, textalign::Left);

    // The page count at the foot of every page.
    y += 26;
    // The flags ask for the page footer on the first and last pages too.
    addBand(page, bandkind::PageFooter, "PageFooter", y, 8).Flags = flag::OnFirstPage | flag::OnLastPage;
    addText(page, "PageNumber", kLeft, y, kTableWidth, 8, "第 [PAGE#] 页 共 [TOTALPAGES] 页", 9, textalign::Center);
}

// Writes the built template to a file that can be edited and loaded back by loadTemplate. The
// engine names files in GBK, and its error texts are GBK, converted back to UTF-8 here.
void writeRegisterTemplate(const std::filesystem::path& file)
{
    TfrReport report;
    buildRegisterTemplate(report);
    std::string gbkName;
    if (!text::tryUtf8ToGbk(file.string(), gbkName))
        throw RegisterPrintError("The file name cannot be held in GBK: " + file.string());
    try {
        report.SaveToFile(gbkName);
    } catch (const std::exception& e) {
        throw RegisterPrintError(text::gbkToUtf8(e.what()));
    }
}

// Members are destroyed in reverse order: the report first, then the source, then the data set the
// source reads.
struct RegisterReport::Parts {
    ComponentContainer owner{"RegisterWindow"};
    std::unique_ptr<MemoryDataSet> rows;
    TfrDBDataSet source{kSourceName};
    TfrReport report;
};

// Builds an in-memory data set with one text field per column plus Fen, Month and Issued. The
// values of each row are pushed in that same field order.
RegisterReport::RegisterReport(const std::vector<RegisterRow>& rows, const RegisterTotals& totals,
                               RegisterHeading heading)
    : parts_(std::make_unique<Parts>()), heading_(std::move(heading)), totals_(totals)
{
    std::vector<FieldInfo> fields;
    for (const Column& c : kColumns) fields.push_back({c.field, FieldKind::String});
    fields.push_back({"Fen", FieldKind::LargeInt});
    fields.push_back({"Month", FieldKind::String});
    fields.push_back({"Issued", FieldKind::LargeInt});
    parts_->rows = std::make_unique<MemoryDataSet>(kSourceName, fields);

    // Months are groups only when the rows go in date order; equal dates keep
    // the order shown.
    std::vector<const RegisterRow*> order;
    for (const RegisterRow& r : rows) order.push_back(&r);
    // Sorting is stable, so rows on the same day keep the order the register showed them in.
    if (heading_.monthTotals)
        std::stable_sort(order.begin(), order.end(),
                         [](const RegisterRow* a, const RegisterRow* b) { return a->date < b->date; });
    for (const RegisterRow* r : order) {
        std::vector<Value> values;
        for (const Column& c : kColumns) values.emplace_back(engineCell(ChequeRegister::cellText(*r, c.column)));
        // A voided cheque of 500.00 gets a null Fen and Issued 0: it is listed but adds nothing to
        // the month's count or sum.
        const bool issued = r->registerState() != RegisterState::Voided;
        values.push_back(r->amount && issued ? Value(static_cast<long long>(r->amount->count())) : Value::null());
        values.push_back(Value(gbk(monthText(r->date))));
        values.push_back(Value(issued ? 1LL : 0LL));
        parts_->rows->appendRow(std::move(values));
    }
    // The source reads the data set and is registered with the owner the report takes as its
    // Owner.
    parts_->source.SetDataSet(parts_->rows.get());
    parts_->owner.add(&parts_->source);
    TfrReport& report = parts_->report;
    report.Owner = &parts_->owner;
    report.ModifyPrepared = false;
    report.ShowPrintDialog = true;
    report.RebuildPrinter = false;
}

// The shared engine context must not keep pointing at this report once it is destroyed.
RegisterReport::~RegisterReport()
{
    EngineContext& e = engine();
    if (e.CurrentReport == &parts_->report) e.CurrentReport = nullptr;
}


// Sets the engine's current report before building or loading. A missing file, one that is not a
// regular file, or a name GBK cannot hold falls back to the built template without an error. A
// file that exists but does not load throws RegisterPrintError.
void RegisterReport::loadTemplate(const std::filesystem::path& file)
{
    TfrReport& report = parts_->report;
    engine().CurrentReport = &report;
    std::error_code ec;
    std::string gbkName;
    if (!std::filesystem::is_regular_file(file, ec) || !text::tryUtf8ToGbk(file.string(), gbkName)) {
        buildRegisterTemplate(report);
        return;
    }
    bool loaded = false;
    try {
        loaded = report.LoadFromFile(gbkName);
    } catch (const std::exception& e) {
        throw RegisterPrintError(fmt::format("{}: {}", file.string(), text::gbkToUtf8(e.what())));
    }
    if (!loaded || report.LoadFailed)
        throw RegisterPrintError(fmt::format("{} 不是可用的报表模板", file.string()));
    // A template file keeps no title: the print job and the preview say what it is.
    report.Title = gbk("支票登记簿");
}

// Call after loadTemplate. It shows or hides the month bands, sets every variable the template
// reads, hooks the band callback and runs PrepareReport, returning its result.
bool RegisterReport::prepare()
{
    TfrReport& report = parts_->report;
    engine().CurrentReport = &report;
    // The month bands print only when subtotals are asked.
    for (const char* name : kMonthBands)
        if (TfrView* band = report.FindObject(name)) band->Visible = heading_.monthTotals;
    TfrVariables& v = engine().Variables;
    v.SetVariable("Unit", Value(engineCell(heading_.unitName)));
    v.SetVariable("FilterText", Value(text::utf8ToGbkNamingTheRest(heading_.filterText)));
    v.SetVariable("TotalCount", Value(static_cast<long long>(totals_.count)));
    v.SetVariable("TotalSum", Value(gbk(totals_.sum.moneyText())));
    std::size_t shown = 0;
    // byState counts every row shown once, voided ones included, while totals_.count leaves voided
    // ones out. An empty result is therefore judged here.
    for (const StateTally& tally : totals_.byState) shown += tally.count;
    std::string note;
    if (shown == 0) {
        note = "没有符合条件的支票。";
    } else {
        // With one row lacking an amount and one voided at 500.00, the note reads "其中 1
        // 张无金额或金额不足分，未计入合计。另作废 1 张 500.00，未计入合计。".
        if (totals_.withoutAmount > 0)
            note = fmt::format("其中 {} 张无金额或金额不足分，未计入合计。", totals_.withoutAmount);
        const StateTally& voided = totals_.of(RegisterState::Voided);
        if (voided.count > 0)
            note += fmt::format("另作废 {} 张 {}，未计入合计。", voided.count, voided.sum.moneyText());
    }
    // Each state's count and sum.
    v.SetVariable("StateTotals", Value(gbk(shown == 0 ? std::string() : "按状态：" + registerStateTotalsText(totals_))));
    v.SetVariable("TotalNote", Value(gbk(note)));
    // Today's local date as YYYY-MM-DD.
    v.SetVariable("PrintDate", Value(QDate::currentDate().toString(Qt::ISODate).toStdString()));
    // The month a footer closes: the engine prints the footer once the next
    // month's first row is current, so the header, printed at the month's
    // first row, names it.
    v.SetVariable("MonthOf", Value(std::string()));
    MemoryDataSet& rows = *parts_->rows;
    const int month = rows.fieldIndex("Month");
    // The lambda holds references to the data set and the engine variables, both of which outlive
    // the run. For March rows followed by April rows, the March header sets MonthOf to March. The
    // March footer, printed when the first April row is already current, still reads March.
    report.OnBeginBand = [&rows, &v, month](TfrBandRuntime& band) {
        if (band.Name == kMonthBands[0] && rows.isOpen() && !rows.eof())
            v.SetVariable("MonthOf", rows.fieldValue(month));
    };
    return PrepareReport(report);
}

// Counts the prepared pages, so it is meaningful only after prepare.
int RegisterReport::pageCount() const { return PreparedPages(parts_->report).Count(); }

void RegisterReport::showPreview() { ShowPreparedReport(parts_->report); }

bool RegisterReport::print(PrintDialog& dialog) { return PrintFromPreview(parts_->report, 0, dialog); }

// The PDF file name must convert to GBK. Otherwise the first character it cannot hold is named in
// the error.
void RegisterReport::writePdf(const std::string& path)
{
    std::string gbkName;
    if (!text::tryUtf8ToGbk(path, gbkName)) {
        // The engine names its files in GBK: the character is named, so that
        // the operator knows what to change.
        const std::optional<char32_t> c = text::firstCharacterGbkCannotHold(path);
        throw RegisterPrintError(fmt::format("文件名“{}”中的{}不能用于 PDF 文件名,请换一个文件名。", path,
                                             c ? "字符" + text::characterName(*c) : std::string("字符")));
    }
    TfrPdfExportFilter pdf;
    pdf.Title = parts_->report.Title;
    // The progress display is turned off for the export and restored on the success path and on
    // each error path. Engine and file errors keep their code, and every message is converted from
    // GBK.
    const bool show = parts_->report.ShowProgress;
    parts_->report.ShowProgress = false;
    try {
        ExportPreparedPages(parts_->report, pdf, gbkName);
    } catch (const report::ExportError& e) {
        parts_->report.ShowProgress = show;
        throw RegisterPrintError(text::gbkToUtf8(e.what()), e.code());
    } catch (const file::FileWriteError& e) {
        parts_->report.ShowProgress = show;
        throw RegisterPrintError(text::gbkToUtf8(e.what()), e.code());
    } catch (const std::exception& e) {
        parts_->report.ShowProgress = show;
        throw RegisterPrintError(text::gbkToUtf8(e.what()));
    }
    parts_->report.ShowProgress = show;
}

} // namespace pemvora::app
