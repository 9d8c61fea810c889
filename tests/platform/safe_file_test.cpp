// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of files: what it publishes and what it keeps. Its failing
// calls, writer by writer, are in tests/tools/full_disk_test.cpp.

#include "platform/file/safe_file.h"
#include "tests/support/device_nodes.h"
#include "tests/support/faulty_file_layer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace pemvora::file {
namespace {

using test::FaultyFileLayer;
using test::FileCall;

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class SafeFileTest : public ::testing::Test {
protected:
    QString at(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTemporaryDir dir;
};

TEST_F(SafeFileTest, ManyWritesLargerThanTheBufferArriveWholeWithTheOldFilesPermissions)
{
    put(at("报表.frf"), "old");
    ::chmod(QFile::encodeName(at("报表.frf")).constData(), 0600);
    std::string expected;
    {
        SafeFile file(at("报表.frf"));
        for (int i = 0; i < 5000; ++i) {
            const std::string piece = std::to_string(i) + (i % 97 == 0 ? std::string(70000, 'x') : ",");
            file.write(piece);
            expected += piece;
        }
        EXPECT_EQ(contentsOf(at("报表.frf")), "old");   // nothing shows before the commit
        file.commit();
    }
    EXPECT_EQ(contentsOf(at("报表.frf")).toStdString(), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(at("报表.frf")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(names(), QStringList{"报表.frf"});
}

TEST_F(SafeFileTest, ALinkKeepsPointingAtTheFileItNames)
{
    put(at("real.frf"), "old");
    ASSERT_TRUE(QFile::link(at("real.frf"), at("link.frf")));
    writeWholeFile(at("link.frf"), "new");
    EXPECT_TRUE(QFileInfo(at("link.frf")).isSymLink());
    EXPECT_EQ(contentsOf(at("real.frf")), "new");
}

TEST_F(SafeFileTest, KeepingAnExistingFileRefusesItAndLeavesNoTemporary)
{
    put(at("banck.mdb"), "theirs");
    try {
        writeWholeFile(at("banck.mdb"), "ours", Publish::KeepExisting);
        FAIL() << "replaced an existing file";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.code(), EEXIST);
    }
    EXPECT_EQ(contentsOf(at("banck.mdb")), "theirs");
    EXPECT_EQ(names(), QStringList{"banck.mdb"});
    writeWholeFile(at("new.mdb"), "ours", Publish::KeepExisting);
    EXPECT_EQ(contentsOf(at("new.mdb")), "ours");
}

// A device whose write failed refuses the rest and fails its commit, as a
// writer that takes a device (and ignores what its writes return) needs.
TEST_F(SafeFileTest, ADeviceWithAFailedWriteFailsItsCommitAndLeavesTheOldFile)
{
    put(at("pages.pdf"), "old");
    FaultyFileLayer full(FileCall::Write, 1, ENOSPC);
    ScopedFileLayer layer(full);
    SafeFileDevice device(at("pages.pdf"));
    const QByteArray block(100 * 1024, 'p');
    EXPECT_EQ(device.write(block), -1);
    EXPECT_EQ(device.write("tail"), -1);
    try {
        device.commit();
        FAIL() << "a failed write was committed";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + at("pages.pdf").toStdString() +
                                             "\": No space left on device");
    }
    EXPECT_EQ(contentsOf(at("pages.pdf")), "old");
    EXPECT_EQ(names(), QStringList{"pages.pdf"});
}

// A writer that wrote the temporary by name and found it short learns the
// disk's reason; where the disk has room, its own reason stands.
TEST_F(SafeFileTest, AnIncompleteFileIsExplainedByTheDisk)
{
    for (const bool full : {true, false}) {
        put(at("cheque.pdf"), "old");
        FaultyFileLayer layerCalls(FileCall::Write, full ? 1 : 99, ENOSPC);
        ScopedFileLayer layer(layerCalls);
        SafeFile file(at("cheque.pdf"));
        put(file.temporaryPath(), "%PDF-1.4 half");
        try {
            file.failIncomplete("the PDF file was written only in part");
        } catch (const FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(full ? "No space left on device" : "written only in part"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(contentsOf(at("cheque.pdf")), "old");
        EXPECT_EQ(names(), QStringList{"cheque.pdf"});
    }
}

// A target that is not a regular file is written into and stays what it is;
// every failure of it is reported, and no temporary is left anywhere.
TEST_F(SafeFileTest, ADeviceOrAFifoIsWrittenIntoNeverReplaced)
{
    const QStringList tempBefore = QDir(QDir::tempPath()).entryList({"pemvora-output*"}, QDir::Files);

    QTemporaryDir devices;
    const QString null = pemvora::test::nullDevice(devices.path());
    const QString full = pemvora::test::fullDevice(devices.path());
    writeWholeFile(null, "bytes nobody keeps");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(null).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    try {
        writeWholeFile(full, std::string(200 * 1024, 'x'));
        FAIL() << "a write to the full device was reported done";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.code(), ENOSPC) << e.what();
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + full.toStdString() + "\": No space left on device");
    }
    ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A FIFO with a reader gets every byte; without one the write is refused
    // at once rather than waiting for a reader forever.
    const std::string fifo = QFile::encodeName(at("out.csv")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        writeWholeFile(at("out.csv"), "nobody reads");
        FAIL() << "a FIFO without a reader was written";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.code(), ENXIO) << e.what();
    }
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) received.append(chunk, std::size_t(n));
        ::close(fd);
    });
    const std::string csv = "支票号码,金额\r\n" + std::string(300 * 1024, '9');
    for (int waited = 0; waited < 500; ++waited) {   // until the reader has opened its end
        try {
            writeWholeFile(at("out.csv"), csv);
            break;
        } catch (const FileWriteError& e) {
            ASSERT_EQ(e.code(), ENXIO) << e.what();
            ::usleep(10000);
        }
    }
    reader.join();
    EXPECT_EQ(received, csv);
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder named as the target is said to be one.
    try {
        writeWholeFile(dir.path(), "x");
        FAIL() << "a folder was written";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.code(), EISDIR) << e.what();
    }
    EXPECT_EQ(names(), QStringList{"out.csv"});
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"pemvora-output*"}, QDir::Files), tempBefore);
}

