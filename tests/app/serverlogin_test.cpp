// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the database at start-up when the server wants a password: asked
// through the UI services with the entry hidden, asked again after a refusal,
// refused in the end with the server's words, and a cancel opens nothing. The
// first start on such a server asks it the same way.
// Runs on the private server of tests/support/private-postgres.sh, which it
// turns from trusting its users to asking for a password.

#include "app/data/connection.h"
#include "app/data/databaseerror.h"
#include "app/data/databasefile.h"
#include "app/data/schema.h"
#include "app/startup/firstsetup.h"
#include "app/startup/serverlogin.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pemvora;

namespace {

namespace fs = std::filesystem;

constexpr const char* kServerPassword = "支票-Secret 1";
// An empty database for the first start, made while the server still trusts.
constexpr const char* kEmptyDatabase = "pemvora_first_start";

std::string serverAddress()
{
    const char* uri = std::getenv("PEMVORA_PG_URI");
    return uri ? uri : "";
}

// Two seats' first starts on one empty server database at the same time: the
// one that comes second waits for the other's tables as long as the program
// waits for a lock, then says in Chinese that another seat is changing the
// database, and makes nothing. (Runs first, while the server still trusts.)
TEST(FirstStartOnAServer, AnotherSeatMakingTheTablesIsSaidInChinese)
{
    if (serverAddress().empty()) GTEST_SKIP() << "runs under tests/support/private-postgres.sh";
    std::string address = serverAddress();
    const std::size_t at = address.find("/pemvora?");
    ASSERT_NE(at, std::string::npos) << address;
    address.replace(at, 9, "/pemvora_two_first_starts?");
    {
        data::Connection admin;
        admin.open(serverAddress(), data::kDatabasePassword);
        admin.execute("CREATE DATABASE pemvora_two_first_starts");
    }
    data::Connection otherSeat;
    otherSeat.open(address, data::kDatabasePassword);
    auto making = std::make_unique<data::Transaction>(otherSeat);
    data::writeTables(otherSeat, {});

    app::SetupAnswers answers;
    answers.networkDatabase = true;
    answers.databaseAddress = address;
    answers.unitName = "北京瑞丰科技有限公司";
    answers.operatorName = "出纳";
    answers.password = answers.passwordAgain = "x7q";
    answers.bankName = "建设银行北京朝阳支行";
    answers.account = "11001028600056012345";
    answers.templateBank = "建设银行";
    const fs::path folder = fs::temp_directory_path() / ("pemvora-busy-setup-" + std::to_string(::getpid()));
    testsupport::RecordingUi ui;
    const app::SetupOutcome outcome = app::submitSetup(
        folder, answers, [](const fs::path& into) { std::ofstream(into / "carry.frf") << "template"; }, ui);
    EXPECT_FALSE(outcome.created);
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_EQ(ui.errors.size(), 1u);
    const std::string& text = ui.errors[0];
    EXPECT_EQ(text.rfind("数据库“" + address + "”正忙于另一座席的修改,这次操作没有完成!\n请稍候再试。", 0), 0u) << text;
    const std::size_t details = text.find("\n\n详细信息:");
    ASSERT_NE(details, std::string::npos) << text;
    EXPECT_NE(text.find("lock timeout", details), std::string::npos) << text;
    EXPECT_EQ(text.find("busy with another seat"), std::string::npos) << text;

    making.reset();   // the other seat's tables are never made
    EXPECT_FALSE(data::holdsChequeTables(otherSeat));
}

class ServerPasswordTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (serverAddress().empty()) return;
        // While the server still trusts: the tables, then the password, then
        // every local connection has to give it.
        data::writeChequeDatabase(serverAddress(), {});
        data::Connection admin;
        admin.open(serverAddress(), data::kDatabasePassword);
        admin.execute(std::string("CREATE DATABASE ") + kEmptyDatabase);
        admin.execute(std::string("ALTER ROLE pemvora PASSWORD '") + kServerPassword + "'");
        const fs::path hba = fs::path(std::getenv("PEMVORA_PG_SOCKET")) / "data" / "pg_hba.conf";
        std::ofstream(hba, std::ios::trunc) << "local all all scram-sha-256\n";
        admin.execute("SELECT pg_reload_conf()");
    }

    void SetUp() override
    {
        if (serverAddress().empty()) GTEST_SKIP() << "runs under tests/support/private-postgres.sh";
        // libpq's own sources of a password: none, unless a test gives one.
        unsetenv("PGPASSWORD");
        setenv("PGPASSFILE", (fs::temp_directory_path() / "pemvora-no-such-pgpass").c_str(), 1);
    }
};

