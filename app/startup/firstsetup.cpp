// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/firstsetup.h"

#include "app/data/connection.h"
#include "app/data/databaseerror.h"
#include "app/data/databaseerrortext.h"
#include "app/data/databasefile.h"
#include "app/data/filewritetext.h"
#include "app/data/operatorpasswords.h"
#include "app/data/schema.h"
#include "app/data/tdata.h"
#include "app/login/passwordchange.h"
#include "app/startup/datafolder.h"
#include "app/startup/serverlogin.h"
#include "app/templates/chequeform.h"
#include "app/templates/templatechoice.h"
#include "platform/text/gbk.h"
#include "platform/text/utf8.h"
#include "platform/ui/uiservices.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace pemvora::app {

namespace fs = std::filesystem;

namespace {

bool isBlank(char32_t cp) { return cp == U' ' || cp == U'\u3000'; }

std::string trimmed(std::string_view text)
{
    const auto points = text::codePointsFromUtf8(text);
    if (!points) return std::string(text);
    std::size_t first = 0, last = points->size();
    while (first < last && isBlank((*points)[first])) ++first;
    while (last > first && isBlank((*points)[last - 1])) --last;
    return text::utf8FromCodePoints(std::u32string_view(*points).substr(first, last - first));
}

struct FieldRule {
    SetupField field;
    const char* caption;                  // as the dialog labels it
    const std::string* value;
    std::size_t maxCharacters;
    bool required;
    const char* requiredMessage;
    const char* allowedAscii = nullptr;   // when set: only these characters
    const char* allowedMessage = nullptr;
    bool trim = true;
};

std::optional<SetupProblem> checkField(const FieldRule& rule)
{
    const std::string value = rule.trim ? trimmed(*rule.value) : *rule.value;
    const auto problem = [&](std::string message) { return SetupProblem{rule.field, std::move(message)}; };
    const auto points = text::codePointsFromUtf8(value);
    if (!points) return problem(fmt::format("{}中有损坏的字符，请重新输入!", rule.caption));
    if (points->empty()) {
        if (rule.required) return problem(rule.requiredMessage);
        return std::nullopt;
    }
    if (points->size() > rule.maxCharacters)
        return problem(fmt::format("{}太长，最多{}个字!", rule.caption, rule.maxCharacters));
    for (char32_t cp : *points) {
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
            return problem(fmt::format("{}中不能有控制字符!", rule.caption));
        if (rule.allowedAscii && (cp >= 0x80 || !std::strchr(rule.allowedAscii, static_cast<char>(cp))))
            return problem(rule.allowedMessage);
        std::string gbk;
        if (!text::tryUtf8ToGbk(text::utf8FromCodePoint(cp), gbk))
            return problem(fmt::format("{}中的字符“{}”不能使用，请改用其他字符!", rule.caption, text::utf8FromCodePoint(cp)));
    }
    return std::nullopt;
}

const char* const kDigits = "0123456789";

// {0}: the folder, {1}: the character, as “한”(U+D55C).
constexpr const char* kFolderNameRefused =
    "数据文件夹“{0}”的名称中有本程序不能使用的字符{1},无法在那里建立数据库和支票模板!\n"
    "请另选一个名称中没有这个字符的文件夹作数据文件夹(启动时用 --data-dir 文件夹 指定)。";

// The templates are read by names in the engine's Chinese character set: a
// data folder whose path it cannot hold is refused before anything is made.
void refuseFolderNameGbkCannotHold(const fs::path& folder)
{
    if (const std::optional<std::string> c = characterGbkCannotHoldIn(folder))
        throw std::runtime_error(fmt::format(kFolderNameRefused, folder.string(), *c));
}

// Removes a file and SQLite's companions of it.
void removeDatabaseFile(const fs::path& file)
{
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
}

fs::path temporaryBeside(const fs::path& file)
{
    std::random_device random;
    return fmt::format("{}.tmp-{}-{:08x}", file.string(), ::getpid(), random());
}

// The data folder while an installation writes into it: made when missing;
// unless kept, what was added is removed again (the folder too when it was
// made here). The files there before (an operator's own templates) are never
// touched.
class AddedFiles {
public:
    explicit AddedFiles(fs::path folder) : folder_(std::move(folder))
    {
        std::error_code ec;
        madeFolder_ = fs::create_directories(folder_, ec);   // a file of that name fails here
        if (ec) throw std::runtime_error(fmt::format("无法建立数据文件夹 {}：{}", folder_.string(), ec.message()));
        for (const auto& entry : fs::directory_iterator(folder_, ec)) before_.push_back(entry.path());
        if (ec) throw std::runtime_error(fmt::format("无法读取数据文件夹 {}：{}", folder_.string(), ec.message()));
    }
    AddedFiles(const AddedFiles&) = delete;
    AddedFiles& operator=(const AddedFiles&) = delete;
    ~AddedFiles()
    {
        if (kept_) return;
        std::error_code ec;
        std::vector<fs::path> added;
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            if (std::find(before_.begin(), before_.end(), entry.path()) == before_.end()) added.push_back(entry.path());
        for (const fs::path& path : added) fs::remove(path, ec);
        if (madeFolder_) fs::remove(folder_, ec);   // only when it is empty again
    }
    void keep() { kept_ = true; }

private:
    fs::path folder_;
    bool madeFolder_ = false;
    bool kept_ = false;
    std::vector<fs::path> before_;
};

// Writes a new database file in `folder` with `write` and then the templates;
// undoes everything on failure. `write` gets the path to write, which must not
// exist yet.
void install(const fs::path& folder, const std::function<void(const fs::path&)>& write,
             const std::function<void(const fs::path&)>& writeTemplates)
{
    AddedFiles added(folder);
    const fs::path database = folder / data::kDatabaseFileName;
    try {
        write(database);
    } catch (const data::DatabaseError& e) {
        // A fault of the database (locked by another program, a full disk)
        // is said in the operator's words; for anything else the data module
        // says what failed in its own words, and the reason is kept.
        // It is named as the database being made, not as its temporary name.
        if (data::hasOperatorText(e)) throw data::DatabaseError(e.kind(), e.what(), database.string(), e.engineText());
        throw std::runtime_error(fmt::format("无法建立数据库 {}：{}", database.string(), e.what()));
    }
    writeTemplates(folder);
    added.keep();
}

} // namespace

