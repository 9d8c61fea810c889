// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Batch print: twelve stored cheques over three banks and both types, printed
// into one PDF in the order chosen, each page read back with pdftotext. Every
// template carries a mark naming its own file, so a page shows which template
// printed it. A refused cheque is named with its reason and the others print;
// Cancel leaves whole cheques only; a template on other paper gets its paper.
// Transfer cheques print with their deposit slips, each slip on its own paper.

#include "tests/app/clirun.h"
#include "tests/support/faulty_file_layer.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include "app/cheque/batchprint.h"
#include "app/cheque/batchselection.h"
#include "app/cheque/chequecontroller.h"
#include "app/cheque/chequejournal.h"
#include "app/windows/batchprintwindow.h"
#include "app/data/printjournal.h"
#include "report/canvas/fontmap.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"
#include "report/printer/recording_printer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QPushButton>
#include <QString>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace pemvora::data::testing;
namespace app = pemvora::app;
namespace report = pemvora::report;

namespace {

struct Bank {
    const char* name;
    const char* templateBank;
    const char* suffix;   // of its template files: carry1.frf
};
// The fourth bank's templates are not in the folder.
const Bank kBanks[] = {{"工商银行城西支行", "工商银行", ""},
                       {"建设银行城东支行", "建设银行", "1"},
                       {"农业银行城南支行", "农业银行", "2"},
                       {"信用联社城北分社", "信用联社", "3"}};

// The twelve printable cheques: 7000 + i, on bank i % 3, transfer for
// i / 3 even and cash for odd, dated 2026-12-(i + 1), paid to "单位{i:02}".
constexpr int kCheques = 12;
bool isCash(int i) { return (i / 3) % 2 == 1; }
std::string numberOf(int i) { return std::to_string(7000 + i); }
std::string templateOf(int i)
{
    return fmt::format("{}{}.frf", isCash(i) ? "cash" : "carry", kBanks[i % 3].suffix);
}

std::string sourceFile(const std::string& relative)
{
    return readFile((std::filesystem::path(PEMVORA_SOURCE_ROOT) / relative).string());
}

void replaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    if (at == std::string::npos) throw std::runtime_error("the reference form has no " + what);
    text.replace(at, what.size(), with);
}

// The reference form with one more object per family: its template's file name.
std::string markedLayout(const std::string& suffix, const std::string& paper = "")
{
    std::string layout = sourceFile("app/templates/cheque-form.json");
    if (!paper.empty()) replaceOnce(layout, R"("paper": { "width": 225, "height": 80 })", paper);
    replaceOnce(layout, "\"boxes\": {", "\"boxes\": {\n \"mark\": [60, 72, 120, 78],");
    std::string marks;
    for (const char* family : {"carry", "acarry", "cash"})
        marks += fmt::format(R"("mark_{0}": [{{ "name": "Mark{0}", "box": "mark", "text": "{0}{1}.frf", "font": "Arial", "size": 9 }}],)",
                             family, suffix);
    replaceOnce(layout, "\"parts\": {", "\"parts\": {\n" + marks);
    replaceOnce(layout, R"("carry":  ["body"])", R"("carry":  ["body", "mark_carry"])");
    replaceOnce(layout, R"("acarry": ["body", "stub"])", R"("acarry": ["body", "stub", "mark_acarry"])");
    replaceOnce(layout, R"("cash":   ["body", "stub"])", R"("cash":   ["body", "stub", "mark_cash"])");
    return layout;
}

// The words of one page of a PDF, as the eye reads them.
std::vector<std::string> wordsOfPage(const std::string& pdf, int page)
{
    const std::string out = pdf + ".txt";
    const std::string command = fmt::format("pdftotext -f {0} -l {0} -layout '{1}' '{2}'", page, pdf, out);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("pdftotext failed on " + pdf);
    // CJK fonts share glyphs between ideographs and radicals: read both as the ideograph.
    const std::string text =
        QString::fromStdString(readFile(out)).normalized(QString::NormalizationForm_KC).toStdString();
    std::vector<std::string> words;
    static const std::regex word(R"(\S+)");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) words.push_back(it->str());
    return words;
}

