// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "修改口令": an operator's new password typed twice, with the current one
// first when it is the operator's own. A view over PasswordChange; every box
// shows "*" for each character. The third wrong current password closes it
// after its message, the password unchanged.

#include "app/login/passwordchange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pemvora::app {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `change` must not be Refused.
    explicit PasswordDialog(PasswordChange& change, QWidget* parent = nullptr);

    QLabel* operatorName = nullptr;
    QLineEdit* current = nullptr;   // 原口令: only for the operator's own
    QLineEdit* typed = nullptr;     // 新口令
    QLineEdit* again = nullptr;     // 确认新口令
    QPushButton* BitBtn1 = nullptr;   // 确  定
    QPushButton* BitBtn2 = nullptr;   // 取  消

private:
    void okClicked();

    PasswordChange& change_;
};

} // namespace pemvora::app