std::optional<SetupProblem> checkSetupAnswers(const SetupAnswers& a)
{
    if (a.networkDatabase) {
        const std::string address = trimmed(a.databaseAddress);
        if (address.empty()) return SetupProblem{SetupField::DatabaseAddress, "请输入网络数据库的地址!"};
        if (!data::isServerAddress(address))
            return SetupProblem{SetupField::DatabaseAddress,
                                "网络数据库的地址应以 postgresql:// 开头，例如 postgresql://用户名@服务器/数据库名!"};
        if (data::addressWithoutPassword(address) != address)
            return SetupProblem{SetupField::DatabaseAddress,
                                "网络数据库的地址中不能写密码：密码请写在 ~/.pgpass 中，或在启动时输入!"};
    }
    const FieldRule rules[] = {
        {SetupField::UnitName, "单位名称", &a.unitName, 50, true, "请输入单位名称!"},
        {SetupField::LegalPerson, "单位法人", &a.legalPerson, 20, false, ""},
        {SetupField::Postcode, "单位邮编", &a.postcode, 6, false, "", kDigits, "单位邮编只能由数字组成!"},
        {SetupField::Address, "单位地址", &a.address, 60, false, ""},
        {SetupField::Contact, "联系人", &a.contact, 20, false, ""},
        {SetupField::Phone, "单位电话", &a.phone, 30, false, "", "0123456789-+() ,/", "单位电话只能由数字、空格和“-+(),/”组成!"},
        {SetupField::Email, "EMAIL地址", &a.email, 60, false, ""},
        {SetupField::OperatorName, "用户名", &a.operatorName, 20, true, "请输入用户名!"},
        {SetupField::Password, "口令", &a.password, data::kPasswordMaxCharacters, true, "请输入口令!", nullptr, nullptr,
         false},
        {SetupField::BankName, "开户银行", &a.bankName, 40, true, data::message::kBankNameRequired},
        {SetupField::Account, "银行帐号", &a.account, 32, true, data::message::kBankNameRequired, "0123456789- ",
         "银行帐号只能由数字和“-”组成!"},
    };
    for (const FieldRule& rule : rules) {
        if (auto problem = checkField(rule)) return problem;
        if (rule.field == SetupField::Email && !trimmed(a.email).empty() &&
            trimmed(a.email).find('@') == std::string::npos)
            return SetupProblem{SetupField::Email, "请输入正确的EMAIL地址!"};
        if (rule.field == SetupField::Password && a.password != a.passwordAgain)
            return SetupProblem{SetupField::PasswordAgain, PasswordChange::kNotTheSame};
    }
    for (const char* bank : kTemplateBanks)
        if (a.templateBank == bank) return std::nullopt;
    return SetupProblem{SetupField::TemplateBank, "请选择打印模板!"};
}

namespace {

// The unit, the first operator (instead of admin/579) and the first bank account.
void storeAnswers(data::Connection& db, const SetupAnswers& a)
{
    db.execute("DELETE FROM admin");
    db.execute("INSERT INTO admin (user_name, password) VALUES (?, ?)",
               {trimmed(a.operatorName), data::hashPassword(a.password)});
    db.execute("INSERT INTO USE_DW (uses_dwmc, uses_dwfr, uses_dwdh, uses_addrs, uses_lxr, uses_yb, "
               "E_MAIL) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {trimmed(a.unitName), trimmed(a.legalPerson), trimmed(a.phone), trimmed(a.address),
                trimmed(a.contact), trimmed(a.postcode), trimmed(a.email)});
    db.execute("INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES (?, ?, ?, ?)",
               {trimmed(a.bankName), trimmed(a.account), a.templateBank, 1});
}

