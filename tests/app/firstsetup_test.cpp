// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its data, the copying of the shipped templates, and
// the first start's checks and installation.

#include "app/data/connection.h"
#include "app/data/databasefile.h"
#include "app/data/tdata.h"
#include "app/startup/datafolder.h"
#include "app/startup/firstsetup.h"
#include "app/startup/serverlogin.h"
#include "app/templates/chequeform.h"
#include "platform/file/safe_file.h"
#include "tests/app/datafixture.h"
#include "tests/support/faulty_file_layer.h"
#include "tests/support/recording_ui.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>

namespace pemvora::app {
namespace {

namespace fs = std::filesystem;
using data::testing::readFile;
using data::testing::TempDir;

// Missing parent folders are made first, so a test can put a file at any depth in a TempDir. An
// empty text still leaves an empty file, which is how the banck.mdb markers are made.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The names are sorted because directory_iterator gives no fixed order and the tests compare
// against sorted vectors. An empty result means the folder holds nothing at all, temporaries
// included.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- The data folder ----

TEST(DataFolder, ChosenByOptionThenCurrentFolderThenTheUsersFolder)
{
    TempDir dir;
    const fs::path withDatabase = dir.path() / "office";
    writeFile(withDatabase / "banck.mdb", "");
    const fs::path without = dir.path() / "elsewhere";
    fs::create_directories(without);

    // One row per rule: the current folder, the optional --data-dir value, the two XDG variables,
    // and the kind, data folder and settings folder expected back.
    struct Case {
        const char* what;
        fs::path current;
        std::optional<fs::path> option;
        std::string xdgData, xdgConfig;
        DataFolder::Kind kind;
        fs::path folder, settings;
    };
    // A current folder holding banck.mdb is used as it stands, while settings still come from the
    // XDG config folder. Empty or relative XDG values fall back below HOME. --data-dir wins even
    // over banck.mdb. "../shared/./x" taken from dir/elsewhere resolves lexically to dir/shared/x.
    const Case cases[] = {
        {"a folder that holds banck.mdb is worked in", withDatabase, std::nullopt, "/x/data", "/x/conf",
         DataFolder::Kind::CurrentFolder, withDatabase, "/x/conf/pemvora"},
        {"elsewhere the user's data folder", without, std::nullopt, "/x/data", "/x/conf",
         DataFolder::Kind::UserFolder, "/x/data/pemvora", "/x/conf/pemvora"},
        {"without XDG variables below HOME", without, std::nullopt, "", "", DataFolder::Kind::UserFolder,
         "/home/kuaiji/.local/share/pemvora", "/home/kuaiji/.config/pemvora"},
        {"relative XDG values are ignored", without, std::nullopt, "data", "conf", DataFolder::Kind::UserFolder,
         "/home/kuaiji/.local/share/pemvora", "/home/kuaiji/.config/pemvora"},
        {"--data-dir wins over banck.mdb here", withDatabase, fs::path("/mnt/共享/支票"), "", "",
         DataFolder::Kind::ChosenFolder, "/mnt/共享/支票", "/home/kuaiji/.config/pemvora"},
        {"a relative --data-dir is taken from the current folder", without, fs::path("../shared/./x"), "", "",
         DataFolder::Kind::ChosenFolder, dir.path() / "shared/x", "/home/kuaiji/.config/pemvora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields go in this order: current folder, option, home, XDG data, then XDG config.
        const DataFolder chosen = chooseDataFolder({c.current, c.option, "/home/kuaiji", c.xdgData, c.xdgConfig});
        EXPECT_EQ(chosen.kind, c.kind);
        EXPECT_EQ(chosen.folder, c.folder);
        EXPECT_EQ(chosen.settingsFolder, c.settings);
    }
}

// A refusal needs no home, no banck.mdb here and no option. An empty --data-dir is refused even
// when a home exists.
TEST(DataFolder, RefusedWithoutAHomeOrAnEmptyOption)
{
    TempDir dir;
    EXPECT_THROW(chooseDataFolder({dir.path(), std::nullopt, "", "", ""}), DataFolderError);
    // A folder that holds banck.mdb, or --data-dir, needs no home; the settings then stay where Qt keeps them.
    fs::create_directories(dir.path() / "office");
    std::ofstream(dir.path() / "office" / "banck.mdb") << "";
    // Without a home the settings folder comes back as an empty path.
    EXPECT_EQ(chooseDataFolder({dir.path() / "office", std::nullopt, "", "", ""}).settingsFolder, fs::path());
    EXPECT_EQ(chooseDataFolder({dir.path(), fs::path("/srv/x"), "", "", ""}).folder, "/srv/x");
    EXPECT_THROW(chooseDataFolder({dir.path(), fs::path(""), "/home/a", "", ""}), DataFolderError);
}

// The templates are looked for in share/pemvora/templates one level above the program's own
// folder, so build/app/pemvora finds build/share. opt/bin has no such share folder and gets
// nullopt.
TEST(ShippedTemplates, FoundInTheShareFolderAboveTheProgram)
{
    TempDir dir;
    fs::create_directories(dir.path() / "build/share/pemvora/templates");
    fs::create_directories(dir.path() / "build/app");
    EXPECT_EQ(shippedTemplatesFolder(dir.path() / "build/app/pemvora"),
              dir.path() / "build/share/pemvora/templates");
    fs::create_directories(dir.path() / "usr/bin");
    fs::create_directories(dir.path() / "usr/share/pemvora/templates");
    EXPECT_EQ(shippedTemplatesFolder(dir.path() / "usr/bin/pemvora"), dir.path() / "usr/share/pemvora/templates");
    fs::create_directories(dir.path() / "opt/bin");
    EXPECT_EQ(shippedTemplatesFolder(dir.path() / "opt/bin/pemvora"), std::nullopt);
}

// The README beside the templates is not copied, and a carry.frf already in the data folder is
// reported as kept with its text unchanged.
TEST(ShippedTemplates, OnlyMissingOnesAreCopiedAndAnOperatorsChangesStay)
{
    TempDir dir;
    const fs::path shipped = dir.path() / "shipped";
    const fs::path data = dir.path() / "data";
    writeFile(shipped / "carry.frf", "shipped carry");
    writeFile(shipped / "cash1.frf", "shipped cash1");
    writeFile(shipped / "README", "not a template");
    writeFile(data / "carry.frf", "moved by the operator");

    TemplateCopy first = copyMissingTemplates(shipped, data);
    EXPECT_EQ(first.copied, std::vector<std::string>{"cash1.frf"});
    EXPECT_EQ(first.kept, std::vector<std::string>{"carry.frf"});
    EXPECT_EQ(readFile((data / "carry.frf").string()), "moved by the operator");
    EXPECT_EQ(readFile((data / "cash1.frf").string()), "shipped cash1");
    EXPECT_EQ(namesIn(data), (std::vector<std::string>{"carry.frf", "cash1.frf"}));   // no temporaries, no README

    // The second run overwrites nothing, not even a template it copied itself and the operator has
    // since changed.
    writeFile(data / "cash1.frf", "changed too");
    TemplateCopy second = copyMissingTemplates(shipped, data);
    EXPECT_TRUE(second.copied.empty());
    EXPECT_EQ(readFile((data / "cash1.frf").string()), "changed too");

    // A file standing where the data folder should be makes the copy throw DataFolderError.
    fs::remove_all(data);   // a data folder that cannot be written into
    writeFile(data, "a file, not a folder");
    EXPECT_THROW(copyMissingTemplates(shipped, data), DataFolderError);
}

// A shipped template the disk has no room for is said as such, naming it, and
// leaves no temporary behind. The full disk is a small tmpfs, so it needs root.
TEST(ShippedTemplates, ACopyTheDiskHasNoRoomForIsSaidInChinese)
{
    // 512 KiB is written into a SmallDisk, and the test is skipped when no tmpfs could be mounted.
    // The message quotes the full target path, and the folder must end empty, with no partial copy
    // or temporary.
    TempDir dir;
    const fs::path shipped = dir.path() / "shipped";
    writeFile(shipped / "carry.frf", std::string(512 * 1024, 'x'));   // more than the disk holds
    testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "the full disk needs root to mount a tmpfs";
    const fs::path data = disk.path("支票").toStdString();
    fs::create_directory(data);
    try {
        copyMissingTemplates(shipped, data);
        ADD_FAILURE() << "the copy went through";
    } catch (const DataFolderError& e) {
        EXPECT_EQ(std::string(e.what()), "磁盘空间不足,无法写入“" + (data / "carry.frf").string() + "”!");
    }
    EXPECT_TRUE(namesIn(data).empty());
}

// ---- The first start's answers ----

SetupAnswers goodAnswers()
{
    // A baseline that passes every check. The password holds a quote, an apostrophe, an ampersand
    // and a space, so the login test below shows it is stored verbatim.
    SetupAnswers a;
    a.unitName = "北京瑞丰科技有限公司";
    a.legalPerson = "王建国";
    a.postcode = "100081";
    a.address = "北京市海淀区中关村南大街5号";
    a.contact = "李娜";
    a.phone = "010-62751234";
    a.email = "caiwu@ruifeng-tech.com.cn";
    a.operatorName = "出纳";
    a.password = "x7&'q\" 1";
    a.passwordAgain = a.password;
    a.bankName = "建设银行北京朝阳支行";
    a.account = "11001028600056012345";
    a.templateBank = "建设银行";
    return a;
}

TEST(SetupAnswers, HostileAndMissingValuesAreRefusedWithTheirField)
{
    // All of the optional fields (legal person, postcode, address, contact, phone, email) may be
    // left empty.
    EXPECT_EQ(checkSetupAnswers(goodAnswers()), std::nullopt);
    SetupAnswers optionalLeftEmpty = goodAnswers();
    optionalLeftEmpty.legalPerson = optionalLeftEmpty.postcode = optionalLeftEmpty.address = "";
    optionalLeftEmpty.contact = optionalLeftEmpty.phone = optionalLeftEmpty.email = "";
    EXPECT_EQ(checkSetupAnswers(optionalLeftEmpty), std::nullopt);

    // A pointer to a member lets one table change any string field of an otherwise good set of
    // answers.
    struct Case {
        std::string SetupAnswers::*member;
        std::string value;
        SetupField field;
        std::string message;
    };
    // 100000 characters checks that an oversized value gets the length message. The same string is
    // used for the unit name (at most 50) and the account (at most 32).
    const std::string huge(100000, 'A');
    const Case cases[] = {
        {&SetupAnswers::unitName, "", SetupField::UnitName, "请输入单位名称!"},
        {&SetupAnswers::unitName, "　 ", SetupField::UnitName, "请输入单位名称!"},
        {&SetupAnswers::unitName, "한국상사", SetupField::UnitName, "单位名称中的字符“한”不能使用，请改用其他字符!"},
        {&SetupAnswers::unitName, "瑞丰😀", SetupField::UnitName, "单位名称中的字符“😀”不能使用，请改用其他字符!"},
        {&SetupAnswers::unitName, "瑞丰\xED\xA0\x80", SetupField::UnitName, "单位名称中有损坏的字符，请重新输入!"},
        {&SetupAnswers::unitName, huge, SetupField::UnitName, "单位名称太长，最多50个字!"},
        {&SetupAnswers::address, std::string(61, 'x'), SetupField::Address, "单位地址太长，最多60个字!"},
        {&SetupAnswers::contact, "李\n娜", SetupField::Contact, "联系人中不能有控制字符!"},
        {&SetupAnswers::postcode, "10oo81", SetupField::Postcode, "单位邮编只能由数字组成!"},
        {&SetupAnswers::phone, "010 6275 1234 转 8", SetupField::Phone, "单位电话只能由数字、空格和“-+(),/”组成!"},
        {&SetupAnswers::email, "caiwu", SetupField::Email, "请输入正确的EMAIL地址!"},
        {&SetupAnswers::operatorName, " ", SetupField::OperatorName, "请输入用户名!"},
        {&SetupAnswers::operatorName, "😀", SetupField::OperatorName, "用户名中的字符“😀”不能使用，请改用其他字符!"},
        {&SetupAnswers::password, "", SetupField::Password, "请输入口令!"},
        {&SetupAnswers::password, "한", SetupField::Password, "口令中的字符“한”不能使用，请改用其他字符!"},
        {&SetupAnswers::passwordAgain, "x7&'q\" 2", SetupField::PasswordAgain, "两次输入的口令不一致，请重新输入!"},
        {&SetupAnswers::passwordAgain, "x7&'q\"1", SetupField::PasswordAgain, "两次输入的口令不一致，请重新输入!"},
        {&SetupAnswers::bankName, "", SetupField::BankName, "请输入银行名称和帐号!"},
        {&SetupAnswers::account, "", SetupField::Account, "请输入银行名称和帐号!"},
        {&SetupAnswers::account, "1100-ABC", SetupField::Account, "银行帐号只能由数字和“-”组成!"},
        {&SetupAnswers::account, "１１００", SetupField::Account, "银行帐号只能由数字和“-”组成!"},
        {&SetupAnswers::account, huge, SetupField::Account, "银行帐号太长，最多32个字!"},
        {&SetupAnswers::templateBank, "招商银行", SetupField::TemplateBank, "请选择打印模板!"},
    };
    // Each row changes one member only, so the reported field and message must belong to that
    // change. The rows show that an ideographic space counts as blank, that invalid UTF-8 gets its
    // own message, and that a password differing only by a space is a mismatch.
    for (const Case& c : cases) {
        SetupAnswers a = goodAnswers();
        a.*c.member = c.value;
        SCOPED_TRACE(c.message);
        const auto problem = checkSetupAnswers(a);
        // ASSERT ends this row early, since the field and message cannot be read without a
        // problem.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, c.message);
    }

    // "网络数据库": a server's address, never with its password in it.
    struct Address {
        std::string address;
        const char* message;   // nullptr: taken
    };
    // Spaces around an address are accepted. A password is refused both in the user part and as a
    // query parameter.
    const Address addresses[] = {
        {"postgresql://cashier@db.example.cn/cheques", nullptr},
        {"  postgres://cashier@/cheques?host=/run/postgresql ", nullptr},
        {"", "请输入网络数据库的地址!"},
        {"banck.mdb", "网络数据库的地址应以 postgresql:// 开头，例如 postgresql://用户名@服务器/数据库名!"},
        {"mysql://cashier@db/cheques", "网络数据库的地址应以 postgresql:// 开头，例如 postgresql://用户名@服务器/数据库名!"},
        {"postgresql://cashier:secret@db/cheques", "网络数据库的地址中不能写密码：密码请写在 ~/.pgpass 中，或在启动时输入!"},
        {"postgresql://cashier@db/cheques?sslmode=require&password=secret",
         "网络数据库的地址中不能写密码：密码请写在 ~/.pgpass 中，或在启动时输入!"},
    };
    for (const Address& c : addresses) {
        SCOPED_TRACE(c.address);
        SetupAnswers a = goodAnswers();
        a.networkDatabase = true;
        a.databaseAddress = c.address;
        const auto problem = checkSetupAnswers(a);
        // A null message means the address must be accepted with no problem reported.
        if (!c.message) {
            EXPECT_EQ(problem, std::nullopt);
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, SetupField::DatabaseAddress);
        EXPECT_EQ(problem->message, c.message);
    }
}

// ---- The installation ----

void writeOneTemplate(const fs::path& folder) { writeFile(folder / "carry.frf", "template"); }

// The surrounding ASCII and ideographic spaces are trimmed off the stored unit name. Only the
// answered operator can log in, not the demo's admin/579. One bank row is made with bank_dh 1, and
// the cheque, purpose and dwh tables stay empty.
TEST(FirstStart, MakesTheDatabaseWithTheAnswersAndNoDemoRows)
{
    TempDir dir;
    const fs::path folder = dir.path() / "share" / "pemvora";
    SetupAnswers answers = goodAnswers();
    answers.unitName = "  北京瑞丰科技有限公司　";
    testsupport::RecordingUi ui;
    // The folder's parents, share and pemvora, are made too, and writeOneTemplate supplies the
    // single carry.frf.
    createInstallation(folder, answers, writeOneTemplate, ui);

    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"banck.mdb", "carry.frf"}));
    data::TData data((folder / "banck.mdb").string());
    EXPECT_TRUE(data.login("出纳", "x7&'q\" 1"));
    EXPECT_FALSE(data.login("admin", "579"));
    EXPECT_EQ(data.users.recordCount(), 1);
    EXPECT_EQ(data.SYDW.text("uses_dwmc"), "北京瑞丰科技有限公司");
    EXPECT_EQ(data.SYDW.text("uses_yb"), "100081");
    EXPECT_EQ(data.SYDW.text("E_MAIL"), "caiwu@ruifeng-tech.com.cn");
    ASSERT_EQ(data.BANCK.recordCount(), 1);
    EXPECT_EQ(data.BANCK.text("bank_name"), "建设银行北京朝阳支行");
    EXPECT_EQ(data.BANCK.text("bank_zh"), "11001028600056012345");
    EXPECT_EQ(data.BANCK.text("bank_mb"), "建设银行");
    EXPECT_EQ(data.BANCK.integer("bank_dh"), 1);
    EXPECT_EQ(data.ZPJE.recordCount(), 0);
    EXPECT_EQ(data.ZPYT.recordCount(), 0);
    EXPECT_EQ(data.dwh.recordCount(), 0);
}

