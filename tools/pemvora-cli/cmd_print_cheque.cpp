// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli print-cheque NUMBER [--db FILE] [--mode 普通|特殊] [--pdf OUT.pdf | --printer NAME] [--offset X,Y]:
// prints a stored cheque as the cheque window's "打印" prints it when that
// cheque is shown: the same controller chooses the template (from the current
// folder) and sets the variables from what the window would show (bank,
// account, purpose and payee by name, the capitals), and the same report
// component runs it. Where the window's preview would open, the pages go at
// once to a PDF file, to the named printer or to the current printer, as the
// preview's print button sends them. Whatever the window would have said (no
// template bank, a missing template, an amount beyond the form, a printer
// that refuses the job) goes to stderr, and the command fails.
//
// pemvora-cli print-cheque N1 N2 … [--from-date D] [--to-date D] (several
// numbers, or a date range, or both) prints a batch as the window "批量打印"
// does: in the order given (a date range alone: by date), each cheque on its
// own template, in one print job or PDF file. A refused cheque is named on
// stderr with the reason and the others still print; the last line says how
// many printed, and the command fails when any was not printed. A number
// named twice is refused, as a wrong date is, before anything prints.
//
// --with-slips prints each transfer cheque's deposit slip (进账单) after it, on
// the bank's deposit-slip template; a slip that cannot print (a payee without
// account or bank) is named and its cheque still prints.
//
// pemvora-cli print-deposit-slip N1 N2 … [--db FILE] [--pdf OUT.pdf | --printer
// NAME] [--offset X,Y] prints the deposit slips alone, as "打印进账单" does.
//
// Every print that goes out is recorded in the print journal (pemvora-cli
// journal) under the system user's name; a slip as a slip. A cheque printed before is printed
// again only with --reprint; without it, it is refused, naming when and where
// it was printed.

#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/files_read.h"
#include "tools/pemvora-cli/system_user.h"
#include "tools/pemvora-cli/gui_session.h"
#include "tools/pemvora-cli/offset_option.h"
#include "tools/pemvora-cli/printer_option.h"
#include "tools/pemvora-cli/template_session.h"

