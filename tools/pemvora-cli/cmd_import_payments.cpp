// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli import-payments FILE --account ACCOUNT --type cash|transfer
//   [--date DATE] [--dry-run] [--partial] [--add-payees] [--keep-duplicates]
//   [--refused-csv FILE] [--sheet NAME] [--db FILE]:
// reads a payment list (CSV, XLSX or XLS), judges every row and prints one
// tab-separated line per row: the verdict ("ready NUMBER", "question
// unknown-payee", "refused amount,date"), the row in the file, the payee, the
// amount, the purpose, the date and the reasons. The ready rows are stored as
// cheques numbered from the account's cheque books, in one transaction, only
// when every row is ready (or, with --partial, whatever is ready), unless
// --dry-run. Refused rows without --partial, an unreadable file or an unknown
// account fail with exit 1 and nothing stored.

#include "app/data/chequebook.h"
#include "app/data/schema.h"
#include "app/payments/paymentlist.h"
#include "app/statement/statement.h"
#include "platform/file/safe_file.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/files_read.h"
#include "tools/pemvora-cli/gui_session.h"
#include "tools/pemvora-cli/line_fields.h"
#include "tools/pemvora-cli/system_user.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <optional>

namespace {

using namespace pemvora;
using namespace pemvora::app;

struct ImportArgs {
    std::string file;
    std::string account;
    std::string type;
    std::string date;
    std::string sheet;
    std::string refusedCsv;
    std::string db = data::kDatabaseFileName;
    bool dryRun = false;
    bool partial = false;
    bool addPayees = false;
    bool keepDuplicates = false;
};

std::string verdictWord(const PaymentRow& row)
{
    switch (row.verdict()) {
    case Verdict::Ready: return "ready " + row.number;
    case Verdict::Question:
    case Verdict::Refused: {
        std::string words = row.verdict() == Verdict::Question ? "question " : "refused ";
        std::string faults;
        for (const RowFinding& f : row.findings)
            if (faults.find(faultWord(f.fault)) == std::string::npos) faults += (faults.empty() ? "" : ",") + std::string(faultWord(f.fault));
        return words + faults;
    }
    }
    return {};
}

void printRows(const PaymentReview& review)
{
    for (const PaymentRow& row : review.list.rows)
        std::cout << fmt::format("{}\trow {}\t{}\t{}\t{}\t{}\t{}\n", verdictWord(row), row.row, cli::lineField(row.payee),
                                 row.amount ? row.amount->moneyText() : cli::lineField(row.text(PaymentField::Amount)),
                                 cli::lineField(row.purpose), isoDate(row.date.value_or(review.date)), cli::lineField(row.reasons()));
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto a = std::make_shared<ImportArgs>();
    CLI::App* cmd = root.add_subcommand(
        "import-payments", "Read a payment list (CSV, XLSX, XLS) and store its rows as cheques numbered from the cheque book");
    cmd->add_option("FILE", a->file, "the list: a row per payment, 收款单位, 金额, 用途 (日期, 支票号码, 附加信息, 开户银行, 账号)")
        ->required();
    cmd->add_option("--account", a->account, "the paying account's number (帐号), or its bank's name")->required();
    cmd->add_option("--type", a->type, "the cheques' type")->required()->check(CLI::IsMember({"cash", "transfer"}));
    cmd->add_option("--date", a->date, "the issue date of the rows without one (YYYY-MM-DD; default today)");
    cmd->add_flag("--dry-run", a->dryRun, "show the verdicts, store nothing");
    cmd->add_flag("--partial", a->partial, "store the ready rows even when others are refused");
    cmd->add_flag("--add-payees", a->addPayees, "add the payees the payee list lacks (as the window's 是 does)");
    cmd->add_flag("--keep-duplicates", a->keepDuplicates, "pay rows with the same payee and amount each");
    cmd->add_option("--refused-csv", a->refusedCsv, "write the rows not stored, with their reasons, to this CSV file");
    cmd->add_option("--sheet", a->sheet, "the sheet to read (default: the first)");
    cmd->add_option("--db", a->db, "database file")->capture_default_str();
    cmd->callback([a] {
        std::optional<std::chrono::year_month_day> givenDay;
        if (!a->date.empty()) givenDay = cli::dayOption("--date", a->date);
        const int type = a->type == "cash" ? data::kCashCheque : data::kTransferCheque;
        // Payees are measured against the payee boxes of the templates in the
        // current folder, as print-cheque prints from them: text measures need Qt's GUI side.
        cli::ensureGuiSession();
        cli::FilesRead read(cli::chequeTemplateFiles());
        read.add(a->file);
        cli::FilesRead::refuseOutputs({a->refusedCsv});
        try {
            PaymentList list = readPaymentFile(a->file, a->sheet.empty() ? std::nullopt : std::optional(a->sheet));
            data::TData data(a->db);
            PaymentImporter importer(data, [] { return cli::systemUser(); });
            const BankAccount account = findBankAccount(data.ADO1, a->account);
            PaymentChoices choices;
            choices.addEveryPayee = a->addPayees;
            choices.keepEveryDuplicate = a->keepDuplicates;
            const std::chrono::year_month_day day = givenDay.value_or(importer.today());
            // The file for the rows not stored is made before anything is
            // stored: a target that cannot be written fails the import
            // whole, rather than after its cheques are in (and a retry stores
            // them twice).
            std::optional<file::SafeFile> refusedTarget;
            if (!a->refusedCsv.empty()) {
                try {
                    refusedTarget.emplace(QString::fromStdString(a->refusedCsv));
                } catch (const std::exception& e) {
                    throw cli::CommandFailure(fmt::format("nothing was stored: {}", e.what()));
                }
            }
            // The rows not stored are written whole before the cheques'
            // transaction commits, and a failure rolls it back: a command
            // that fails has stored nothing. The file takes its name after.
            const auto writeRefusedBeforeCommit = [&](const PaymentReview& written) {
                if (!refusedTarget || written.count(Verdict::Ready) == written.list.rows.size()) return;
                try {
                    refusedTarget->write(refusedRowsCsv(written));
                    refusedTarget->finishWriting();
                } catch (const std::exception& e) {
                    throw cli::CommandFailure(fmt::format("nothing was stored: the rows not stored cannot be written: {}",
                                                          e.what()));
                }
            };
            PaymentReview review;
            StoredPayments stored;
            if (a->dryRun) review = importer.review(account, type, day, std::move(list), choices);
            else
                stored = importer.importAtOnce(account, type, day, std::move(list), choices, a->partial, review,
                                               writeRefusedBeforeCommit);
            printRows(review);
            const std::size_t ready = review.count(Verdict::Ready), rows = review.list.rows.size();
            // The rows not stored, once what was stored (or not) is said;
            // after a store they were written already, and take their name.
            const auto writeRefused = [&](const std::string& done, bool writtenBeforeCommit = false) {
                if (!refusedTarget || ready == rows) return;
                try {
                    if (!writtenBeforeCommit) refusedTarget->write(refusedRowsCsv(review));
                    refusedTarget->commit();
                } catch (const std::exception& e) {
                    throw cli::CommandFailure(fmt::format("{}; the rows not stored were not written: {}", done, e.what()));
                }
            };
            if (a->dryRun) {
                std::cout << fmt::format("dry run: nothing stored ({} ready, {} to be asked, {} refused of {} rows)\n",
                                         ready, review.count(Verdict::Question), review.count(Verdict::Refused), rows);
                writeRefused("dry run: nothing stored");
                return;
            }
            if (stored.numbers.empty()) {
                const std::string failure =
                    fmt::format("'{}': {} of {} rows are not ready; nothing was stored{}", a->file, rows - ready, rows,
                                ready == 0 ? std::string() : std::string(" (--partial stores the ready rows)"));
                writeRefused(failure);
                throw cli::CommandFailure(failure);
            }
            std::string added;
            for (const std::string& p : stored.payeesAdded) added += (added.empty() ? "" : ", ") + cli::lineField(p);
            std::cout << fmt::format("stored {} cheque(s) of {} rows: {} to {}{}\n", stored.numbers.size(), rows,
                                     stored.numbers.front(), stored.numbers.back(),
                                     added.empty() ? std::string() : "; payees added: " + added);
            std::cout.flush();
            writeRefused(fmt::format("{} cheque(s) were stored", stored.numbers.size()), true);
        } catch (const pemvora::cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
    });
}};

} // namespace
