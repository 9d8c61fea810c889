// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Several seats on one PostgreSQL database at once, each a process of its own
// running the cheque window's steps (seat_writer): the cheque number is unique
// whoever saves it, a collision is told to exactly one seat as the duplicate
// message, and a seat killed in the middle loses nothing it reported saved.
// Runs on the private server of tests/support/private-postgres.sh.

#include "app/cheque/chequecontroller.h"
#include "app/data/chequelist.h"
#include "app/data/tdata.h"
#include "app/startup/firstsetup.h"
#include "tests/app/datafixture.h"
#include "tests/support/recording_ui.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include "app/data/chequebook.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;

extern char** environ;

namespace {

// A seat_writer process whose output goes to a file.
class Seat {
public:
    // Each range is "FIRST:COUNT".
    Seat(const std::string& address, const std::vector<std::string>& ranges, const std::string& output)
        : output_(output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args = {const_cast<char*>(PEMVORA_SEAT_WRITER), const_cast<char*>(address.c_str())};
        for (const std::string& r : ranges) args.push_back(const_cast<char*>(r.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, PEMVORA_SEAT_WRITER, &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Seat()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit status, or -signal.
    int wait()
    {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1000;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    void killHard() { ::kill(pid_, SIGKILL); }
    std::vector<std::string> lines() const
    {
        std::ifstream in(output_);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

private:
    std::string output_;
    pid_t pid_ = 0;
};

std::string number(long n) { return fmt::format("{:08}", n); }

// How often each number is stored now.
std::map<std::string, int> storedNumbers(const std::string& address)
{
    Connection db;
    db.open(address, kDatabasePassword);
    Statement s = db.prepare("SELECT zphm FROM ZPJE");
    std::map<std::string, int> count;
    while (s.step()) ++count[s.value(0).toText()];
    return count;
}

class TwoSeats : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("PEMVORA_PG_SOCKET"))
            GTEST_SKIP() << "no private PostgreSQL server: run under tests/support/private-postgres.sh";
        database = std::make_unique<TestDatabase>(TestEngine::Server, DatabaseFileOptions{.demo = true});
    }
    std::unique_ptr<TestDatabase> database;
    TempDir outputs;
};

} // namespace

TEST_F(TwoSeats, EachCollisionIsToldToExactlyOneSeatAndEveryChequeIsStoredOnce)
{
    // Seat A saves 10000000..10000999, seat B 10000800..10001799: both begin
    // with the 200 in common, in the same order, so that now and then both
    // find a number free and then save it at the same moment.
    const long first = 10000000;
    Seat a(database->address(), {"10000800:200", "10000000:800"}, outputs.file("a.txt"));
    Seat b(database->address(), {"10000800:200", "10001000:800"}, outputs.file("b.txt"));
    ASSERT_TRUE(a.started() && b.started());
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    std::map<std::string, int> saved, duplicate;
    for (const std::vector<std::string>& lines : {a.lines(), b.lines()}) {
        EXPECT_EQ(lines.size(), 1000u);
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string what, n;
            in >> what >> n;
            if (what == "saved") ++saved[n];
            else if (what == "duplicate") ++duplicate[n];
            else ADD_FAILURE() << line;
        }
    }
    const std::map<std::string, int> stored = storedNumbers(database->address());
    for (long n = first; n < first + 1800; ++n) {
        SCOPED_TRACE(number(n));
        const bool common = n >= first + 800 && n < first + 1000;
        EXPECT_EQ(saved[number(n)], 1);
        EXPECT_EQ(duplicate[number(n)], common ? 1 : 0);
        const auto found = stored.find(number(n));
        EXPECT_EQ(found == stored.end() ? 0 : found->second, 1);
    }
    EXPECT_EQ(stored.size(), 1800u + 7u);   // and the demo's seven
}

// Two seats saving from one cheque book at once, each under the number its
// window proposes: they cannot both take a blank number; the second is told
// and offered the next, and every number of the book is stored once.
TEST_F(TwoSeats, TwoSeatsNeverTakeTheSameBlankNumberOfABook)
{
    {
        Connection db;
        db.open(database->address(), kDatabasePassword);
        ChequeBook book;
        book.bankId = 1;   // 工商银行北京海淀支行
        book.firstNumber = "30000001";
        book.formCount = 100;
        book.registeredAt = "2026-12-13 09:00:00";
        book.registeredBy = "admin";
        registerBook(db, book);
        book.firstNumber = "30000101";
        registerBook(db, book);
    }
    Seat a(database->address(), {"book:100"}, outputs.file("a.txt"));
    Seat b(database->address(), {"book:100"}, outputs.file("b.txt"));
    ASSERT_TRUE(a.started() && b.started());
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
    std::map<std::string, int> saved;
    int offers = 0;
    for (const std::vector<std::string>& lines : {a.lines(), b.lines()}) {
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string what, n;
            in >> what >> n;
            if (what == "saved") ++saved[n];
            else if (what == "offered") ++offers;
            else ADD_FAILURE() << line;
        }
    }
    const std::map<std::string, int> stored = storedNumbers(database->address());
    for (long n = 30000001; n <= 30000200; ++n) {
        SCOPED_TRACE(number(n));
        EXPECT_EQ(saved[number(n)], 1);
        const auto found = stored.find(number(n));
        EXPECT_EQ(found == stored.end() ? 0 : found->second, 1);
    }
    EXPECT_EQ(stored.size(), 200u + 7u);
    // Both seats propose the lowest blank number: they meet on most of them.
    EXPECT_GT(offers, 0);
    std::printf("numbers taken by the other seat first and the next one offered: %d\n", offers);
}