int pageCount(const std::string& pdf)
{
    const std::string out = pdf + ".info";
    if (std::system(("pdfinfo '" + pdf + "' >'" + out + "' 2>&1").c_str()) != 0) return -1;
    std::smatch m;
    const std::string info = readFile(out);
    static const std::regex pages(R"(Pages:\s+(\d+))");
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

bool contains(const std::vector<std::string>& words, const std::string& w)
{
    return std::find(words.begin(), words.end(), w) != words.end();
}

struct ChequeBatchFixture : ::testing::Test {
    static inline TempDir* dir = nullptr;

    static void SetUpTestSuite()
    {
        dir = new TempDir;
        std::vector<std::string> sql = {"INSERT INTO YT (ytmc, ytdh) VALUES ('货款', 1)"};
        for (int b = 0; b < 4; ++b)
            sql.push_back(fmt::format("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('{}', '62220000{}', '{}', {})",
                                      kBanks[b].name, b, kBanks[b].templateBank, b + 1));
        // Every payee has its account and bank for the deposit slip but 单位07.
        for (int i = 0; i < 14; ++i)
            sql.push_back(fmt::format("INSERT INTO skdw (skdw, dw_dh, dwjm, dw_zh, dw_yh) VALUES ('单位{0:02}', {1}, 'dw{0}', {2}, {3})",
                                      i, i + 1, i == 7 ? "NULL" : fmt::format("'955880000{:02}'", i),
                                      i == 7 ? "NULL" : fmt::format("'收款银行{:02}'", i)));
        sql.push_back("INSERT INTO USE_DW (uses_dwmc) VALUES ('付款单位')");
        for (int i = 0; i < kCheques; ++i)
            sql.push_back(fmt::format("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                                      "VALUES ({}, '2026-12-{:02} 10:00:00', '{}', {}, {}, 1, {})",
                                      1000 + i, i + 1, numberOf(i), isCash(i) ? 1 : 2, i % 3 + 1, i + 1));
        // 7012 pays from the bank whose templates are missing; 7013 is beyond the form.
        sql.push_back("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                      "VALUES (500, '2026-12-20 10:00:00', '7012', 2, 4, 1, 13)");
        sql.push_back("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
                      "VALUES (100000000, '2026-12-04 10:00:00', '7013', 2, 1, 1, 14)");
        pemvora::data::writeChequeDatabase(dir->file("banck.mdb"), {});
        pemvora::data::Connection db;
        db.open(dir->file("banck.mdb"), pemvora::data::kDatabasePassword);
        for (const std::string& s : sql) db.execute(s);

        // Each bank's three templates, made from the marked form in a folder of their own.
        for (int b = 0; b < 3; ++b) {
            const std::string folder = fmt::format("made{}", b);
            std::filesystem::create_directory(dir->file(folder));
            std::ofstream(dir->file(folder + ".json")) << markedLayout(kBanks[b].suffix);
            const CliRun made = cli(*dir, fmt::format("make-templates {0} --layout {0}.json", folder));
            ASSERT_EQ(made.exitCode, 0) << made.err;
            for (const char* family : {"carry", "acarry", "cash", "deposit"}) {
                const std::string file = fmt::format("{}{}.frf", family, kBanks[b].suffix);
                std::filesystem::copy_file(dir->file(folder + "/" + file), dir->file(file));
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // Every page of the PDF shows its cheque's template mark and payee, in order.
    static void expectPages(const std::string& pdf, const std::vector<int>& cheques)
    {
        ASSERT_EQ(pageCount(pdf), int(cheques.size()));
        for (std::size_t page = 0; page < cheques.size(); ++page) {
            const int i = cheques[page];
            const std::vector<std::string> words = wordsOfPage(pdf, int(page) + 1);
            int marks = 0;
            for (const std::string& w : words) marks += w.ends_with(".frf") ? 1 : 0;
            EXPECT_EQ(marks, 1) << "page " << page + 1;
            EXPECT_TRUE(contains(words, templateOf(i))) << "page " << page + 1 << " should be on " << templateOf(i);
            EXPECT_TRUE(contains(words, fmt::format("单位{:02}", i))) << "page " << page + 1 << " should pay 单位" << i;
        }
    }
};

std::string numbersOf(const std::vector<int>& cheques)
{
    std::string s;
    for (const int i : cheques) {
        if (!s.empty()) s += ' ';
        s += numberOf(i);
    }
    return s;
}

TEST_F(ChequeBatchFixture, TwelveChequesPrintIntoOnePdfInTheOrderChosenEachOnItsTemplate)
{
    const std::vector<int> order = {5, 0, 11, 3, 7, 1, 9, 2, 10, 4, 8, 6};
    const CliRun run = cli(*dir, "print-cheque " + numbersOf(order) + " --pdf batch.pdf");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "printed 12 of 12 cheques to batch.pdf: " + numbersOf(order) + "\n");
    expectPages(dir->file("batch.pdf"), order);

    // The journal has each of them once, in the order printed, into that file.
    const CliRun journal = cli(*dir, "journal");
    ASSERT_EQ(journal.exitCode, 0) << journal.err;
    const std::string where = "\t命令行\tPDF: " + std::filesystem::path(dir->file("batch.pdf")).lexically_normal().string() + "\t";
    std::string printed;
    std::istringstream lines(journal.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find(where) != std::string::npos) printed += (printed.empty() ? "" : " ") + line.substr(line.find('\t', line.find('\t') + 1) + 1, 4);
    EXPECT_EQ(printed, numbersOf(order)) << journal.out;

    // One cheque's prints; a second print of it is refused unless --reprint says so.
    const CliRun one = cli(*dir, "journal --cheque 7005");
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2) << one.out;
    const CliRun again = cli(*dir, "print-cheque 7005 --pdf again.pdf");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("支票“7005”已于 "), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("batch.pdf”,未再次打印!\n(--reprint prints it again)"), std::string::npos) << again.err;
    EXPECT_FALSE(std::filesystem::exists(dir->file("again.pdf")));
    EXPECT_EQ(cli(*dir, "print-cheque 7005 --pdf again.pdf --reprint").exitCode, 0);
    EXPECT_EQ(cli(*dir, "journal --cheque 7005").out.find("again.pdf") != std::string::npos, true);
    EXPECT_EQ(cli(*dir, "journal --db missing.mdb").exitCode, 1);
    EXPECT_EQ(cli(*dir, "journal --cheque").exitCode, 2);
}

// The size of each page of a PDF in whole millimetres.
std::vector<std::pair<int, int>> pageSizes(const std::string& pdf)
{
    const std::string out = pdf + ".sizes";
    if (std::system(("pdfinfo -f 1 -l 999 '" + pdf + "' >'" + out + "' 2>&1").c_str()) != 0) return {};
    const std::string info = readFile(out);
    static const std::regex size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    std::vector<std::pair<int, int>> sizes;
    for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
        sizes.emplace_back(int(std::lround(std::stod((*it)[1]) * 25.4 / 72)), int(std::lround(std::stod((*it)[2]) * 25.4 / 72)));
    return sizes;
}

TEST_F(ChequeBatchFixture, SixTransferChequesPrintWithTheirSlipsEachOnItsOwnPaper)
{
    const std::vector<int> order = {6, 0, 8, 2, 7, 1};
    const CliRun run = cli(*dir, "print-cheque " + numbersOf(order) + " --with-slips --pdf slips.pdf --reprint");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "printed 6 of 6 cheques and 5 of 6 deposit slips to slips.pdf: " + numbersOf(order) +
                           "; slips: 7006 7000 7008 7002 7001\n");
    EXPECT_EQ(run.err.find("journal"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("deposit slip of cheque 7007: 收款单位“单位07”没有账号和开户银行,不能打印进账单!"),
              std::string::npos)
        << run.err;

    // Each cheque, then its slip: the slip on the deposit slip's 210 x 95 mm.
    const std::string pdf = dir->file("slips.pdf");
    std::vector<std::pair<int, int>> expectedSizes;
    int page = 0;
    for (const int i : order) {
        SCOPED_TRACE(numberOf(i));
        const std::vector<std::string> cheque = wordsOfPage(pdf, ++page);
        EXPECT_TRUE(contains(cheque, templateOf(i))) << "page " << page;
        EXPECT_TRUE(contains(cheque, fmt::format("单位{:02}", i))) << "page " << page;
        expectedSizes.emplace_back(225, 80);
        if (i == 7) continue;
        const std::vector<std::string> slip = wordsOfPage(pdf, ++page);
        for (const std::string& w : {fmt::format("单位{:02}", i), fmt::format("955880000{:02}", i),
                                     fmt::format("收款银行{:02}", i), std::string("付款单位"), std::string("转帐支票"),
                                     numberOf(i), std::string(kBanks[i % 3].name)})
            EXPECT_TRUE(contains(slip, w)) << "page " << page << " lacks " << w;
        EXPECT_FALSE(contains(slip, templateOf(i))) << "page " << page;
        expectedSizes.emplace_back(210, 95);
    }
    EXPECT_EQ(pageSizes(pdf), expectedSizes);

    // Cheques printed before, and so not printed again, keep their slips back
    // too: no slip goes out, or into the journal, for a cheque left unprinted.
    const auto journalLines = [&] {
        const std::string out = cli(*dir, "journal").out;
        return std::count(out.begin(), out.end(), '\n');
    };
    const auto journaled = journalLines();
    const CliRun again = cli(*dir, "print-cheque 7006 7000 --with-slips --pdf again.pdf");
    EXPECT_EQ(again.exitCode, 1);
    // Nothing printed: standard output, which lists what printed, stays empty.
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("2 of 2 cheques were not printed"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("deposit slip of cheque 7006: 支票未打印,进账单也不打印!"), std::string::npos) << again.err;
    EXPECT_EQ(journalLines(), journaled);

    // The slips are journaled as slips and are no prints of their cheques.
    const auto counted = [&] {
        pemvora::data::Connection db;
        db.open(dir->file("banck.mdb"), pemvora::data::kDatabasePassword);
        std::size_t hint = 0;
        return pemvora::data::printCounts(db).of("7006", hint);
    };
    const int before = counted();
    const CliRun slipOnly = cli(*dir, "print-deposit-slip 7006 7007 --pdf one-slip.pdf");
    EXPECT_EQ(slipOnly.exitCode, 1);
    EXPECT_EQ(slipOnly.out, "printed 1 of 2 deposit slips to one-slip.pdf: 7006\n");
    EXPECT_EQ(pageSizes(dir->file("one-slip.pdf")), (std::vector<std::pair<int, int>>{{210, 95}}));
    EXPECT_EQ(counted(), before);
    const CliRun journal = cli(*dir, "journal --cheque 7006");
    EXPECT_NE(journal.out.find("\t进账单(命令行)\tPDF: " + std::filesystem::path(dir->file("one-slip.pdf")).lexically_normal().string()),
              std::string::npos)
        << journal.out;
    EXPECT_NE(journal.out.find("/deposit.frf\t"), std::string::npos) << journal.out;
}

TEST_F(ChequeBatchFixture, RefusedChequesAreNamedWithTheirReasonAndTheOthersPrint)
{
    struct Case {
        std::string arguments;
        std::vector<int> printed;
        int total;
        std::string refusal;
    } cases[] = {
        // Eleven and the cheque whose template is missing, in the middle.
        {"7000 7001 7002 7003 7004 7012 7005 7006 7007 7008 7009 7010",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         12,
         "cheque 7012: 找不到信用联社的支票模板文件“carry3.frf”,未打印!"},
        // A date range: by date, the cheque beyond the form among them.
        {"--from-date 2026-12-03 --to-date 2026-12-05", {2, 3, 4}, 4, "cheque 7013: 支票金额最多只能填写 99,999,999.99 元!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(dir->file("refused.pdf"));
        // Each case prints cheques the one before printed: --reprint prints them again.
        const CliRun run = cli(*dir, "print-cheque " + c.arguments + " --pdf refused.pdf --reprint");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(fmt::format("printed {} of {} cheques", c.printed.size(), c.total)),
                  std::string::npos)
            << run.out;
        expectPages(dir->file("refused.pdf"), c.printed);
    }
}

TEST_F(ChequeBatchFixture, ABatchNeedsNumbersOrRealDates)
{
    for (const char* arguments : {"", "--from-date 2026-02-30", "7000 --to-date 2026-1-5"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(cli(*dir, fmt::format("print-cheque {} --pdf none.pdf", arguments)).exitCode, 2);
    }
    const CliRun empty = cli(*dir, "print-cheque --from-date 2030-01-01 --pdf none.pdf");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir->file("none.pdf")));
}

TEST_F(ChequeBatchFixture, AChequeNamedTwiceIsRefusedAndNothingPrintsOrIsJournaled)
{
    const std::string journalBefore = cli(*dir, "journal").out;
    const struct {
        const char* arguments;
        const char* twice;
    } cases[] = {
        {"7008 7008", "7008"},
        {"7003 7008 7004 7008 7003 --reprint", "7008"},
        {"7002 7002 --from-date 2026-12-01 --to-date 2026-12-31", "7002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = cli(*dir, fmt::format("print-cheque {} --pdf twice.pdf", c.arguments));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(fmt::format("cheque {} is named more than once", c.twice)), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir->file("twice.pdf")));
    }
    EXPECT_EQ(cli(*dir, "journal").out, journalBefore);
}

// A number two stored cheques carry (the old program's file may hold one
// twice) names neither: printing by it would print the first, whichever was
// chosen, and journal it under both. It is refused, the others print, and
// voiding it, or listing its history, is refused the same way.
TEST_F(ChequeBatchFixture, ANumberTwoChequesCarryIsRefusedAndTheOthersPrint)
{
    pemvora::data::Connection db;
    db.open(dir->file("banck.mdb"), pemvora::data::kDatabasePassword);
    db.execute("INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) "
               "VALUES (777.77, '2026-12-02 10:00:00', '7006', 2, 1, 1, 1)");
    struct Removed {
        pemvora::data::Connection& db;
        ~Removed() { db.execute("DELETE FROM ZPJE WHERE zphm = '7006' AND ZPJE = 777.77"); }
    } removed{db};
    const std::string journalBefore = cli(*dir, "journal").out;
    std::filesystem::remove(dir->file("shared.pdf"));
    const CliRun run = cli(*dir, "print-cheque 7005 7006 7007 --pdf shared.pdf --reprint");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cheque 7006: 有 2 张支票的号码都是“7006”,无法确定打印哪一张,请先在支票窗口中更正号码!"),
              std::string::npos)
        << run.err;
    expectPages(dir->file("shared.pdf"), {5, 7});
    EXPECT_EQ(cli(*dir, "journal").out.find("7006", journalBefore.size()), std::string::npos);

    const CliRun voided = cli(*dir, "void 7006 --reason 写错");
    EXPECT_EQ(voided.exitCode, 1);
    EXPECT_NE(voided.err.find("有 2 张支票的号码都是“7006”,无法确定作废哪一张"), std::string::npos) << voided.err;

    const CliRun history = cli(*dir, "history 7006");
    EXPECT_EQ(history.exitCode, 1);
    EXPECT_NE(history.err.find("有 2 张支票的号码都是“7006”,无法确定显示哪一张的历史,请先在支票窗口中更正号码!"),
              std::string::npos)
        << history.err;
    EXPECT_EQ(history.out, "");
}

TEST_F(ChequeBatchFixture, TheWindowsListTicksAndOrder)
{
    pemvora::data::TData data(dir->file("banck.mdb"));
    app::BatchSelection selection(data);
    const auto numbers = [&] {
        std::vector<std::string> n;
        for (const auto& r : selection.rows()) n.push_back(r.cheque.number);
        return n;
    };
    EXPECT_EQ(selection.latestDate(), "2026-12-20");
    selection.setRange("2026-12-03", "2026-12-05");
    EXPECT_EQ(numbers(), (std::vector<std::string>{"7002", "7003", "7013", "7004"}));
    selection.tick(2, true);
    selection.tick(3, true);
    EXPECT_TRUE(selection.moveUp(3));
    EXPECT_EQ(selection.chosen(), (std::vector<std::string>{"7004", "7013"}));
    EXPECT_FALSE(selection.moveUp(0));
    EXPECT_FALSE(selection.moveDown(3));
    // A wider range lists more by date and keeps the ticks.
    selection.setRange("2026-12-04", "");
    EXPECT_EQ(numbers().size(), 11u);
    EXPECT_EQ(selection.chosen(), (std::vector<std::string>{"7013", "7004"}));
    selection.tickAll(false);
    EXPECT_TRUE(selection.chosen().empty());
}

// A progress window that presses Cancel the `afterCalls`th time it looks for
// a click while it shows cheque `cancelAt`.
class CancellingWindow : public report::ProgressWindow {
public:
    CancellingWindow(std::string cancelAt, int afterCalls) : cancelAt_(std::move(cancelAt)), afterCalls_(afterCalls) {}
    void SetCaption(const std::string&) override {}
    void SetLabel1(const std::string&) override {}
    void SetLabel2(const std::string& text) override { label2_ = text; }
    bool ShowModalWithTask(report::TfrReport& report, const std::function<void()>& task) override
    {
        report_ = &report;
        task();
        return !report.Terminated;
    }
    void ProcessEvents() override
    {
        if (label2_.find(cancelAt_) != std::string::npos && ++calls_ == afterCalls_) report_->Terminated = true;
    }

private:
    std::string cancelAt_;
    int afterCalls_;
    std::string label2_;
    int calls_ = 0;
    report::TfrReport* report_ = nullptr;
};

TEST_F(ChequeBatchFixture, CancelLeavesWholeChequesOnly)
{
    pemvora::testsupport::testApplication();
    report::loadFontConfiguration();
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Cheque 7004 is shown once while the batch prepares and twice while it
    // prints: before its page and once the page is out.
    struct Case {
        int afterCalls;
        int printed;
    } cases[] = {{1, 0}, {2, 4}, {3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterCalls);
        const std::string pdf = dir->file(fmt::format("cancelled{}.pdf", c.afterCalls));
        report::resetPrinting(std::make_unique<report::PdfPrinterBackend>(QString::fromStdString(pdf)));
        app::BatchResult result;
        {
            pemvora::data::TData data(dir->file("banck.mdb"));
            app::BatchPrint batch(data);
            batch.setTemplateFolder(dir->path());
            CancellingWindow window("7004", c.afterCalls);
            std::vector<std::string> numbers;
            for (const int i : all) numbers.push_back(numberOf(i));
            result = batch.run(numbers, &window);
        }
        report::resetPrinting(nullptr);
        report::resetEngine();
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.refused.empty());
        EXPECT_EQ(int(result.printed.size()), c.printed);
        EXPECT_EQ(int(result.notReached.size()), kCheques - c.printed);
        EXPECT_NE(result.summary().find(fmt::format("共 12 张支票,已打印 {} 张。", c.printed)), std::string::npos)
            << result.summary();
        if (c.printed == 0) EXPECT_FALSE(std::filesystem::exists(pdf));
        else expectPages(pdf, std::vector<int>(all.begin(), all.begin() + c.printed));
    }
}

