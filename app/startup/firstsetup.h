// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first start: with no database in the data folder, the operator gives the
// unit's details, the first operator and the first bank account; from these a
// new database (no demo rows, no admin/579) and the cheque templates are made.

#include "app/data/tdata.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pemvora::ui {
class UiServices;
}

namespace pemvora::app {

// What the setup dialog asks for. Texts are UTF-8 as typed.
struct SetupAnswers {
    // Where the database is: "本机文件" (banck.mdb in the data folder) or
    // "网络数据库", a PostgreSQL server's database at this address (a libpq URI
    // without a password), shared with the other seats.
    bool networkDatabase = false;
    std::string databaseAddress;
    // 使用单位 (the USE_DW row)
    std::string unitName;        // 单位名称
    std::string legalPerson;     // 单位法人
    std::string postcode;        // 单位邮编
    std::string address;         // 单位地址
    std::string contact;         // 联 系 人
    std::string phone;           // 单位电话
    std::string email;           // EMAIL地址
    // The first operator (a row of admin)
    std::string operatorName;
    std::string password;
    std::string passwordAgain;
    // The first bank account (a row of BANK, id 1)
    std::string bankName;        // 开户银行
    std::string account;         // 银行帐号
    std::string templateBank;    // 打印模板: one of the five template banks
};

// The fields, so that the dialog can put the cursor where a problem is.
enum class SetupField {
    DatabaseAddress,
    UnitName, LegalPerson, Postcode, Address, Contact, Phone, Email,
    OperatorName, Password, PasswordAgain,
    BankName, Account, TemplateBank,
};

struct SetupProblem {
    SetupField field;
    std::string message;   // for a "提示" box
};

// The first problem in the answers, in the dialog's order, or nothing when
// they can be stored. Names, the unit's details and the bank print on
// cheques and lists through the engine's Chinese character set, so a
// character it lacks (한, 😀, a damaged one) is refused, as are control
// characters and values longer than a field holds. Required: the unit's name,
// the operator's name and password (typed the same twice), the bank's name,
// its account number (digits, blanks and "-") and its template bank.
std::optional<SetupProblem> checkSetupAnswers(const SetupAnswers& answers);

// With "网络数据库": the address is a postgresql:// URI and holds no password.
//
// Makes the data folder (if missing), writes banck.mdb into it with the unit,
// the operator and the bank account from the answers (blanks around names
// dropped), then lets `writeTemplates` put the templates there. The database
// is written under a temporary name and linked into place only when complete;
// if anything fails, what this call wrote is removed again (the folder too
// when it made it) and the error is thrown with a message for the operator,
// in Chinese with the system's reason after it. An existing banck.mdb is
// never replaced. The answers must have passed checkSetupAnswers.
//
// With "网络数据库" the server's password, when it wants one that libpq does
// not find (~/.pgpass), is asked through `ui` as at every start
// (openWithServerPassword); nothing is written before it is given, and a
// cancel makes nothing. Then the folder gets the templates only; an empty
// database on the server gets the tables, the unit, the operator and the
// bank account in one transaction, and one that holds the tables already
// (another seat's first start made them) is left as it is. The password is
// never stored.
struct Installation {
    // False when the server's password was asked and not given: nothing was made.
    bool made = false;
    // "网络数据库": the server's database opened with the password given, for
    // the start to go on with instead of asking it again.
    std::unique_ptr<data::TData> serverData;
};
Installation createInstallation(const std::filesystem::path& folder, const SetupAnswers& answers,
                                const std::function<void(const std::filesystem::path&)>& writeTemplates,
                                ui::UiServices& ui);

// The demo installation that ./run prepares: the demo database (operator
// admin, password 579) and the templates, with the same care.
void createDemoInstallation(const std::filesystem::path& folder,
                            const std::function<void(const std::filesystem::path&)>& writeTemplates);

// The setup dialog's OK: checks the answers and creates the installation. A
// problem is shown in a "提示" box and `focus` names its field; a failure goes
// to the error box; a server password not given is said in a "提示" box
// (kServerPasswordNotGiven) with the focus on the address. True once the
// installation is made.
inline constexpr const char* kServerPasswordNotGiven = "没有输入数据库服务器的密码，网络数据库没有建立!";
struct SetupOutcome {
    bool created = false;
    std::optional<SetupField> focus;
    std::unique_ptr<data::TData> serverData;   // as Installation's
};
SetupOutcome submitSetup(const std::filesystem::path& folder, const SetupAnswers& answers,
                         const std::function<void(const std::filesystem::path&)>& writeTemplates,
                         ui::UiServices& ui);

} // namespace pemvora::app
