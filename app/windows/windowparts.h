// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parts that the windows 银行对账, 导入付款清单 and 批量打印 are built of
// alike.

#include <string>

class QLabel;
class QPushButton;
class QTableWidgetItem;
class QWidget;

namespace pemvora::app {

// A button that Enter does not press: Enter stays with the window's default
// button. `name` is its object name, for the tests.
QPushButton* plainButton(QWidget* parent, const char* caption, const char* name);

// A label whose Alt and letter ("帐号(&A):") puts the focus into `buddy`.
QLabel* buddyLabel(QWidget* parent, const char* text, QWidget* buddy);

// A table cell the operator reads and selects but does not edit; `right`
// aligns it to the right, as amounts and row numbers are.
QTableWidgetItem* readOnlyCell(const std::string& text, bool right = false);

} // namespace pemvora::app