// Counts the moves and edits of a query: the cheque window's, during a batch.
struct QueryWatch : pemvora::data::DatasetListener {
    int events = 0;
    void stateChanged(pemvora::data::Dataset&) override { ++events; }
    void recordChanged(pemvora::data::Dataset&) override { ++events; }
    void fieldChanged(pemvora::data::Dataset&, int) override { ++events; }
};

// Whatever a batch does (prints, fails on the printer, finds no printer, is
// cancelled), the cheque window stays on the cheque it showed, as it showed
// it: the batch walks a query of its own and never moves the window's row.
TEST_F(ChequeBatchFixture, TheChequeShownStaysShownAndUnchangedWhateverTheBatchDid)
{
    pemvora::testsupport::testApplication();
    report::loadFontConfiguration();
    const auto office = [](int failAfterPages) {
        return [failAfterPages] {
            report::resetPrinting(std::make_unique<report::RecordingPrinterBackend>(
                std::vector<report::FakePrinter>{{.name = "Office", .failAfterPages = failAfterPages}}));
        };
    };
    struct Case {
        const char* what;
        std::function<void()> printer;
        bool cancel;
        std::size_t printed;
    } cases[] = {
        {"printed", office(-1), false, 2},
        {"the printer failed", office(0), false, 0},
        {"no printer", [] { report::resetPrinting(std::make_unique<report::RecordingPrinterBackend>(std::vector<report::FakePrinter>{}, -1)); },
         false, 0},
        {"cancelled", office(-1), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.printer();
        pemvora::data::TData data(dir->file("banck.mdb"));
        pemvora::testsupport::RecordingUi ui;
        app::ChequeController form(ui);
        form.attachData(data);
        form.show();
        ASSERT_TRUE(form.showCheque("7005"));
        const auto shown = [&form] {
            return std::vector<std::string>{form.chequeNumber(), form.field("date").toText(),
                                            form.field("ZPJE").toText(), form.bank(), form.account(),
                                            form.purpose(), form.payee(), form.capitalAmount(), form.capitalDate()};
        };
        const std::vector<std::string> before = shown();
        QueryWatch watch;
        data.ZPJE.addListener(&watch);
        app::BatchResult result;
        {
            app::BatchPrint batch(data);
            batch.setTemplateFolder(dir->path());
            CancellingWindow window("7001", 2);   // after 7000 printed
            result = batch.run({"7000", "7001"}, c.cancel ? &window : nullptr);
        }
        data.ZPJE.removeListener(&watch);
        report::resetPrinting(nullptr);
        report::resetEngine();
        EXPECT_EQ(result.printed.size(), c.printed) << result.summary();
        if (std::string(c.what) == "no printer") {
            EXPECT_EQ(result.failure, "没有安装打印机,未打印!");
        }
        EXPECT_EQ(watch.events, 0) << "the batch moved or edited the cheque window's row";
        EXPECT_EQ(shown(), before);
        EXPECT_FALSE(form.hasUnsavedChanges());
        EXPECT_EQ(data.ZPJE.state(), pemvora::data::DatasetState::Browse);
        // 退出 asks only the quit question: nothing to save.
        ui.answers = {pemvora::ui::Answer::No};
        EXPECT_FALSE(form.mayQuit());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "您确定要退出管理系统吗？     ");
    }
}

} // namespace

