// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli on inputs that once crashed it or answered wrongly: each ends
// with a result, or with exit code 1 and the reason on standard error; a
// value that can never be valid is bad usage, exit code 2, said before any
// work begins.

#include "tests/support/cli_process.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

using pemvora::clitest::cli;
using pemvora::clitest::CliRun;

QString nested(int depth)
{
    return QString(depth, '[') + "1" + QString(depth, ']');
}

void expectFailure(const QStringList& args, const std::string& reason)
{
    SCOPED_TRACE(args.join(' ').left(60).toStdString());
    const CliRun run = cli(args);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_THAT(run.err, HasSubstr(reason));
}

void expectOutput(const QStringList& args, const std::string& out)
{
    SCOPED_TRACE(args.join(' ').toStdString());
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, out + "\n");
}

TEST(CliInputs, UnpairedDoubleQuotesFailWithTheReason)
{
    for (const char* expression : {"\"", "a\"", "1+\"", "\"\"\""})
        expectFailure({"eval", expression}, "Missing closing double quote");
}

TEST(CliInputs, BracketsNestedTenThousandDeepFailWithTheReason)
{
    expectFailure({"eval", nested(10000)}, "nested too deeply");
    expectFailure({"expand", nested(10000)}, "nested too deeply");
    expectOutput({"expand", nested(50)}, "1");
}

TEST(CliInputs, DateFormatsOfNumbersBeyondTheCalendarShowTheNumber)
{
    expectOutput({"expand", "[1e308 #T]"}, "1E308");
    expectOutput({"expand", "[9223372036854775808 #D]"}, "9.22337203685478E18");
}

TEST(CliInputs, ANumberBeyondTheDoubleRangeIsKeptAsText)
{
    expectOutput({"eval", "a", "a=1e400"}, "1e400");
    expectOutput({"expand", "[a]", "a=-1e400"}, "-1e400");
}

TEST(CliInputs, PaperSmallerThanTheUnprintableMarginsIsRefused)
{
    expectFailure({"paper-metrics", "256", "--size", "1", "1"}, "unprintable margins");
    expectFailure({"paper-metrics", "256", "--size", "2000", "50"}, "unprintable margins");
    const CliRun fits = cli({"paper-metrics", "256", "--size", "200", "200"});
    EXPECT_EQ(fits.exitCode, 0) << fits.err;
}

