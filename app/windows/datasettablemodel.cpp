// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/datasettablemodel.h"

#include "app/data/databaseerrortext.h"
#include "app/data/listnames.h"
#include "app/widgets/gbkvalidator.h"
#include "platform/text/gbkrefusal.h"
#include "platform/ui/uiservices.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <exception>

namespace pemvora::app {

namespace {

QString display(const Value& v)
{
    return QString::fromStdString(v.toText());
}

} // namespace

DatasetTableModel::DatasetTableModel(data::Dataset& dataset, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns))
{
    dataset_.addListener(this);
    shownRows_ = dataset_.isOpen() ? dataset_.rowCount() : 0;
}

DatasetTableModel::~DatasetTableModel()
{
    if (!gone_) dataset_.removeListener(this);
}

void DatasetTableModel::attach(QTableView* view)
{
    view_ = view;
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { viewRowChanged(current.row()); });
    syncViewToCursor();
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (gone_ || !index.isValid() || !dataset_.isOpen()) return {};
    // The whole text as a tip too, for a value wider than its column.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    const Column& shown = columns_[static_cast<std::size_t>(index.column())];
    const int column = dataset_.fieldIndex(shown.field);
    if (column < 0) return {};
    if (shown.shownAs) return shown.shownAs(dataset_.valueAt(index.row(), column));
    return display(dataset_.valueAt(index.row(), column));
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < static_cast<int>(columns_.size()))
        return columns_[static_cast<std::size_t>(section)].title;
    return {};
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid()) return f;
    const Column& column = columns_[static_cast<std::size_t>(index.column())];
    if (!gone_ && dataset_.canModify() && !column.readOnly && !column.shownAs && (!editable_ || editable_(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || gone_) return false;
    if (columns_[static_cast<std::size_t>(index.column())].shownAs) return false;   // never the value behind it
    const Column& column = columns_[static_cast<std::size_t>(index.column())];
    const std::string field = column.field;
    // A cell is one line of a row: a pasted tab or line break would split
    // the row wherever it is listed, and the cheque it prints on (a value
    // left as it was is not refused again).
    const bool changed = value.toString() != data(index, Qt::EditRole).toString();
    if (const auto c = changed ? data::firstControlCharacter(value.toString().toStdString()) : std::nullopt) {
        ui::services().message(data::controlCharacterMessage(column.title.toStdString(), *c), "提示",
                               ui::Icon::Information, ui::Buttons::Ok);
        return false;
    }
    // What GBK cannot hold could never be printed: refused as it is typed
    // (what the cell held already stays correctable).
    if (const auto c = widgets::insertedCharacterGbkCannotHold(data(index, Qt::EditRole).toString(), value.toString())) {
        ui::services().message(text::gbkCannotHoldMessage(*c), "提示", ui::Icon::Information, ui::Buttons::Ok);
        return false;
    }
    const std::string text = value.toString().toStdString();
    try {
        // A cell given back as its row holds it changes nothing: the editor
        // that the grid opened on a row it could not move to (the row being
        // left was refused) hands its text back when the window closes.
        if (dataset_.valueAt(index.row(), dataset_.fieldByName(field)).toText() == text) return true;
        // Another row is reached as every row change is, so that the row
        // being left is written only after its checks.
        if (dataset_.currentRow() != index.row() && !moveCursor(index.row())) return false;
        if (editor_) {
            if (!editor_()) return false;
        } else {
            dataset_.edit();
        }
        dataset_.setValue(field, text.empty() ? Value::null() : Value(text));
        return true;
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return false;
    }
}

void DatasetTableModel::refresh()
{
    if (gone_) return;
    const int rows = dataset_.isOpen() ? dataset_.rowCount() : 0;
    if (rows != shownRows_) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
    } else if (rows > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(columns_.size()) - 1));
    }
    syncViewToCursor();
}

void DatasetTableModel::syncViewToCursor()
{
    if (!view_ || gone_ || syncing_) return;
    const int row = dataset_.isOpen() ? dataset_.currentRow() : -1;
    QItemSelectionModel* selection = view_->selectionModel();
    if (row < 0 || selection->currentIndex().row() == row) return;
    syncing_ = true;
    const int column = std::max(0, selection->currentIndex().column());
    selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

bool DatasetTableModel::moveCursor(int row)
{
    if (mover_) return mover_(row + 1);
    try {
        // Leaving a row writes it (or drops an untouched new row).
        dataset_.setRecNo(row + 1);
        return true;
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
        return false;
    }
}

void DatasetTableModel::viewRowChanged(int row)
{
    if (syncing_ || gone_ || row < 0 || !dataset_.isOpen() || row == dataset_.currentRow()) return;
    syncing_ = true;
    const bool moved = moveCursor(row);
    syncing_ = false;
    if (moved) {
        syncViewToCursor();
        return;
    }
    // Refused: back to the row the cursor still stands on, once the view has
    // finished changing its current index.
    QTimer::singleShot(0, this, [this] { syncViewToCursor(); });
}

} // namespace pemvora::app