TEST_F(TwoSeats, ASeatKilledInTheMiddleLosesNothingItReportedSaved)
{
    Seat seat(database->address(), {"20000000:1000"}, outputs.file("killed.txt"));
    ASSERT_TRUE(seat.started());
    // Killed once it has saved a good number, in the middle of its work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (seat.lines().size() < 150 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seat.killHard();
    EXPECT_EQ(seat.wait(), -SIGKILL);

    const std::vector<std::string> lines = seat.lines();
    ASSERT_GE(lines.size(), 150u);
    ASSERT_LT(lines.size(), 1000u);
    const std::map<std::string, int> stored = storedNumbers(database->address());
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_EQ(line.rfind("saved ", 0), 0u);
        const auto found = stored.find(line.substr(6));
        EXPECT_TRUE(found != stored.end() && found->second == 1);
    }
    // At most the cheque being saved when it was killed is stored unreported.
    EXPECT_LE(stored.size(), 7 + lines.size() + 1);

    // The next seat goes on where it stopped, the stored numbers refused.
    Seat next(database->address(), {"20000000:3"}, outputs.file("next.txt"));
    EXPECT_EQ(next.wait(), 0);
    for (const std::string& line : next.lines()) EXPECT_EQ(line.rfind("duplicate ", 0), 0u) << line;
}

namespace {

// One seat's cheque window without a screen.
struct Window {
    explicit Window(const std::string& address) : data(address, 200), form(ui, [] { return encodeDateTime({2026, 12, 13}, {9, 0, 0, 0}); })
    {
        form.attachData(data);
        form.show();
    }
    bool saveNew(const std::string& number)
    {
        form.newCheque();
        form.typeTyped("转帐");
        form.purposeTyped("货款");
        form.bankTyped("工商银行北京海淀支行");
        form.amountTyped(100.0);
        form.setPayee("北京华联商厦有限公司");
        form.chequeNumberTyped(number);
        return form.save();
    }
    testsupport::RecordingUi ui;
    TData data;
    app::ChequeController form;
};

} // namespace