TEST(CliInputs, AValueThatCanNeverBeValidIsBadUsageNamingIt)
{
    struct Case {
        QStringList args;
        const char* said;
    };
    // render and print name files that do not exist: the value is refused
    // before the file is looked for (that would be exit 1).
    const Case cases[] = {
        {{"capitals", "-5"}, "'-5' is not an amount"},
        {{"capitals", ""}, "'' is not an amount: it has no digits"},
        {{"capitals", "  "}, "'  ' is not an amount: it has no digits"},
        {{"capitals", "."}, "'.' is not an amount: it has no digits"},
        {{"capitals", "0.001"}, "'0.001' has fractions of a fen"},
        {{"capitals", "12.3456"}, "'12.3456' has fractions of a fen"},
        {{"capitals", "12,345.60"}, "'12,345.60' is not an amount"},
        {{"capitals", "１２"}, "'１２' is not an amount"},
        {{"date-capitals", "2026-02-30"}, "'2026-02-30' is not a day of the calendar"},
        {{"date-capitals", "2026-13-01"}, "'2026-13-01' is not a day of the calendar"},
        {{"date-capitals", "30.02.2026"}, "expected YYYY-MM-DD: 30.02.2026"},
        {{"paper-metrics", "77777"}, "77777 is not a paper size code"},
        {{"paper-metrics", "256"}, "needs --size WIDTH HEIGHT"},
        {{"render", "missing.frf", "--page", "0", "--png", "p.png"}, "'0': pages are counted from 1"},
        {{"render", "missing.frf", "--page", "-2", "--png", "p.png"}, "'-2': pages are counted from 1"},
        {{"print", "missing.frf", "--pages", "1,x", "--pdf", "p.pdf"}, "'x' is not a valid page number"},
        // The report engine names its files in GBK: such a name can never be read or written.
        {{"dump", "会议费한.frf"}, "'会议费한.frf': the character \"한\" (U+D55C) cannot be written in GBK"},
        {{"resave", "missing.frf", "票据😀.frf"}, "'票据😀.frf': the character \"😀\" (U+1F600) cannot be written in GBK"},
        {{"render", "한.frp", "--png", "p.png"}, "'한.frp': the character \"한\" (U+D55C)"},
        {{"print", "missing.frf", "--pdf", "支票한.pdf"}, "'支票한.pdf': the character \"한\" (U+D55C)"},
        {{"prepare", "missing.frf", "-o", "😀.frp"}, "'😀.frp': the character \"😀\" (U+1F600)"},
        {{"frp-dump", "한.frp"}, "'한.frp': the character \"한\" (U+D55C)"},
        {{"make-templates", "模板한"}, "'模板한': the character \"한\" (U+D55C)"},
        {{"register", "--pdf", "登记簿한.pdf", "--db", "missing.mdb"}, "'登记簿한.pdf': the character \"한\" (U+D55C)"},
        {{"register", "--pdf", "😀.pdf", "--db", "missing.mdb"}, "'😀.pdf': the character \"😀\" (U+1F600)"},
        // An empty file, folder, number or day names nothing: never taken as not given.
        {{"register", "--csv", ""}, "--csv: an empty value names nothing"},
        {{"make-db", ""}, "PATH: an empty value names nothing"},
        {{"import-old", "J.mdb", "--to", ""}, "--to: an empty value names nothing"},
        {{"void", "", "--reason", "x"}, "NUMBER: an empty value names nothing"},
        {{"history", ""}, "NUMBER: an empty value names nothing"},
        {{"journal", "--cheque", ""}, "--cheque: an empty value names nothing"},
        {{"import-payments", "p.csv", "--account", "1", "--type", "cash", "--date", ""},
         "--date: an empty value names nothing"},
        {{"backup", "--to", ""}, "--to: an empty value names nothing"},
        {{"print-cheque", "", "--db", "none.mdb"}, "NUMBER: an empty value names nothing"},
        // A word that names no subcommand is named; none at all is said as such.
        {{"nosuch"}, "There is no subcommand 'nosuch'"},
        {{}, "A subcommand is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = cli(c.args);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_THAT(run.err, HasSubstr(c.said));
    }
}

// The PDF files the cheque printing writes are named through Qt, which takes
// any name: 한 and 😀 are written. A name that cannot be written fails with the
// reason, an empty one is bad usage, and neither sends the pages to a printer
// instead.
TEST(CliInputs, APdfFileIsWrittenUnderTheNameGivenOrFailsWithTheReason)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_EQ(cli({"make-db", "banck.mdb", "--demo"}, folder).exitCode, 0);
    ASSERT_EQ(cli({"make-templates", "."}, folder).exitCode, 0);
    const QString emptyPage = QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf");
    const QStringList commands[] = {{"calibration-sheet"}, {"print-cheque", "10203301", "--reprint"}, {"print", emptyPage}};
    const struct {
        const char* name;
        int exitCode;
        const char* said;
    } failures[] = {
        {"", 2, "--pdf: an empty value names nothing"},
        {".", 1, "Cannot write \".\": Is a directory"},
        {"missing/cheque.pdf", 1, "Cannot write \"missing/cheque.pdf\": No such file or directory"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        if (command.front() != "print") {
            for (const QString& name : {QStringLiteral("票据한.pdf"), QStringLiteral("😀.pdf")}) {
                const CliRun run = cli(command + QStringList{"--pdf", name}, folder);
                EXPECT_EQ(run.exitCode, 0) << run.err;
                EXPECT_THAT(run.out, HasSubstr(name.toStdString()));
                EXPECT_TRUE(std::filesystem::is_regular_file((folder + "/" + name).toStdString())) << name.toStdString();
            }
        }
        for (const auto& f : failures) {
            SCOPED_TRACE(f.name);
            const CliRun run = cli(command + QStringList{"--pdf", QString::fromUtf8(f.name)}, folder);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.exitCode, f.exitCode);
            EXPECT_EQ(run.out, "");
            EXPECT_THAT(run.err, HasSubstr(f.said));
        }
    }
}

