// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli make-db and cheques, run as the user runs them.

#include "app/data/connection.h"
#include "app/data/tdata.h"
#include "tests/app/clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

using namespace pemvora::data;
using namespace pemvora::data::testing;
using ::testing::HasSubstr;

TEST(CliMakeDb, WritesNeverOverwritesWithoutForce)
{
    TempDir dir;
    const CliRun made = cli(dir, "make-db banck.mdb");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    {
        TData data(dir.file("banck.mdb"));
        EXPECT_TRUE(data.login("admin", "579"));
        EXPECT_EQ(data.ZPJE.recordCount(), 0);
        EXPECT_EQ(data.BANCK.recordCount(), 0);
    }
    const std::string before = readFile(dir.file("banck.mdb"));

    const CliRun again = cli(dir, "make-db banck.mdb --demo");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("exists already"));
    EXPECT_EQ(readFile(dir.file("banck.mdb")), before);

    // --force replaces it, keeping the database replaced as a backup first.
    const CliRun forced = cli(dir, "make-db banck.mdb --demo --force");
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_THAT(forced.out, HasSubstr("Kept the database replaced as "));
    TData data(dir.file("banck.mdb"));
    EXPECT_EQ(data.BANCK.recordCount(), 5);
    // The database and its backup are left in the folder (no temporary files).
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file() && entry.path().filename() != "stderr.txt")
            files.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
    ASSERT_EQ(files.size(), 2u);
    const auto backup = std::find_if(files.begin(), files.end(), [](const std::string& f) { return f != "banck.mdb"; });
    ASSERT_NE(backup, files.end());
    EXPECT_THAT(*backup, ::testing::StartsWith("backup/banck-"));
    EXPECT_EQ(TData(dir.file(*backup)).BANCK.recordCount(), 0) << "the backup is not the empty database replaced";

    // A file that cannot be kept (not a database) is not replaced either.
    std::ofstream(dir.file("other.mdb"), std::ios::binary) << "not a database";
    const CliRun refused = cli(dir, "make-db other.mdb --force");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("could not be kept as a backup"));
    EXPECT_EQ(readFile(dir.file("other.mdb")), "not a database");

    EXPECT_EQ(cli(dir, "make-db").exitCode, 2);   // no PATH: bad usage
    const CliRun noFolder = cli(dir, "make-db missing/banck.mdb");
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_THAT(noFolder.err, HasSubstr("does not exist"));
}

// A folder the database cannot be written into. Root writes through
// permissions, so as root the folder is a read-only file system of its own;
// nullopt when this machine allows neither.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& path) : path_(path)
    {
        std::filesystem::create_directory(path_);
        if (::geteuid() != 0) {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            ready_ = true;
        } else {
            mounted_ = std::system(("mount -t tmpfs -o ro,size=64k pemvora-ro '" + path_.string() + "' 2>/dev/null").c_str()) == 0;
            ready_ = mounted_;
        }
    }
    ~ReadOnlyFolder()
    {
        if (mounted_) (void)std::system(("umount '" + path_.string() + "'").c_str());
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    bool ready() const { return ready_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    bool ready_ = false;
};

TEST(CliMakeDb, AFolderThatCannotBeWrittenIsNamedWithTheReason)
{
    TempDir dir;
    ReadOnlyFolder folder(dir.path() / "locked");
    if (!folder.ready()) GTEST_SKIP() << "no read-only folder can be made here (running as root without mount)";
    const CliRun made = cli(dir, "make-db locked/banck.mdb");
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_THAT(made.err, HasSubstr("Cannot write 'locked/banck.mdb': the folder '" + (dir.path() / "locked").string()));
    EXPECT_THAT(made.err, ::testing::AnyOf(HasSubstr("Permission denied"), HasSubstr("Read-only file system")));
    EXPECT_THAT(made.err, ::testing::Not(HasSubstr("does not exist")));
}

TEST(CliMakeDb, DemoHasOneBankPerTemplateAndUsablePayees)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    TData data(dir.file("banck.mdb"));
    std::vector<std::string> forms;
    for (data.BANCK.first(); !data.BANCK.eof(); data.BANCK.next()) {
        forms.push_back(data.BANCK.text("bank_mb"));
        EXPECT_FALSE(data.BANCK.text(1).empty());   // every bank has an account number
    }
    EXPECT_EQ(forms, (std::vector<std::string>{"工商银行", "建设银行", "农业银行", "信用联社", "其他"}));
    EXPECT_EQ(data.ZPYT.recordCount(), 6);
    for (data.addw.first(); !data.addw.eof(); data.addw.next()) EXPECT_FALSE(data.addw.text("dwjm").empty());
    EXPECT_EQ(data.addw.recordCount(), 7);
    EXPECT_EQ(data.newPayeeId(), 8);
    EXPECT_EQ(data.SYDW.text("uses_dwmc"), "北京瑞丰科技有限公司");
    EXPECT_EQ(data.ZPJE.recordCount(), 7);
}

