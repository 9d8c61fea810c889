// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The print journal: a print is recorded only when its pages went out, with
// the operator, the time, the printer or the file, the template, the offset
// and the values drawn, all or none in one transaction; a cheque printed
// before is printed again only after the operator's yes.
//
// The window's "打印" runs here through the real report component and the
// engine's print run (the preview's print button is played by a preview that
// prints at once), on a printer that exists only in memory or into a PDF file.

#include "app/cheque/batchprint.h"
#include "app/cheque/chequecontroller.h"
#include "app/cheque/chequejournal.h"
#include "app/cheque/chequereport.h"
#include "app/data/chequevoid.h"
#include "app/data/printjournal.h"
#include "app/templates/chequeform.h"
#include "report/canvas/fontmap.h"
#include "report/engine/pdf_export_qt.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/printer/printing_context.h"
#include "report/printer/qt_printer.h"
#include "report/printer/recording_printer.h"
#include "tests/app/datafixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <random>

#include <filesystem>
#include <fstream>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::data::testing;
using pemvora::data::PrintEntry;
using ::testing::HasSubstr;

namespace {

const DateTime kPrintTime = encodeDateTime({2026, 12, 13}, {10, 15, 7, 0});

// A trigger that fails the insert of one cheque number, as a full disk or a
// lost connection would fail it half-way through a journal write.
void failJournalWritesOf(data::Connection& db, const std::string& number)
{
    db.execute("CREATE TRIGGER journal_fails BEFORE INSERT ON print_journal WHEN NEW.cheque_number = '" + number +
               "' BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
}

PrintEntry entry(const std::string& number, const std::string& printer)
{
    PrintEntry e;
    e.chequeNumber = number;
    e.printedAt = "2026-12-13 10:15:07";
    e.operatorName = "admin";
    e.origin = journaltext::kFromWindow;
    e.printer = printer;
    e.templateFile = "/data/carry.frf";
    e.offsetX = 15;
    e.offsetY = -8;
    e.values = R"({"mm":"￥204567"})";
    return e;
}

TEST(PrintJournalTable, RecordsAllOrNoneAndReadsBackInOrder)
{
    TempDir dir;
    data::Connection db;
    db.open(makeDatabase(dir), data::kDatabasePassword);
    failJournalWritesOf(db, "bad");

    // The second of three fails: the first is not left behind as printed.
    std::vector<PrintEntry> failing = {entry("7000", "Office"), entry("bad", "Office"), entry("7001", "Office")};
    EXPECT_THROW(data::appendPrints(db, failing), data::DatabaseError);
    EXPECT_TRUE(data::readPrints(db).empty());
    EXPECT_EQ(failing[0].id, 0) << "an entry that was not stored got a number";

    std::vector<PrintEntry> first = {entry("7000", "Office"), entry("7001", "")};
    first[1].pdfFile = "/tmp/x 한😀.pdf";
    data::appendPrints(db, first);
    std::vector<PrintEntry> again = {entry("7000", "财务室")};
    again[0].printedAt = "2026-12-14 08:00:00";
    data::appendPrints(db, again);

    const std::vector<PrintEntry> all = data::readPrints(db);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ((std::vector<std::int64_t>{all[0].id, all[1].id, all[2].id}), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(all[1].pdfFile, "/tmp/x 한😀.pdf");
    EXPECT_EQ(all[1].printer, "");
    EXPECT_EQ(all[0].offsetX, 15);
    EXPECT_EQ(all[0].offsetY, -8);
    EXPECT_EQ(all[0].values, R"({"mm":"￥204567"})");

    const std::vector<PrintEntry> of7000 = data::readPrints(db, std::string("7000"));
    ASSERT_EQ(of7000.size(), 2u);
    EXPECT_EQ(of7000[1].printer, "财务室");
    const data::PrintCounts counts = data::printCounts(db);
    std::size_t hint = 0;
    EXPECT_EQ((std::vector<int>{counts.of("7000", hint), counts.of("7001", hint), counts.of("7002", hint)}),
              (std::vector<int>{2, 1, 0}));
    const auto last = data::lastPrints(db, {"7000", "7002", "7000"});
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last.at("7000").printedAt, "2026-12-14 08:00:00");
    EXPECT_EQ(printedWhen(last.at("7000")), "2026-12-14 08:00");
    EXPECT_EQ(printedWhere(last.at("7000")), "财务室");
    EXPECT_EQ(printedWhere(all[1]), "PDF: /tmp/x 한😀.pdf");
}

// The look-up that starts where the one before ended answers as a plain map
// does, whatever the order of the numbers asked: in order with gaps, backwards,
// shuffled, repeated, before the first and after the last.
TEST(PrintCountsLookup, AnswersAsAMapInAnyOrderOfAsking)
{
    std::mt19937 random(31);
    std::map<std::string, int> plain;
    std::vector<std::pair<std::string, int>> given;
    for (int i = 0; i < 400; ++i) {
        if (random() % 3 == 0) continue; // a cheque never printed
        const std::string number = fmt::format("{:05}", 100 + i * 2);
        plain[number] = 1 + static_cast<int>(random() % 4);
        given.emplace_back(number, plain[number]);
    }
    given.emplace_back("A-7", 5); // not digits, bytes after them
    given.emplace_back("", 2);    // a number stored empty
    plain["A-7"] = 5;
    plain[""] = 2;
    std::shuffle(given.begin(), given.end(), random); // as a server's collation may give them
    const data::PrintCounts counts(given);

    std::vector<std::string> asked;
    for (int i = 0; i < 1000; ++i) asked.push_back(fmt::format("{:05}", 90 + i));
    std::vector<std::vector<std::string>> orders = {asked, asked, asked, asked};
    std::reverse(orders[1].begin(), orders[1].end());
    std::shuffle(orders[2].begin(), orders[2].end(), random);
    orders[3].insert(orders[3].begin() + 500, {"00103", "00103", "A-7", "", "00100", "9", "A-8", "00101"});
    for (const std::vector<std::string>& order : orders) {
        std::size_t hint = 0;
        for (const std::string& number : order) {
            const auto found = plain.find(number);
            ASSERT_EQ(counts.of(number, hint), found == plain.end() ? 0 : found->second) << "number " << number;
        }
    }
    std::size_t hint = 12345; // beyond the end
    EXPECT_EQ(counts.of("00100", hint), plain["00100"]);
    EXPECT_EQ(data::PrintCounts().of("00100", hint), 0);
}

TEST(PrintJournalText, ValuesAreJsonInTheirOrderAndLinesStayLines)
{
    // Text another program stored may not be UTF-8: it is kept, replaced.
    const std::string json = printedValuesJson({{"dskdw", "北京\"华联\""}, {"dx", "壹元整"}, {"bad", "a\xff"}});
    EXPECT_EQ(json, "{\"dskdw\":\"北京\\\"华联\\\"\",\"dx\":\"壹元整\",\"bad\":\"a\xEF\xBF\xBD\"}");

    PrintEntry e = entry("70\t01\n", "");
    e.id = 4;
    e.pdfFile = "/x/y.pdf";
    e.offsetX = -200;
    e.offsetY = 5;
    e.operatorName = "王\xff";
    EXPECT_EQ(journalLine(e), "4\t2026-12-13 10:15:07\t70 01 \t王\xEF\xBF\xBD\t打印\tPDF: /x/y.pdf\t/data/carry.frf\t"
                              "-20.0,0.5\t{\"mm\":\"￥204567\"}");
    EXPECT_EQ(reprintQuestion(e), "支票“70\t01\n”已于 2026-12-13 10:15 打印到“PDF: /x/y.pdf”,是否再次打印?");
}

TEST(PrintJournalTable, WhatAnotherProgramStoredReadsWithoutFailing)
{
    TempDir dir;
    data::Connection db;
    db.open(makeDatabase(dir), data::kDatabasePassword);
    db.execute("INSERT INTO print_journal VALUES (5, '7000', 'x', '王', '?', NULL, NULL, '', 'abc', 1e300, x'ff00')");
    const std::vector<PrintEntry> rows = data::readPrints(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::make_pair(rows[0].offsetX, rows[0].offsetY), std::make_pair(0, 9999));
    EXPECT_EQ(journalLine(rows[0]).substr(0, 8), "5\tx\t7000");
    // The next print is numbered after what is there.
    std::vector<PrintEntry> next = {entry("7001", "Office")};
    data::appendPrints(db, next);
    EXPECT_EQ(next[0].id, 6);
}

// A journal another program numbered up to the last number: the next print
// is refused and nothing is recorded, rather than numbered below the others
// (where the reprint question would name another print as the last one).
TEST(PrintJournalTable, AJournalNumberedToTheEndTakesNoMorePrints)
{
    TempDir dir;
    data::Connection db;
    db.open(makeDatabase(dir), data::kDatabasePassword);
    db.execute("INSERT INTO print_journal VALUES (9223372036854775807, '7000', '2026-12-13 10:00:00', '王', '打印', "
               "NULL, 'a.pdf', 'carry.frf', 0, 0, '{}')");
    std::vector<PrintEntry> next = {entry("7000", "Office")};
    try {
        data::appendPrints(db, next);
        ADD_FAILURE() << "a print was numbered past the last number";
    } catch (const data::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("no free number left"), std::string::npos) << e.what();
    }
    EXPECT_EQ(data::readPrints(db).size(), 1u);
    EXPECT_EQ(data::lastPrints(db, {"7000"}).at("7000").id, INT64_MAX);
}

TEST(PrintJournalText, ABatchsQuestionNamesFifteenAndCountsTheRest)
{
    TempDir dir;
    data::Connection db;
    db.open(makeDatabase(dir), data::kDatabasePassword);
    std::vector<PrintEntry> printed;
    std::vector<std::string> numbers;
    for (int i = 0; i < 17; ++i) {
        numbers.push_back(std::to_string(8000 + i));
        printed.push_back(entry(numbers.back(), "Office"));
    }
    data::appendPrints(db, printed);
    ChequeJournal journal(db, {}, journaltext::kFromBatch);
    testsupport::RecordingUi ui;
    ui.answers = {ui::Answer::No};
    EXPECT_EQ(askToPrintAgain(ui, journal, numbers), std::optional<bool>(false));
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& text = ui.shown[0].text;
    EXPECT_THAT(text, HasSubstr("以下 17 张支票已经打印过:\n支票“8000”已于 2026-12-13 10:15 打印到“Office”\n"));
    EXPECT_THAT(text, HasSubstr("支票“8014”"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("支票“8015”")));
    EXPECT_THAT(text, HasSubstr("\n……另有 2 张\n是否再次打印?"));
}

// The cheque window's print through the real report component; the preview
// prints at once, as its print button does.
struct WindowPrintFixture : ::testing::Test {
    TempDir dir;
    std::string path;
    testsupport::ScopedRecordingUi ui;
    std::unique_ptr<data::TData> data;
    std::unique_ptr<ChequeController> form;
    std::unique_ptr<ChequeReport> bbdy;
    std::unique_ptr<ChequeJournal> journal;
    bool previewPrints = true;
    std::string previewSavesPdf;   // the preview's Save as PDF into this file, instead of printing
    std::function<void()> whilePreviewShown;   // another seat's step while the operator looks at the pages

