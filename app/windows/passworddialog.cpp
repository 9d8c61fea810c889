// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/passworddialog.h"

#include "app/data/databaseerrortext.h"
#include "app/data/operatorpasswords.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace pemvora::app {

// With CustomizeWindowHint, only the title and the close box are shown, with no minimise or
// maximise box. MSWindowsFixedSizeDialogHint gives the window a fixed-size border on Windows.
PasswordDialog::PasswordDialog(PasswordChange& change, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      change_(change)
{
    setObjectName("PasswordDialog");
    setWindowTitle(QString::fromUtf8(change.kind() == PasswordChange::Kind::Own ? "修改口令" : "重设口令"));

    // Every password box is built here, so all of them echo one masked character per keystroke and
    // take the same length. For example, if kPasswordMaxCharacters is 16, a box takes 26
    // characters, so a 17-character password still reaches `apply`.
    const auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet("lineedit-password-character: 42");   // "*" as in the login
        // Room for a little more than a password holds, so that the check names the limit.
        e->setMaxLength(static_cast<int>(data::kPasswordMaxCharacters) + 10);
        e->setMinimumWidth(180);
        return e;
    };
    const auto label = [this](const char* caption) { return new QLabel(QString::fromUtf8(caption), this); };

    operatorName = new QLabel(QString::fromStdString(change.operatorName()), this);
    operatorName->setObjectName("operatorName");
    auto* fields = new QGridLayout;
    // `line` counts grid rows as they are added. When the current-password row is left out, the
    // new-password rows move up one place and no empty row is left.
    int line = 0;
    fields->addWidget(label("用 户 名"), line, 0);
    fields->addWidget(operatorName, line++, 1);
    // `current` stays null for a reset. Three later steps test it: which box gets the first focus,
    // the empty string passed to `apply`, and the fallback when a problem names the current field.
    if (change.kind() == PasswordChange::Kind::Own) {
        current = box("current");
        fields->addWidget(label("原 口 令"), line, 0);
        fields->addWidget(current, line++, 1);
    }
    typed = box("typed");
    again = box("again");
    fields->addWidget(label("新 口 令"), line, 0);
    fields->addWidget(typed, line++, 1);
    fields->addWidget(label("确认新口令"), line, 0);
    fields->addWidget(again, line++, 1);

    const ButtonPair buttons = centredButtons(this, "确  定", "取  消");
    BitBtn1 = buttons.first;
    BitBtn2 = buttons.second;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.row);
    // SetFixedSize sizes the dialog to its layout's hint, so it fits whichever rows were added and
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &PasswordDialog::okClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    (current ? current : typed)->setFocus();
}

void PasswordDialog::okClicked()
{
    // `apply` returns nothing when the password was changed, and otherwise a problem carrying its
    // message, the field at fault and whether the attempt is over. An exception shows an error and
    // leaves every box as typed, with the dialog open.
    std::optional<PasswordChange::Problem> problem;
    try {
        problem = change_.apply(current ? current->text().toStdString() : std::string(), typed->text().toStdString(),
                                again->text().toStdString());
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return;
    }
    if (!problem) {
        ui::services().message(PasswordChange::kChanged, "提示", ui::Icon::Information);
        accept();
        return;
    }
    ui::services().message(problem->message, "提示", ui::Icon::Information);
    // An attempt that is over shows its message first and then closes the dialog as rejected. The
    // boxes are not cleared.
    if (problem->over) {
        reject();
        return;
    }
    // Each field name maps to its box. A field other than Current or Again falls to `typed`.
    QLineEdit* wrong = problem->field == PasswordChange::Field::Current ? current
                       : problem->field == PasswordChange::Field::Again ? again
                                                                        : typed;
    // A problem naming Current during a reset finds `current` null. In that case the new-password
    // box is cleared and focused instead.
    if (!wrong) wrong = typed;
    // A password is typed anew, never corrected character by character.
    wrong->clear();
    // When the new password is at fault, its confirmation is cleared too, so both are typed again
    // together. A wrong confirmation alone keeps the new password.
    if (wrong == typed) again->clear();
    wrong->setFocus();
}

} // namespace pemvora::app
