// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli resave and dump with the other file forms: resave writes what
// OUT's extension names, dump reads new-report templates and dictionary files,
// and wrong names or damaged files end with a message and exit code 2 or 1.

#include "tests/support/cli_process.h"
#include "tests/report/model/template_sample.h"
#include "tests/report/model/template_support.h"

#include "report/model/report_files.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pemvora::report::test {
namespace {

using pemvora::clitest::cli;
using pemvora::clitest::CliRun;

// Each test starts from in.frf, the shared sample saved into a fresh temporary directory; every
// other file a test reads is made from it through the command line or the library's save
// functions.
class ReportFilesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        ASSERT_TRUE(dir.isValid());
        buildSample(sample);
        sample.SaveToFile(path("in.frf"));
    }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QString qpath(const char* name) const { return dir.path() + "/" + name; }
    // Runs dump on a file in the directory and parses its stdout as JSON; a nonzero exit is
    // recorded as a failure, but parsing still runs, so output that is not JSON throws from parse
    // and ends the test there.
    nlohmann::json dump(const char* name)
    {
        const CliRun run = cli({"dump", qpath(name)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }
    QTemporaryDir dir;
    RecordingUi ui;
    TfrReport sample;
};

TEST_F(ReportFilesCli, ResaveWritesTheFormOutNamesAndDumpReadsThemBack)
{
    // Resave from the same .frf into each form; the extension of OUT is the only thing that picks
    // what gets written.
    for (const char* out : {"out.frt", "out.fr3", "out.frd"}) {
        const CliRun run = cli({"resave", qpath("in.frf"), qpath(out)});
        ASSERT_EQ(run.exitCode, 0) << out << run.err;
    }
    // The dictionary file written by resave must hold exactly what SaveDictionaryToBytes makes of
    // the sample's dictionary, byte for byte.
    EXPECT_EQ(LoadBytesFromFile(path("out.frd")), SaveDictionaryToBytes(sample.Dictionary));
    // rfind with position 0 checks for a prefix: the XML export must open with the declaration, a
    // CR LF and the root element.
    EXPECT_EQ(LoadBytesFromFile(path("out.fr3")).rfind("<?xml version=\"1.0\"?>\r\n<TfrReport ", 0), 0u);

    const nlohmann::json original = dump("in.frf");
    const nlohmann::json newReport = dump("out.frt");
    EXPECT_EQ(newReport["version"], 25);
    EXPECT_EQ(newReport["pages"], original["pages"]);
    EXPECT_EQ(newReport["dictionary"], original["dictionary"]);
    // Resaved from a plain template, the new-report template has no description and no picture,
    // which dump shows as an empty array and null.
    EXPECT_EQ(newReport["description"], nlohmann::json::array());
    EXPECT_TRUE(newReport["previewBitmap"].is_null());
    // A dictionary file dumps as an object whose single key is dictionary, holding what the
    // template's dump held under that key.
    EXPECT_EQ(dump("out.frd"), (nlohmann::json{{"dictionary", original["dictionary"]}}));

    // Back from the new-report template and the dictionary file.
    ASSERT_EQ(cli({"resave", qpath("out.frt"), qpath("again.frf")}).exitCode, 0);
    EXPECT_EQ(dump("again.frf")["pages"], original["pages"]);
    // Resaving a dictionary file into another dictionary file must reproduce its bytes exactly.
    ASSERT_EQ(cli({"resave", qpath("out.frd"), qpath("again.frd")}).exitCode, 0);
    EXPECT_EQ(LoadBytesFromFile(path("again.frd")), LoadBytesFromFile(path("out.frd")));

    // A new-report template keeps its description and picture through resave.
    const NewReportTemplateInfo info{{"Cheque", "\xD6\xA7\xC6\xB1"}, {}};
    SaveNewReportTemplateToFile(sample, info, path("described.frt"));
    ASSERT_EQ(cli({"resave", qpath("described.frt"), qpath("copy.frt")}).exitCode, 0);
    // A template saved with a description and a picture keeps both, and every other byte, through
    // resave.
    EXPECT_EQ(LoadBytesFromFile(path("copy.frt")), LoadBytesFromFile(path("described.frt")));
    // dump gives the description back converted, in the same way it converts the report comment of
    // a template, so the second line's bytes differ from the bytes that were saved.
    EXPECT_EQ(dump("copy.frt")["description"], nlohmann::json::array({"Cheque", "\xE6\x94\xAF\xE7\xA5\xA8"}));
}

TEST_F(ReportFilesCli, WrongNamesAreBadUsageAndDamagedFilesFail)
{
    const CliRun wrongOut = cli({"resave", qpath("in.frf"), qpath("out.txt")});
    // An OUT whose extension is none of the four is a usage error, exit 2, and the file is not
    // created.
    EXPECT_EQ(wrongOut.exitCode, 2);
    EXPECT_NE(wrongOut.err.find("OUT must end in .frf, .frt, .fr3 or .frd"), std::string::npos) << wrongOut.err;
    EXPECT_FALSE(QFile::exists(qpath("out.txt")));

    ASSERT_EQ(cli({"resave", qpath("in.frf"), qpath("x.fr3")}).exitCode, 0);
    const CliRun readXml = cli({"dump", qpath("x.fr3")});
    // The XML export can be written but not read: dump refuses it as a usage error, exit 2, rather
    // than as a failed read, exit 1.
    EXPECT_EQ(readXml.exitCode, 2);
    EXPECT_NE(readXml.err.find("cannot be read"), std::string::npos) << readXml.err;

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut.frd", "\x19\xFE\xFF\x02", "The dictionary file is damaged"},
        {"cut.frt", std::string("\x00\x00\x00\x30\x00\x00\x00\x00", 8), "The new-report template is damaged"},
        {"empty.frf", "", "is empty"},
    };
    // Each damaged file must make dump exit 1 with a message naming both the damage and the file
    // and with empty stdout; resave of the same file must also fail and leave no output file
    // behind.
    for (const Case& c : cases) {
        SaveBytesToFile(path(c.name), c.bytes);
        const CliRun run = cli({"dump", qpath(c.name)});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(cli({"resave", qpath(c.name), qpath("never.frf")}).exitCode, 1);
        EXPECT_FALSE(QFile::exists(qpath("never.frf")));
    }
}

} // namespace
} // namespace pemvora::report::test
