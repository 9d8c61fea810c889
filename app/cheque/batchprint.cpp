// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/batchprint.h"

#include "app/cheque/batchselection.h"
#include "app/cheque/chequecontroller.h"
#include "app/cheque/chequereport.h"
#include "app/cheque/jobtitle.h"
#include "app/cheque/printoffsets.h"
#include "app/data/chequevoid.h"
#include "app/data/databaseerrortext.h"
#include "app/data/filewritetext.h"
#include "platform/text/gbk.h"
#include "platform/ui/uiservices.h"
#include "report/engine/prepared_pages.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/printer/paper_jobs.h"
#include "report/printer/printing_context.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <memory>
#include <optional>

namespace pemvora::app {

namespace {

// The controller's messages while the batch runs: they name why a cheque was
// refused. A question is answered as the operator who is not there would: no.
class GatheringUi : public ui::UiServices {
public:
    std::vector<std::string> messages;

    ui::Answer message(const std::string& text, const std::string&, ui::Icon icon, ui::Buttons buttons) override
    {
        if (icon == ui::Icon::Question) return buttons == ui::Buttons::YesNoCancel ? ui::Answer::Cancel : ui::Answer::No;
        messages.push_back(text);
        return ui::Answer::Ok;
    }
    void error(const std::string& text) override { messages.push_back(text); }
};

// A number as a message shows it: what is not UTF-8 (typed or stored by
// another program) shows as the replacement character.
std::string shownNumber(const std::string& number)
{
    return QString::fromUtf8(number.data(), qsizetype(number.size())).toStdString();
}

std::string joinedReason(std::vector<std::string> messages)
{
    std::string all;
    for (std::string& m : messages) {
        std::replace(m.begin(), m.end(), '\r', '\n');
        all += (all.empty() ? "" : "\n") + m;
    }
    return all;
}

// The batch's print jobs on the engine's current printer: one job for the
// pages of every cheque, a new one where the paper changes (a file keeps its
// one job and takes the new paper for the next page).
class BatchJob {
public:
    // `count` cheques go out: the job's title says so.
    explicit BatchJob(std::size_t count)
        : printer_(report::printing().printer()), backend_(report::printing().backend()),
          jobs_(printer_, backend_,
                {QString::fromStdString(batchJobTitle(count)), 1, true, batchtext::kPrinterRefusesJobs})
    {
    }

    // Prints every prepared page of the report; raises PrinterError.
    void printPages(report::TfrReport& report, const std::function<void()>& afterPage)
    {
        report::TfrEMFPages& pages = report::PreparedPages(report);
        for (int index = 0; index < pages.Count(); ++index) {
            report::PrintPreparedPage(pages, index, jobs_, backend_, printer_);
            afterPage();
        }
    }

