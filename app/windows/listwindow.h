// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reference-list windows share: a fixed dialog with a close box only,
// centred on the desktop each time it opens, and the record navigator wired to
// a ListController.

#include "app/lists/listcontroller.h"
#include "app/widgets/navigator.h"

#include <QDialog>

class QTableView;

namespace pemvora::app {

class DatasetTableModel;

class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const char* objectName, const char* caption, QSize client, bool resizable, QWidget* parent);

protected:
    // The list the window edits: Esc gives up its pending row (a refused one
    // included) instead of closing, and closing writes the pending row after
    // its checks, staying open when they refuse it.
    void setList(ListController& list) { list_ = &list; }
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    ListController* list_ = nullptr;
};

// The seven buttons of the list windows' navigators. Each hands the text of a
// grid cell still being edited in `parent`'s window to its row first. A new
// row is typed into `typeInto`: the focus goes there after + (to the new
// row's first cell when it is a grid), wherever + was pressed from.
widgets::Navigator* makeListNavigator(ListController& list, QWidget* parent, QWidget* typeInto);

// Hands the text of every grid cell being edited in `window` to its row and
// closes the editor: before a navigator button or the window's closing acts
// on the row. (The navigator's buttons take no focus, so the editor would
// stay open and the row be checked, and posted, without what it holds.)
void commitOpenEdits(QWidget* window);

// Shows `model` in `grid`, the grid's current row following the cursor. A row
// change made in the grid moves the cursor through `list`, so that the row
// being left is posted only after its checks; when they refuse, the grid goes
// back to the cursor's row. One cell or row is selected at a time; a click on
// a column title selects nothing. The grid is one Tab stop (a cell being
// edited gives Tab to the next cell).
void attachGrid(QTableView* grid, DatasetTableModel* model, ListController& list);

// The width of a column that shows names whole: the longest name a cheque
// form takes (18 Chinese characters) in the grid's font, with the cell's margins.
int nameColumnWidth(const QTableView* grid);

// Grid looks shared by the list windows: titles centred in `titleColour`,
// the given column widths, rows one line high.
void styleGrid(QTableView* grid, const QColor& titleColour, std::initializer_list<int> widths);

} // namespace pemvora::app