    void SetUp() override
    {
        testsupport::testApplication();
        report::loadFontConfiguration();
        report::resetEngine();
        path = dir.file("banck.mdb");
        data::writeChequeDatabase(path, {.demo = true});
        for (const TemplateFamily family : {TemplateFamily::Carry, TemplateFamily::Cash})
            templates::writeTemplate(templates::referenceDescription(), family,
                                     dir.path() / *templateFileName("工商银行", family));
        report::engine().Presenters.Preview = [this](report::TfrReport& report, const std::string&) {
            if (whilePreviewShown) std::exchange(whilePreviewShown, {})();
            if (!previewSavesPdf.empty()) {
                report::TfrPdfExportFilter pdf;
                report::ExportPreparedPages(report, pdf, previewSavesPdf);
            } else if (previewPrints) {
                report::PrintPreparedReport(report, "", 1, true);
            }
        };
        data = std::make_unique<data::TData>(path);
        ASSERT_TRUE(data->login("admin", "579"));
        form = std::make_unique<ChequeController>(ui);
        form->attachData(*data);
        bbdy = std::make_unique<ChequeReport>(*data, ui);
        form->setReportRunner(bbdy.get());
        form->setTemplateFolder(dir.path());
        journal = std::make_unique<ChequeJournal>(
            data->ADO1, [this] { return data->loggedInOperatorName(); }, journaltext::kFromWindow,
            [] { return kPrintTime; });
        form->setJournal(journal.get());
        form->show();
    }
    void TearDown() override
    {
        form->setReportRunner(nullptr);
        report::engine().Presenters.Preview = nullptr;
        report::resetEngine();
        report::resetPrinting(nullptr);
    }
    void onPrinter(report::FakePrinter printer)
    {
        report::resetPrinting(std::make_unique<report::RecordingPrinterBackend>(std::vector{std::move(printer)}));
    }
    std::vector<PrintEntry> journalRows() { return data::readPrints(data->ADO1); }
    void print(const std::string& number)
    {
        ui.shown.clear();
        ui.errors.clear();
        ASSERT_TRUE(form->showCheque(number));
        form->print();
    }
};

TEST_F(WindowPrintFixture, APrintThatWentOutIsRecordedWithWhatItPrinted)
{
    onPrinter({.name = "Office"});
    bbdy->setOffsetOverride(report::PageOffset{15, -8});
    print("10203301");
    EXPECT_TRUE(ui.shown.empty());
    std::vector<PrintEntry> rows = journalRows();
    ASSERT_EQ(rows.size(), 1u);
    const PrintEntry& r = rows[0];
    EXPECT_EQ(r.chequeNumber, "10203301");
    EXPECT_EQ(r.operatorName, "admin");
    EXPECT_EQ(r.origin, "打印");
    EXPECT_EQ(r.printedAt, "2026-12-13 10:15:07");
    EXPECT_EQ(r.printer, "Office");
    EXPECT_EQ(r.pdfFile, "");
    EXPECT_EQ(r.templateFile, (dir.path() / "carry.frf").lexically_normal().string());
    EXPECT_EQ(std::make_pair(r.offsetX, r.offsetY), std::make_pair(15, -8));
    // The sixteen values exactly as the window set them for the template.
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    for (const auto& [name, value] : form->reportVariables()) expected[name] = value;
    EXPECT_EQ(nlohmann::ordered_json::parse(r.values), expected);
    EXPECT_EQ(expected.size(), 16u);
    EXPECT_EQ(expected["mm"], "￥204567");
    EXPECT_EQ(expected["dskdw"], "北京华联商厦有限公司");

    // Into a PDF file: the file's full name, and no offset without one asked for.
    const std::string pdf = dir.file("cash 10203302.pdf");
    report::resetPrinting(std::make_unique<report::PdfPrinterBackend>(QString::fromStdString(pdf)));
    bbdy->setOffsetOverride(std::nullopt);
    print("10203302");
    rows = journalRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].pdfFile, pdf);
    EXPECT_EQ(rows[1].printer, "");
    EXPECT_EQ(std::make_pair(rows[1].offsetX, rows[1].offsetY), std::make_pair(0, 0));
    EXPECT_THAT(rows[1].templateFile, HasSubstr("cash.frf"));
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

