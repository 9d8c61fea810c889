// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tsetup.h"

#include "app/data/databaseerrortext.h"
#include "app/data/operatorpasswords.h"
#include "app/templates/templatechoice.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace pemvora::app {

namespace {

// Gives a box's text as UTF-8 bytes in a std::string; answers() reads every line edit through it.
std::string utf8(const QLineEdit* edit) { return edit->text().toUtf8().toStdString(); }

} // namespace

// folder_ and writeTemplates_ are only kept here; okClicked hands both to submitSetup together
// with the answers.
TSetup::TSetup(std::filesystem::path folder, TemplateWriter writeTemplates, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      folder_(std::move(folder)), writeTemplates_(std::move(writeTemplates))
{
    setObjectName("Setup");
    setWindowTitle(QString::fromUtf8("Pemvora－初始设置"));

    // Each box is also filed in fields_ under its SetupField, so that okClicked can put the focus
    // on the field that submitSetup names.
    const auto edit = [this](const char* name, SetupField field, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // Room for a little more than a field holds, so that the check names the limit.
        e->setMaxLength(maxLength + 10);
        fields_[field] = e;
        return e;
    };
    const auto label = [this](const char* caption) { return new QLabel(QString::fromUtf8(caption), this); };

    auto* intro = label("欢迎使用 Pemvora。请填写使用单位、第一位操作员和第一个银行帐户，"
                        "确定后建立数据库和支票模板。");
    intro->setWordWrap(true);

    // Where the database is: this computer's file, or a server the seats share.
    auto* placeBox = new QGroupBox(QString::fromUtf8("数据库"), this);
    auto* place = new QGridLayout(placeBox);
    localFile = new QRadioButton(QString::fromUtf8("本机文件"), this);
    localFile->setObjectName("localFile");
    localFile->setChecked(true);
    networkDatabase = new QRadioButton(QString::fromUtf8("网络数据库"), this);
    networkDatabase->setObjectName("networkDatabase");
    databaseAddress = edit("databaseAddress", SetupField::DatabaseAddress, 500);
    databaseAddress->setPlaceholderText(QString::fromUtf8("postgresql://用户名@服务器/数据库名"));
    // The box starts disabled to match localFile, which is checked; the toggled connection below
    // enables it only while networkDatabase is checked.
    databaseAddress->setEnabled(false);
    place->addWidget(localFile, 0, 0);
    place->addWidget(networkDatabase, 0, 1);
    place->addWidget(label("地址"), 1, 0);
    place->addWidget(databaseAddress, 1, 1, 1, 3);
    auto* placeNote = label("多台电脑共用一个支票登记簿时选“网络数据库”（PostgreSQL），密码写在 ~/.pgpass 中或在启动时输入；"
                            "数据库中已有其他电脑建立的表时，下面的内容不再写入。");
    placeNote->setWordWrap(true);
    place->addWidget(placeNote, 2, 0, 1, 4);
    // toggled passes its bool straight to setEnabled, so going back to 本机文件 disables the box but
    // keeps its text, which answers() still reads.
    connect(networkDatabase, &QRadioButton::toggled, databaseAddress, &QLineEdit::setEnabled);

    // 使用单位, laid out as the user-unit window lays it out.
    auto* unitBox = new QGroupBox(QString::fromUtf8("使用单位信息"), this);
    auto* unit = new QGridLayout(unitBox);
    unitName = edit("unitName", SetupField::UnitName, 50);
    legalPerson = edit("legalPerson", SetupField::LegalPerson, 20);
    postcode = edit("postcode", SetupField::Postcode, 6);
    address = edit("address", SetupField::Address, 60);
    contact = edit("contact", SetupField::Contact, 20);
    phone = edit("phone", SetupField::Phone, 30);
    email = edit("email", SetupField::Email, 60);
    unit->addWidget(label("单位名称"), 0, 0);
    unit->addWidget(unitName, 0, 1, 1, 3);
    unit->addWidget(label("单位法人"), 1, 0);
    unit->addWidget(legalPerson, 1, 1);
    unit->addWidget(label("单位邮编"), 1, 2);
    unit->addWidget(postcode, 1, 3);
    unit->addWidget(label("单位地址"), 2, 0);
    unit->addWidget(address, 2, 1, 1, 3);
    unit->addWidget(label("联 系 人"), 3, 0);
    unit->addWidget(contact, 3, 1);
    unit->addWidget(label("单位电话"), 3, 2);
    unit->addWidget(phone, 3, 3);
    unit->addWidget(label("EMAIL地址"), 4, 0);
    unit->addWidget(email, 4, 1, 1, 3);

    auto* operatorBox = new QGroupBox(QString::fromUtf8("操作员"), this);
    auto* op = new QGridLayout(operatorBox);
    operatorName = edit("operatorName", SetupField::OperatorName, 20);
    // Both password boxes take their limit from data::kPasswordMaxCharacters, cast to int for the
    // lambda, and so get the same 10 characters of slack as the other boxes.
    password = edit("password", SetupField::Password, static_cast<int>(data::kPasswordMaxCharacters));
    passwordAgain = edit("passwordAgain", SetupField::PasswordAgain, static_cast<int>(data::kPasswordMaxCharacters));
    for (QLineEdit* e : {password, passwordAgain}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet("lineedit-password-character: 42");   // "*" as in the login
    }
    op->addWidget(label("用户名"), 0, 0);
    op->addWidget(operatorName, 0, 1);
    op->addWidget(label("口  令"), 1, 0);
    op->addWidget(password, 1, 1);
    op->addWidget(label("确认口令"), 2, 0);
    op->addWidget(passwordAgain, 2, 1);

    auto* bankBox = new QGroupBox(QString::fromUtf8("银行帐户"), this);
    auto* bank = new QGridLayout(bankBox);
    bankName = edit("bankName", SetupField::BankName, 40);
    account = edit("account", SetupField::Account, 32);
    templateBank = new QComboBox(this);
    templateBank->setObjectName("templateBank");
    // The items keep kTemplateBanks' order; the first one is current until the user picks another,
    // and answers() reads the current text.
    for (const char* b : kTemplateBanks) templateBank->addItem(QString::fromUtf8(b));
    // The combo box is filed as well, so that a refusal can focus it; only line edits get their
    // text selected.
    fields_[SetupField::TemplateBank] = templateBank;
    bank->addWidget(label("开户银行："), 0, 0);
    bank->addWidget(bankName, 0, 1);
    bank->addWidget(label("银行帐号："), 1, 0);
    bank->addWidget(account, 1, 1);
    bank->addWidget(label("打印模板："), 2, 0);
    bank->addWidget(templateBank, 2, 1);

    const ButtonPair buttons = centredButtons(this, "确  定", "取  消");
    BitBtn1 = buttons.first;
    BitBtn2 = buttons.second;

    auto* lower = new QHBoxLayout;
    lower->addWidget(operatorBox);
    // Stretch 1 gives any extra width to the bank group rather than to the operator group.
    lower->addWidget(bankBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(placeBox);
    layout->addWidget(unitBox);
    layout->addLayout(lower);
    layout->addLayout(buttons.row);
    // With SetFixedSize the dialog keeps its layout's size hint and cannot be resized; the
    // 520-pixel minimum on the unit group sets its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    unitBox->setMinimumWidth(520);

    // Tab goes from the database down the unit's fields, then the operator's, then the bank's.
    QWidget* order[] = {localFile, networkDatabase, databaseAddress, unitName, legalPerson, postcode, address, contact, phone, email, operatorName, password,
                        passwordAgain, bankName, account, templateBank, BitBtn1, BitBtn2};
    // Chains neighbouring pairs, the first with the second and so on, which gives 17 calls for 18
    // widgets, so Tab follows the array from localFile through to 取 消.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(BitBtn1, &QPushButton::clicked, this, &TSetup::okClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads every box as typed, with no check here; passwordAgain is passed on beside password.
SetupAnswers TSetup::answers() const
{
    SetupAnswers a;
    a.networkDatabase = networkDatabase->isChecked();
    a.databaseAddress = utf8(databaseAddress);
    a.unitName = utf8(unitName);
    a.legalPerson = utf8(legalPerson);
    a.postcode = utf8(postcode);
    a.address = utf8(address);
    a.contact = utf8(contact);
    a.phone = utf8(phone);
    a.email = utf8(email);
    a.operatorName = utf8(operatorName);
    a.password = utf8(password);
    a.passwordAgain = utf8(passwordAgain);
    a.bankName = utf8(bankName);
    a.account = utf8(account);
    // The template bank is read as the combo box's current text rather than its index.
    a.templateBank = templateBank->currentText().toUtf8().toStdString();
    return a;
}

void TSetup::showEvent(QShowEvent* event)
{
    // The frame geometry, which includes the title bar, is centred on the primary screen's
    // available area; without a primary screen the dialog stays where it was placed.
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The focus starts in 单位名称, although the tab order begins at the database choice.
    unitName->setFocus();
}

void TSetup::okClicked()
{
    try {
        // A created database ends the dialog with accept, keeping outcome.serverData for the
        // caller.
        SetupOutcome outcome = submitSetup(folder_, answers(), writeTemplates_, ui::services());
        if (outcome.created) {
            serverData_ = std::move(outcome.serverData);
            accept();
            return;
        }
        // When nothing was created, focus, if set, names the field to correct; fields_.at is used
        // so the lookup never adds an entry to the map.
        if (outcome.focus) {
            QWidget* field = fields_.at(*outcome.focus);
            field->setFocus();
            // Selecting the text lets the next typing replace the refused value.
            if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
        }
    } catch (const std::exception& e) {
        // An exception from submitSetup is shown as an opening error, and the dialog stays open
        // with every answer as it was typed.
        ui::services().error(data::openingText(e));
    }
}

} // namespace pemvora::app
