// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The register window without a screen: its boxes filter, the footer follows,
// a box that cannot be read is named, 导出 writes what is shown, a
// double-click hands the cheque's number to the cheque window, and 预览 and
// 导出PDF print the rows shown through the register template.

#include "app/windows/registerwindow.h"
#include "app/data/chequestate.h"
#include "tests/app/register_fixture.h"
#include "tests/support/faulty_file_layer.h"
#include "tests/support/recording_ui.h"

#include "report/canvas/fontmap.h"
#include "report/engine/prepared_pages.h"
#include "report/model/engine_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

namespace pemvora::app {
namespace {

using namespace testing;
using data::testing::TempDir;

int argc = 1;
char arg0[] = "register_window_test";
char* argv[] = {arg0, nullptr};

TEST(RegisterWindow, FiltersFromItsBoxesExportsWhatIsShownAndOpensTheChequeDoubleClicked)
{
    QApplication app(argc, argv);
    testsupport::ScopedRecordingUi ui;
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    std::vector<std::string> opened;
    RegisterWindow window(db, [&](std::int64_t, const std::string& number) { opened.push_back(number); });
    window.show();
    EXPECT_EQ(window.model().rowCount(), static_cast<int>(kCheques.size()));

    window.payeeBox->setEditText(QString::fromUtf8("北京华联商厦有限公司"));
    window.fromBox->setText("2008-03-01");
    window.toBox->setText("2008-05-01");
    window.applyFilter();
    EXPECT_EQ(window.model().rowCount(), 2);
    EXPECT_EQ(window.footer->text().toStdString(), "共 2 张  合计 10,045.67");

    // Sorted by amount, the larger first; the export keeps that order. The
    // file is asked for in a file dialog starting in the home folder, and the
    // message says where it went, in full.
    window.model().sort(static_cast<int>(RegisterColumn::Amount), Qt::DescendingOrder);
    const std::string out = dir.file("shown.csv");
    ui.files.push_back(out);
    window.exportShown();
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    ASSERT_EQ(ui.fileAsked.size(), 1u);
    EXPECT_EQ(ui.fileAsked[0].caption, "导出");
    EXPECT_EQ(ui.fileAsked[0].proposed, QDir::home().filePath(QString::fromUtf8("支票登记簿.xlsx")).toStdString());
    EXPECT_EQ(ui.fileAsked[0].filters, (std::vector<std::string>{"Excel 工作簿 (*.xlsx)", "CSV 文件 (*.csv)"}));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, "已导出 2 张支票到 " + out);
    const std::string csv = data::testing::readFile(out);
    const std::size_t first = csv.find("10000007"), second = csv.find("10000001");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(csv.find("10000002"), std::string::npos);

    // Every value shows whole in its column (names and accounts, most of all).
    const QFontMetrics metrics = window.grid->fontMetrics();
    for (int row = 0; row < window.model().rowCount(); ++row)
        for (int c = 0; c < kRegisterColumnCount; ++c) {
            const QString text = window.model().data(window.model().index(row, c), Qt::DisplayRole).toString();
            EXPECT_LE(metrics.horizontalAdvance(text) + 6, window.grid->columnWidth(c)) << text.toStdString();
        }

    emit window.grid->doubleClicked(window.model().index(1, 0));
    EXPECT_EQ(opened, std::vector<std::string>{"10000001"});

    // A date that does not exist: named below, no rows, and 导出 says so instead of writing.
    window.toBox->setText("2008-02-30");
    window.applyFilter();
    EXPECT_EQ(window.model().rowCount(), 0);
    EXPECT_EQ(window.footer->text().toStdString(), "截止日期“2008-02-30”不是有效日期 (YYYY-MM-DD)!");
    window.exportShown();
    EXPECT_EQ(ui.fileAsked.size(), 1u);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, window.footer->text().toStdString());

    // An amount that is none, a range that ends before it starts: named the same way, no rows.
    window.toBox->clear();
    window.minAmountBox->setText(QString::fromUtf8("１２３abc"));
    window.applyFilter();
    EXPECT_EQ(window.footer->text().toStdString(), "最小金额“１２３abc”不是金额!");
    window.minAmountBox->clear();
    window.fromBox->setText("2008-12-31");
    window.toBox->setText("2008-01-01");
    window.applyFilter();
    EXPECT_EQ(window.model().rowCount(), 0);
    EXPECT_EQ(window.footer->text().toStdString(), "起始日期“2008-12-31”晚于截止日期“2008-01-01”!");
    window.fromBox->setText("2008-03-01");

    // A name without its kind is a workbook; the dialog starts where the last
    // file went.
    window.toBox->clear();
    window.applyFilter();
    ui.files.push_back(dir.file("全部"));
    window.exportShown();
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    ASSERT_EQ(ui.fileAsked.size(), 2u);
    EXPECT_EQ(ui.fileAsked[1].proposed, dir.file("支票登记簿.xlsx"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("全部.xlsx")));
    EXPECT_EQ(ui.shown.back().text, fmt::format("已导出 {} 张支票到 {}", window.model().rowCount(), dir.file("全部.xlsx")));