// failingTemplates writes half a template and then throws. A folder the install made is removed
// whole. An existing folder loses only what was added. An existing banck.mdb makes the install
// throw with its content and the folder listing untouched.
TEST(FirstStart, AFailureLeavesNothingBehindAndAnExistingDatabaseIsNeverReplaced)
{
    TempDir dir;
    testsupport::RecordingUi ui;
    const auto failingTemplates = [](const fs::path& folder) {
        writeFile(folder / "carry.frf", "half");
        throw std::runtime_error("disk full");
    };
    const fs::path fresh = dir.path() / "fresh";
    EXPECT_THROW(createInstallation(fresh, goodAnswers(), failingTemplates, ui), std::runtime_error);
    EXPECT_FALSE(fs::exists(fresh));   // the folder it made is gone again
    EXPECT_THROW(createDemoInstallation(fresh, failingTemplates), std::runtime_error);
    EXPECT_FALSE(fs::exists(fresh));

    const fs::path existing = dir.path() / "existing";
    writeFile(existing / "cash.frf", "the operator's own");
    EXPECT_THROW(createInstallation(existing, goodAnswers(), failingTemplates, ui), std::runtime_error);
    EXPECT_EQ(namesIn(existing), std::vector<std::string>{"cash.frf"});

    const fs::path taken = dir.path() / "taken";
    writeFile(taken / "banck.mdb", "someone's database");
    EXPECT_THROW(createInstallation(taken, goodAnswers(), writeOneTemplate, ui), std::runtime_error);
    EXPECT_EQ(readFile((taken / "banck.mdb").string()), "someone's database");
    EXPECT_EQ(namesIn(taken), std::vector<std::string>{"banck.mdb"});
}

