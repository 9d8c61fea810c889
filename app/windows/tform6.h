// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator window: operators edited in place in a grid over `users`. No
// password is shown, only whether there is one; "修改口令" sets the chosen
// operator's (PasswordChange says whose). Only the names the operator logged
// in may change take typing. Tab leads from the grid to the buttons, each of
// which also answers to Alt and its letter.

#include "app/lists/listcontroller.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QPushButton;
class QTableView;

namespace pemvora::data {
class Dataset;
class TData;
}

namespace pemvora::app {

class DatasetTableModel;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(data::TData& data, QWidget* parent = nullptr);

    QTableView* grid = nullptr;
    QPushButton* BitBtn1 = nullptr;   // 增 加 (Alt+A)
    QPushButton* BitBtn2 = nullptr;   // 删除 (Alt+D)
    QPushButton* BitBtn4 = nullptr;   // 修改口令(K)
    QPushButton* BitBtn3 = nullptr;   // 退出 (Alt+X)

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;   // a row being edited is written when the window closes
    void keyPressEvent(QKeyEvent* event) override;   // Esc

private:
    void changePassword();

    data::TData& data_;
    ListController list_;
    DatasetTableModel* model_ = nullptr;
    std::function<bool(std::int64_t row)> rowsEditable_ = [](std::int64_t) { return true; };
};

} // namespace pemvora::app
