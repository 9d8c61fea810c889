// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands read: only a regular file. A FIFO that nothing writes
// to, a device that never ends and a folder are refused at once, by name,
// with exit code 1, and nothing in the database's folder changes.

#include "tests/support/cli_process.h"
#include "tests/support/device_nodes.h"
#include "tests/support/folder_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pemvora {
namespace {

using testsupport::Files;
using testsupport::filesIn;

// Far more than any refusal takes; a command that waits on the FIFO or
// reads the device without end is killed at it and fails.
constexpr int kTimeLimitMs = 30000;

TEST(InputSources, WhatIsNotAFileIsRefusedAtOnceAndChangesNothing)
{
    QTemporaryDir work;   // the database and the templates: compared byte for byte
    const QString folder = work.path();
    ASSERT_EQ(clitest::cli({"make-db", "banck.mdb", "--demo"}, folder).exitCode, 0);
    ASSERT_EQ(clitest::cli({"make-templates", "."}, folder).exitCode, 0);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf"),
                            folder + "/page.frf"));

    QTemporaryDir elsewhere;   // what is not a file, away from the compared folder
    const QString fifo = elsewhere.path() + "/input";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Source {
        const char* what;
        QString path;
    };
    const Source sources[] = {
        {"a FIFO without a writer", fifo},
        {"a device that never ends", test::zeroDevice(elsewhere.path())},
        {"a device of random bytes", test::randomDevice(elsewhere.path())},
        {"a folder", elsewhere.path()},
    };

    // Each command with the input in the place of "@"; the words of its refusal.
    struct Command {
        QStringList args;
        const char* refusal;
    };
    const Command commands[] = {
        {{"dump", "@"}, "not a file"},
        {{"frp-dump", "@"}, "not a file"},
        {{"script", "@"}, "not a file"},
        {{"render", "@", "--png", "out.png"}, "not a file"},
        {{"resave", "@", "out.frf"}, "not a file"},
        {{"print", "@", "--pdf", "out.pdf"}, "not a file"},
        {{"prepare", "page.frf", "--data", "D=@", "-o", "out.frp"}, "not a file"},
        {{"make-templates", "new", "--layout", "@"}, "not a file"},
        {{"make-templates", "new", "--slip-layout", "@"}, "not a file"},
        {{"reconcile", "@", "--account", "110902345610801"}, "not a file"},
        {{"import-payments", "@", "--account", "110902345610801", "--type", "cash"}, "not a file"},
        {{"import-old", "@", "--to", "new.mdb"}, "不是文件"},
        {{"read-old", "@"}, "不是文件"},
        {{"restore", "@"}, "not a file"},
    };

    const Files before = filesIn(folder);
    for (const Source& source : sources) {
        for (const Command& command : commands) {
            QStringList args = command.args;
            args.replaceInStrings(QStringLiteral("@"), source.path);
            SCOPED_TRACE(std::string(source.what) + ": " + args.join(' ').toStdString());
            const clitest::CliRun run = clitest::cli(args, folder, kTimeLimitMs);
            ASSERT_FALSE(run.timedOut) << "still running after " << kTimeLimitMs << " ms";
            EXPECT_FALSE(run.crashed) << run.err;
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            EXPECT_NE(run.err.find(source.path.toStdString()), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(command.refusal), std::string::npos) << run.err;
            EXPECT_TRUE(filesIn(folder) == before) << "a file changed";
        }
    }
    EXPECT_EQ(clitest::cli({"check"}, folder).exitCode, 0);
}

} // namespace
} // namespace pemvora
