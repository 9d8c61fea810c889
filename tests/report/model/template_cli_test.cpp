// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli resave and dump, run as a user would: a template keeps its bytes
// through resave (all but the modified date-time) and dumps the same; the
// loader's failures reach stderr with exit code 1.

#include "tests/support/cli_process.h"
#include "tests/report/model/template_old_sample.h"
#include "tests/report/model/template_sample.h"
#include "tests/report/model/template_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace pemvora::report::test {
namespace {

using pemvora::clitest::cli;
using pemvora::clitest::CliRun;

std::string readAll(const QString& p)
{
    // Binary mode keeps CR LF pairs and zero bytes exactly as they are stored.
    std::ifstream in(p.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const QString& p, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next command reads it.
    std::ofstream(p.toStdString(), std::ios::binary) << bytes;
}

class TemplateCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAll();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
    RecordingUi ui;
};

TEST_F(TemplateCli, ResaveKeepsEveryByteButTheModifiedTimeAndDumpsTheSame)
{
    TfrReport sample;
    buildSample(sample);
    // A fixed creation time, so the modified date-time is the only part that may differ between
    // in.frf and out.frf.
    sample.Created = DateTime{45000.5};
    sample.SaveToFile(path("in.frf").toStdString());

    const CliRun resave = cli({"resave", path("in.frf"), path("out.frf")});
    ASSERT_EQ(resave.exitCode, 0) << resave.err;
    const std::string in = readAll(path("in.frf")), out = readAll(path("out.frf"));
    ASSERT_EQ(in.size(), out.size());
    // The last eight bytes hold the modified date-time that resave writes anew; every byte before
    // them must match.
    EXPECT_EQ(in.substr(0, in.size() - 8), out.substr(0, out.size() - 8));

    const CliRun first = cli({"dump", path("in.frf")});
    const CliRun second = cli({"dump", path("out.frf")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);

    const nlohmann::json doc = nlohmann::json::parse(first.out);
    EXPECT_EQ(doc["version"], 25);
    EXPECT_EQ(doc["printer"], "Virtual printer");
    EXPECT_EQ(doc["info"]["comment"], "\xE6\x94\xAF\xE7\xA5\xA8");   // GBK turned into UTF-8
    EXPECT_EQ(doc["info"]["author"], "Pemvora");
    const auto& objects = doc["pages"][0]["objects"];
    ASSERT_EQ(objects.size(), 24u + 23u + 2u);
    // The font name comes out converted to UTF-8, like the comment above it.
    EXPECT_EQ(objects[0]["font"]["name"], "\xE5\xAE\x8B\xE4\xBD\x93");
    EXPECT_EQ(objects[1]["frameWidth"], 0.5);
    EXPECT_EQ(objects[23]["alignment"], 16 + 3 + 4);
    EXPECT_EQ(objects[24 + 16]["frameTyp"], bandkind::GroupHeader);
    EXPECT_EQ(objects[47]["graphicKind"], 4);
    // Picture bytes are dumped as an uppercase hex string; only its first three bytes are checked.
    EXPECT_EQ(objects[47]["graphicBytes"].get<std::string>().substr(0, 6), "FFD8FF");
    EXPECT_EQ(objects[48]["class"], "TfrLineView");
    EXPECT_EQ(objects[48]["visible"], true);
    EXPECT_EQ(doc["pages"][1]["type"], 1);
    EXPECT_EQ(doc["dictionary"]["variables"][1], nlohmann::json::array({"Amount", "[dx]"}));
}

TEST_F(TemplateCli, DumpTellsTheVersionTheFileWasWrittenIn)
{
    for (int version : {22, 21}) {
        SCOPED_TRACE(version);
        // oldTemplate writes the sample in an older version; dump must report the version the file
        // actually holds, not the current one.
        writeAll(path("old.frf"), oldTemplate(version));
        const CliRun dump = cli({"dump", path("old.frf")});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(nlohmann::json::parse(dump.out)["version"], version);
    }
    // Saved again, the same report is of the current version.
    ASSERT_EQ(cli({"resave", path("old.frf"), path("new.frf")}).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(cli({"dump", path("new.frf")}).out)["version"], 25);
}

TEST_F(TemplateCli, LoaderFailuresGoToStderrWithExitCode1)
{
    Bytes newer;
    // Version byte 26 is newer than the reader accepts, so dump fails with exit 1 and writes
    // nothing to stdout.
    newer.u8(26).u16(0).u16(0).str("").u8(0xFC);
    writeAll(path("new.frf"), newer.s);
    const CliRun dump = cli({"dump", path("new.frf")});
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_NE(dump.err.find("Unsupported FRF format"), std::string::npos);
    EXPECT_TRUE(dump.out.empty());

    const CliRun resave = cli({"resave", path("new.frf"), path("never.frf")});
    EXPECT_EQ(resave.exitCode, 1);
    // Resave fails while reading, before it writes anything, so no output file appears.
    EXPECT_FALSE(QFile::exists(path("never.frf")));

    // A missing input file is a failure as well, exit 1.
    EXPECT_EQ(cli({"dump", path("missing.frf")}).exitCode, 1);
}

// A template whose object "Year" has a damaged record: every command that reads
// it fails naming the object and writes nothing, so no cheque prints from
// defaults standing in for what the record held, and no save keeps them.
TEST_F(TemplateCli, ADamagedObjectRecordFailsEveryCommandAndWritesNothing)
{
    const std::string songti = "\xCB\xCE\xCC\xE5";   // 宋体 in GBK
    TfrReport made;
    TfrPage& page = made.Pages.Items(made.Pages.Add());
    for (const char* name : {"Year", "Month"}) {
        auto& memo = page.Add<TfrMemoView>();
        memo.Name = name;
        memo.Memo = {"[dx]"};
        memo.Font.Name = songti;
    }
    made.SaveToFile(path("good.frf").toStdString());
    const std::string good = readAll(path("good.frf"));
    // The entry of "Year": kind, page, its end (u32), then its name.
    const std::size_t name = good.find(std::string("\x04\x00Year\x00", 7));
    ASSERT_NE(name, std::string::npos);
    // The four bytes right before the matched pattern hold the entry's end offset.
    const std::size_t end = name - 4;
    // The first length-prefixed copy of the font name after the name Year belongs to Year, because
    // Year was added before Month.
    const std::size_t font = good.find(std::string("\x04\x00", 2) + songti, name);
    ASSERT_NE(font, std::string::npos);

    const CliRun undamaged = cli({"dump", path("good.frf")});
    ASSERT_EQ(undamaged.exitCode, 0) << undamaged.err;
    EXPECT_EQ(nlohmann::json::parse(undamaged.out)["pages"][0]["objects"][0]["font"]["name"], "\xE5\xAE\x8B\xE4\xBD\x93");

    // The first damage replaces the font name's two-byte length with one far larger than what is
    // left of the entry. The second lowers the stored end by 2, so the entry stops halfway through
    // its last four-byte number; a stored 500 would become 498.
    const struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"the font name's length runs past the entry's end", [&](std::string& b) { b.replace(font, 2, "\xF0\xFF"); }},
        {"the entry ends halfway through its last number",
         [&](std::string& b) {
             std::uint32_t stored = 0;
             // Reads the stored end as a little-endian u32: byte 3 first, then bytes 2, 1 and 0
             // are each shifted in below it.
             for (int i = 3; i >= 0; --i) stored = stored * 256 + static_cast<std::uint8_t>(b[end + std::size_t(i)]);
             b.replace(end, 4, Bytes().i32(stored - 2).s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        writeAll(path("damaged.frf"), bytes);
        // Each command that reads the template must fail in the same way: exit 1, the object and
        // its page named on stderr, and empty stdout.
        const QStringList runs[] = {{"dump", path("damaged.frf")},
                                    {"print", path("damaged.frf"), "--pdf", path("out.pdf")},
                                    {"resave", path("damaged.frf"), path("out.frf")}};
        for (const QStringList& args : runs) {
            SCOPED_TRACE(args.front().toStdString());
            const CliRun run = cli(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("Unsupported FRF format\nObject \"Year\" on page 1 cannot be read."), std::string::npos)
                << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
        // Neither the PDF nor the resaved template may exist afterwards, so nothing is produced
        // from a half-read record.
        EXPECT_FALSE(QFile::exists(path("out.pdf")));
        EXPECT_FALSE(QFile::exists(path("out.frf")));
    }
}

TEST_F(TemplateCli, PasswordComesFromTheOption)
{
    TfrReport report;
    report.Pages.Add();
    report.Pages.Items(0).Add<TfrLineView>().Name = "Line1";
    report.PasswordProtected = true;
    report.ReportPassword = "pw";
    report.SaveToFile(path("p.frf").toStdString());

    // With the right password the template is read, and dump shows that it was protected.
    const CliRun right = cli({"dump", path("p.frf"), "--password", "pw"});
    ASSERT_EQ(right.exitCode, 0) << right.err;
    const nlohmann::json doc = nlohmann::json::parse(right.out);
    EXPECT_EQ(doc["info"]["passwordProtected"], true);
    EXPECT_EQ(doc["pages"][0]["objects"].size(), 1u);

    // Without it, or with a wrong one, the template is not read: nothing is
    // printed but the reason, and the command fails.
    for (const QStringList& args : {QStringList{"dump", path("p.frf")},
                                    QStringList{"dump", path("p.frf"), "--password", "wrong"}}) {
        const CliRun refused = cli(args);
        EXPECT_EQ(refused.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(refused.out.empty());
        EXPECT_NE(refused.err.find("Wrong or missing password"), std::string::npos);
    }
    EXPECT_EQ(cli({"resave", path("p.frf"), path("q.frf")}).exitCode, 1);
    // resave takes the password through the same option; without it resave fails.
    EXPECT_EQ(cli({"resave", path("p.frf"), path("q.frf"), "--password", "pw"}).exitCode, 0);
}

} // namespace
} // namespace pemvora::report::test