namespace {

TEST_F(ChequeBatchFixture, ATemplateOnOtherPaperGetsItsPaperANewJobOnAPrinterTheSameFileForAPdf)
{
    pemvora::testsupport::testApplication();
    report::loadFontConfiguration();
    // The same templates, but 建设银行's carry form is 230 x 100 mm.
    const std::string folder = dir->file("mixed");
    std::filesystem::create_directory(folder);
    for (int b = 0; b < 3; ++b)
        for (const char* family : {"carry", "acarry", "cash"}) {
            const std::string file = fmt::format("{}{}.frf", family, kBanks[b].suffix);
            if (file != "carry1.frf") std::filesystem::copy_file(dir->file(file), folder + "/" + file);
        }
    std::filesystem::create_directory(dir->file("made-other"));
    std::ofstream(dir->file("made-other.json")) << markedLayout("1", R"("paper": { "width": 230, "height": 100 })");
    const CliRun made = cli(*dir, "make-templates made-other --layout made-other.json");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::filesystem::copy_file(dir->file("made-other/carry1.frf"), folder + "/carry1.frf");

    const std::vector<std::string> numbers = {"7000", "7001", "7002", "7003"};
    const auto print = [&] {
        pemvora::data::TData data(dir->file("banck.mdb"));
        app::BatchPrint batch(data);
        batch.setTemplateFolder(folder);
        return batch.run(numbers);
    };

    // A printer: a job per run of pages on the same paper.
    auto recording = std::make_unique<report::RecordingPrinterBackend>(
        std::vector<report::FakePrinter>{{.name = "Office", .offsetX = 50, .offsetY = 50}});
    const report::RecordingPrinterBackend& printer = *recording;
    report::resetPrinting(std::move(recording));
    EXPECT_EQ(print().printed, numbers);
    std::vector<std::vector<int>> widths;   // per job, the paper width of each page
    for (const auto& job : printer.jobs()) {
        EXPECT_TRUE(job.ended);
        // Each job of the batch by a name of its own, so a queue writing files keeps them all.
        EXPECT_EQ(job.title.toStdString(),
                  widths.empty() ? std::string("批量打印 4 张") : fmt::format("批量打印 4 张 ({})", widths.size() + 1));
        widths.emplace_back();
        for (const auto& page : job.pages) widths.back().push_back(page.settings.paperWidth);
    }
    EXPECT_EQ(widths, (std::vector<std::vector<int>>{{2250}, {2300}, {2250, 2250}}));

    // A PDF file: one file, each page on its paper.
    const std::string pdf = dir->file("mixed.pdf");
    report::resetPrinting(std::make_unique<report::PdfPrinterBackend>(QString::fromStdString(pdf)));
    EXPECT_EQ(print().printed, numbers);
    report::resetPrinting(nullptr);
    report::resetEngine();
    EXPECT_EQ(pageCount(pdf), 4);
    ASSERT_EQ(std::system(("pdfinfo -f 1 -l 4 '" + pdf + "' >'" + pdf + ".info'").c_str()), 0);
    const std::string sizes = readFile(pdf + ".info");
    for (const char* expected : {"Page    1 size:  638 x 227 pts", "Page    2 size:  652 x 283 pts",
                                 "Page    3 size:  638 x 227 pts", "Page    4 size:  638 x 227 pts"})
        EXPECT_NE(sizes.find(expected), std::string::npos) << expected << " in\n" << sizes;
    EXPECT_TRUE(contains(wordsOfPage(pdf, 2), "carry1.frf"));
}

} // namespace

