// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform6.h"

#include "app/data/databaseerrortext.h"
#include "app/login/operators.h"
#include "app/login/passwordchange.h"
#include "app/windows/datasettablemodel.h"
#include "app/windows/listwindow.h"
#include "app/windows/passworddialog.h"
#include "app/windows/windowparts.h"
#include "platform/ui/uiservices.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>


namespace pemvora::app {

TForm6::TForm6(data::TData& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      data_(data),
      list_(data.users, ui::services(), operatorRules(data))
{
    setObjectName("Form6");
    setWindowTitle(QString::fromUtf8("用户管理"));

    grid = new QTableView(this);
    grid->setObjectName("DBGrid1");
    // The same dots for every password, whatever its length; the hash is never shown.
    const auto passwordShown = [](const Value& stored) {
        return QString::fromUtf8(stored.isNull() ? "未设置" : "●●●●●●");
    };
    model_ = new DatasetTableModel(data_.users,
                                   {{"user_name", QString::fromUtf8("用户名")},
                                    {"password", QString::fromUtf8("密码"), false, passwordShown}},
                                   this);
    model_->setRowEditor([this] { return list_.edit(); });
    // Another operator's name takes no typing unless the administrator is
    // logged in (read as the window opens, for the operator logged in then).
    model_->setRowEditable([this](int row) { return rowsEditable_(data_.users.rowidAt(row)); });
    // As in the other list windows: typing, F2 or a double click edits a
    // cell, Return hands its text to the row, the arrows move between cells;
    // Tab goes on to the buttons.
    attachGrid(grid, model_, list_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setMinimumSize(320, 200);

    BitBtn1 = plainButton(this, "增 加", "BitBtn1");
    BitBtn2 = plainButton(this, "删除", "BitBtn2");
    BitBtn4 = plainButton(this, "修改口令(&K)", "BitBtn4");
    BitBtn3 = plainButton(this, "退出", "BitBtn3");
    // Each also answers Alt and a letter, for an operator without a mouse;
    // the captions stay as they read.
    BitBtn1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    BitBtn2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    BitBtn3->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        commitOpenEdits(this);
        list_.insert();
        grid->setFocus();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        commitOpenEdits(this);
        list_.remove();
        grid->setFocus();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        changePassword();
        grid->setFocus();
    });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
}

void TForm6::changePassword()
{
    // The row being edited is written first: a new operator's password is set
    // once the operator is stored.
    if (!list_.settle() || data_.users.isEmpty()) return;
    try {
        PasswordChange change(data_, data_.users.rowid());
        if (change.kind() == PasswordChange::Kind::Refused) {
            ui::services().message(PasswordChange::kRefused, "提示", ui::Icon::Information);
            return;
        }
        PasswordDialog dialog(change, this);
        // Read again, so that the grid shows that the operator has a password now.
        if (dialog.exec() == QDialog::Accepted) data_.users.rereadCurrentRow();
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
}

void TForm6::keyPressEvent(QKeyEvent* event)
{
    // Esc gives up a row being edited (a refused one included) before it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && list_.cancel()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm6::showEvent(QShowEvent* event)
{
    try {
        rowsEditable_ = operatorRowsEditable(data_);
    } catch (const std::exception& e) {
        rowsEditable_ = [loggedIn = data_.loggedInOperator()](std::int64_t row) { return row == 0 || row == loggedIn; };
        ui::services().error(data::operatorText(e));
    }
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm6::done(int result)
{
    // The row being edited is written after its checks, with the text of a
    // cell still being edited; refused, the window stays open with the row,
    // which Esc gives up.
    commitOpenEdits(this);
    if (!list_.settle()) return;
    QDialog::done(result);
}

} // namespace pemvora::app