TEST(CliInputs, EveryAmountValidBeforeKeepsItsCapitals)
{
    expectOutput({"capitals", "120034.56"}, "壹拾贰万零叁拾肆元伍角陆分");
    expectOutput({"capitals", " 1.500 "}, "壹元伍角整");
    expectOutput({"capitals", "0.05"}, "零伍分");
    expectOutput({"capitals", "100000000"}, "壹亿元整");
    expectOutput({"capitals", "7."}, "柒元整");
    expectOutput({"capitals", ".5"}, "伍角整");
    expectOutput({"capitals", "0"}, "整");
    expectOutput({"date-capitals", "2008-3-5"}, "贰零零捌 年 零叁 月 零伍 日");
}

// The arguments as bytes (escapes of printf's %b, such as \0377), handed
// over by a shell: QProcess takes only text.
CliRun cliWithBytes(const std::vector<std::string>& printfArgs)
{
    QString script = "exec \"$0\"";
    QStringList args{"-c", "", QStringLiteral(PEMVORA_CLI)};
    for (std::size_t i = 0; i < printfArgs.size(); ++i) {
        script += QString(" \"$(printf '%b' \"${%1}\")\"").arg(i + 1);
        args << QString::fromStdString(printfArgs[i]);
    }
    args[1] = script;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start("/bin/sh", args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

bool validUtf8(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8() == QByteArray::fromStdString(bytes);
}

TEST(CliInputs, BytesThatAreNoUtf8AreNeverEchoedRaw)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"capitals", "\\0377\\0376"}, 2},                         // said by the parser
        {{"read-old", "\\0377\\0376.mdb"}, 1},                    // said by the command
        {{"void", "1", "--reason", "\\0377", "--db", "none"}, 2},  // a check of the value
        {{"frp-dump", "a\\0340\\0200.frp"}, 2},                    // a cut sequence: no name for the engine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CliRun run = cliWithBytes(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(validUtf8(run.err)) << run.err;
        EXPECT_THAT(run.err, HasSubstr("\uFFFD"));
    }
}

// File names that are no UTF-8 (byte 0xFF, as a Latin-1 folder has them):
// what the commands write to standard output about them is UTF-8 too, the
// byte as U+FFFD.
TEST(CliInputs, FileNamesThatAreNoUtf8AreNeverWrittenRawToTheOutput)
{
    // Removed by bytes: Qt's own temporary folder cannot take such names away.
    const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                       ("pemvora-latin1-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    struct Remove {
        std::filesystem::path folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{made};
    const std::string folder = made.string();
    // The database under such a name, given to it here: make-db writes its new
    // files through Qt, which cannot name a file so.
    ASSERT_EQ(cli({"make-db", QString::fromStdString(folder + "/banck.mdb")}).exitCode, 0);
    std::filesystem::rename(made / "banck.mdb", made / "banck\xff.mdb");
    const std::string db = folder + "/banck\\0377.mdb", shown = folder + "/banck\uFFFD.mdb";
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"check", "--db", db}, shown + ": ok ("},
        {{"backup", "--db", db}, "Wrote " + folder + "/backup/banck\uFFFD-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CliRun run = cliWithBytes(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(validUtf8(run.out)) << run.out;
        EXPECT_EQ(run.out.rfind(c.firstLine, 0), 0u) << run.out;
    }
}

// A Jet file that crashes libmdb when read in the process that reads it
// (page 8 of tests/app/fixtures/jet/banck-jet4.mdb with 63 bytes changed):
// read-old, run by hand, reads it as import-old does, in a process of its
// own, and names the file.
TEST(CliInputs, AJetFileThatCrashesTheLibraryIsAFileThatCannotBeRead)
{
    const QString damaged = QStringLiteral(PEMVORA_SOURCE_DIR "/tests/tools/fixtures/jet-crashes-libmdb.mdb");
    expectFailure({"read-old", damaged}, "jet-crashes-libmdb.mdb");
    expectFailure({"read-old", damaged}, "文件可能已损坏");
    const CliRun whole = cli({"read-old", QStringLiteral(PEMVORA_SOURCE_DIR "/tests/app/fixtures/jet/banck-jet4.mdb")});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_THAT(whole.out, HasSubstr("\"ZPJE\""));
}

} // namespace
