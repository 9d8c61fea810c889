// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first-start dialog: the unit, the first operator and the first bank
// account, a view over submitSetup.

#include "app/startup/firstsetup.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pemvora::app {

class TSetup : public QDialog {
    Q_OBJECT
public:
    using TemplateWriter = std::function<void(const std::filesystem::path&)>;
    // `folder` is the data folder to make; nothing is written before OK.
    TSetup(std::filesystem::path folder, TemplateWriter writeTemplates, QWidget* parent = nullptr);

    // The answers as typed (after a successful OK: as stored).
    SetupAnswers answers() const;
    // After a successful OK with "网络数据库": the server's database, open
    // with the password the operator gave (once).
    std::unique_ptr<data::TData> takeServerData() { return std::move(serverData_); }

    QRadioButton* localFile = nullptr;        // 本机文件
    QRadioButton* networkDatabase = nullptr;  // 网络数据库
    QLineEdit* databaseAddress = nullptr;
    QLineEdit* unitName = nullptr;
    QLineEdit* legalPerson = nullptr;
    QLineEdit* postcode = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* contact = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* operatorName = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* passwordAgain = nullptr;
    QLineEdit* bankName = nullptr;
    QLineEdit* account = nullptr;
    QComboBox* templateBank = nullptr;
    QPushButton* BitBtn1 = nullptr;   // 确  定
    QPushButton* BitBtn2 = nullptr;   // 取  消

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    std::filesystem::path folder_;
    TemplateWriter writeTemplates_;
    std::map<SetupField, QWidget*> fields_;
    std::unique_ptr<data::TData> serverData_;
};

} // namespace pemvora::app
