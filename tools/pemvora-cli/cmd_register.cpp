// pemvora-cli register [--from DATE] [--to DATE] [--bank NAME] [--payee NAME]
//   [--purpose NAME] (--csv | --xlsx | --pdf) OUT [--encoding utf-8|gbk] [--db FILE]:
// exports the cheque register, filtered as the register window filters it.

#include "app/data/connection.h"
#include "app/data/tdata.h"
#include "app/register/chequeregister.h"
#include "app/register/registerexport.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>
#include <optional>

namespace {

struct RegisterArgs {
    std::string db = pemvora::data::kDatabaseFileName;
    std::string from, to, bank, payee, purpose, search;
    std::string csv, xlsx, pdf;
    std::string encoding = "utf-8";
};

std::optional<pemvora::app::RegisterDate> dateArgument(const std::string& text, const char* option)
{
    if (text.empty()) return std::nullopt;
    const auto d = pemvora::app::parseRegisterDate(text);
    if (!d) throw CLI::ValidationError(option, "not a date of the calendar (YYYY-MM-DD): " + text);
    return d;
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto a = std::make_shared<RegisterArgs>();
    CLI::App* cmd = root.add_subcommand("register", "Export the cheque register, filtered, to CSV or XLSX");
    cmd->add_option("--from", a->from, "issued on or after this day (YYYY-MM-DD)");
    cmd->add_option("--to", a->to, "issued on or before this day (YYYY-MM-DD)");
    cmd->add_option("--bank", a->bank, "bank name or account number");
    cmd->add_option("--payee", a->payee, "payee name");
    cmd->add_option("--purpose", a->purpose, "purpose name");
    cmd->add_option("--search", a->search, "part of the number, payee or purpose");
    auto* csv = cmd->add_option("--csv", a->csv, "write CSV to this file");
    auto* xlsx = cmd->add_option("--xlsx", a->xlsx, "write XLSX to this file");
    auto* pdf = cmd->add_option("--pdf", a->pdf, "write PDF to this file");
    csv->excludes(xlsx)->excludes(pdf);
    xlsx->excludes(pdf);
    cmd->add_option("--encoding", a->encoding, "CSV encoding")
        ->check(CLI::IsMember({"utf-8", "gbk"}))
        ->capture_default_str();
    cmd->add_option("--db", a->db, "database file")->capture_default_str();
    cmd->callback([a, csv, xlsx, pdf] {
        if (csv->count() + xlsx->count() + pdf->count() != 1)
            throw CLI::RequiredError("one of --csv, --xlsx or --pdf");
        if (pdf->count())
            throw CLI::ValidationError("--pdf", "the printed register is not built yet; use --csv or --xlsx");
        using namespace pemvora::app;
        RegisterFilter filter;
        filter.from = dateArgument(a->from, "--from");
        filter.to = dateArgument(a->to, "--to");
        if (!a->bank.empty()) filter.bank = a->bank;
        if (!a->payee.empty()) filter.payee = a->payee;
        if (!a->purpose.empty()) filter.purpose = a->purpose;
        filter.search = a->search;
        try {
            pemvora::data::Connection db;
            db.open(a->db, pemvora::data::kDatabasePassword);
            ChequeRegister reg(db);
            reg.setFilter(filter);
            if (csv->count())
                exportRegisterCsv(reg.rows(), a->csv, a->encoding == "gbk" ? CsvEncoding::Gbk : CsvEncoding::Utf8);
            else
                exportRegisterXlsx(reg.rows(), reg.totals(), a->xlsx);
            std::cout << registerFooterText(reg.totals()) << '\n';
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
    });
}};

} // namespace