namespace {

// A journal write that fails for one cheque number, as a full disk would.
void failJournalWritesOf(const std::string& db, const std::string& number)
{
    runSql(db, {"CREATE TRIGGER journal_fails BEFORE INSERT ON print_journal WHEN NEW.cheque_number = '" + number +
                "' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"});
}

TEST_F(ChequeBatchFixture, TheJournalRecordsWholeChequesOnceTheirJobEndedAndOneQuestionCoversThosePrintedBefore)
{
    pemvora::testsupport::testApplication();
    report::loadFontConfiguration();
    // A database of its own with an empty journal: the fixture's other tests
    // print into the shared one, whose journal rows no one may delete (here
    // the rows' protection is dropped on purpose, on the copy only).
    const std::string db = dir->file("journal-test.mdb");
    std::filesystem::copy_file(dir->file("banck.mdb"), db, std::filesystem::copy_options::overwrite_existing);
    runSql(db, {"DROP TRIGGER print_journal_no_delete", "DELETE FROM print_journal"});
    struct Cleanup {
        std::string db;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove(db, ignored);
            report::resetPrinting(nullptr);
            report::resetEngine();
        }
    } cleanup{db};
    pemvora::data::TData data(db);
    app::ChequeJournal journal(data.ADO1, [] { return std::string("出纳"); }, app::journaltext::kFromBatch);
    const auto onOffice = [](int failAfterPages = -1) {
        report::resetPrinting(std::make_unique<report::RecordingPrinterBackend>(
            std::vector<report::FakePrinter>{{.name = "Office", .failAfterPages = failAfterPages}}));
    };
    const auto print = [&](const std::vector<std::string>& numbers, bool printAgain,
                           report::ProgressWindow* window = nullptr) {
        app::BatchPrint batch(data);
        batch.setTemplateFolder(dir->path());
        batch.setJournal(&journal, printAgain);
        batch.setOffsetOverride(report::PageOffset{15, -8});
        return batch.run(numbers, window);
    };
    const auto recorded = [&] {
        std::vector<std::string> numbers;
        for (const auto& e : pemvora::data::readPrints(data.ADO1)) numbers.push_back(e.chequeNumber);
        return numbers;
    };
    using Numbers = std::vector<std::string>;