// While a database is open, no output replaces it, its companions or its
// backups, by any name; once it is closed the files in the backup folder are
// ordinary files again, and the database is still refused by its name.
TEST_F(SafeFileTest, TheOpenDatabaseAndItsBackupsAreNeverOverwritten)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("backup"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("elsewhere"));
    const QStringList kept{"banck.mdb", "banck.mdb-journal", "backup/banck-20261213-180502.mdb",
                           "backup/notes.txt", "elsewhere/banck-20261201-080000.mdb"};
    for (const QString& name : kept) put(at(name.toUtf8().constData()), "kept " + name.toUtf8());
    ASSERT_TRUE(QFile::link(at("banck.mdb"), at("link.csv")));
    ASSERT_EQ(::link(QFile::encodeName(at("banck.mdb")).constData(), QFile::encodeName(at("hard.pdf")).constData()), 0);

    struct Case {
        const char* target;
        const char* reason;
    };
    const Case cases[] = {
        {"banck.mdb", "that is open"},
        {"./backup/../banck.mdb", "that is open"},
        {"link.csv", "that is open"},
        {"hard.pdf", "that is open"},
        {"banck.mdb-journal", "belongs to the database"},
        {"banck.mdb-wal", "belongs to the database"},
        {"backup/banck-20261213-180502.mdb", "folder of the backups"},
        {"backup/notes.txt", "folder of the backups"},
        {"backup/new.csv", "folder of the backups"},
        {"elsewhere/banck-20261201-080000.mdb", "named as a backup"},
    };
    {
        const ProtectedFile database(QFile::encodeName(at("banck.mdb")).toStdString(),
                                     QFile::encodeName(at("backup")).toStdString());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.target);
            try {
                writeWholeFile(at(c.target), "a CSV");
                ADD_FAILURE() << "written over";
            } catch (const FileWriteError& e) {
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("banck.mdb"), std::string::npos) << e.what();
            }
            for (const QString& name : kept) EXPECT_EQ(contentsOf(at(name.toUtf8().constData())), "kept " + name.toUtf8());
        }
        EXPECT_FALSE(QFile::exists(at("backup/new.csv")));
        EXPECT_FALSE(QFile::exists(at("banck.mdb-wal")));
        writeWholeFile(at("banck.csv"), "beside it is fine");
        writeWholeFile(at("elsewhere/other-20261201.mdb"), "another database's name is fine");
    }
    writeWholeFile(at("backup/notes.txt"), "closed: an ordinary file");
    EXPECT_EQ(contentsOf(at("backup/notes.txt")), "closed: an ordinary file");
    try {
        writeWholeFile(at("banck.mdb"), "a CSV");
        ADD_FAILURE() << "written over the closed database";
    } catch (const FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("named *.mdb"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contentsOf(at("banck.mdb")), "kept banck.mdb");
}

// A file being read is no output's target, by any name, while it is held;
// a name that was no file when it was held holds nothing.
TEST_F(SafeFileTest, AFileBeingReadIsNeverOverwrittenWhileItIsHeld)
{
    put(at("list.csv"), "kept");
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(QFile::link(at("list.csv"), at("link.pdf")));
    ASSERT_EQ(::link(QFile::encodeName(at("list.csv")).constData(), QFile::encodeName(at("hard.png")).constData()), 0);
    {
        const InputInUse list(at("list.csv"));
        const InputInUse missing(at("new.csv"));
        for (const char* target : {"list.csv", "./sub/../list.csv", "link.pdf", "hard.png"}) {
            SCOPED_TRACE(target);
            EXPECT_NE(protectedTargetReason(at(target)).find("list.csv\" that is being read"), std::string::npos);
            EXPECT_THROW(writeWholeFile(at(target), "an output"), FileWriteError);
            EXPECT_EQ(contentsOf(at("list.csv")), "kept");
        }
        writeWholeFile(at("new.csv"), "a new file");
    }
    EXPECT_EQ(protectedTargetReason(at("list.csv")), "");
    writeWholeFile(at("link.pdf"), "released");
    EXPECT_EQ(contentsOf(at("list.csv")), "released");
}

// Written and synced before the rest of the work: the target changes only at
// commit(); a file never committed leaves no trace, and nothing more is written.
TEST_F(SafeFileTest, AFileFinishedBeforeItsCommitChangesTheTargetOnlyAtTheCommit)
{
    put(at("rows.csv"), "old");
    {
        SafeFile file(at("rows.csv"));
        file.write("new");
        file.finishWriting();
        EXPECT_EQ(contentsOf(at("rows.csv")), "old");
        EXPECT_THROW(file.write("more"), FileWriteError);
        file.commit();
    }
    EXPECT_EQ(contentsOf(at("rows.csv")), "new");
    {
        SafeFile abandoned(at("rows.csv"));
        abandoned.write("never");
        abandoned.finishWriting();
    }
    EXPECT_EQ(contentsOf(at("rows.csv")), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"rows.csv"}));
}

} // namespace
} // namespace pemvora::file