    // An export that cannot be written is named with the reason; the window goes on.
    ui.files.push_back(dir.file("no/such/folder/x.xlsx"));
    window.exportShown();
    EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
    EXPECT_EQ(ui.shown.back().text,
              fmt::format("“{}”所在的文件夹不存在,无法写入!", dir.file("no/such/folder/x.xlsx")));
}

// A full or read-only disk, a file not allowed, or another failure of the
// system, while 导出 or 导出PDF writes: said in a 提示 box as the other
// messages are, in words where there are some, and no file is left.
TEST(RegisterWindow, AFileThatCannotBeWrittenIsToldWithTheReason)
{
    QApplication app(argc, argv);
    testsupport::ScopedRecordingUi ui;
    TempDir dir;
    data::Connection db;
    db.open(makeRegisterDatabase(dir), data::kDatabasePassword);
    RegisterWindow window(db, [](std::int64_t, const std::string&) {});
    window.show();
    using file::test::FileCall;
    const struct {
        const char* name;
        int code;
        std::string told;   // {} the file
    } cases[] = {
        {"满.csv", ENOSPC, "磁盘空间不足,无法写入“{}”!"},
        {"满.xlsx", ENOSPC, "磁盘空间不足,无法写入“{}”!"},
        {"满.pdf", ENOSPC, "磁盘空间不足,无法写入“{}”!"},
        {"只读.csv", EROFS, "“{}”所在的磁盘是只读的,无法写入!"},
        {"只读.pdf", EROFS, "“{}”所在的磁盘是只读的,无法写入!"},
        {"无权.xlsx", EACCES, "没有写入“{}”的权限,无法写入!"},
        {"坏.csv", EIO, "无法写入“{}”:Input/output error!"},
        {"坏.pdf", EIO, "无法写入“{}”:Input/output error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        file::test::FaultyFileLayer full(FileCall::Write, 1, c.code);
        const file::ScopedFileLayer faulty(full);
        ui.files.push_back(path);
        if (QString::fromUtf8(c.name).endsWith(".pdf")) window.pdfShown();
        else window.exportShown();
        EXPECT_TRUE(full.failed());
        EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back().text, fmt::format(fmt::runtime(c.told), path));
        EXPECT_EQ(ui.shown.back().caption, "提示");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// 作废... voids the cheque as its row shows it: one another seat changed
// since the list was read, before 作废 or while the reason is typed, is not
// voided, and the list is read again; asked once more, it is voided.
TEST(RegisterWindow, AVoidVoidsOnlyTheChequeAsTheListShowsIt)
{
    QApplication app(argc, argv);
    struct SeatUi : testsupport::ScopedRecordingUi {
        std::function<void()> meanwhile;
        std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override
        {
            if (meanwhile) std::exchange(meanwhile, {})();
            return RecordingUi::input(caption, prompt, initial);
        }
    } ui;
    TempDir dir;
    const std::string path = makeRegisterDatabase(dir);
    data::Connection db, otherSeat;
    db.open(path, data::kDatabasePassword);
    otherSeat.open(path, data::kDatabasePassword);
    RegisterWindow window(db, [](std::int64_t, const std::string&) {});
    window.setOperatorName([] { return std::string("admin"); });
    window.show();
    const auto changeAmount = [&](double amount) {
        otherSeat.execute("UPDATE ZPJE SET ZPJE = ?, row_version = row_version + 1 WHERE zphm = '10000002'",
                          {Value(amount)});
    };
    const auto selectSecondRow = [&] {
        window.grid->setCurrentIndex(window.model().index(1, 0));
        ASSERT_EQ(window.model().index(1, 0).data().toString().toStdString(), "10000002");
    };
    const std::string changed = "支票“10000002”已被其他操作员修改,现已重新读取,未作废!请核对后再作废。";
    const std::string question = "支票“10000002”作废后不能恢复,也不能再打印。确定作废吗?";
    const struct {
        const char* what;
        std::function<void()> before, whileTyped;
        std::vector<std::string> said;
        std::size_t reasonsAsked;
        const char* amountListed;
    } cases[] = {
        {"before 作废", [&] { changeAmount(9000); }, {}, {changed}, 0, "9,000.00"},
        {"while the reason is typed", {}, [&] { changeAmount(9100); }, {question, changed}, 1, "9,100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selectSecondRow();
        if (c.before) c.before();
        ui.meanwhile = c.whileTyped;
        ui.shown.clear();
        ui.asked.clear();
        ui.inputs = {std::string("金额写错")};
        ui.answers = {ui::Answer::Yes};
        window.voidSelected();
        std::vector<std::string> said;
        for (const auto& m : ui.shown) said.push_back(m.text);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(ui.asked.size(), c.reasonsAsked);
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_EQ(data::chequeStatus(db, "10000002").state, data::ChequeState::Unprinted);
        // The list shows what is stored now.
        EXPECT_EQ(window.model().index(1, static_cast<int>(RegisterColumn::Amount)).data().toString().toStdString(),
                  c.amountListed);
    }
    selectSecondRow();
    ui.shown.clear();
    ui.inputs = {std::string("金额写错")};
    ui.answers = {ui::Answer::Yes};
    window.voidSelected();
    EXPECT_EQ(data::chequeStatus(db, "10000002").voidReason, "金额写错");
}

// The text of a PDF file as laid out, blanks removed.
std::string pdfText(const TempDir& dir, const std::string& pdf)
{
    const std::string txt = dir.file("pdf.txt");
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return "(no text)";
    std::string text;
    for (char c : data::testing::readFile(txt))
        if (c != ' ') text += c;
    return text;
}

TEST(RegisterWindow, PrintsTheRowsAndTheFilterShown)
{
    QApplication app(argc, argv);
    report::loadFontConfiguration();
    testsupport::ScopedRecordingUi ui;
    TempDir dir;
    const std::string path = makeRegisterDatabase(dir);
    data::testing::runSql(path, {"DELETE FROM USE_DW", "INSERT INTO USE_DW (uses_dwmc) VALUES ('北京瑞丰科技有限公司')"});
    data::Connection db;
    db.open(path, data::kDatabasePassword);
    RegisterWindow window(db, {});
    window.setTemplateFolder(dir.path());   // no register.frf there: the built-in template
    window.show();
    window.payeeBox->setEditText(QString::fromUtf8("北京华联商厦有限公司"));
    window.applyFilter();
    window.model().sort(static_cast<int>(RegisterColumn::Amount), Qt::DescendingOrder);
    ASSERT_EQ(window.model().rowCount(), 3);   // 10000007, 10000001, and 10000010 without an amount first

    // In the order shown; by date under monthly subtotals.
    for (const bool months : {false, true}) {
        SCOPED_TRACE(months ? "按月小计" : "as shown");
        window.monthTotalsBox->setChecked(months);
        const std::string pdf = dir.file(months ? "months.pdf" : "shown.pdf");
        ui.files.push_back(pdf);
        window.pdfShown();
        ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
        EXPECT_EQ(ui.fileAsked.back().filters, std::vector<std::string>{"PDF 文件 (*.pdf)"});
        EXPECT_EQ(ui.shown.back().text, "已将支票登记簿 (1 页) 导出到 " + pdf);
        const std::string text = pdfText(dir, pdf);
        EXPECT_NE(text.find("北京瑞丰科技有限公司支票登记簿"), std::string::npos) << text;
        EXPECT_NE(text.find("收款单位北京华联商厦有限公司"), std::string::npos) << text;
        EXPECT_NE(text.find("合计3张10,045.67"), std::string::npos) << text;
        EXPECT_EQ(text.find("10000002"), std::string::npos);
        const std::size_t march = text.find("10000001"), may = text.find("10000007");
        ASSERT_NE(march, std::string::npos);
        ASSERT_NE(may, std::string::npos);
        EXPECT_EQ(march < may, months);
        EXPECT_EQ(text.find("2008年05月小计1张8,000.00") != std::string::npos, months) << text;
    }

    // 预览 hands the prepared pages to the preview.
    int previewed = 0;
    report::engine().Presenters.Preview = [&](report::TfrReport& report, const std::string&) {
        previewed = report::PreparedPages(report).Count();
    };
    window.previewShown();
    report::engine().Presenters.Preview = nullptr;
    EXPECT_EQ(previewed, 1);
    EXPECT_TRUE(ui.errors.empty());

    // 打印 where no printer is installed: said so, and a PDF file offered instead.
    ui.answers = {ui::Answer::Yes};
    ui.files.push_back(dir.file("printed"));
    window.printShown();
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[ui.shown.size() - 2].text, "没有安装打印机,支票登记簿无法打印。\n是否改为打印到 PDF 文件?");
    EXPECT_EQ(ui.shown.back().text, "已将支票登记簿 (1 页) 导出到 " + dir.file("printed.pdf"));
    EXPECT_NE(pdfText(dir, dir.file("printed.pdf")).find("合计3张10,045.67"), std::string::npos);

    // A filter that cannot be read is named instead of printed; a file that
    // cannot be written goes to the error box and leaves nothing.
    window.fromBox->setText("2008-13-01");
    window.applyFilter();
    const std::size_t asked = ui.fileAsked.size();
    window.pdfShown();
    window.previewShown();
    EXPECT_EQ(ui.fileAsked.size(), asked);
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown.back().text, window.footer->text().toStdString());
    window.fromBox->clear();
    window.applyFilter();
    ui.files.push_back(dir.file("no/such/folder/r.pdf"));
    window.pdfShown();
    EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
    EXPECT_EQ(ui.shown.back().text,
              fmt::format("“{}”所在的文件夹不存在,无法写入!", dir.file("no/such/folder/r.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no/such/folder")));
}

} // namespace
} // namespace pemvora::app