    // Heard when a job has ended whole: its pages went to the printer.
    void setJobEnded(std::function<void()> jobEnded) { jobs_.SetJobEnded(std::move(jobEnded)); }
    void end() { jobs_.EndJob(); }
    void abort() { jobs_.AbortJob(); }
    bool noPrinter() const { return printer_.isVirtual(); }
    std::string printerName() const { return printer_.SelectedPlatformName().toStdString(); }

private:
    report::TfrPrinter& printer_;
    report::PrinterBackend& backend_;
    report::PaperJobs jobs_;
};

} // namespace

std::string BatchResult::summary() const
{
    std::vector<std::string> lines;
    if (chequeCount > 0 || slipCount == 0) lines.push_back(fmt::format(batchtext::kSummary, printed.size(), chequeCount));
    if (slipCount > 0) lines.push_back(fmt::format(batchtext::kSlipSummary, slipsPrinted.size(), slipCount));
    for (const BatchRefusal& r : refused)
        lines.push_back(fmt::format(batchtext::kRefusedLine, shownNumber(r.number), r.reason));
    for (const BatchRefusal& r : slipsRefused)
        lines.push_back(fmt::format(batchtext::kSlipRefusedLine, shownNumber(r.number), r.reason));
    if (!failure.empty()) lines.push_back(failure);
    if (!journalFailure.empty()) lines.push_back(journalFailure);
    if (cancelled) lines.push_back(fmt::format(batchtext::kCancelledLine, notReached.size()));
    return fmt::format("{}", fmt::join(lines, "\n"));
}

// The cheques printed before that the batch's question names one by one.
constexpr std::size_t kNamedInQuestion = 15;

std::optional<bool> askToPrintAgain(ui::UiServices& ui, ChequeJournal& journal, const std::vector<std::string>& numbers)
{
    const std::unordered_map<std::string, data::PrintEntry> last = journal.lastPrints(numbers);
    if (last.empty()) return false;
    std::vector<std::string> lines;
    std::vector<std::string> named;
    for (const std::string& n : numbers) {
        const auto found = last.find(n);
        if (found == last.end() || std::find(named.begin(), named.end(), n) != named.end()) continue;
        named.push_back(n);
        // A box taller than the screen cannot be answered: the first ones, and how many more.
        if (named.size() <= kNamedInQuestion)
            lines.push_back(fmt::format(journaltext::kPrintedBeforeLine, shownNumber(n), printedWhen(found->second),
                                        printedWhere(found->second)));
    }
    if (named.size() > kNamedInQuestion)
        lines.push_back(fmt::format(journaltext::kMorePrintedBefore, named.size() - kNamedInQuestion));
    switch (ui.question(fmt::format(journaltext::kBatchReprintQuestion, named.size(), fmt::join(lines, "\n")),
                        chequetext::kMessageCaption, ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes: return true;
    case ui::Answer::No: return false;
    default: return std::nullopt;
    }
}

std::vector<std::string> chequesDated(data::TData& data, const std::string& fromDate, const std::string& toDate)
{
    BatchSelection selection(data);
    selection.setRange(fromDate, toDate);
    std::vector<std::string> numbers;
    for (const BatchSelection::Row& r : selection.rows()) numbers.push_back(r.cheque.number);
    return numbers;
}

BatchResult BatchPrint::run(const std::vector<std::string>& numbers, report::ProgressWindow* progress)
{
    BatchResult result;
    const bool cheques = slips_ != BatchSlips::Only;
    const bool slips = slips_ != BatchSlips::None;
    result.chequeCount = cheques ? int(numbers.size()) : 0;

    GatheringUi messages;
    ui::UiServices* const previousServices = ui::installServices(&messages);
    report::EngineContext& e = report::engine();
    auto previousPreview = std::move(e.Presenters.Preview);
    // The services and the preview as they were: a window that runs the batch
    // goes on with its own.
    struct Restore {
        report::EngineContext& e;
        decltype(previousPreview)& preview;
        ui::UiServices* services;
        ~Restore()
        {
            e.Presenters.Preview = std::move(preview);
            ui::installServices(services);
        }
    } restore{e, previousPreview, previousServices};

    // The batch walks a query of its own: the cheque window's row (ZPJE), and
    // whatever is pending in it, stay as they are whatever the batch does.
    data::Dataset chequeQuery(data_.ADO1, "ZPJE");
    chequeQuery.setSql(data_.ZPJE.sqlLines());
    chequeQuery.open();
    ChequeController form(messages);
    form.attachData(data_, &chequeQuery);
    form.setTemplateFolder(templateFolder_);
    form.setJournal(journal_, printAgain_ ? ChequeController::Reprint::Allow : ChequeController::Reprint::Refuse);

    // Every cheque is prepared before the first page goes out: a page takes its
    // paper from the printer, which keeps its paper while a job runs.
    struct Prepared {
        std::string number;
        bool slip = false;
        std::unique_ptr<ChequeReport> bbdy;
    };
    std::vector<Prepared> prepared;
    report::TfrReport* shown = nullptr;
    e.Presenters.Preview = [&shown](report::TfrReport& report, const std::string&) { shown = &report; };
    // The report the progress window's Cancel marks (Terminated).
    ChequeReport watched(chequeQuery, messages);
    bool cancelRequested = false;
    const auto cancelled = [&] {
        if (!progress) return false;
        progress->ProcessEvents();
        if (watched.report().Terminated) cancelRequested = true;
        return cancelRequested;
    };
    const auto label = [&](std::size_t place, const std::string& number) {
        if (!progress) return;
        progress->SetLabel1(text::utf8ToGbk(fmt::format(batchtext::kProgress, place + 1, numbers.size())));
        progress->SetLabel2(text::utf8ToGbk(fmt::format(batchtext::kProgressCheque, number)));
    };

    // Where the pages go, as it is before a job runs (a file printer writes
    // its job under a temporary name).
    const PrintDestination destination = currentDestination();
    std::vector<std::pair<std::string, bool>> inOpenJob;   // printed into the job still open (a slip?)
    std::vector<PrintOut> openJobPrints;  // what each of them put on paper
    const auto jobEnded = [&] {
        for (const auto& [number, slip] : inOpenJob) (slip ? result.slipsPrinted : result.printed).push_back(number);
        inOpenJob.clear();
        // The job's cheques went out whole: they are recorded together.
        if (journal_ && !openJobPrints.empty()) {
            try {
                journal_->record(openJobPrints);
            } catch (const std::exception& e) {
                if (result.journalFailure.empty())
                    result.journalFailure = fmt::format(journaltext::kNotRecorded, data::operatorText(e));
            }
        }
        openJobPrints.clear();
    };

    std::vector<std::string> considered;   // the numbers the preparation reached
    const auto task = [&] {
        for (std::size_t next = 0; next < numbers.size(); ++next) {
            const std::string& number = numbers[next];
            label(next, number);
            if (cancelled()) break;
            messages.messages.clear();
            considered.push_back(number);
            // A number several stored cheques carry names none of them: the
            // one shown would be the first, whichever was chosen.
            const int sharing = data::chequesNumbered(data_.ADO1, number);
            if (sharing > 1 || !form.showCheque(number)) {
                const std::string reason = sharing > 1
                                               ? fmt::format(batchtext::kNumberShared, shownNumber(number), sharing)
                                               : fmt::format(batchtext::kNoSuchCheque, shownNumber(number));
                if (cheques) result.refused.push_back({number, reason});
                if (slips) {
                    ++result.slipCount;
                    if (!cheques) result.slipsRefused.push_back({number, reason});
                }
                continue;
            }
            // A transfer cheque's slip; in a batch of cheques and slips a cash cheque has none.
            const bool slipWanted = slips && (!cheques || form.chequeType() != chequetext::kCash);
            if (slipWanted) ++result.slipCount;
            // Prepares the cheque (or its slip) as "打印" (or "打印进账单") would print it.
            const auto prepare = [&](bool slip) {
                messages.messages.clear();
                auto bbdy = std::make_unique<ChequeReport>(chequeQuery, messages);
                // The batch's own window shows the progress; a cheque prepares without one.
                bbdy->report().ShowProgress = false;
                form.setReportRunner(bbdy.get());
                form.setPrintMode(printMode_);
                shown = nullptr;
                if (slip) form.printDepositSlip();
                else form.print();
                form.setReportRunner(nullptr);
                std::vector<BatchRefusal>& refusals = slip ? result.slipsRefused : result.refused;
                if (!messages.messages.empty())
                    refusals.push_back({number, joinedReason(messages.messages)});
                else if (shown != &bbdy->report() || report::PreparedPages(bbdy->report()).Count() == 0)
                    refusals.push_back({number, batchtext::kNothingPrinted});
                else
                    prepared.push_back({number, slip, std::move(bbdy)});
            };
            if (cheques) prepare(false);
            // A slip goes with its cheque: where the cheque is refused (printed
            // before, no template, ...) its slip would be paper and a journal
            // line for a cheque that was not printed.
            const bool chequePrepared = !cheques || (!prepared.empty() && prepared.back().number == number);
            if (slipWanted && chequePrepared) prepare(true);
            else if (slipWanted) result.slipsRefused.push_back({number, batchtext::kChequeNotPrinted});
        }

        BatchJob job(prepared.size());
        job.setJobEnded(jobEnded);
        std::size_t sent = 0;
        try {
            for (; sent < prepared.size() && !cancelRequested; ++sent) {
                Prepared& p = prepared[sent];
                const auto place = std::find(numbers.begin(), numbers.end(), p.number) - numbers.begin();
                label(std::size_t(place), p.number);
                if (cancelled()) break;
                report::TfrReport& r = p.bbdy->report();
                e.CurrentReport = e.RootReport = &r;
                // The offsets of the printer for the form this cheque's template prints on.
                const report::ScopedPageOffsetSource offsets(
                    chequeOffsetSource(formFamilyOfTemplateFile(p.bbdy->loadedFile()), offsetOverride_));
                // Cancel is looked at after every page and takes effect before the next cheque.
                job.printPages(r, [&] { cancelled(); });
                inOpenJob.emplace_back(p.number, p.slip);
                PrintOut printed = p.bbdy->printOut();
                printed.chequeNumber = p.number;
                printed.depositSlip = p.slip;
                printed.destination = destination;
                openJobPrints.push_back(std::move(printed));
            }
            job.end();
        } catch (const report::PrinterError& error) {
            job.abort();
            // Without a printer the engine's stand-in refuses the job: say what is missing.
            result.failure = job.noPrinter() ? std::string(batchtext::kNoPrinter)
                                             : fmt::format(batchtext::kPrinterFailed, job.printerName(),
                                                           data::writeFailureText(error.file(), error.code())
                                                               .value_or(error.what()));
            // What the aborted job held did not reach the paper, nor did the cheque printing.
            for (const auto& [number, slip] : inOpenJob) result.notReached.push_back(number);
            inOpenJob.clear();
            openJobPrints.clear();
        }
        e.CurrentReport = e.RootReport = nullptr;
        result.cancelled = cancelRequested;
        // Whatever was prepared and not sent, in the order of the batch.
        for (const std::string& n : numbers) {
            const auto isIn = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), n) != v.end(); };
            const bool unsent = !isIn(considered) || std::any_of(prepared.begin(), prepared.end(), [&](const Prepared& p) {
                return p.number == n && !isIn(p.slip ? result.slipsPrinted : result.printed);
            });
            if (unsent && !isIn(result.notReached)) result.notReached.push_back(n);
        }
    };

    if (progress) {
        // The window speaks engine text.
        progress->SetCaption(text::utf8ToGbk(batchtext::kProgressCaption));
        progress->SetLabel1(text::utf8ToGbk(fmt::format(batchtext::kProgress, 1, numbers.size())));
        progress->SetLabel2({});
        watched.report().Terminated = false;
        progress->ShowModalWithTask(watched.report(), task);
    } else {
        task();
    }
    return result;
}

} // namespace pemvora::app
