// The register window without a screen: its boxes filter, the footer follows,
// a box that cannot be read is named, 导出 writes what is shown, and a
// double-click hands the cheque's number to the cheque window.

#include "app/windows/registerwindow.h"
#include "tests/app/register_fixture.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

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
    RegisterWindow window(db, [&](const std::string& number) { opened.push_back(number); });
    window.show();
    EXPECT_EQ(window.model().rowCount(), static_cast<int>(kCheques.size()));

    window.payeeBox->setEditText(QString::fromUtf8("北京华联商厦有限公司"));
    window.fromBox->setText("2008-03-01");
    window.toBox->setText("2008-05-01");
    window.applyFilter();
    EXPECT_EQ(window.model().rowCount(), 2);
    EXPECT_EQ(window.footer->text().toStdString(), "共 2 张  合计 10,045.67");

    // Sorted by amount, the larger first; the export keeps that order.
    window.model().sort(static_cast<int>(RegisterColumn::Amount), Qt::DescendingOrder);
    const std::string out = dir.file("shown.csv");
    ui.inputs.push_back(out);
    window.exportShown();
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    const std::string csv = data::testing::readFile(out);
    const std::size_t first = csv.find("10000007"), second = csv.find("10000001");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_EQ(csv.find("10000002"), std::string::npos);

    emit window.grid->doubleClicked(window.model().index(1, 0));
    EXPECT_EQ(opened, std::vector<std::string>{"10000001"});

    // A date that does not exist: named below, no rows, and 导出 says so instead of writing.
    window.toBox->setText("2008-02-30");
    window.applyFilter();
    EXPECT_EQ(window.model().rowCount(), 0);
    EXPECT_EQ(window.footer->text().toStdString(), "截止日期“2008-02-30”不是有效日期 (YYYY-MM-DD)");
    window.exportShown();
    EXPECT_EQ(ui.asked.size(), 1u);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, window.footer->text().toStdString());

    // An export that cannot be written goes to the error box; the window goes on.
    window.toBox->clear();
    window.applyFilter();
    ui.inputs.push_back(dir.file("no/such/folder/x.xlsx"));
    window.exportShown();
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("x.xlsx"), std::string::npos) << ui.errors[0];
}

} // namespace
} // namespace pemvora::app