// A seat sees the cheques others stored after its own save, on 增加 and on
// F5; a stored cheque another seat changed meanwhile is not written over, and
// the operator is told what was changed.
TEST_F(TwoSeats, TheWindowSeesOtherSeatsChequesAndRefusesAStaleChange)
{
    Window first(database->address()), second(database->address());
    ASSERT_TRUE(second.saveNew("30000001"));
    EXPECT_FALSE(first.form.showCheque("30000001"));   // not read yet
    first.form.refresh();                              // F5
    EXPECT_TRUE(first.form.showCheque("30000001"));

    ASSERT_TRUE(second.saveNew("30000002"));
    ASSERT_TRUE(first.saveNew("30000003"));            // its own save reads again
    EXPECT_EQ(first.data.ZPJE.recordCount(), 7 + 3);
    EXPECT_EQ(first.form.chequeNumber(), "30000003");  // and stays on the cheque it saved
    ASSERT_TRUE(second.saveNew("30000004"));
    first.form.newCheque();                            // 增加 reads again
    EXPECT_EQ(first.data.ZPJE.recordCount(), 7 + 4);
    first.form.refresh();                              // F5 gives the untouched new cheque up
    EXPECT_FALSE(first.form.adding());

    // Both show the same stored cheque; the second changes its amount first.
    ASSERT_TRUE(first.form.showCheque("20451120"));
    ASSERT_TRUE(second.form.showCheque("20451120"));
    second.form.amountTyped(120000.0);
    second.ui.answers.push_back(ui::Answer::Yes);      // 更新?
    ASSERT_TRUE(second.form.save());
    first.form.typeTyped("现金");
    first.ui.answers.push_back(ui::Answer::Yes);
    EXPECT_FALSE(first.form.save());
    ASSERT_FALSE(first.ui.shown.empty());
    EXPECT_EQ(first.ui.shown.back().text,
              "支票“20451120”已被其他操作员修改(金额 120034.56 改为 120000),您的修改未保存!请按 F5 重新读取后再修改。");
    EXPECT_TRUE(first.ui.errors.empty());

    TData reader(database->address());
    ASSERT_TRUE(reader.ZPJE.locate("zphm", Value("20451120")));
    EXPECT_EQ(reader.ZPJE.value("ZPJE"), Value(120000.0));
    EXPECT_EQ(reader.ZPJE.value("lb"), Value(2));
}

// The first start of two seats choosing "网络数据库" on one empty database:
// the first makes the tables with its unit, operator and bank account, the
// second finds them and changes nothing; each gets the templates in its folder.
TEST_F(TwoSeats, TheFirstStartOfTwoSeatsMakesTheTablesOnce)
{
    // A database of its own, empty.
    const std::string name = "pemvora_first_start_" + std::to_string(::getpid());
    {
        Connection admin;
        admin.open(TestDatabase::addressOf("pemvora"), {});
        admin.execute("CREATE DATABASE " + name);
    }
    const std::string address = TestDatabase::addressOf(name);
    app::SetupAnswers answers;
    answers.networkDatabase = true;
    answers.databaseAddress = address;
    answers.unitName = "北京瑞丰科技有限公司";
    answers.operatorName = "出纳";
    answers.password = answers.passwordAgain = "x7q";
    answers.bankName = "建设银行北京朝阳支行";
    answers.account = "11001028600056012345";
    answers.templateBank = "建设银行";
    const auto writeTemplate = [](const std::filesystem::path& folder) {
        std::ofstream(folder / "carry.frf") << "template";
    };
    testsupport::RecordingUi ui;   // a server that trusts its users asks no password
    EXPECT_TRUE(app::createInstallation(outputs.path() / "seat1", answers, writeTemplate, ui).serverData);
    answers.unitName = "另一个单位";
    answers.operatorName = "会计";
    EXPECT_TRUE(app::createInstallation(outputs.path() / "seat2", answers, writeTemplate, ui).serverData);
    EXPECT_TRUE(ui.secretAsked.empty());

    for (const char* seat : {"seat1", "seat2"}) EXPECT_TRUE(std::filesystem::exists(outputs.path() / seat / "carry.frf"));
    {
        TData data(address);
        EXPECT_TRUE(data.login("出纳", "x7q"));
        EXPECT_FALSE(data.login("会计", "x7q"));
        EXPECT_FALSE(data.login("admin", "579"));
        EXPECT_EQ(data.SYDW.text("uses_dwmc"), "北京瑞丰科技有限公司");
        EXPECT_EQ(data.BANCK.recordCount(), 1);
        EXPECT_EQ(data.newBankId(), 2);
    }
    Connection admin;
    admin.open(TestDatabase::addressOf("pemvora"), {});
    admin.execute("DROP DATABASE " + name + " WITH (FORCE)");
}