// A data folder whose name GBK cannot hold (the templates are read by names in
// GBK) is refused before anything is made, naming the character.
TEST(FirstStart, AFolderNameGbkCannotHoldIsRefusedBeforeAnythingIsMade)
{
    // Each refused folder name is paired with how the error names its first unusable character:
    // the character itself in quotes, then its code point.
    TempDir dir;
    const struct {
        const char* folder;
        const char* character;
    } refused[] = {{"한글", "“한”(U+D55C)"}, {"票据😀", "“😀”(U+1F600)"}};
    // The check runs before any folder is made, so not even the parent named by the case exists
    // afterwards. The demo install refuses the same folder by throwing.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir.path() / c.folder / "pemvora";
        testsupport::RecordingUi ui;
        const SetupOutcome outcome = submitSetup(folder, goodAnswers(), writeOneTemplate, ui);
        EXPECT_FALSE(outcome.created);
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_EQ(ui.errors[0], "数据文件夹“" + folder.string() + "”的名称中有本程序不能使用的字符" + c.character +
                                    ",无法在那里建立数据库和支票模板!\n"
                                    "请另选一个名称中没有这个字符的文件夹作数据文件夹(启动时用 --data-dir 文件夹 指定)。");
        EXPECT_FALSE(fs::exists(dir.path() / c.folder));
        EXPECT_THROW(createDemoInstallation(folder, writeOneTemplate), std::runtime_error);
        EXPECT_FALSE(fs::exists(dir.path() / c.folder));
    }

}

