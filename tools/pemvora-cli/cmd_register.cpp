// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli register [--from DATE] [--to DATE] [--bank NAME] [--payee NAME]
//   [--purpose NAME] [--status STATE] (--csv | --xlsx | --pdf) OUT [--encoding utf-8|gbk]
//   [--month-totals] [--with-password] [--db FILE]:
// exports the cheque register, filtered as the register window filters it.
// The payment passwords are left out of CSV and XLSX unless --with-password
// asks for them.
// --pdf prints it through the register template (register.frf beside the
// database, else the built-in one) into a PDF file.

#include "app/data/connection.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "app/reconcile/reconciliation.h"
#include "app/register/chequeregister.h"
#include "app/register/registerexport.h"
#include "app/register/registerreport.h"
#include "platform/ui/uiservices.h"
#include "report/model/engine_context.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/files_read.h"
#include "tools/pemvora-cli/gui_session.h"
#include "tools/pemvora-cli/template_session.h"

#include <fmt/format.h>

#include <filesystem>

#include <iostream>
#include <memory>
#include <optional>

namespace {

struct RegisterArgs {
    std::string db = pemvora::data::kDatabaseFileName;
    std::string from, to, bank, payee, purpose, search, status;
    std::string csv, xlsx, pdf;
    std::string encoding = "utf-8";
    bool withPassword = false;
    bool monthTotals = false;
};

// The register printed into a PDF file through the register template.
void writeRegisterPdf(const RegisterArgs& a, pemvora::data::Connection& db, const pemvora::app::ChequeRegister& reg)
{
    using namespace pemvora;
    cli::ensureGuiSession();
    report::resetEngine();
    // A file needs no printer: the pages take the paper the template asks for.
    report::resetPrinting(std::make_unique<report::VirtualPrinterBackend>());
    cli::CollectingUi messages;
    ui::installServices(&messages);
    struct Cleanup {
        ~Cleanup()
        {
            ui::installServices(nullptr);
            report::resetEngine();
            report::resetPrinting(nullptr);
        }
    } cleanup;
    app::RegisterReport printout(reg.rows(), reg.totals(),
                                 {app::registerUnitName(db), app::registerFilterText(reg.filter()), a.monthTotals});
    // The template beside a database file, or in the current folder (as
    // print-cheque takes the cheque templates) for a server's.
    const std::filesystem::path folder = data::isServerAddress(a.db) ? std::filesystem::current_path()
                                                                     : std::filesystem::absolute(a.db).parent_path();
    const cli::FilesRead read({(folder / app::kRegisterTemplateFile).string()});
    cli::FilesRead::refuseOutputs({a.pdf});
    try {
        printout.loadTemplate(folder / app::kRegisterTemplateFile);
    } catch (const app::RegisterPrintError& e) {
        std::string all = e.what();
        for (const std::string& m : messages.messages) all += "\n" + cli::forTerminal(m);
        throw cli::CommandFailure(all);
    }
    const bool prepared = printout.prepare();
    if (!messages.messages.empty()) throw cli::CommandFailure(cli::forTerminal(messages.messages.front()));
    if (!prepared) throw cli::CommandFailure("The register was stopped before its end");
    printout.writePdf(a.pdf);
    const int pages = printout.pageCount();
    std::cout << fmt::format("wrote {} ({} {})\n", a.pdf, pages, pages == 1 ? "page" : "pages");
}

std::optional<pemvora::app::RegisterDate> dateArgument(const std::string& text, const char* option)
{
    if (text.empty()) return std::nullopt;
    const auto d = pemvora::app::parseRegisterDate(text);
    if (!d) throw CLI::ValidationError(option, "not a date of the calendar (YYYY-MM-DD): " + text);
    return d;
}

// A bank name or account number that no bank account has is a mistyped
// argument, not an empty register: refused, naming the accounts there are.
void refuseUnknownBank(pemvora::data::Connection& db, const std::string& bank)
{
    std::string list;
    for (const pemvora::app::BankAccount& account : pemvora::app::bankAccounts(db)) {
        if (account.bank == bank || account.number == bank) return;
        list += (list.empty() ? "" : "; ") + account.shown();
    }
    throw CLI::ValidationError("--bank", fmt::format("no bank account has the name or the number '{}' in '{}'; the "
                                                     "accounts are: {}",
                                                     bank, db.path(), list.empty() ? "none" : list));
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto a = std::make_shared<RegisterArgs>();
    CLI::App* cmd = root.add_subcommand("register", "Export the cheque register, filtered, to CSV or XLSX, or print it to PDF");
    cmd->add_option("--from", a->from, "issued on or after this day (YYYY-MM-DD)");
    cmd->add_option("--to", a->to, "issued on or before this day (YYYY-MM-DD)");
    cmd->add_option("--bank", a->bank, "bank name or account number");
    cmd->add_option("--payee", a->payee, "payee name");
    cmd->add_option("--purpose", a->purpose, "purpose name");
    cmd->add_option("--search", a->search,
                    fmt::format("part of the number, payee or purpose (at most {} characters)",
                                pemvora::app::kMostSearchCharacters))
        ->check(CLI::Validator(
            [](std::string& text) {
                std::size_t characters = 0;
                for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                return characters <= pemvora::app::kMostSearchCharacters
                           ? std::string()
                           : fmt::format("at most {} characters", pemvora::app::kMostSearchCharacters);
            },
            "TEXT"));
    cmd->add_option("--status", a->status,
                    "only cheques in this state: unprinted, printed (within the ten days to present it), expired "
                    "(printed, unpaid, past them), outstanding (printed and unpaid, expired included), paid, void")
        ->check(CLI::IsMember({"unprinted", "printed", "void", "paid", "outstanding", "expired"}));
    auto* csv = cmd->add_option("--csv", a->csv, "write CSV to this file");
    auto* xlsx = cmd->add_option("--xlsx", a->xlsx, "write XLSX to this file");
    // The PDF file is written through the report engine, which names its files in GBK.
    auto* pdf = cmd->add_option("--pdf", a->pdf, "write PDF to this file")->check(pemvora::cli::gbkFileNameCheck());
    csv->excludes(xlsx)->excludes(pdf);
    xlsx->excludes(pdf);
    cmd->add_option("--encoding", a->encoding, "CSV encoding")
        ->check(CLI::IsMember({"utf-8", "gbk"}))
        ->capture_default_str();
    auto* months = cmd->add_flag("--month-totals", a->monthTotals, "PDF: a count and subtotal after each month");
    auto* password = cmd->add_flag("--with-password", a->withPassword,
                                   "CSV, XLSX: add each cheque's payment password (支付密码), left out otherwise");
    cmd->add_option("--db", a->db, "database file")->capture_default_str();
    cmd->callback([a, csv, xlsx, pdf, months, password] {
        if (csv->count() + xlsx->count() + pdf->count() != 1)
            throw CLI::RequiredError("one of --csv, --xlsx or --pdf");
        if (months->count() && !pdf->count()) throw CLI::ValidationError("--month-totals", "goes with --pdf");
        if (password->count() && pdf->count()) throw CLI::ValidationError("--with-password", "goes with --csv or --xlsx");
        using namespace pemvora::app;
        RegisterFilter filter;
        filter.from = dateArgument(a->from, "--from");
        filter.to = dateArgument(a->to, "--to");
        if (filter.from && filter.to && *filter.to < *filter.from)
            throw CLI::ValidationError("--from", fmt::format("{} is after --to {}: no day is in that range",
                                                             filter.from->text(), filter.to->text()));
        if (!a->bank.empty()) filter.bank = a->bank;
        if (!a->payee.empty()) filter.payee = a->payee;
        if (!a->purpose.empty()) filter.purpose = a->purpose;
        filter.search = a->search;
        if (!a->status.empty()) filter.state = stateFilterFromWord(a->status);
        try {
            pemvora::data::Connection db;
            pemvora::data::openAtCurrentLayout(db, a->db);
            if (filter.bank) refuseUnknownBank(db, *filter.bank);
            ChequeRegister reg(db);
            reg.setFilter(filter);
            if (pdf->count())
                writeRegisterPdf(*a, db, reg);
            else if (csv->count())
                exportRegisterCsv(reg.rows(), a->csv, a->encoding == "gbk" ? CsvEncoding::Gbk : CsvEncoding::Utf8,
                                  a->withPassword);
            else
                exportRegisterXlsx(reg.rows(), reg.totals(), a->xlsx, a->withPassword);
            std::cout << registerFooterText(reg.totals()) << '\n';
            if (const std::string states = registerStateTotalsText(reg.totals()); !states.empty())
                std::cout << states << '\n';
        } catch (const CLI::Error&) {
            throw;   // a refused argument: exit 2
        } catch (const pemvora::cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
    });
}};

} // namespace
