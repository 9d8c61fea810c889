// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the commands may put their output. None writes over the database it
// has open or over a backup of it, by any name, nor over any other file that
// holds a database, open or not; a target that is not a
// regular file (a device, a FIFO) is written into, with its failures
// reported, and never replaced by a file. A new database is a file of its
// own: make-db refuses such a target, --force or not.

#include "tests/support/cli_process.h"
#include "tests/support/device_nodes.h"
#include "tests/support/folder_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace pemvora {
namespace {

using testsupport::Files;
using testsupport::filesIn;

// Runs pemvora-cli in `folder`, where the database and the templates are.
clitest::CliRun cliIn(const QString& folder, const QStringList& args) { return clitest::cli(args, folder); }

class OutputTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cliIn(folder(), {"make-db", "banck.mdb", "--demo"}).exitCode, 0);
        ASSERT_EQ(cliIn(folder(), {"make-templates", "."}).exitCode, 0);
        const clitest::CliRun backup = cliIn(folder(), {"backup"});
        ASSERT_EQ(backup.exitCode, 0) << backup.err;
        backupName = QDir(folder() + "/backup").entryList(QDir::Files).value(0);
        ASSERT_FALSE(backupName.isEmpty());
    }
    QString folder() const { return work.path(); }
    std::string journal() { return cliIn(folder(), {"journal"}).out; }

    QTemporaryDir work;
    QString backupName;
};

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(OutputTargets, NoCommandWritesOverItsOpenDatabaseOrABackupOfIt)
{
    ASSERT_TRUE(QFile::link(folder() + "/banck.mdb", folder() + "/register.csv"));
    const QString backup = "backup/" + backupName;
    struct Case {
        const char* what;
        QStringList args;
    };
    const Case cases[] = {
        {"register --csv over the database", {"register", "--csv", "banck.mdb"}},
        {"register --xlsx over the database by its full name", {"register", "--xlsx", folder() + "/banck.mdb"}},
        {"register --pdf over the database", {"register", "--pdf", "banck.mdb"}},
        {"register --csv through a link to the database", {"register", "--csv", "register.csv"}},
        {"register --csv over a backup", {"register", "--csv", backup}},
        {"register --csv into the backup folder", {"register", "--csv", "backup/register.csv"}},
        {"register --csv over the database's journal", {"register", "--csv", "banck.mdb-journal"}},
        {"print-cheque --pdf over the database", {"print-cheque", "10203301", "--pdf", "banck.mdb"}},
        {"print-cheque --pdf over a backup", {"print-cheque", "10203301", "--pdf", backup}},
        {"a batch --pdf over the database", {"print-cheque", "10203301", "20451120", "--pdf", "./banck.mdb"}},
    };
    const Files before = filesIn(folder());
    const std::string journalBefore = journal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clitest::CliRun run = cliIn(folder(), c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("banck.mdb"), std::string::npos) << run.err;
        EXPECT_TRUE(filesIn(folder()) == before) << "a file changed";
        EXPECT_EQ(journal(), journalBefore) << "a print was journaled";
    }
    EXPECT_EQ(cliIn(folder(), {"check"}).exitCode, 0);
}


