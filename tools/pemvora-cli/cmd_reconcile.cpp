// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli reconcile FILE --account ACCOUNT [--dry-run] [--accept-offers]
//   [--sheet NAME] [--map FIELD=HEADER,...] [--today YYYY-MM-DD] [--db FILE]:
// reads a bank statement (CSV, XLSX or XLS) of the account, matches its lines
// against the account's cheques and prints one line per statement line, tab-
// separated: the finding ("matched NUMBER", "offered NUMBER", "unmatched",
// ...), the row in the file, the date, the debit, the counterparty and the
// reason; then the cheques still outstanding, expired ones first. The lines
// are stored with the exact matches (and, with --accept-offers, the offers)
// unless --dry-run. A file that is damaged or no statement fails with exit 1,
// naming the file, and nothing is stored.

#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "app/reconcile/reconciliation.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/line_fields.h"
#include "tools/pemvora-cli/system_user.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

namespace {

using namespace pemvora;
using namespace pemvora::app;

struct ReconcileArgs {
    std::string file;
    std::string account;
    std::string db = data::kDatabaseFileName;
    std::string sheet;
    std::string map;
    std::string today;
    bool dryRun = false;
    bool acceptOffers = false;
};

std::string findingWord(const Reconciliation& r, const LineMatch& m)
{
    std::string word = outcomeWord(m.outcome);
    if (m.cheque) word += " " + r.cheques[*m.cheque].number;
    else if (m.outcome == MatchOutcome::AlreadyRecorded && r.stored[m.line]) word += " " + r.stored[m.line]->chequeNumber;
    for (std::size_t k = 0; k < m.candidates.size(); ++k)
        word += (k == 0 ? " " : ",") + r.cheques[m.candidates[k]].number;
    return word;
}

void printFindings(const Reconciliation& r, std::span<const std::size_t> confirmed, std::chrono::year_month_day today)
{
    for (const LineMatch& m : r.result.lines) {
        const StatementLine& line = r.statement.lines[m.line];
        std::cout << fmt::format("{}\trow {}\t{}\t{}\t{}\t{}\n", findingWord(r, m), line.row,
                                 line.date ? isoDate(*line.date) : std::string(),
                                 line.debit ? line.debit->moneyText() : std::string(), cli::lineField(line.counterparty),
                                 cli::lineField(m.reason));
    }
    const std::vector<OutstandingCheque> outstanding = r.outstanding(today, confirmed);
    std::cout << fmt::format("outstanding cheques: {}\n", outstanding.size());
    for (const OutstandingCheque& o : outstanding) {
        const ChequeRecord& c = r.cheques[o.cheque];
        const char* when = o.presentation == Presentation::Expired       ? "逾期"
                           : o.presentation == Presentation::ExpiresSoon ? "将逾期"
                                                                         : "";
        std::cout << fmt::format("{}\t{}\t{}\t{}\t{}\n", cli::lineField(c.number), isoDate(c.issued), c.amount.moneyText(),
                                 cli::lineField(c.payee), when);
    }
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto a = std::make_shared<ReconcileArgs>();
    CLI::App* cmd = root.add_subcommand(
        "reconcile", "Match a bank statement (CSV, XLSX, XLS) against an account's cheques and store its lines");
    cmd->add_option("FILE", a->file, "the statement as the bank's online banking exports it")->required();
    cmd->add_option("--account", a->account, "the account's number (帐号), or its bank's name")->required();
    cmd->add_flag("--dry-run", a->dryRun, "show what would be stored, store nothing");
    cmd->add_flag("--accept-offers", a->acceptOffers,
                  "also apply the matches by amount and payee (offered), not only those by number and amount");
    cmd->add_option("--sheet", a->sheet, "the sheet to read (default: the first that names the columns)");
    cmd->add_option("--map", a->map,
                    "the account's own column names, remembered for it: 日期=交易时间,借方=支出 (fields 日期 "
                    "凭证号 借方 贷方 对方户名 摘要, or date reference debit credit counterparty memo)");
    cmd->add_option("--today", a->today, "judge which cheques expired on this day (YYYY-MM-DD) instead of today");
    cmd->add_option("--db", a->db, "database file")->capture_default_str();
    cmd->callback([a] {
        // Checked before anything is read: a wrong day is bad usage.
        const std::chrono::year_month_day givenDay = a->today.empty() ? std::chrono::year_month_day{} : cli::dayOption("--today", a->today);
        std::optional<StatementMapping> given;
        try {
            if (!a->map.empty()) given = parseMappingText(a->map);
        } catch (const ReconcileError& e) {
            throw CLI::ValidationError("--map", e.what());
        }
        try {
            const StatementFile file = readStatementFile(a->file);
            data::Connection db;
            data::openAtCurrentLayout(db, a->db);
            Reconciler reconciler(db, [] { return cli::systemUser(); });
            const BankAccount account = [&] {
                try {
                    return findBankAccount(db, a->account);
                } catch (const ReconcileError& e) {
                    throw CLI::ValidationError("--account", e.what());
                }
            }();
            ReconcileOptions options;
            if (!a->sheet.empty()) options.sheet = a->sheet;
            if (given) options.mapping = mergedMapping(reconciler.storedMapping(account).value_or(StatementMapping{}), *given);
            // Read and stored in one transaction; with --dry-run only read.
            Reconciliation findings;
            std::optional<AppliedReconciliation> applied;
            try {
                if (a->dryRun) findings = reconciler.examine(account, file, options);
                else applied = reconciler.importAtOnce(account, file, options, a->acceptOffers, findings);
            } catch (const ReconcileError& e) {
                if (e.kind() != ReconcileErrorKind::NoHeader) throw;
                std::string headers;
                for (const sheets::Sheet& s : file.workbook.sheets)
                    if (!options.sheet || s.name == *options.sheet) {
                        for (const std::string& h : headerCandidates(s))
                            headers += (headers.empty() ? "" : ", ") + cli::lineField(h);
                        break;
                    }
                throw cli::CommandFailure(fmt::format("{}. Nothing was stored. Where the bank names its columns "
                                                      "otherwise, name them with --map 日期=...,借方=...{}",
                                                      e.what(), headers.empty() ? "" : " (its header may be: " + headers + ")"));
            }
            const std::vector<std::size_t> confirmed = a->acceptOffers ? findings.offers() : std::vector<std::size_t>{};
            printFindings(findings, confirmed, a->today.empty() ? reconciler.today() : givenDay);
            const std::size_t offered = findings.offers().size() - confirmed.size();
            const std::string offers =
                offered == 0 ? std::string()
                             : fmt::format("; {} offered line(s) not applied (--accept-offers applies them)", offered);
            if (!applied) {
                std::size_t paying = 0;
                for (std::size_t i = 0; i < findings.result.lines.size(); ++i) paying += findings.pays(i, confirmed);
                std::cout << fmt::format("dry run: nothing stored ({} new line(s) of {}, {} cheque(s) to be paid{})\n",
                                         findings.newLineCount(), findings.statement.lines.size(), paying, offers);
                return;
            }
            std::string paid;
            for (const std::string& n : applied->paid) paid += (paid.empty() ? ": " : ", ") + n;
            std::cout << fmt::format("stored {} new line(s) of {}; {} cheque(s) paid{}{}{}\n", applied->linesStored,
                                     findings.statement.lines.size(), applied->paid.size(), paid, offers,
                                     applied->mappingStored ? "; the column mapping is remembered for the account" : "");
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