// A start on the database a data folder holds already makes the templates the
// folder lacks. A folder whose name the engine cannot read them by, or a disk
// with no room for them, is said in Chinese, naming the character or the file;
// nothing is written, and the start goes on.
TEST(StartOnADatabase, TheTemplatesTheFolderLacksAreMadeOrWhyNotIsSaidInChinese)
{
    // realTemplates writes the reference description's fifteen templates. fullDisk makes the first
    // write fail with ENOSPC while the ScopedFileLayer is alive, which is only for the duration of
    // the lambda.
    TempDir dir;
    const auto realTemplates = [](const fs::path& into) {
        templates::makeTemplates(templates::referenceDescription(), into, false);
    };
    const auto fullDisk = [&](const fs::path& into) {
        file::test::FaultyFileLayer full(file::test::FileCall::Write, 1, ENOSPC);
        const file::ScopedFileLayer faulty(full);
        realTemplates(into);
    };
    // Each told text is a fmt format with {0} standing for the folder, and only its start is
    // compared. For "한글😀" only the first unusable character, 한, is named.
    const struct {
        const char* folder;
        std::function<void(const fs::path&)> writeTemplates;
        const char* told;   // the start of the message; empty: none
    } cases[] = {
        {"支票", realTemplates, ""},
        {"한글😀", realTemplates, "数据文件夹“{0}”的名称中有本程序不能使用的字符“한”(U+D55C),无法在那里读取和建立支票"
                               "模板,不能打印支票!\n请退出本程序,把数据文件夹改为名称中没有这个字符的文件夹,再启动"
                               "本程序(用 --data-dir 文件夹 指定)。"},
        {"票据😀", realTemplates, "数据文件夹“{0}”的名称中有本程序不能使用的字符“😀”(U+1F600),"},
        {"满盘", fullDisk, "磁盘空间不足,无法写入“{0}/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir.path() / c.folder;
        writeFile(folder / "banck.mdb", "the database");
        testsupport::RecordingUi ui;
        // The existing banck.mdb is given as text and never opened, so only template making is
        // exercised here.
        completeTemplatesAtStart(folder, c.writeTemplates, ui);
        // An empty told means success: no error box, and the database plus fifteen templates.
        if (std::string(c.told).empty()) {
            EXPECT_TRUE(ui.errors.empty());
            EXPECT_EQ(namesIn(folder).size(), 16u);   // the database and the fifteen templates
            continue;
        }
        ASSERT_EQ(ui.errors.size(), 1u);
        // fmt::runtime is needed because the format comes from the table and is not a compile-time
        // constant.
        const std::string told = fmt::format(fmt::runtime(c.told), folder.string());
        EXPECT_EQ(ui.errors[0].substr(0, told.size()), told) << ui.errors[0];
        // On any failure nothing is added beside the database, so even the templates written
        // before the fault are gone.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"banck.mdb"});
    }
}

// A template the disk has no room for is said in Chinese, with the folder as
// it was given, and nothing is left behind.
TEST(FirstStart, ATemplateTheDiskHasNoRoomForIsSaidInChineseNamingTheFolderAsGiven)
{
    // The first real template write meets a full disk during submitSetup. The message starts with
    // the folder exactly as given plus a slash, ends with the template's .frf name, and the new
    // folder is removed.
    TempDir dir;
    // The real templates, the first write of which finds the disk full.
    const fs::path folder = dir.path() / "支票";
    const auto fullDisk = [](const fs::path& into) {
        file::test::FaultyFileLayer full(file::test::FileCall::Write, 1, ENOSPC);
        const file::ScopedFileLayer faulty(full);
        templates::makeTemplates(templates::referenceDescription(), into, false);
    };
    testsupport::RecordingUi ui;
    EXPECT_FALSE(submitSetup(folder, goodAnswers(), fullDisk, ui).created);
    ASSERT_EQ(ui.errors.size(), 1u);
    const std::string& told = ui.errors[0];
    const std::string head = "磁盘空间不足,无法写入“" + folder.string() + "/";
    EXPECT_EQ(told.rfind(head, 0), 0u) << told;
    EXPECT_TRUE(told.ends_with(".frf”!")) << told;
    EXPECT_FALSE(fs::exists(folder));
}

// The demo logs in as admin/579, has cheque rows, and gets its templates from the given writer.
TEST(FirstStart, TheDemoHasTheDemoRowsAndTheFirstOperator)
{
    TempDir dir;
    createDemoInstallation(dir.path() / "demo", writeOneTemplate);
    data::TData data((dir.path() / "demo" / "banck.mdb").string());
    EXPECT_TRUE(data.login("admin", "579"));
    EXPECT_GT(data.ZPJE.recordCount(), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "demo" / "carry.frf"));
}

