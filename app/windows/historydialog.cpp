// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/historydialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pemvora::app {

namespace {
// From this index on, columns hold free text. The test in the loop is `>=`, so both the changes
// column (4) and the reason column (5) get tooltips. Columns 0 to 3 get none.
constexpr int kChangesColumn = 4;   // 变更
constexpr int kReasonColumn = 5;    // 原因
} // namespace

HistoryDialog::HistoryDialog(const std::string& number, const std::vector<data::HistoryEntry>& entries,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName("HistoryDialog");
    setWindowTitle(QString::fromUtf8("支票历史 - ") + QString::fromStdString(number));
    resize(720, 300);
    // The row count is fixed from `entries` before any item is set. Each entry fills exactly one
    // row in the order given, so the table shows the vector's order as it is.
    table = new QTableWidget(static_cast<int>(entries.size()), 6, this);
    table->setObjectName("history");
    table->setHorizontalHeaderLabels({QString::fromUtf8("时间"), QString::fromUtf8("支票号码"),
                                      QString::fromUtf8("操作员"), QString::fromUtf8("操作"),
                                      QString::fromUtf8("变更"), QString::fromUtf8("原因")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // One line a change: a long 变更 or 原因 ends in "…" and is read whole in
    // its tooltip; the columns fill the window's width, without a sideways scroll.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes on to 关闭; the arrow keys move in the rows.
    table->setTabKeyNavigation(false);
    int row = 0;
    for (const data::HistoryEntry& e : entries) {
        // This array's order must match the six header labels set above. Reordering either one
        // means reordering the other and moving the two column constants with them.
        const std::string cells[] = {e.changedAt, e.chequeNumber, e.operatorName, e.action,
                                     data::describeChanges(e), e.reason};
        int column = 0;
        for (const std::string& cell : cells) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cell));
            if (column >= kChangesColumn) item->setToolTip(item->text());
            table->setItem(row, column++, item);
        }
        ++row;
    }
    QHeaderView* header = table->horizontalHeader();
    // Columns 0 to 3 take the width of their contents. The two text columns then share equally
    // whatever width is left, which with the scroll bar off keeps every column inside the window.
    for (int column = 0; column < kChangesColumn; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kChangesColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kReasonColumn, QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(this);
    // With no entries the table is still added, showing its titles and zero rows, under this
    // label.
    if (entries.empty()) layout->addWidget(new QLabel(QString::fromUtf8("该支票没有修改记录。"), this));
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(this);
    // RejectRole makes a click emit `rejected`, which is connected to `reject`, so closing this
    // way ends the dialog as rejected.
    QPushButton* close = buttons->addButton(QString::fromUtf8("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName("closeButton");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace pemvora::app
