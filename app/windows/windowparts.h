// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parts that several windows are built of alike.

#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidgetItem;
class QWidget;

namespace pemvora::app {

// A button that Enter does not press: Enter stays with the window's default
// button. `name` is its object name, for the tests.
QPushButton* plainButton(QWidget* parent, const char* caption, const char* name);

// A dialog's two buttons side by side in the middle of their row, named
// BitBtn1 and BitBtn2: the first the default one (Enter presses it), the
// second one that Enter does not press.
struct ButtonPair {
    QPushButton* first;
    QPushButton* second;
    QHBoxLayout* row;
};
ButtonPair centredButtons(QWidget* parent, const char* first, const char* second);

// A label whose Alt and letter ("帐号(&A):") puts the focus into `buddy`.
QLabel* buddyLabel(QWidget* parent, const char* text, QWidget* buddy);

// A table cell the operator reads and selects but does not edit; `right`
// aligns it to the right, as amounts and row numbers are.
QTableWidgetItem* readOnlyCell(const std::string& text, bool right = false);

// What the windows that read a spreadsheet say of a file of 0 bytes. {0}: the file.
inline constexpr const char* kEmptySheetFile = "文件“{0}”是空文件!";

} // namespace pemvora::app