    // Cancel before 7003's page: the three cheques printed whole are recorded, the rest not.
    onOffice();
    CancellingWindow window("7003", 2);
    const app::BatchResult cancelled = print({"7000", "7001", "7002", "7003", "7004"}, false, &window);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.printed, (Numbers{"7000", "7001", "7002"}));
    const std::vector<pemvora::data::PrintEntry> rows = pemvora::data::readPrints(data.ADO1);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const pemvora::data::PrintEntry& r = rows[std::size_t(i)];
        SCOPED_TRACE(r.chequeNumber);
        EXPECT_EQ(r.chequeNumber, numberOf(i));
        EXPECT_EQ(r.printer, "Office");
        EXPECT_EQ(r.operatorName, "出纳");
        EXPECT_EQ(r.origin, "批量打印");
        EXPECT_EQ(std::filesystem::path(r.templateFile).filename(), templateOf(i));
        EXPECT_EQ(std::make_pair(r.offsetX, r.offsetY), std::make_pair(15, -8));
        EXPECT_NE(r.values.find(fmt::format("\"dskdw\":\"单位{:02}\"", i)), std::string::npos) << r.values;
    }

    // One question for those printed before, each named with when and where.
    pemvora::testsupport::RecordingUi ui;
    ui.answers = {pemvora::ui::Answer::Yes, pemvora::ui::Answer::No, pemvora::ui::Answer::Cancel};
    const Numbers asked = {"7004", "7001", "7000"};
    EXPECT_EQ(app::askToPrintAgain(ui, journal, asked), std::optional<bool>(true));
    EXPECT_EQ(app::askToPrintAgain(ui, journal, asked), std::optional<bool>(false));
    EXPECT_EQ(app::askToPrintAgain(ui, journal, asked), std::nullopt);
    ASSERT_EQ(ui.shown.size(), 3u);
    const std::string when = rows[0].printedAt.substr(0, 16);
    EXPECT_EQ(ui.shown[0].text, fmt::format("以下 2 张支票已经打印过:\n支票“7001”已于 {0} 打印到“Office”\n"
                                            "支票“7000”已于 {0} 打印到“Office”\n是否再次打印?\n"
                                            "“是”全部打印,“否”只打印未打印过的支票,“取消”不打印。",
                                            when));
    EXPECT_EQ(ui.shown[0].buttons, pemvora::ui::Buttons::YesNoCancel);
    EXPECT_EQ(app::askToPrintAgain(ui, journal, {"7004", "7005"}), std::optional<bool>(false));
    EXPECT_EQ(ui.shown.size(), 3u) << "asked about cheques never printed";

    // 否: those printed before are left out, named with where they went; the others print.
    const app::BatchResult leftOut = print({"7001", "7004"}, false);
    EXPECT_EQ(leftOut.printed, Numbers{"7004"});
    ASSERT_EQ(leftOut.refused.size(), 1u);
    EXPECT_EQ(leftOut.refused[0].reason, fmt::format("支票“7001”已于 {} 打印到“Office”,未再次打印!", when));
    // 是: printed and recorded again.
    EXPECT_EQ(print({"7001"}, true).printed, Numbers{"7001"});
    EXPECT_EQ(recorded(), (Numbers{"7000", "7001", "7002", "7004", "7001"}));

    // A job the printer fails is not recorded; nor is a job whose journal
    // write fails half-way, and the batch says so.
    onOffice(1);
    EXPECT_FALSE(print({"7005", "7006"}, false).failure.empty());
    onOffice();
    failJournalWritesOf(db, "7008");
    const app::BatchResult unrecorded = print({"7007", "7008"}, false);
    EXPECT_EQ(unrecorded.printed, (Numbers{"7007", "7008"}));
    EXPECT_NE(unrecorded.journalFailure.find("the disk is full"), std::string::npos) << unrecorded.journalFailure;
    EXPECT_NE(unrecorded.summary().find("支票已打印,但打印记录未能写入数据库:"), std::string::npos);
    EXPECT_EQ(recorded(), (Numbers{"7000", "7001", "7002", "7004", "7001"}));
}

} // namespace

