// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// pemvora-cli cheque-book add --account ACCOUNT --type cash|transfer --first NUMBER --count N
//   [--taken-on YYYY-MM-DD] [--taken-by NAME] [--db FILE]: registers a cheque book.
// pemvora-cli cheque-book list [--account ACCOUNT] [--db FILE]: the books, one
// tab-separated line each: account, type, first, last, used, void, blank.
// ACCOUNT is the account number (帐号) or the bank's name as 帐号设置 lists it.

#include "app/data/chequebook.h"
#include "app/data/schema.h"
#include "app/data/sqlvalue.h"
#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"
#include "tools/pemvora-cli/system_user.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>

namespace {

using namespace pemvora;

struct BookOptions {
    std::string db = data::kDatabaseFileName;
    std::string account, type, first, takenOn, takenBy;
    int count = 0;
};

// The id of the account named by its number or its bank's name; refused when
// none or several accounts answer to it.
int accountId(data::Connection& db, const std::string& account)
{
    data::Statement select =
        db.prepare("SELECT bank_dh, bank_zh FROM BANK WHERE bank_zh = ?1 OR bank_name = ?1 ORDER BY rowid");
    select.bind({Value(account)});
    std::vector<std::pair<int, std::string>> found;
    while (select.step())
        if (select.kind(0) != data::CellKind::Null)
            found.emplace_back(static_cast<int>(select.value(0).toInteger()), select.value(1).toText());
    if (found.empty()) throw cli::CommandFailure(fmt::format("No bank account '{}' in the account list", account));
    if (found.size() > 1 && found[0].first != found[1].first)
        throw cli::CommandFailure(
            fmt::format("Several bank accounts are named '{}': give the account number instead", account));
    return found[0].first;
}

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<BookOptions>();
    CLI::App* cmd = root.add_subcommand("cheque-book", "Register and list the cheque books (支票簿)");
    cmd->require_subcommand(1);

    CLI::App* add = cmd->add_subcommand("add", "Register a book of blank cheque forms of an account");
    add->add_option("--account", o->account, "account number or bank name (帐号设置)")->required();
    add->add_option("--type", o->type, "cash (现金) or transfer (转帐)")
        ->required()
        ->check(CLI::IsMember({"cash", "transfer"}));
    add->add_option("--first", o->first, "the number of its first form")->required();
    add->add_option("--count", o->count, "how many forms it holds (1 to 100)")->required()->transform(cli::decimalNumber());
    add->add_option("--taken-on", o->takenOn, "the day it was taken from the bank (YYYY-MM-DD)");
    add->add_option("--taken-by", o->takenBy, "who took it");
    add->add_option("--db", o->db, "database file")->capture_default_str();
    add->callback([o] {
        data::ChequeBook book;
        book.chequeType = o->type == "cash" ? data::kCashCheque : data::kTransferCheque;
        book.firstNumber = o->first;
        book.formCount = o->count;
        book.takenOn = o->takenOn;
        // A book that no database would take is bad usage, said before the database is opened.
        if (const std::optional<std::string> fault = data::bookFault(book)) throw CLI::ValidationError("cheque-book add", *fault);
        try {
            data::Connection db;
            data::openAtCurrentLayout(db, o->db);
            book.bankId = accountId(db, o->account);
            book.takenBy = o->takenBy;
            book.registeredAt = data::dateTimeToSql(localDateTimeNow());
            book.registeredBy = cli::systemUser();
            data::registerBook(db, book);
            std::cout << fmt::format("registered book {}: {}-{}\n", book.id, book.firstNumber, book.lastNumber());
        } catch (const cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
    });

    CLI::App* list = cmd->add_subcommand("list", "List the cheque books, one tab-separated line each");
    list->add_option("--account", o->account, "only this account's books (number or bank name)");
    list->add_option("--db", o->db, "database file")->capture_default_str();
    list->callback([o] {
        std::vector<data::BookUsage> books;
        try {
            data::Connection db;
            data::openAtCurrentLayout(db, o->db);
            books = data::readBookUsage(db, o->account.empty() ? std::nullopt
                                                              : std::optional<int>(accountId(db, o->account)));
        } catch (const cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw cli::CommandFailure(e.what());
        }
        std::cout << "帐号\t类型\t起始号码\t终止号码\t已用\t作废\t空白\n";
        for (const data::BookUsage& b : books)
            std::cout << fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", b.account, data::chequeTypeName(b.book.chequeType),
                                     b.book.firstNumber, b.book.lastNumber(), b.used, b.voided, b.blank);
    });
}};

} // namespace
