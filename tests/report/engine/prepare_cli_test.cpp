// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli prepare, run as a user would: a template with a page header and
// a master band over a CSV file of 120 rows, prepared into a .frp file and
// read back with frp-dump; runs that fail say why on stderr with exit 1.

#include "tests/support/cli_process.h"
#include "tests/report/engine/run_fixture.h"

#include "report/script/displayformat.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace pemvora::report::enginetest {
namespace {

using pemvora::clitest::cli;
using pemvora::clitest::CliRun;

// Fixture for the prepare tests: SetUp builds the template in memory, and each test saves it and a
// CSV file into the temporary directory before running the command-line program on them.
class PrepareCli : public RunFixture {
protected:
    // A list: "Page N of M" in a 30-pixel page header, then a row of 18 pixels
    // per record (number, name and amount) in the band area 40..1000.
    void SetUp() override
    {
        // The base fixture's setup runs first; the bands and texts below are added to its page and
        // report.
        RunFixture::SetUp();
        // With the page header's 30 pixels at the top, rows start at 70, and (1000 - 70) / 18 =
        // 51.6, so 51 rows fit on a page and 120 records fill pages of 51, 51 and 18.
        setBandArea(*page, 40, 1000);
        // Two passes let the header show the final page count on the first page, which the list
        // test checks as "Page 1 of 3".
        report.TwoPass = true;
        // The header is printed on the first page as well; the list test expects it as the first
        // object of every page, the first included.
        band(bandkind::PageHeader, 0, 30, "PageHeader1").Flags = flag::OnFirstPage;
        text("Header", 20, 0, {"Page [PAGE#] of [TOTALPAGES]"});
        TfrBandView& rows = band(bandkind::MasterData, 50, 18, "MasterData1");
        // This name is the one the tests give on the command line as --data Data=file.
        rows.SetProperty("DataSource", "Data");
        // The three texts of a row are added in this order, so the dump lists them as number, name
        // and amount, three objects per record after the header.
        text("Number", 20, 50, {"[Data.n]"});
        text("Name", 130, 50, {"[Data.name]"});
        TfrMemoView& amount = text("Amount", 300, 50, {"[Data.amount]"});
        // The custom number format with the pattern below turns an amount such as 120000.5 into
        // "120,000.50".
        amount.DisplayFormat = DisplayFormat{category::Number, kCustomKind, 0, 0}.pack();
        amount.DisplayFormatText = "#,##0.00";
    }

