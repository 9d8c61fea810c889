// The one writer of files: what it publishes and what it keeps. Its failing
// calls, writer by writer, are in tests/tools/full_disk_test.cpp.

#include "platform/file/safe_file.h"
#include "tests/support/faulty_file_layer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
} // namespace pemvora::file
