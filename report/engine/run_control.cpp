// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Run control: preparing under the progress window, showing, designing and the
// page list. Printing is in run_print.cpp, exporting in run_export.cpp.

#include "report/engine/run_control.h"

#include "report/engine/prepared_pages.h"
#include "report/engine/run_messages.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/printer/printing_context.h"

#include "platform/text/gbk.h"

#include <QCoreApplication>

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace pemvora::report {

// ---------------------------------------------------------------- messages

std::string RunText(const char* source)
{
    // The source is translated and converted to GBK. If the translation cannot be converted, the
    // untranslated source text is returned.
    std::string gbk;
    if (text::tryUtf8ToGbk(QCoreApplication::translate("RunText", source).toStdString(), gbk)) return gbk;
    return source;
}

void ShowRunMessage(const std::string& gbkText, const std::string& caption, ui::Icon icon)
{
    std::string text = text::gbkToUtf8(gbkText);
    // Carriage returns become line feeds before the text is shown.
    for (char& c : text)
        if (c == '\r') c = '\n';
    ui::services().message(text, caption, icon, ui::Buttons::Ok);
}

// ---------------------------------------------------------------- page list

namespace {

// The whole part must be digits for from_chars to end exactly at the end. For example, "12a" and
// an empty part both give nullopt.
std::optional<int> pageNumber(std::string_view part)
{
    int n = 0;
    const char* first = part.data();
    const char* last = part.data() + part.size();
    const auto [end, error] = std::from_chars(first, last, n);
    if (part.empty() || error != std::errc() || end != last) return std::nullopt;
    return n;
}

[[noreturn]] void notAPageNumber(std::string_view part)
{
    throw PageListError("'" + std::string(part) + "' is not a valid page number");
}

} // namespace

// Blanks are dropped, each number or range is clipped to 1..pageCount, and the result lists pages
// in ascending order, each once. Example with 10 pages: "1, 3,5-12" gives 1, 3, 5, 6, 7, 8, 9, 10.
// Empty text gives every page. A reversed range such as "8-5" selects nothing, without an error.
std::vector<int> ParsePageList(std::string_view text, int pageCount)
{
    std::string list;
    for (const char c : text)
        if (c != ' ' && c != '\t') list += c;
    // The vector has one extra slot so page numbers index it directly. A negative pageCount is
    // treated as 0.
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(pageCount, 0)) + 1, false);
    const auto add = [&](int from, int to) {
        // Clipped first: a range of a billion pages costs nothing.
        from = std::max(from, 1);
        to = std::min(to, pageCount);
        for (int p = from; p <= to; ++p) chosen[static_cast<std::size_t>(p)] = true;
    };
    if (list.empty()) {
        add(1, pageCount);
    } else {
        std::size_t start = 0;
        // Using <= lets a trailing comma produce a final empty part, which is rejected. For
        // example, "1," raises PageListError for the part "".
        while (start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const std::string_view part = std::string_view(list).substr(start, comma - start);
            const bool lastPart = comma == list.size();
            const std::size_t dash = part.find('-');
            if (dash == std::string_view::npos) {
                const auto n = pageNumber(part);
                if (!n) notAPageNumber(part);
                add(*n, *n);
            } else {
                const auto from = pageNumber(part.substr(0, dash));
                if (!from) notAPageNumber(part);
                const std::string_view rest = part.substr(dash + 1);
                // An open range runs to the last page; only the last part may be open.
                const auto to = rest.empty() && lastPart ? std::optional<int>(pageCount) : pageNumber(rest);
                if (!to) notAPageNumber(part);
                add(*from, *to);
            }
            start = comma + 1;
        }
    }
    std::vector<int> pages;
    for (int p = 1; p <= pageCount; ++p)
        if (chosen[static_cast<std::size_t>(p)]) pages.push_back(p);
    return pages;
}

// ---------------------------------------------------------------- preparing

namespace {

// The template as it was before a run; put back afterwards, so that nothing a
// script changed survives the run. A template that cannot be stored whole is
// not restored (the run itself still goes on).
class TemplateSnapshot {
public:
    explicit TemplateSnapshot(TfrReport& report) : report_(report), modified_(report.Modified)
    {
        // The copy is a template whatever form the next save is set to write.
        const bool xml = report.XmlExport;
        report.XmlExport = false;
        try {
            bytes_ = report.SaveToBytes();
        } catch (const std::exception&) {
            bytes_.reset();
        }
        report.XmlExport = xml;
        // Modified is set back to the value read before saving, so taking the snapshot leaves it
        // unchanged.
        report_.Modified = modified_;
    }
    void Restore()
    {
        if (!bytes_) return;
        EngineContext& e = engine();
        // The engine's pointers are cleared before the template is reloaded, so none of them
        // refers to the run's objects once they are replaced.
        e.CurrentView = nullptr;
        e.CurrentPage = nullptr;
        e.CurrentBand = nullptr;
        // Reloading from memory keeps the template's file name, load-failure state and Modified
        // state as they were before the run.
        const std::string fileName = report_.TemplateFileName;
        const bool loadFailed = report_.LoadFailed;
        report_.LoadFromBytes(*bytes_, TemplateOrigin::Memory);
        report_.TemplateFileName = fileName;
        report_.LoadFailed = loadFailed;
        report_.Modified = modified_;
    }

private:
    TfrReport& report_;
    DateTime modified_;
    std::optional<std::string> bytes_;
};

} // namespace