namespace {

// 批量打印 where no printer is installed: the window says so and offers a PDF
// file; taken, the batch prints into it, and the journal names the file.
TEST_F(ChequeBatchFixture, WithoutAPrinterTheWindowOffersAPdfFile)
{
    pemvora::testsupport::testApplication();
    report::loadFontConfiguration();
    const std::string db = dir->file("banck.mdb");
    report::setPdfPrinterBackend([](const QString& file) { return std::make_unique<report::PdfPrinterBackend>(file); });
    struct Cleanup {
        ~Cleanup()
        {
            report::setPdfPrinterBackend(nullptr);
            report::resetPrinting(nullptr);
            report::resetEngine();
        }
    } cleanup;
    report::resetPrinting(nullptr);   // no factory here: the virtual printer alone
    pemvora::testsupport::ScopedRecordingUi ui;
    pemvora::data::TData data(db);
    app::BatchPrintWindow window(data, dir->path(), 0);
    window.selection().setRange("2026-12-01", "2026-12-03");
    window.allButton->click();
    // The journal keeps every print: what this test adds comes after what is there.
    const std::size_t before = pemvora::data::readPrints(data.ADO1).size();

    ui.answers = {pemvora::ui::Answer::No};
    window.printButton->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "没有安装打印机,选中的 3 张支票无法打印。\n是否改为打印到 PDF 文件?");
    EXPECT_TRUE(ui.fileAsked.empty());
    EXPECT_EQ(pemvora::data::readPrints(data.ADO1).size(), before);