#include "app/cheque/batchprint.h"
#include "app/cheque/chequecontroller.h"
#include "app/cheque/chequereport.h"
#include "app/data/tdata.h"
#include "platform/value/datetime.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QString>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pemvora::cli {
namespace {

using namespace pemvora::report;

struct PrintChequeOptions {
    std::vector<std::string> numbers;
    std::string fromDate, toDate;   // YYYY-MM-DD
    std::string db = data::kDatabaseFileName;
    std::string mode = "普通";
    std::string pdf;
    bool toPdf = false;   // --pdf given, even with an empty name: never the printer then
    std::string printer;
    std::string offset;   // "X,Y" in millimetres; empty: the printer's stored offsets
    bool reprint = false;
    app::BatchSlips slips = app::BatchSlips::None;
};

// Makes the printer the pages go to the engine's current printer.
void choosePrinter(const PrintChequeOptions& o)
{
    if (o.toPdf) {
        resetPrinting(std::make_unique<PdfPrinterBackend>(QString::fromStdString(o.pdf)));
        return;
    }
    resetPrinting(nullptr);
    if (o.printer.empty()) return;
    selectNamedPrinter(o.printer, /*virtualToo=*/false);
}

// Whether the cheque was refused for having been printed before.
bool printedBefore(app::ChequeJournal& journal, const std::string& number, const std::vector<std::string>& messages)
{
    try {
        const std::optional<data::PrintEntry> last = journal.lastPrint(number);
        return last && std::find(messages.begin(), messages.end(), app::printedBeforeRefusal(*last)) != messages.end();
    } catch (const std::exception&) {
        return false;
    }
}

void printCheque(const PrintChequeOptions& o)
{
    const std::optional<PageOffset> offset = givenOffset(o.offset);
    ensureGuiSession();
    resetEngine();
    struct Cleanup {
        ~Cleanup()
        {
            ui::installServices(nullptr);
            engine().Presenters.Preview = nullptr;
            resetEngine();
            resetPrinting(nullptr);
        }
    } cleanup;
    choosePrinter(o);

    // The window's messages, and the template loader's, are this command's errors.
    CollectingUi messages;
    ui::installServices(&messages);
    std::unique_ptr<data::TData> data;
    try {
        data = std::make_unique<data::TData>(o.db);
    } catch (const std::exception& e) {
        throw CommandFailure(e.what());
    }
    app::ChequeController form(messages);
    form.attachData(*data);
    app::ChequeJournal journal(data->ADO1, systemUser, app::journaltext::kFromCommandLine);
    form.setJournal(&journal, o.reprint ? app::ChequeController::Reprint::Allow : app::ChequeController::Reprint::Refuse);
    bool printed = false;
    engine().Presenters.Preview = [&printed](TfrReport& report, const std::string&) {
        printed = PrintPreparedReport(report, "", report.DefaultCopies, report.DefaultCollate);
    };
    app::ChequeReport bbdy(*data, messages);
    bbdy.setOffsetOverride(offset);
    form.setReportRunner(&bbdy);
    form.show();
    const std::string& number = o.numbers.front();
    if (!form.showCheque(number)) {
        messages.messages.insert(messages.messages.begin(), "There is no cheque numbered " + number);
    } else {
        form.setPrintMode(o.mode == "特殊" ? 1 : 0);
        form.print();
    }
    if (!messages.messages.empty()) {
        std::string all;
        for (const std::string& m : messages.messages) all += (all.empty() ? "" : "\n") + forTerminal(m);
        if (!o.reprint && printedBefore(journal, number, messages.messages)) all += "\n(--reprint prints it again)";
        throw CommandFailure(all);
    }
    if (!printed) throw CommandFailure("Nothing was printed");
    if (o.toPdf)
        std::cout << fmt::format("printed cheque {} to {}\n", number, o.pdf);
    else
        std::cout << fmt::format("printed cheque {} on {}\n", number, printing().printer().SelectedPlatformName().toStdString());
}

// A date of the range as YYYY-MM-DD, checked that the day exists.
std::string checkedDate(const std::string& value)
{
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (value.size() != 10 || std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 ||
        !isValidDate(y, m, d))
        return "not a date of the form YYYY-MM-DD: " + value;
    return {};
}

// The first number that the list names a second time.
std::optional<std::string> namedTwice(const std::vector<std::string>& numbers)
{
    std::set<std::string> seen;
    for (const std::string& n : numbers)
        if (!seen.insert(n).second) return n;
    return std::nullopt;
}

void printBatch(const PrintChequeOptions& o)
{
    const std::optional<PageOffset> offset = givenOffset(o.offset);
    ensureGuiSession();
    resetEngine();
    struct Cleanup {
        ~Cleanup()
        {
            resetEngine();
            resetPrinting(nullptr);
        }
    } cleanup;
    choosePrinter(o);
    std::unique_ptr<data::TData> data;
    try {
        data = std::make_unique<data::TData>(o.db);
    } catch (const std::exception& e) {
        throw CommandFailure(e.what());
    }
    std::vector<std::string> numbers = o.numbers;
    if (!o.fromDate.empty() || !o.toDate.empty()) {
        const std::vector<std::string> dated = app::chequesDated(*data, o.fromDate, o.toDate);
        if (numbers.empty()) {
            numbers = dated;
        } else {
            // The numbers given, in their order, that lie in the range.
            std::erase_if(numbers, [&](const std::string& n) { return std::find(dated.begin(), dated.end(), n) == dated.end(); });
        }
        if (numbers.empty()) throw CommandFailure("There is no cheque dated within the range given");
    }
    app::BatchPrint batch(*data);
    batch.setPrintMode(o.mode == "特殊" ? 1 : 0);
    batch.setSlips(o.slips);
    batch.setOffsetOverride(offset);
    app::ChequeJournal journal(data->ADO1, systemUser, app::journaltext::kFromCommandLine);
    batch.setJournal(&journal, o.reprint);
    const app::BatchResult result = batch.run(numbers);
    for (const app::BatchRefusal& r : result.refused) printMessage(forTerminal(fmt::format("cheque {}: {}", r.number, r.reason)));
    for (const app::BatchRefusal& r : result.slipsRefused)
        printMessage(forTerminal(fmt::format("deposit slip of cheque {}: {}", r.number, r.reason)));
    if (!result.failure.empty()) printMessage(forTerminal(result.failure));
    if (!result.journalFailure.empty()) printMessage(forTerminal(result.journalFailure));
    const std::string where = o.toPdf ? "to " + o.pdf : "on " + printing().printer().SelectedPlatformName().toStdString();
    const std::size_t slipsPrinted = result.slipsPrinted.size(), slipCount = std::size_t(result.slipCount);
    const std::string chequesLeft =
        o.slips != app::BatchSlips::Only && result.printed.size() != numbers.size()
            ? fmt::format("{} of {} cheques were not printed", numbers.size() - result.printed.size(), numbers.size())
            : "";
    const std::string slipsLeft =
        slipsPrinted != slipCount ? fmt::format("{} of {} deposit slips were not printed", slipCount - slipsPrinted, slipCount)
                                  : "";
    // Standard output names what printed, for a script to take; what did
    // not print is named on standard error (above), and a batch that printed
    // nothing has nothing on standard output.
    if (result.printed.empty() && slipsPrinted == 0)
        throw CommandFailure(!chequesLeft.empty() ? chequesLeft : !slipsLeft.empty() ? slipsLeft : "Nothing was printed");
    if (o.slips == app::BatchSlips::Only)
        std::cout << fmt::format("printed {} of {} deposit slips {}: {}\n", slipsPrinted, slipCount, where,
                                 fmt::join(result.slipsPrinted, " "));
    else if (o.slips == app::BatchSlips::WithCheques)
        std::cout << fmt::format("printed {} of {} cheques and {} of {} deposit slips {}: {}; slips: {}\n",
                                 result.printed.size(), numbers.size(), slipsPrinted, slipCount, where,
                                 fmt::join(result.printed, " "), fmt::join(result.slipsPrinted, " "));
    else
        std::cout << fmt::format("printed {} of {} cheques {}: {}\n", result.printed.size(), numbers.size(), where,
                                 fmt::join(result.printed, " "));
    if (!chequesLeft.empty()) throw CommandFailure(chequesLeft);
    if (!slipsLeft.empty()) throw CommandFailure(slipsLeft);
    if (!result.journalFailure.empty()) throw CommandFailure("The cheques printed, but the print journal was not written");
}

Registration printChequeCommand{[](CLI::App& root) {
    auto* cmd = root.add_subcommand("print-cheque",
                                    "Print a stored cheque as the cheque window prints it, from the templates "
                                    "in the current folder");
    auto o = std::make_shared<PrintChequeOptions>();
    cmd->add_option("NUMBER", o->numbers,
                    "the cheque numbers (支票号码), printed in this order; several print as one batch");
    cmd->add_option("--from-date", o->fromDate, "print the cheques dated from this day (YYYY-MM-DD)")
        ->check(CLI::Validator(checkedDate, "YYYY-MM-DD"));
    cmd->add_option("--to-date", o->toDate, "print the cheques dated up to this day (YYYY-MM-DD)")
        ->check(CLI::Validator(checkedDate, "YYYY-MM-DD"));
    cmd->add_option("--db", o->db, "database file")->capture_default_str();
    cmd->add_option("--mode", o->mode, "print mode (打印模式)")
        ->check(CLI::IsMember({"普通", "特殊"}))
        ->capture_default_str();
    auto* pdf = cmd->add_option("--pdf", o->pdf, "write the cheque to this PDF file");
    auto* printer = cmd->add_option("--printer", o->printer, "print on this printer (default: the current one)");
    pdf->excludes(printer);
    cmd->add_flag(
        "--with-slips", [o](std::int64_t) { o->slips = app::BatchSlips::WithCheques; },
        "print each transfer cheque's deposit slip (进账单) after it");
    cmd->add_flag("--reprint", o->reprint,
                  "print cheques that were printed before again (without it they are refused, naming when and where "
                  "they were printed)");
    addOffsetOption(*cmd, o->offset, "the cheque");
    cmd->callback([o, pdf] {
        o->toPdf = pdf->count() > 0;
        const bool batch = o->numbers.size() > 1 || !o->fromDate.empty() || !o->toDate.empty();
        if (o->numbers.empty() && !batch) throw CLI::ValidationError("NUMBER", "a cheque number or a date range is required");
        // A cheque named twice would print twice in one job, and be journaled
        // twice, without --reprint ever being asked.
        if (const std::optional<std::string> twice = namedTwice(o->numbers))
            throw CLI::ValidationError("NUMBER", "cheque " + *twice + " is named more than once; a batch prints each "
                                                 "cheque once");
        const FilesRead templates(chequeTemplateFiles());
        FilesRead::refuseOutputs({o->pdf});
        if (batch || o->slips != app::BatchSlips::None) printBatch(*o);
        else printCheque(*o);
    });
}};

Registration printDepositSlipCommand{[](CLI::App& root) {
    auto* cmd = root.add_subcommand("print-deposit-slip",
                                    "Print the deposit slips (进账单) of stored transfer cheques, from the "
                                    "templates in the current folder");
    auto o = std::make_shared<PrintChequeOptions>();
    o->slips = app::BatchSlips::Only;
    cmd->add_option("NUMBER", o->numbers, "the cheque numbers (支票号码), printed in this order")->required();
    cmd->add_option("--db", o->db, "database file")->capture_default_str();
    auto* pdf = cmd->add_option("--pdf", o->pdf, "write the slips to this PDF file");
    auto* printer = cmd->add_option("--printer", o->printer, "print on this printer (default: the current one)");
    pdf->excludes(printer);
    addOffsetOption(*cmd, o->offset, "the slips");
    cmd->callback([o, pdf] {
        o->toPdf = pdf->count() > 0;
        if (const std::optional<std::string> twice = namedTwice(o->numbers))
            throw CLI::ValidationError("NUMBER", "cheque " + *twice + " is named more than once");
        const FilesRead templates(chequeTemplateFiles());
        FilesRead::refuseOutputs({o->pdf});
        printBatch(*o);
    });
}};

} // namespace
} // namespace pemvora::cli