TEST_F(ServerPasswordTest, AskedUntilGivenRefusedOrCancelled)
{
    const std::string wrong = "错😀한";
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> typed;
        enum { Opened, Cancelled, Refused } outcome;
    };
    const Case cases[] = {
        {"right at once", {kServerPassword}, Case::Opened},
        {"wrong, then right", {wrong, kServerPassword}, Case::Opened},
        {"empty, then right", {std::string(), kServerPassword}, Case::Opened},
        {"cancel", {std::nullopt}, Case::Cancelled},
        {"wrong, then cancel", {wrong, std::nullopt}, Case::Cancelled},
        {"wrong three times", {wrong, "", wrong + wrong, kServerPassword}, Case::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RecordingUi ui;
        ui.passwords.assign(c.typed.begin(), c.typed.end());
        std::unique_ptr<data::TData> opened;
        std::string refusal;
        try {
            opened = app::openDatabase(serverAddress(), ui);
        } catch (const data::DatabaseError& e) {
            EXPECT_EQ(e.kind(), data::DbErrorKind::Password);
            refusal = e.what();
        }
        switch (c.outcome) {
        case Case::Opened:
            ASSERT_TRUE(opened);
            EXPECT_EQ(ui.secretAsked.size(), c.typed.size());
            EXPECT_EQ(opened->path().find(kServerPassword), std::string::npos) << opened->path();
            break;
        case Case::Cancelled:
            EXPECT_FALSE(opened);
            EXPECT_TRUE(refusal.empty()) << refusal;
            EXPECT_EQ(ui.secretAsked.size(), c.typed.size());
            break;
        case Case::Refused:
            EXPECT_FALSE(opened);
            EXPECT_EQ(ui.secretAsked.size(), size_t(app::kPasswordQuestions));
            EXPECT_NE(refusal.find("数据库服务器 " + serverAddress() + " 不接受所给的密码"), std::string::npos)
                << refusal;
            // The server's own words follow.
            EXPECT_NE(refusal.find("password authentication failed"), std::string::npos) << refusal;
            EXPECT_EQ(refusal.find(wrong), std::string::npos) << refusal;
            break;
        }
        // The first question names the server; the next say the password was wrong.
        for (size_t i = 0; i < ui.secretAsked.size(); ++i) {
            EXPECT_EQ(ui.secretAsked[i].caption, "连接数据库");
            EXPECT_NE(ui.secretAsked[i].prompt.find(serverAddress()), std::string::npos) << ui.secretAsked[i].prompt;
            EXPECT_EQ(ui.secretAsked[i].prompt.find("密码不正确") == 0, i > 0) << ui.secretAsked[i].prompt;
        }
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_TRUE(ui.shown.empty());
    }
}