    // Yes to the PDF file, and to printing again what an earlier print put out.
    const std::string pdf = dir->file("batch.pdf");
    ui.answers = {pemvora::ui::Answer::Yes, pemvora::ui::Answer::Yes};
    ui.files = {dir->file("batch")};
    window.printButton->click();
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    expectPages(pdf, {0, 1, 2});
    EXPECT_EQ(ui.shown.back().text, "共 3 张支票,已打印 3 张。\n已打印到 " + pdf);
    const std::vector<pemvora::data::PrintEntry> rows = pemvora::data::readPrints(data.ADO1);
    ASSERT_EQ(rows.size(), before + 3);
    for (std::size_t i = before; i < rows.size(); ++i) EXPECT_EQ(rows[i].pdfFile, pdf);
    EXPECT_TRUE(report::noPrinterInstalled());

    // A PDF file the disk has no room for is said in the operator's words,
    // naming the file as chosen; nothing is recorded and no file is left.
    for (const pemvora::file::test::FileCall call :
         {pemvora::file::test::FileCall::Write, pemvora::file::test::FileCall::Sync}) {
        SCOPED_TRACE(pemvora::file::test::nameOf(call));
        const std::string full = dir->file("满.pdf");
        pemvora::file::test::FaultyFileLayer disk(call, 1, ENOSPC);
        const pemvora::file::ScopedFileLayer faulty(disk);
        ui.answers = {pemvora::ui::Answer::Yes, pemvora::ui::Answer::Yes};
        ui.files = {full};
        window.printButton->click();
        EXPECT_TRUE(disk.failed());
        ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
        EXPECT_EQ(ui.shown.back().text,
                  "共 3 张支票,已打印 0 张。\n打印机“PDF file”打印失败:磁盘空间不足,无法写入“" + full + "”!");
        EXPECT_FALSE(std::filesystem::exists(full));
        EXPECT_EQ(pemvora::data::readPrints(data.ADO1).size(), before + 3);
    }
}

} // namespace
