// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli journal [--cheque N] [--db FILE]: the print journal, one print a
// line in the order they were printed, tab-separated: the journal number, the
// time, the cheque number, the operator, how it was printed (打印, 批量打印,
// 命令行), where ("PDF: FILE" or the printer), the template, the offset in
// millimetres (X,Y) and the values as printed (a JSON object). A --cheque
// number that no cheque holds or held fails, as void fails.

#include "app/cheque/chequejournal.h"
#include "app/data/chequehistory.h"
#include "app/data/chequevoid.h"
#include "app/data/printjournal.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "tools/pemvora-cli/command.h"

#include <iostream>
#include <memory>
#include <optional>

namespace {

struct JournalOptions {
    std::string db = pemvora::data::kDatabaseFileName;
    std::optional<std::string> cheque;
};

pemvora::cli::Registration reg{[](CLI::App& root) {
    auto o = std::make_shared<JournalOptions>();
    CLI::App* cmd = root.add_subcommand(
        "journal", "List the print journal: every print of a cheque, one tab-separated line each, oldest first");
    cmd->add_option("--cheque", o->cheque, "only the prints of this cheque number (支票号码)");
    cmd->add_option("--db", o->db, "database file")->capture_default_str();
    cmd->callback([o] {
        std::vector<pemvora::data::PrintEntry> prints;
        try {
            pemvora::data::Connection db;
            pemvora::data::openAtCurrentLayout(db, o->db);
            prints = pemvora::data::readPrints(db, o->cheque);
            // A number no cheque holds, nor ever held: mistyped, not a cheque never printed.
            if (o->cheque && prints.empty() && pemvora::data::chequesNumbered(db, *o->cheque) == 0
                && pemvora::data::readHistory(db, *o->cheque).empty())
                throw pemvora::cli::CommandFailure(pemvora::data::noSuchChequeText(*o->cheque));
        } catch (const pemvora::cli::CommandFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw pemvora::cli::CommandFailure(e.what());
        }
        std::cout << "序号\t打印时间\t支票号码\t操作员\t打印方式\t打印到\t模板\t偏移(毫米)\t打印内容\n";
        for (const auto& p : prints) std::cout << pemvora::app::journalLine(p) << '\n';
    });
}};

} // namespace