// No output is written over a file the command reads, by any name (a link
// to it, "./"): the template, the prepared report, the CSV data, the payment
// list, the templates a cheque prints from, the description of the forms.
// It is refused before anything is printed, journaled or stored.
TEST_F(OutputTargets, NoCommandWritesOverAFileItReads)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf"),
                            folder() + "/page.frf"));
    ASSERT_EQ(cliIn(folder(), {"prepare", "page.frf", "-o", "pages.frp"}).exitCode, 0);
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/tests/app/fixtures/payments/payments-utf8.csv"),
                            folder() + "/p.csv"));
    ASSERT_TRUE(QFile::link(folder() + "/p.csv", folder() + "/list.csv"));
    put(folder() + "/rows.csv", "a,b\n1,2\n");
    const QStringList payments{"import-payments", "p.csv", "--account", "110902345610801", "--type", "transfer",
                               "--partial", "--refused-csv"};
    struct Case {
        QStringList args;
        QString target;
        const char* read;
    };
    const Case cases[] = {
        {{"render", "pages.frp", "--png", "pages.frp"}, "pages.frp", "pages.frp"},
        {{"render", "pages.frp", "--record", "./pages.frp"}, "./pages.frp", "pages.frp"},
        {{"render", "page.frf", "--png", "page.frf", "a=1"}, "page.frf", "page.frf"},
        {{"print", "page.frf", "--pdf", "page.frf"}, "page.frf", "page.frf"},
        {{"print", "pages.frp", "--pdf", folder() + "/pages.frp"}, folder() + "/pages.frp", "pages.frp"},
        {{"print", "page.frf", "--data", "d=rows.csv", "--pdf", "rows.csv"}, "rows.csv", "rows.csv"},
        {{"prepare", "page.frf", "-o", "page.frf"}, "page.frf", "page.frf"},
        {{"prepare", "page.frf", "--data", "d=rows.csv", "-o", "rows.csv"}, "rows.csv", "rows.csv"},
        {{"resave", "carry.frf", "./carry.frf"}, "./carry.frf", "carry.frf"},
        {{"print-cheque", "10203301", "--pdf", "carry.frf"}, "carry.frf", "carry.frf"},
        {{"print-cheque", "10203301", "20451120", "--pdf", "acarry1.frf"}, "acarry1.frf", "acarry1.frf"},
        {{"print-deposit-slip", "10203301", "--pdf", "deposit.frf"}, "deposit.frf", "deposit.frf"},
        {payments + QStringList{"p.csv"}, "p.csv", "p.csv"},
        {payments + QStringList{"list.csv"}, "list.csv", "p.csv"},
        {payments + QStringList{"cash.frf"}, "cash.frf", "cash.frf"},
        {{"register", "--pdf", "register.frf"}, "register.frf", "register.frf"},
        {{"make-templates", ".", "--force", "--layout", "cash.frf"}, "./cash.frf", "cash.frf"},
    };
    const Files before = filesIn(folder());
    const std::string journalBefore = journal();
    const std::string chequesBefore = cliIn(folder(), {"cheques"}).out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const clitest::CliRun run = cliIn(folder(), c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("Cannot write \"" + c.target.toStdString() + "\": it is the file"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(std::string(c.read) + "\" that is being read"), std::string::npos) << run.err;
        EXPECT_TRUE(filesIn(folder()) == before) << "a file changed";
        EXPECT_EQ(journal(), journalBefore) << "a print was journaled";
        EXPECT_EQ(cliIn(folder(), {"cheques"}).out, chequesBefore) << "a cheque was stored";
    }
    // Another name is written as before.
    const clitest::CliRun printed = cliIn(folder(), {"print-cheque", "10203301", "--pdf", "cheque.pdf"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
}

// A database that no command has open is no output's to replace either:
// our encrypted ones by their name (*.mdb), a plain SQLite database and the
// old program's Jet file by their first bytes, whatever their name. An older
// output of the command's own kind is replaced as before.
TEST_F(OutputTargets, NoOutputReplacesADatabaseThatIsNotOpen)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf"),
                            folder() + "/page.frf"));
    ASSERT_EQ(cliIn(folder(), {"prepare", "page.frf", "-o", "pages.frp"}).exitCode, 0);
    ASSERT_TRUE(QFile::copy(folder() + "/banck.mdb", folder() + "/other.mdb"));
    ASSERT_TRUE(QFile::copy(folder() + "/banck.mdb", folder() + "/OTHER.MDB"));
    put(folder() + "/gone.mdb-wal", QByteArray(4096, '\x5a'));
    const QByteArray sqlite = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\0');
    const QByteArray jet = QByteArray("\0\1\0\0Standard Jet DB\0\1", 21) + QByteArray(2027, '\0');
    put(folder() + "/plain.frf", sqlite);
    put(folder() + "/plain.csv", sqlite);
    put(folder() + "/old.pdf", jet);
    put(folder() + "/old.png", jet);
    ASSERT_TRUE(QDir(folder()).mkpath("forms"));
    put(folder() + "/forms/cash.frf", sqlite);
    ASSERT_TRUE(QFile::link(folder() + "/other.mdb", folder() + "/link.pdf"));
    struct Case {
        QStringList args;
        const char* target;
        const char* reason;
    };
    const Case cases[] = {
        {{"calibration-sheet", "--pdf", "banck.mdb"}, "banck.mdb", "named *.mdb"},
        {{"prepare", "page.frf", "-o", "banck.mdb"}, "banck.mdb", "named *.mdb"},
        {{"prepare", "page.frf", "-o", "other.mdb"}, "other.mdb", "named *.mdb"},
        {{"register", "--csv", "other.mdb"}, "other.mdb", "named *.mdb"},
        {{"register", "--xlsx", "OTHER.MDB"}, "OTHER.MDB", "named *.mdb"},
        {{"register", "--csv", "gone.mdb-wal"}, "gone.mdb-wal", "named *.mdb"},
        {{"print", "pages.frp", "--pdf", "link.pdf"}, "link.pdf", "named *.mdb"},
        {{"print-cheque", "10203301", "--pdf", "other.mdb"}, "other.mdb", "named *.mdb"},
        {{"resave", "carry.frf", "plain.frf"}, "plain.frf", "SQLite database"},
        {{"register", "--csv", "plain.csv"}, "plain.csv", "SQLite database"},
        {{"make-templates", "forms", "--force"}, "cash.frf", "SQLite database"},
        {{"calibration-sheet", "--pdf", "old.pdf"}, "old.pdf", "Jet database"},
        {{"render", "pages.frp", "--png", "old.png"}, "old.png", "Jet database"},
    };
    const Files before = filesIn(folder());
    const std::string journalBefore = journal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const clitest::CliRun run = cliIn(folder(), c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.target), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // make-templates writes the forms whose names are free.
        const Files after = filesIn(folder());
        for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name.toStdString() << " changed";
        EXPECT_EQ(journal(), journalBefore) << "a print was journaled";
    }
    EXPECT_EQ(cliIn(folder(), {"check"}).exitCode, 0);
    EXPECT_EQ(cliIn(folder(), {"check", "--db", "other.mdb"}).exitCode, 0);

    // Each output written twice: the second replaces the first.
    const QStringList again[] = {
        {"calibration-sheet", "--pdf", "sheet.pdf"},
        {"prepare", "page.frf", "-o", "pages.frp"},
        {"register", "--csv", "register.csv"},
        {"resave", "carry.frf", "copy.frf"},
    };
    for (const QStringList& args : again) {
        SCOPED_TRACE(args.join(' ').toStdString());
        for (int time = 0; time < 2; ++time) {
            const clitest::CliRun run = cliIn(folder(), args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
    }
}

TEST_F(OutputTargets, ADeviceIsWrittenIntoWithItsFailuresReported)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMVORA_SOURCE_DIR "/fuzz/corpus/template_loader/empty_page.frf"),
                            folder() + "/page.frf"));
    ASSERT_EQ(cliIn(folder(), {"prepare", "page.frf", "-o", "pages.frp"}).exitCode, 0);
    QTemporaryDir devices;
    const QString full = test::fullDevice(devices.path());
    const QString null = test::nullDevice(devices.path());
    ASSERT_TRUE(QFile::link(full, folder() + "/full.frf"));
    struct Case {
        const char* what;
        QStringList args;
    };
    const Case cases[] = {
        {"register --csv", {"register", "--csv", full}},
        {"register --xlsx", {"register", "--xlsx", full}},
        {"register --pdf", {"register", "--pdf", full}},
        {"print-cheque --pdf", {"print-cheque", "10203301", "--pdf", full}},
        {"print --pdf", {"print", "pages.frp", "--pdf", full}},
        {"prepare -o", {"prepare", "page.frf", "-o", full}},
        {"render --png", {"render", "pages.frp", "--png", full}},
        {"resave through a link to the device", {"resave", "carry.frf", "full.frf"}},
        {"calibration-sheet --pdf", {"calibration-sheet", "--pdf", full}},
    };
    const std::string journalBefore = journal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clitest::CliRun run = cliIn(folder(), c.args);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(full.toStdString()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
    EXPECT_EQ(journal(), journalBefore) << "a print that did not go out was journaled";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // The same output into the null device goes out whole; it stays a device.
    const clitest::CliRun toNull = cliIn(folder(), {"register", "--csv", null});
    EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
    ASSERT_EQ(::stat(QFile::encodeName(null).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// What a command prints must reach its reader: standard output on a full
// device is a failure, said on standard error, never a success.
TEST_F(OutputTargets, AStandardOutputThatCannotBeWrittenFailsTheCommand)
{
    QTemporaryDir devices;
    const QString full = test::fullDevice(devices.path());
    const QStringList commands[] = {
        {"cheques"}, {"payees"}, {"journal"}, {"check"}, {"dump", "carry.frf"}, {"capitals", "2045.67"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder());
        p.setStandardOutputFile(full);
        p.start(QStringLiteral(PEMVORA_CLI), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_NE(p.readAllStandardError().toStdString().find("Cannot write the output"), std::string::npos);
    }

    // A pipe whose reader stopped reading (grep -q, head) took what it wanted:
    // that is no failure, under `set -o pipefail` either.
    QProcess p;
    p.setWorkingDirectory(folder());
    p.start("bash", {"-c", "set -o pipefail; \"$0\" dump carry.frf | true", QStringLiteral(PEMVORA_CLI)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST_F(OutputTargets, AFifoGetsTheWholeExportAndStaysAFifo)
{
    const QString fifo = folder() + "/register.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Without a reader the command fails at once instead of waiting.
    const clitest::CliRun alone = cliIn(folder(), {"register", "--csv", "register.csv"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_NE(alone.err.find("register.csv"), std::string::npos) << alone.err;

    // The reading end held open (read and write, so that it never waits):
    // the export is small enough for the pipe's buffer and is read once the
    // command has ended.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const clitest::CliRun run = cliIn(folder(), {"register", "--csv", "register.csv"});
    QByteArray received;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) received.append(chunk, n);
    ::close(fd);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(received.contains("10203301")) << received.toStdString();
    EXPECT_TRUE(received.contains("50336019")) << received.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(OutputTargets, MakeDbReplacesARegularFileOnlyAndWritesNothingElse)
{
    // Beside the others, where make-db would write its temporary file; a
    // FIFO is never opened by the test.
    QTemporaryDir targets;
    const QString null = test::nullDevice(targets.path());
    const QString fifo = targets.path() + "/new.mdb";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(targets.path()).mkpath("folder.mdb"));
    put(targets.path() + "/folder.mdb/inside", "kept");
    const auto entries = [&] {
        return QDir(targets.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList entriesBefore = entries();
    struct Case {
        QString target;
        const char* reason;
        mode_t type;
    };
    const Case cases[] = {
        {fifo, "it is a FIFO", S_IFIFO},
        {null, "it is a device", S_IFCHR},
        {targets.path() + "/folder.mdb", "it is a folder", S_IFDIR},
    };
    const Files before = filesIn(folder());
    for (const Case& c : cases) {
        for (const QStringList& extra : {QStringList{"--force"}, QStringList{"--demo", "--force"}, QStringList{}}) {
            SCOPED_TRACE((c.target + " " + extra.join(' ')).toStdString());
            const clitest::CliRun run = cliIn(folder(), QStringList{"make-db", c.target} + extra);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(c.target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
            EXPECT_EQ(entries(), entriesBefore) << "a file was written beside";
            EXPECT_TRUE(filesIn(folder()) == before) << "a file was written";
        }
    }
    EXPECT_TRUE((filesIn(targets.path() + "/folder.mdb") == Files{{"inside", "kept"}}));
    // A regular file is replaced with --force, as before.
    const clitest::CliRun replaced = cliIn(folder(), {"make-db", "banck.mdb", "--force"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
}

} // namespace
} // namespace pemvora