// Returns null when progress is off, when the report has its own OnProgress, when the caller
// supplied a Progress callback, or when no progress presenter is installed.
std::unique_ptr<ProgressWindow> ProgressWindowFor(const TfrReport& report, const RunControl& control)
{
    if (!report.ShowProgress || report.OnProgress || control.Progress) return nullptr;
    const auto& make = engine().Presenters.Progress;
    return make ? make() : nullptr;
}

std::string RunCaption(const TfrReport& report, const std::string& what)
{
    // An empty title gives `what` alone. A titled report gives, for example, "Preview - Invoice".
    return report.Title.empty() ? what : what + " - " + report.Title;
}

bool PrepareReport(TfrReport& report, const RunControl& controlIn)
{
    EngineContext& e = engine();
    report.SelectPrinterByName(report.Printer.PrinterName);
    TemplateSnapshot snapshot(report);
    e.StopRequested = false;
    // A Cancel before the run began leaves no pages of an earlier run behind.
    PreparedPages(report).Clear();

    RunControl control = controlIn;
    std::unique_ptr<ProgressWindow> window = ProgressWindowFor(report, control);
    // Pages finished when Cancel was seen: the page in progress then is cut off.
    std::optional<int> finishedAtCancel;
    const std::string prefix1 = RunText(runtext::PerformingFirstPass);
    const std::string prefix2 = RunText(runtext::ProcessingPage);
    if (window) {
        window->SetCaption(RunCaption(report, RunText(runtext::PreparingReport)));
        window->SetLabel1((report.TwoPass ? prefix1 : prefix2) + "  1");
        window->SetLabel2({});
        // During the final pass of a two-pass run, the label reads like "<processing page>  3
        // <from> 7". Otherwise it shows the pass's prefix and n.
        control.Progress = [&](int n) {
            if (report.TwoPass && !e.MeasuringPass)
                window->SetLabel1(fmt::format("{}  {} {} {}", prefix2, n, RunText(runtext::From), e.TotalPages));
            else
                window->SetLabel1(fmt::format("{}  {}", e.MeasuringPass ? prefix1 : prefix2, n));
            window->ProcessEvents();
            // Only the first call that sees Terminated records the finished-page count. A PageNo
            // below 0 counts as 0 pages.
            if (report.Terminated && !finishedAtCancel) finishedAtCancel = std::max(0, e.PageNo);
        };
    }

    if (report.OnBeginDoc) report.OnBeginDoc();
    PrepareResult result;
    bool notCancelled = true;
    if (window) {
        // The task runs inside the window's loop, and a Cancel there makes notCancelled false.
        notCancelled = window->ShowModalWithTask(report, [&] { result = PrepareReportPages(report, control); });
    } else {
        result = PrepareReportPages(report, control);
    }
    if (report.OnEndDoc) report.OnEndDoc();

    // The template is restored after OnEndDoc, so changes made by both event handlers are
    // discarded as well.
    snapshot.Restore();

    TfrEMFPages& pages = PreparedPages(report);
    if (finishedAtCancel && !result.Failed)
        while (pages.Count() > *finishedAtCancel) pages.Delete(pages.Count() - 1);
    // Cancel seen either by the window or by the progress callback makes the run not ok.
    bool ok = notCancelled && !finishedAtCancel;
    // A stop request discards every page and makes the result false.
    if (e.StopRequested) {
        ok = false;
        pages.Clear();
    } else if (result.Failed) {
        pages.Clear();
        ShowRunMessage(result.ErrorText, RunText(runtext::Error), ui::Icon::Error);
    }
    // The pass flags and the current band are reset whatever the outcome.
    e.FinalPass = false;
    e.MeasuringPass = false;
    e.CurrentBand = nullptr;
    return ok;
}

// ---------------------------------------------------------------- showing

void ShowReport(TfrReport& report)
{
    // The preview is attempted whatever PrepareReport returned. A run left without pages makes
    // ShowPreparedReport return without showing anything.
    PrepareReport(report);
    ShowPreparedReport(report);
}

void ShowPreparedReport(TfrReport& report)
{
    EngineContext& e = engine();
    // The current and root report and Running are set even when there is nothing to show.
    e.CurrentReport = e.RootReport = &report;
    e.Running = 1;
    e.CurrentBand = nullptr;
    if (PreparedPages(report).Count() == 0) return;
    // NoPresenterError can only be raised when there are pages to show.
    if (!e.Presenters.Preview)
        throw NoPresenterError("No preview is installed in this program to show the report in");
    e.Presenters.Preview(report, RunCaption(report, RunText(runtext::Preview)));
}

int DesignReport(TfrReport& report)
{
    EngineContext& e = engine();
    report.SelectPrinterByName(report.Printer.PrinterName);
    // A template with no pages gets one before the designer opens.
    if (report.Pages.Count() == 0) report.Pages.Add();
    e.CurrentReport = &report;
    // Without an installed designer, the call reports kModalCancel.
    if (!e.Presenters.Designer) return kModalCancel;
    return e.Presenters.Designer(report);
}

} // namespace pemvora::report