// "网络数据库": the server's password asked as at every start, then the
// templates and, in one transaction, the tables and the answers in an empty
// server database; a database with the tables is another seat's and stays as
// it is. Nothing is written before the password is given.
Installation installOnServer(const fs::path& folder, const SetupAnswers& a,
                             const std::function<void(const fs::path&)>& writeTemplates, ui::UiServices& ui)
{
    const std::string address = trimmed(a.databaseAddress);
    data::Connection db;
    std::string given;   // for the database handed on, so that it is asked once
    try {
        const bool opened = openWithServerPassword(address, ui, [&](const std::string& password) {
            db.open(address, {}, data::Connection::Mode::Existing, data::kDefaultBusyTimeoutMs, password);
            given = password;
        });
        if (!opened) return {};
    } catch (const data::DatabaseError& e) {
        // Said in Chinese already, or in the operator's words (a server that
        // cannot be reached).
        if (e.kind() == data::DbErrorKind::Password || data::hasOperatorText(e)) throw;
        throw std::runtime_error(fmt::format("无法连接网络数据库 {}：{}", address, e.what()));
    }

    AddedFiles added(folder);
    writeTemplates(folder);
    try {
        data::Transaction tx(db);
        if (!data::holdsChequeTables(db)) {
            data::writeTables(db, {});
            storeAnswers(db, a);
            data::catchUpNumbering(db);
        }
        tx.commit();
    } catch (const data::DatabaseError& e) {
        // Another seat's first start making the tables at the same time, a
        // connection lost: in the operator's words.
        if (data::hasOperatorText(e)) throw;
        throw std::runtime_error(fmt::format("无法在网络数据库 {} 中建立支票数据表：{}", address, e.what()));
    }
    added.keep();
    db.close();
    return {true, std::make_unique<data::TData>(address, data::kDefaultBusyTimeoutMs, given)};
}

} // namespace

Installation createInstallation(const fs::path& folder, const SetupAnswers& a,
                                const std::function<void(const fs::path&)>& writeTemplates, ui::UiServices& ui)
{
    if (auto problem = checkSetupAnswers(a)) throw std::invalid_argument(problem->message);
    refuseFolderNameGbkCannotHold(folder);
    if (a.networkDatabase) return installOnServer(folder, a, writeTemplates, ui);
    const auto writeDatabase = [&](const fs::path& database) {
        // Made complete under a temporary name, then linked into place: a
        // database that appears meanwhile is never replaced.
        const fs::path temporary = temporaryBeside(database);
        try {
            data::writeChequeDatabase(temporary.string(), {});
            data::Connection db;
            db.open(temporary.string(), data::kDatabasePassword);
            {
                data::Transaction tx(db);
                // A real installation has its own first operator instead of admin/579.
                storeAnswers(db, a);
                tx.commit();
            }
            db.close();
            if (::link(temporary.c_str(), database.c_str()) != 0) {
                const int error = errno;
                throw std::runtime_error(error == EEXIST
                                             ? fmt::format("数据库 {} 已经存在", database.string())
                                             : fmt::format("无法写入数据库 {}：{}", database.string(),
                                                           std::strerror(error)));
            }
            removeDatabaseFile(temporary);
        } catch (...) {
            removeDatabaseFile(temporary);
            throw;
        }
    };
    install(folder, writeDatabase, writeTemplates);
    return {true, nullptr};
}

void createDemoInstallation(const fs::path& folder, const std::function<void(const fs::path&)>& writeTemplates)
{
    refuseFolderNameGbkCannotHold(folder);
    install(
        folder,
        [](const fs::path& database) {
            data::DatabaseFileOptions options;
            options.demo = true;
            data::writeChequeDatabase(database.string(), options);
        },
        writeTemplates);
}

SetupOutcome submitSetup(const fs::path& folder, const SetupAnswers& answers,
                         const std::function<void(const fs::path&)>& writeTemplates, ui::UiServices& ui)
{
    if (auto problem = checkSetupAnswers(answers)) {
        ui.message(problem->message, "提示", ui::Icon::Information);
        return {false, problem->field, nullptr};
    }
    Installation made;
    try {
        made = createInstallation(folder, answers, writeTemplates, ui);
    } catch (const templates::TemplateWriteError& e) {
        // A template the disk had no room for, named as the folder was given.
        ui.error(data::writeFailureText(e.file(), e.code()).value_or(e.what()));
        return {false, std::nullopt, nullptr};
    } catch (const std::exception& e) {
        ui.error(data::openingText(e));
        return {false, std::nullopt, nullptr};
    }
    if (!made.made) {
        ui.message(kServerPasswordNotGiven, "提示", ui::Icon::Information);
        return {false, SetupField::DatabaseAddress, nullptr};
    }
    return {true, std::nullopt, std::move(made.serverData)};
}

} // namespace pemvora::app