TEST(CliCheques, ListsTheDemoCheques)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    const CliRun run = cli(dir, "cheques");   // banck.mdb in the current folder
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0], "支票号码\t出票日期\t金额\t类型\t付款行\t用途\t收款单位");
    EXPECT_EQ(out[1], "10203301\t2008-03-05\t2045.67\t转帐\t工商银行北京海淀支行\t货款\t北京华联商厦有限公司");
    EXPECT_EQ(out[2], "10203302\t2008-03-10\t8000.00\t现金\t工商银行北京海淀支行\t工资\t北京瑞丰科技有限公司");
    for (const std::string& line : out) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;

    // --db takes a path relative to the current folder, or an absolute one.
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::copy_file(dir.file("banck.mdb"), dir.path() / "sub" / "copy.mdb");
    EXPECT_EQ(cli(dir, "cheques --db sub/copy.mdb").out, run.out);
    EXPECT_EQ(cli(dir, "cheques --db '" + dir.file("banck.mdb") + "'").out, run.out);

    // An amount another program stored as a text is listed as it is, where it
    // failed the whole list.
    runSql(dir.file("banck.mdb"), {"UPDATE ZPJE SET ZPJE = '1,234.56' WHERE zphm = '10203301'"});
    const CliRun text = cli(dir, "cheques");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(lines(text.out)[1], "10203301\t2008-03-05\t1,234.56\t转帐\t工商银行北京海淀支行\t货款\t北京华联商厦有限公司");
}

TEST(CliPayees, ListsThePayeesWithTheirIdsAndCodes)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    {
        TData data(dir.file("banck.mdb"));
        data.addPayee("北京新华书店");
    }
    const CliRun run = cli(dir, "payees");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], "编号\t收款单位\t简码");
    EXPECT_EQ(out[1], "1\t北京华联商厦有限公司\thlsx");
    EXPECT_EQ(out[8], "8\t北京新华书店\tbjxhsd");
    const CliRun missing = cli(dir, "payees --db other.mdb");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.empty());
}

TEST(CliCheques, DatabaseErrorsExitOneWithAMessage)
{
    TempDir dir;
    const CliRun missing = cli(dir, "cheques");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("banck.mdb' does not exist"));
    EXPECT_TRUE(missing.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("banck.mdb")));

    const std::string path = makeDatabase(dir, {}, "other.mdb");
    runSql(path, {"PRAGMA rekey = 'not-the-password'"});
    const CliRun wrong = cli(dir, "cheques --db other.mdb");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_THAT(wrong.err, HasSubstr("password is wrong"));
    EXPECT_TRUE(wrong.out.empty());
}

TEST(CliCheques, AnIdStoredAsBytesIsNamedInHex)
{
    // Another program stored a blob where the bank id belongs: the message
    // names its bytes in hex rather than ending at the NUL among them.
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    runSql(dir.file("banck.mdb"), {"UPDATE ZPJE SET yh_h = x'00ff' WHERE zphm = '20451121'"});
    const CliRun run = cli(dir, "cheques");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "x'00ff' is not a valid integer value\n");
    EXPECT_TRUE(run.out.empty());
}

// A process id that no process has any more: a child that has ended.
static pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(CliMakeDb, RemovesTheTemporariesOfWritesThatWereKilledAndNothingElse)
{
    TempDir dir;
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(getpid());
    const std::vector<std::string> stale = {
        "banck.mdb.tmp-" + dead + "-0123abcd",
        "banck.mdb.tmp-" + dead + "-0123abcd-journal",
        "banck.mdb.tmp-" + dead + "-89ABCDEF-wal",
    };
    const std::vector<std::string> kept = {
        "banck.mdb.tmp-" + alive + "-0123abcd",           // a write still at work
        "banck.mdb.tmp-" + alive + "-0123abcd-journal",
        "other.mdb.tmp-" + dead + "-0123abcd",            // another file's
        "banck.mdb.tmp-" + dead + "-notours",              // not a name of ours
        "banck.mdb.tmp-0123abcd",
        "notes.txt",
    };
    for (const std::string& name : stale) std::ofstream(dir.file(name)) << "x";
    for (const std::string& name : kept) std::ofstream(dir.file(name)) << "x";

    const CliRun made = cli(dir, "make-db banck.mdb");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.file("banck.mdb")));
}

TEST(CliCheques, AnEmptyFileIsNotAChequeDatabase)
{
    TempDir dir;
    std::ofstream(dir.file("banck.mdb")).close();
    const CliRun run = cli(dir, "cheques");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("is not a cheque database"));
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(std::filesystem::file_size(dir.file("banck.mdb")), 0u);
}

// A stored cheque whose payee row was deleted, or whose purpose id is empty,
// is not printed with empty (or other cheques') names: print-cheque names
// what is missing and writes nothing.
TEST(CliPrintCheque, RefusesAChequeWhoseReferenceRowsAreGone)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-db banck.mdb --demo").exitCode, 0);
    ASSERT_EQ(cli(dir, "make-templates .").exitCode, 0);
    const CliRun before = cli(dir, "print-cheque 20451121 --pdf before.pdf");
    ASSERT_EQ(before.exitCode, 0) << before.err;

    runSql(dir.file("banck.mdb"),
           {"DELETE FROM skdw WHERE dw_dh = 4", "UPDATE ZPJE SET yt_h = NULL WHERE zphm = '20451121'"});
    const CliRun after = cli(dir, "print-cheque 20451121 --pdf after.pdf");
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_THAT(after.err, HasSubstr("该支票的用途、收款单位已不在列表中"));
    EXPECT_TRUE(after.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("after.pdf")));
    // The other cheques still print.
    EXPECT_EQ(cli(dir, "print-cheque 20451120 --pdf other.pdf").exitCode, 0);
}