// A right password for a database the server does not have: the failure is
// said as it is, after one question, not taken for a refused password.
TEST_F(ServerPasswordTest, AMissingDatabaseIsNotAWrongPassword)
{
    std::string address = serverAddress();
    const std::size_t at = address.find("/pemvora?");
    ASSERT_NE(at, std::string::npos) << address;
    address.replace(at, 9, "/no_such_register?");
    testsupport::RecordingUi ui;
    ui.passwords.assign({kServerPassword, kServerPassword, kServerPassword});
    try {
        app::openDatabase(address, ui);
        ADD_FAILURE() << "opened a database the server does not have";
    } catch (const data::DatabaseError& e) {
        EXPECT_NE(e.kind(), data::DbErrorKind::Password) << e.what();
        EXPECT_NE(std::string(e.what()).find("no_such_register"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ui.secretAsked.size(), 1u);
}

// The first start choosing "网络数据库" on the server that wants a password:
// asked as at a later start; cancelled or refused, nothing is made on the
// server or in the data folder and the setup says so in Chinese; given after
// a wrong one, the tables and the answers are made and the database is
// handed on open, so that the start does not ask again.
TEST_F(ServerPasswordTest, TheFirstStartAsksThePasswordAndMakesNothingWithoutIt)
{
    std::string address = serverAddress();
    const std::size_t at = address.find("/pemvora?");
    ASSERT_NE(at, std::string::npos) << address;
    address.replace(at, 9, std::string("/") + kEmptyDatabase + "?");
    app::SetupAnswers answers;
    answers.networkDatabase = true;
    answers.databaseAddress = address;
    answers.unitName = "北京瑞丰科技有限公司";
    answers.operatorName = "出纳";
    answers.password = answers.passwordAgain = "x7q";
    answers.bankName = "建设银行北京朝阳支行";
    answers.account = "11001028600056012345";
    answers.templateBank = "建设银行";
    const fs::path folder = fs::temp_directory_path() / ("pemvora-setup-" + std::to_string(::getpid()));
    const auto writeTemplate = [](const fs::path& into) { std::ofstream(into / "carry.frf") << "template"; };
    const auto tablesMade = [&] {
        data::Connection db;
        db.open(address, {}, data::Connection::Mode::Existing, data::kDefaultBusyTimeoutMs, kServerPassword);
        return data::holdsChequeTables(db);
    };

    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> typed;
        bool made;
    };
    const Case cases[] = {
        {"cancel", {std::nullopt}, false},
        {"wrong, then cancel", {"wrong", std::nullopt}, false},
        {"wrong three times", {"wrong", "", "错😀한"}, false},
        {"wrong, then right", {"wrong", kServerPassword}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RecordingUi ui;
        ui.passwords.assign(c.typed.begin(), c.typed.end());
        app::SetupOutcome outcome = app::submitSetup(folder, answers, writeTemplate, ui);
        EXPECT_EQ(ui.secretAsked.size(), c.typed.size());
        for (const auto& asked : ui.secretAsked) EXPECT_EQ(asked.caption, "连接数据库");
        EXPECT_EQ(outcome.created, c.made);
        EXPECT_EQ(tablesMade(), c.made);
        EXPECT_EQ(fs::exists(folder / "carry.frf"), c.made);
        if (!c.made) {
            EXPECT_FALSE(fs::exists(folder));
            EXPECT_FALSE(outcome.serverData);
            if (c.typed.back()) {   // refused: the start's words, then the server's
                ASSERT_EQ(ui.errors.size(), 1u);
                EXPECT_EQ(ui.errors[0].rfind("数据库服务器 " + address + " 不接受所给的密码", 0), 0u) << ui.errors[0];
                EXPECT_TRUE(ui.shown.empty());
            } else {
                EXPECT_TRUE(ui.errors.empty());
                ASSERT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.shown[0].text, app::kServerPasswordNotGiven);
                EXPECT_EQ(ui.shown[0].caption, "提示");
                EXPECT_EQ(outcome.focus, app::SetupField::DatabaseAddress);
            }
            continue;
        }
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_TRUE(ui.shown.empty());
        ASSERT_TRUE(outcome.serverData);
        EXPECT_TRUE(outcome.serverData->login("出纳", "x7q"));
        EXPECT_EQ(outcome.serverData->SYDW.text("uses_dwmc"), "北京瑞丰科技有限公司");
        EXPECT_EQ(outcome.serverData->BANCK.recordCount(), 1);
    }
    fs::remove_all(folder);
}

// A password the pgpass file holds is used without a question; a password in
// the address is never shown back.
TEST_F(ServerPasswordTest, PasswordFromThePgpassFileIsNotAsked)
{
    const fs::path pgpass = fs::temp_directory_path() / ("pemvora-pgpass-" + std::to_string(::getpid()));
    std::ofstream(pgpass) << "*:*:*:pemvora:" << kServerPassword << "\n";
    ::chmod(pgpass.c_str(), 0600);
    setenv("PGPASSFILE", pgpass.c_str(), 1);
    testsupport::RecordingUi ui;
    const std::unique_ptr<data::TData> opened = app::openDatabase(serverAddress(), ui);
    fs::remove(pgpass);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ui.secretAsked.empty());
}

// Without a screen the question is answered as a cancel: the program ends
// instead of waiting.
TEST_F(ServerPasswordTest, HeadlessServicesCancel)
{
    ui::HeadlessUiServices headless;
    EXPECT_FALSE(app::openDatabase(serverAddress(), headless));
}

} // namespace
