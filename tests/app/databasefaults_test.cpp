// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// A database that fails under a save: damaged pages, a file that cannot be
// written, a full disk, a disk fault, a server that refuses changes or drops
// the connection. Each is reported as its kind, in English naming the file
// for the command line and in Chinese for the operator, the engine's own
// words kept on a last line; and nothing of the save is stored.
//
// The faults are made in ways that hold as root too (as the tests run in CI,
// where permissions stop nothing): the engine's own read-only switch and page
// limit, a file size limit on the process, bytes overwritten in a copy.

#include "app/data/databaseerrortext.h"
#include "app/data/dataset.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/resource.h>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

class DatabaseFaults : public ::testing::TestWithParam<TestEngine> {};

// Overwrites bytes in the middle of the file, where the filler's pages are.
void damageMiddle(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekp(size * 3 / 4);
    const std::string garbage(64, '\xff');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// No file of this process grows past `bytes` while it lives; a write beyond
// fails with EFBIG (the signal it would also send is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};

} // namespace

TEST_P(DatabaseFaults, AFaultUnderASaveIsNamedForOperatorAndCommandLineAndStoresNothing)
{
    struct Case {
        const char* name;
        TestEngine on;
        // Breaks the database or the seat's connection; what it returns lives
        // until the save has failed.
        std::function<std::shared_ptr<void>(TestDatabase&, TData&)> breakIt;
        bool midSave;   // in the save, after the cheque's row was written; else before it
        DbErrorKind kind;
        const char* english;   // in what(), which also names the database
        const char* chinese;   // in the operator's text
        const char* engineWords;   // in both
    };
    const Case cases[] = {
        {"damaged pages", TestEngine::File,
         [](TestDatabase& db, TData&) {
             damageMiddle(db.address());
             return nullptr;
         },
         true, DbErrorKind::Damaged, "is damaged; restore its latest backup", "已损坏", "database disk image is malformed"},
        {"read-only file", TestEngine::File,
         [](TestDatabase&, TData& seat) {
             seat.ADO1.execute("PRAGMA query_only = ON");
             return nullptr;
         },
         true, DbErrorKind::ReadOnly, "or its folder cannot be written; check their permissions", "不能写入",
         "attempt to write a readonly database"},
        {"full disk", TestEngine::File,
         [](TestDatabase&, TData& seat) {
             seat.ADO1.execute("PRAGMA max_page_count = 1");
             return nullptr;
         },
         true, DbErrorKind::DiskFull, "is full", "磁盘已满", "database or disk is full"},
        {"disk fault", TestEngine::File,
         [](TestDatabase& db, TData&) {
             return std::make_shared<FileSizeLimit>(std::filesystem::file_size(db.address()));
         },
         true, DbErrorKind::DiskFault, "could not be read or written (File too large)", "磁盘出错", "disk I/O error"},
        {"read-only server", TestEngine::Server,
         [](TestDatabase&, TData& seat) {
             seat.ADO1.execute("SET default_transaction_read_only = on");
             return nullptr;
         },
         false, DbErrorKind::WriteRefused, "refuses changes", "拒绝修改", "read-only transaction"},
        {"connection dropped", TestEngine::Server,
         [](TestDatabase& db, TData& seat) {
             Statement pid = seat.ADO1.prepare("SELECT pg_backend_pid()");
             pid.step();
             Connection admin;
             admin.open(db.address(), kDatabasePassword);
             admin.execute("SELECT pg_terminate_backend(CAST(? AS integer))", {pid.value(0)});
             return nullptr;
         },
         true, DbErrorKind::ConnectionLost, "was lost", "连接中断", "terminat"},
    };
    for (const Case& c : cases) {
        if (c.on != GetParam()) continue;
        SCOPED_TRACE(c.name);
        TestDatabase db(GetParam(), {.demo = true});
        // One cheque, and enough other rows for pages in the middle of a file.
        db.run({"INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES (12.5, '2026-12-13', '70000001', 2, "
                "1, 1, 1)",
                "CREATE TABLE filler (t TEXT)"});
        {
            Connection fill;
            fill.open(db.address(), kDatabasePassword);
            Transaction tx(fill);
            for (int i = 0; i < 2000; ++i) fill.execute("INSERT INTO filler (t) VALUES (?)", {Value(std::string(200, 'f'))});
            tx.commit();
        }
        if (GetParam() == TestEngine::File) db.run({"PRAGMA max_page_count = 1000000"});

        TData seat(db.address(), 50);
        for (seat.ZPJE.first(); !seat.ZPJE.eof() && seat.ZPJE.text("zphm") != "70000001";) seat.ZPJE.next();
        ASSERT_FALSE(seat.ZPJE.eof());
        seat.ZPJE.edit();
        seat.ZPJE.setValue("ZPJE", Value(99.0));
        std::shared_ptr<void> fault;
        if (!c.midSave) fault = c.breakIt(db, seat);
        // The save: the cheque's row, then more rows that go with it (as a
        // save records its history), which the fault stops.
        const Dataset::PostSteps steps{{}, [&](std::int64_t) {
                                           if (c.midSave) fault = c.breakIt(db, seat);
                                           seat.ADO1.execute("UPDATE filler SET t = t || 'g'");
                                           for (int i = 0; i < 400; ++i)
                                               seat.ADO1.execute("INSERT INTO filler (t) VALUES (?)",
                                                                 {Value(std::string(400, 'h'))});
                                       }};
        try {
            seat.ZPJE.post(steps);
            ADD_FAILURE() << "the save went through";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            const std::string english = e.what();
            EXPECT_THAT(english, HasSubstr(c.english));
            EXPECT_THAT(english, HasSubstr(addressWithoutPassword(db.address())));
            EXPECT_THAT(english, HasSubstr(c.engineWords));
            EXPECT_NE(english.find('\n'), std::string::npos) << "the engine's words on a line of their own";
            const std::string shown = operatorText(e);
            EXPECT_THAT(shown, HasSubstr(c.chinese));
            EXPECT_THAT(shown, HasSubstr("“" + addressWithoutPassword(db.address()) + "”"));
            EXPECT_THAT(shown, HasSubstr("详细信息:"));
            EXPECT_THAT(shown, HasSubstr(c.engineWords));
            EXPECT_THAT(shown, ::testing::Not(HasSubstr("Statement failed"))) << "no SQL for the operator";
        }
        // The row stays as typed, to be saved again once the fault is mended.
        EXPECT_EQ(seat.ZPJE.state(), DatasetState::Edit);

        // Nothing of the save is stored: neither the cheque's change nor the
        // rows after it.
        Connection reader;
        reader.open(db.address(), kDatabasePassword);
        Statement amount = reader.prepare("SELECT ZPJE FROM ZPJE WHERE zphm = '70000001'");
        ASSERT_TRUE(amount.step());
        EXPECT_EQ(amount.value(0).toNumber(), 12.5);
        if (c.kind != DbErrorKind::Damaged) {
            Statement rows = reader.prepare("SELECT count(*), sum(length(t)) FROM filler");
            ASSERT_TRUE(rows.step());
            EXPECT_EQ(rows.value(0).toInteger(), 2000);
            EXPECT_EQ(rows.value(1).toInteger(), 2000 * 200);
        }
    }
}