// A mismatched second password goes to the shown list, a prompt captioned 提示 rather than an error
// box. Focus is sent back to that field and no folder is created.
TEST(FirstStart, TheDialogsOkShowsAProblemAndWritesNothing)
{
    TempDir dir;
    const fs::path folder = dir.path() / "pemvora";
    testsupport::RecordingUi ui;
    SetupAnswers answers = goodAnswers();
    answers.passwordAgain = "other";
    SetupOutcome outcome = submitSetup(folder, answers, writeOneTemplate, ui);
    EXPECT_FALSE(outcome.created);
    EXPECT_EQ(outcome.focus, SetupField::PasswordAgain);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "两次输入的口令不一致，请重新输入!");
    EXPECT_EQ(ui.shown[0].caption, "提示");
    EXPECT_FALSE(fs::exists(folder));

    // A data folder that cannot be written: said in Chinese, the system's reason kept.
    struct Unwritable {
        const char* what;
        fs::path folder;
        std::function<void()> make, undo;
        std::string message;
    };
    const fs::path file = dir.path() / "afile";
    // Each case makes the obstacle and then removes it. The message is compared as a prefix and
    // keeps the system's reason. In the read-only case the write goes to a banck.mdb.tmp- file
    // whose suffix varies, so only the start of that name is checked.
    const Unwritable unwritable[] = {
        {"the folder is a file", file, [&] { writeFile(file, "x"); }, [&] { fs::remove(file); },
         "无法建立数据文件夹 " + file.string() + "：Not a directory"},
        {"a folder below a file", file / "pemvora", [&] { writeFile(file, "x"); }, [&] { fs::remove(file); },
         "无法建立数据文件夹 " + (file / "pemvora").string() + "：Not a directory"},
        {"a read-only folder", folder,
         [&] {
             fs::create_directories(folder);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [&] { fs::permissions(folder, fs::perms::owner_all); },
         "无法建立数据库 " + (folder / "banck.mdb").string() + "：Cannot write '" + (folder / "banck.mdb").string() +
             ".tmp-"},
    };
    for (const Unwritable& c : unwritable) {
        // Permissions do not stop root, so the read-only case is skipped when the effective uid is
        // 0.
        if (c.folder == folder && ::geteuid() == 0) continue;   // root writes anywhere
        SCOPED_TRACE(c.what);
        c.make();
        testsupport::RecordingUi refused;
        outcome = submitSetup(c.folder, goodAnswers(), writeOneTemplate, refused);
        EXPECT_FALSE(outcome.created);
        ASSERT_EQ(refused.errors.size(), 1u);
        EXPECT_EQ(refused.errors[0].rfind(c.message, 0), 0u) << refused.errors[0];
        // Only the read-only case leaves a folder behind, and it must still be empty.
        if (fs::is_directory(c.folder)) {
            EXPECT_TRUE(namesIn(c.folder).empty());
        }
        // Undoing before the next case matters: the read-only folder gets owner_all back so the
        // final submit can write into it.
        c.undo();
    }

    // The same folder that was refused now installs, which shows the refusals left nothing in the
    // way.
    outcome = submitSetup(folder, goodAnswers(), writeOneTemplate, ui);
    EXPECT_TRUE(outcome.created);
    EXPECT_TRUE(fs::exists(folder / "banck.mdb"));
}

