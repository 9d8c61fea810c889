// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/listwindow.h"

#include "app/windows/datasettablemodel.h"
#include "app/windows/uifonts.h"

#include <QAbstractItemDelegate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>

namespace pemvora::app {

ListWindow::ListWindow(const char* objectName, const char* caption, QSize client, bool resizable, QWidget* parent)
    : QDialog(parent, resizable ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                      Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectName);
    setWindowTitle(QString::fromUtf8(caption));
    setFont(uiFont());
    if (resizable) resize(client);
    else setFixedSize(client);
}

void ListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ListWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && list_ && list_->cancel()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ListWindow::done(int result)
{
    commitOpenEdits(this);
    if (list_ && !list_->settle()) return;
    QDialog::done(result);
}

namespace {

// After + the operator types the new row: into the grid's first cell of it, or
// into the form's first box. (From the keyboard the focus was on the navigator.)
void focusNewRow(QWidget* typeInto)
{
    if (auto* grid = qobject_cast<QAbstractItemView*>(typeInto)) {
        const QModelIndex current = grid->currentIndex();
        if (current.isValid()) grid->setCurrentIndex(current.siblingAtColumn(0));
    }
    typeInto->setFocus(Qt::OtherFocusReason);
}

} // namespace

widgets::Navigator* makeListNavigator(ListController& list, QWidget* parent, QWidget* typeInto)
{
    using B = widgets::Navigator::Button;
    auto* nav = new widgets::Navigator({B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Post}, parent);
    QObject::connect(nav, &widgets::Navigator::clicked, parent, [&list, parent, typeInto](B b) {
        commitOpenEdits(parent->window());
        switch (b) {
        case B::First: list.first(); break;
        case B::Prior: list.prior(); break;
        case B::Next: list.next(); break;
        case B::Last: list.last(); break;
        case B::Insert:
            if (list.insert()) focusNewRow(typeInto);
            break;
        case B::Delete: list.remove(); break;
        case B::Post: list.post(); break;
        }
    });
    return nav;
}

void commitOpenEdits(QWidget* window)
{
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        const QModelIndex cell = view->currentIndex();
        QWidget* editor = cell.isValid() ? view->indexWidget(cell) : nullptr;
        if (!editor) continue;
        // As the editor does when it loses the focus: its text to the model, then closed.
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void attachGrid(QTableView* grid, DatasetTableModel* model, ListController& list)
{
    // Row changes go through the list controller, so that a row is written
    // only after its table's checks.
    model->setRowMover([&list](int recNo) { return list.moveToRecNo(recNo); });
    model->attach(grid);
    // One current row, one selection: a click on a column title then selects
    // no column (which would also move the current row to the top one).
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is one Tab stop, so that the keyboard reaches the rest of the
    // window (Qt's Tab between cells goes round them for ever). A cell being
    // edited still gives Tab to the next cell, as a row is typed in.
    grid->setTabKeyNavigation(false);
}

int nameColumnWidth(const QTableView* grid)
{
    constexpr int kLongestName = 18;
    return grid->fontMetrics().horizontalAdvance(QString(kLongestName, QChar(0x56FD))) + 12;
}

void styleGrid(QTableView* grid, const QColor& titleColour, std::initializer_list<int> widths)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStyleSheet(QString("QHeaderView::section { color: %1; }").arg(titleColour.name()));
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setFixedWidth(12);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    int column = 0;
    for (int w : widths) grid->setColumnWidth(column++, w);
}

} // namespace pemvora::app