// Opening a file whose first page is damaged, as at the program's start:
// the operator reads that it is no cheque database or damaged, and how to
// restore a backup.
TEST(DatabaseFaultsAtStart, AFileDamagedAtItsStartIsNamedWithTheWayBack)
{
    TempDir dir;
    const std::string path = makeDatabase(dir);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.write("damaged damaged damaged", 23);
    }
    try {
        TData data(path, 50);
        ADD_FAILURE() << "the damaged file opened";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotADatabase);
        EXPECT_THAT(e.what(), HasSubstr(path));
        const std::string shown = operatorText(e);
        EXPECT_THAT(shown, HasSubstr("“" + path + "”无法打开"));
        EXPECT_THAT(shown, HasSubstr("pemvora-cli restore"));
        EXPECT_THAT(shown, HasSubstr("详细信息:file is encrypted or is not a database"));
    }
}

// Errors the operator cannot act upon as a database fault keep their own text.
TEST(DatabaseFaultsAtStart, OtherErrorsKeepTheirOwnText)
{
    const DatabaseError backupFolder(DbErrorKind::ReadOnly, "Cannot make the backup folder '/x/backup'");
    EXPECT_EQ(operatorText(backupFolder), "Cannot make the backup folder '/x/backup'");
    const std::runtime_error other("无法进入数据文件夹");
    EXPECT_EQ(operatorText(other), "无法进入数据文件夹");
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseFaults, ::testing::ValuesIn(enginesUnderTest()), engineName);