// A cheque saved as a PDF file from its preview is an output like a print:
// it is journaled, with the file and no printer's offset.
TEST_F(WindowPrintFixture, APdfSavedFromThePreviewIsJournaledAsAPrint)
{
    onPrinter({.name = "Office"});
    bbdy->setOffsetOverride(report::PageOffset{15, -8});
    previewSavesPdf = dir.file("saved 10203301.pdf");
    print("10203301");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(previewSavesPdf));
    const std::vector<PrintEntry> rows = journalRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].chequeNumber, "10203301");
    EXPECT_EQ(rows[0].pdfFile, previewSavesPdf);
    EXPECT_EQ(rows[0].printer, "");
    EXPECT_EQ(std::make_pair(rows[0].offsetX, rows[0].offsetY), std::make_pair(0, 0));
    EXPECT_EQ(nlohmann::ordered_json::parse(rows[0].values)["mm"], "￥204567");
    // Printed now: the window says so.
    EXPECT_EQ(form->stateText(), "逾期");
}

// The pages a preview shows go out, printed or saved as PDF, only while they
// are still the cheque stored: another seat that changed or voided it while
// they were shown leaves nothing printed, written or journaled, and the
// window shows the cheque as stored now.
TEST_F(WindowPrintFixture, PagesShownGoOutOnlyWhileTheyAreStillTheChequeStored)
{
    onPrinter({.name = "Office"});
    data::Connection otherSeat;
    otherSeat.open(path, data::kDatabasePassword);
    const struct {
        const char* what;
        std::string number;
        std::function<void()> meanwhile;
        bool savesPdf;
        std::string said;
        const char* stateShown;
        double amountShown;
    } cases[] = {
        {"amount changed, then printed", "10203301",
         [&] {
             otherSeat.execute("UPDATE ZPJE SET ZPJE = 9000, row_version = row_version + 1 WHERE zphm = '10203301'");
         },
         false, "支票“10203301”已被其他操作员修改(金额 2,045.67 改为 9,000.00),现已重新读取,未打印!请核对后再打印。",
         "未打印", 9000},
        {"voided, then saved as PDF", "10203302",
         [&] { data::voidStoredCheque(otherSeat, {"10203302", "重复开具", "2026-12-13 10:00:00", "王会计"}); }, true,
         "支票“10203302”已作废,不能打印!", "作废(重复开具)", 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        whilePreviewShown = c.meanwhile;
        previewSavesPdf = c.savesPdf ? dir.file(c.number + ".pdf") : std::string();
        print(c.number);
        std::vector<std::string> said;
        for (const auto& m : ui.shown) said.push_back(m.text);
        EXPECT_EQ(said, std::vector<std::string>{c.said});
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        EXPECT_TRUE(journalRows().empty());
        EXPECT_TRUE(static_cast<const report::RecordingPrinterBackend&>(report::printing().backend()).jobs().empty());
        if (c.savesPdf) {
            EXPECT_FALSE(std::filesystem::exists(previewSavesPdf));
        }
        EXPECT_EQ(form->stateText(), c.stateShown);
        EXPECT_EQ(form->amount(), c.amountShown);
        EXPECT_EQ(form->chequeNumber(), c.number);
    }
}

TEST_F(WindowPrintFixture, WhatDidNotGoOutIsNotRecorded)
{
    // The preview closed without printing; a printer that fails in the job.
    previewPrints = false;
    onPrinter({.name = "Office"});
    print("10203301");
    previewPrints = true;
    onPrinter({.name = "Office", .failAfterPages = 0});
    print("10203301");
    EXPECT_FALSE(ui.shown.empty()) << "the printer's failure was not told";
    EXPECT_TRUE(journalRows().empty());

    // The journal cannot be written: the operator hears that the cheque
    // printed unrecorded, and nothing half is stored.
    onPrinter({.name = "Office"});
    failJournalWritesOf(data->ADO1, "10203301");
    print("10203301");
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_THAT(ui.errors[0], HasSubstr("支票已打印,但打印记录未能写入数据库:"));
    EXPECT_THAT(ui.errors[0], HasSubstr("the disk is full"));
    EXPECT_TRUE(journalRows().empty());
}

// A template file that cannot be read prints nothing and is named: an empty
// one too, which once left the template loaded before in place (this cheque
// then went out on the cash form) or printed a blank page, journaled.
TEST_F(WindowPrintFixture, ATemplateThatCannotBeReadIsNamedAndPrintsNothing)
{
    onPrinter({.name = "Office"});
    print("10203302");   // the cash form is loaded
    ASSERT_EQ(journalRows().size(), 1u);
    const std::string carry = dir.file("carry.frf");
    const std::string whole = readFile(carry);
    const struct {
        const char* file;
        std::string bytes;
        const char* why;
        const char* ending;   // of the loader's words
    } cases[] = {
        {"empty", "", "The template file \"", "carry.frf\" is empty"},
        {"cut short", whole.substr(0, 300), "Unsupported FRF format", ""},
        {"not a template", std::string(4000, '\x5a'), "Unsupported FRF format", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(carry, std::ios::binary | std::ios::trunc) << c.bytes;
        print("10203301");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_THAT(ui.shown[0].text, HasSubstr("工商银行的支票模板文件“carry.frf”已损坏,无法读取,未打印!"));
        EXPECT_THAT(ui.shown[0].text, HasSubstr(std::string("详细信息:") + c.why));
        EXPECT_TRUE(ui.shown[0].text.ends_with(c.ending)) << ui.shown[0].text;
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_EQ(journalRows().size(), 1u) << "something was printed";
    }
    // 打印修改 on it says the same, and opens no designer.
    int designed = 0;
    report::engine().Presenters.Designer = [&designed](report::TfrReport&) { return ++designed; };
    ui.shown.clear();
    form->printModify();
    report::engine().Presenters.Designer = nullptr;
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.shown[0].text, HasSubstr("“carry.frf”已损坏,无法读取,不能修改!"));
    EXPECT_EQ(designed, 0);

    std::ofstream(carry, std::ios::binary | std::ios::trunc) << whole;
    print("10203301");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(journalRows().size(), 2u);
}

TEST_F(WindowPrintFixture, ASecondPrintAsksFirstSayingWhenAndWhere)
{
    onPrinter({.name = "Office"});
    print("10203301");
    ASSERT_EQ(journalRows().size(), 1u);
    EXPECT_TRUE(ui.shown.empty()) << "the first print asked";

    // 否: nothing printed, nothing recorded. 是: printed and recorded again.
    const struct {
        ui::Answer answer;
        std::size_t rows;
    } cases[] = {{ui::Answer::No, 1}, {ui::Answer::Yes, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == ui::Answer::Yes ? "yes" : "no");
        onPrinter({.name = "财务室"});
        const auto& printer = static_cast<const report::RecordingPrinterBackend&>(report::printing().backend());
        ui.answers = {c.answer};
        print("10203301");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "支票“10203301”已于 2026-12-13 10:15 打印到“Office”,是否再次打印?");
        EXPECT_EQ(ui.shown[0].caption, "提示");
        EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(printer.jobs().size(), c.answer == ui::Answer::Yes ? 1u : 0u);
        EXPECT_EQ(journalRows().size(), c.rows);
    }
    // The question names the last print.
    ui.answers = {ui::Answer::No};
    print("10203301");
    EXPECT_THAT(ui.shown.at(0).text, HasSubstr("打印到“财务室”"));
    // Another cheque was never printed: no question.
    print("10203302");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(journalRows().size(), 3u);
}

} // namespace