// A database that cannot be opened, at the start or in the first setup: said
// in Chinese, what happened and what to do, with the engine's own words on the
// 详细信息 line, never in the English of the command line; and nothing made.
TEST(FirstStart, ADatabaseThatCannotBeOpenedIsSaidInChinese)
{
    TempDir dir;
    // Another program holds the file: a write transaction it does not end.
    const fs::path held = dir.path() / "held" / "banck.mdb";
    fs::create_directories(held.parent_path());
    data::writeChequeDatabase(held.string(), {});
    data::Connection holder;
    holder.open(held.string(), data::kDatabasePassword);
    holder.execute("BEGIN EXCLUSIVE");
    // No server listens there.
    const std::string unreachable = "postgresql://pemvora@/pemvora?host=" + (dir.path() / "no-server").string();
    SetupAnswers onServer = goodAnswers();
    onServer.networkDatabase = true;
    onServer.databaseAddress = unreachable;

    struct Case {
        const char* name;
        std::function<void(testsupport::RecordingUi&)> attempt;
        std::string said;
        const char* engine;
    };
    const fs::path folder = dir.path() / "pemvora";
    const Case cases[] = {
        {"the start, a file another program holds",
         [&](testsupport::RecordingUi& ui) {
             const StartDatabase opened = openAtStart(held.string(), ui);
             EXPECT_TRUE(opened.failed);
             EXPECT_FALSE(opened.data);
         },
         "数据库文件“" + held.string() + "”正被另一个程序使用,暂时无法读取或写入,这次操作没有完成!\n请稍候再试",
         "database is locked"},
        {"the start, a server that cannot be reached",
         [&](testsupport::RecordingUi& ui) {
             const StartDatabase opened = openAtStart(unreachable, ui);
             EXPECT_TRUE(opened.failed);
             EXPECT_FALSE(opened.data);
         },
         "无法连接数据库服务器“" + unreachable + "”,数据库没有打开!\n请检查网络", "No such file or directory"},
        {"the first setup, a server that cannot be reached",
         [&](testsupport::RecordingUi& ui) {
             const SetupOutcome outcome = submitSetup(folder, onServer, writeOneTemplate, ui);
             EXPECT_FALSE(outcome.created);
             EXPECT_FALSE(fs::exists(folder));
         },
         "无法连接数据库服务器“" + unreachable + "”,数据库没有打开!\n请检查网络", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RecordingUi ui;
        c.attempt(ui);
        EXPECT_TRUE(ui.shown.empty());
        // A wrong count is recorded and the loop moves on instead of ASSERTing, so the remaining
        // cases still run.
        if (ui.errors.size() != 1u) {
            ADD_FAILURE() << ui.errors.size() << " error boxes";
            continue;
        }
        const std::string& text = ui.errors[0];
        EXPECT_EQ(text.rfind(c.said, 0), 0u) << text;
        // The engine's words are searched for only after the 详细信息 line, so they cannot count when
        // found only in the Chinese part above it.
        const std::size_t details = text.find("\n\n详细信息:");
        EXPECT_NE(details, std::string::npos) << text;
        if (details != std::string::npos) {
            EXPECT_NE(text.find(c.engine, details), std::string::npos) << text;
        }
        // Not the command line's words.
        for (const char* english : {"locked by another program", "Cannot connect", "check the network", "无法连接网络数据库"})
            EXPECT_EQ(text.find(english), std::string::npos) << text;
    }
    // The exclusive transaction ends only after every case has run, so each one meets the held
    // file.
    holder.execute("ROLLBACK");
}

} // namespace
} // namespace pemvora::app