    // Binary mode writes the bytes as given, UTF-8 text included; the temporary stream closes at
    // the end of the statement, so the file is complete before its path is returned.
    QString write(const char* name, const std::string& bytes)
    {
        const QString path = dir.path() + "/" + name;
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }
    // Saves the report as it stands at the call, so a test changes objects first and saves after.
    QString saveTemplate(const char* name)
    {
        const QString path = dir.path() + "/" + name;
        report.SaveToFile(path.toStdString());
        return path;
    }
    // Record n has the number n, a quoted name ending in " n" and the amount n * 1000 + 0.5; for n
    // = 3 the amount field is 3000.5, for n = 120 it is 120000.5.
    static std::string rowsCsv(int count)
    {
        std::string csv = "n,name,amount\n";
        for (int n = 1; n <= count; ++n) csv += std::to_string(n) + ",\"付款人 " + std::to_string(n) + "\"," + std::to_string(n * 1000) + ".5\n";
        return csv;
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(PrepareCli, AListOf120RowsFillsThreePagesOf51Rows)
{
    const QString frf = saveTemplate("list.frf");
    const QString csv = write("rows.csv", rowsCsv(120));
    const QString frp = dir.path() + "/list.frp";
    const CliRun prepared = cli({"prepare", frf, "-o", frp, "--data", "Data=" + csv});
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    // A successful prepare writes nothing to standard output; the prepared report goes only to the
    // -o file.
    EXPECT_EQ(prepared.out, "");

    const CliRun dump = cli({"frp-dump", frp});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto pages = nlohmann::json::parse(dump.out)["pages"];
    ASSERT_EQ(pages.size(), 3u);
    const int rowsPerPage[] = {51, 51, 18};
    int n = 0;
    for (int p = 0; p < 3; ++p) {
        const auto& objects = pages[p]["objects"];
        // One header object, then three objects per row: 1 + 3 * 51 = 154 on each full page, 1 + 3
        // * 18 = 55 on the last.
        ASSERT_EQ(objects.size(), 1u + 3u * static_cast<std::size_t>(rowsPerPage[p]));
        EXPECT_EQ(objects[0]["memo"][0], "Page " + std::to_string(p + 1) + " of 3");
        // The header band sits at 0 in the band area, which starts at 40.
        EXPECT_EQ(objects[0]["top"], 40);
        for (int r = 0; r < rowsPerPage[p]; ++r) {
            ++n;
            const auto& number = objects[1 + 3 * r];
            ASSERT_EQ(number["memo"][0], std::to_string(n));
            // Row r of a page lies below the 30-pixel header: 40 + 30 + 18 * r.
            EXPECT_EQ(number["top"], 70 + 18 * r) << "row " << n;
            EXPECT_EQ(objects[2 + 3 * r]["memo"][0], "付款人 " + std::to_string(n));
        }
    }
    // Object 3 + 3 * 17 is the amount of the 18th row on the third page, record 51 + 51 + 18 =
    // 120; its 120000.5 is shown with grouping and two decimals.
    EXPECT_EQ(pages[2]["objects"][3 + 3 * 17]["memo"][0], "120,000.50");
}

TEST_F(PrepareCli, VariablesFromTheCommandLineReachTheTexts)
{
    // The header is changed before the template is saved, so the saved file uses the two
    // variables.
    page->FindObject("Header")->Memo = {"[title] [count]"};
    // Arguments of the form name=value after the data source become report variables.
    const CliRun prepared = cli({"prepare", saveTemplate("list.frf"), "-o", dir.path() + "/list.frp", "--data",
                                 "Data=" + write("rows.csv", rowsCsv(2)), "title=支票清单", "count=2"});
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    const CliRun dump = cli({"frp-dump", dir.path() + "/list.frp"});
    EXPECT_EQ(nlohmann::json::parse(dump.out)["pages"][0]["objects"][0]["memo"][0], "支票清单 2");
}

TEST_F(PrepareCli, AFailingRunPrintsTheErrorTextAndWritesNothing)
{
    // An expression cut off after "+" cannot be calculated, so the run fails on the Name object.
    page->FindObject("Name")->Memo = {"[1 + ]"};
    const QString frp = dir.path() + "/bad.frp";
    const CliRun run = cli({"prepare", saveTemplate("bad.frf"), "-o", frp, "--data", "Data=" + write("rows.csv", rowsCsv(3))});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with a start of 0 can only match at position 0, so this checks that stderr begins with
    // the message, which names the expression, the template file and the object.
    EXPECT_EQ(run.err.rfind("An error occured during calculating\n[1 + ]\n\nReport: bad.frf\nObject: Name\n\n", 0), 0u)
        << run.err;
    // The failed run leaves no output file behind.
    EXPECT_FALSE(QFile::exists(frp));
}

TEST_F(PrepareCli, BadDataIsRefused)
{
    const QString frf = saveTemplate("list.frf");
    const QString frp = dir.path() + "/list.frp";
    // The second line has one field where the first line names two columns.
    const CliRun badCsv = cli({"prepare", frf, "-o", frp, "--data", "Data=" + write("bad.csv", "n,name\n1\n")});
    EXPECT_EQ(badCsv.exitCode, 1);
    EXPECT_EQ(badCsv.err, "CSV line 2: 1 fields, but the first line names 2 columns\n");
    const CliRun missing = cli({"prepare", frf, "-o", frp, "--data", "Data=" + dir.path() + "/none.csv"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open the CSV file"), std::string::npos) << missing.err;
    // A --data value with no name and "=" exits with 2, apart from the 1 of the runs that fail on
    // their input.
    const CliRun noName = cli({"prepare", frf, "-o", frp, "--data", "rows.csv"});
    EXPECT_EQ(noName.exitCode, 2);
    EXPECT_FALSE(QFile::exists(frp));

    // Text GBK cannot hold is converted once for the message: what GBK holds
    // shows as it is, the rest is named by its code point.
    const struct {
        // The file name is relative to the temporary directory and may hold a subdirectory.
        const char* file;
        std::string csv;
        std::string error;
    } cases[] = {
        {"emoji.csv", "n,name\n1,支😀\n", "CSV line 2: The character U+1F600 cannot be written in GBK\n"},
        {"twice.csv", "支票,支票\n1,2\n", "CSV line 1: the column \"支票\" is named twice\n"},
        {"支😀/none.csv", "", "Cannot open the CSV file " + dir.path().toStdString() + "/支U+1F600/none.csv\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A case with no CSV text writes no file, so its path names a file that does not exist;
        // the third case's directory is never created.
        const QString path = c.csv.empty() ? dir.path() + "/" + QString::fromUtf8(c.file) : write(c.file, c.csv);
        const CliRun run = cli({"prepare", frf, "-o", frp, "--data", "Data=" + path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.error);
    }
    EXPECT_FALSE(QFile::exists(frp));
}

} // namespace
} // namespace pemvora::report::enginetest
