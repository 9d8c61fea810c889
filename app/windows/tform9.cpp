// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/tform9.h"

#include "app/windows/datasettablemodel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace pemvora::app {

TForm9::TForm9(ReferenceLists& lists, PayeePicker::Choose choose, QWidget* parent)
    : ListWindow("Form9", "选择单位", QSize(266, 293), true, parent), picker_(lists, ui::services(), std::move(choose))
{
    dwxz = new QTableView(this);
    dwxz->setObjectName("dwxz");
    dwxz->setToolTip(QString::fromUtf8("双击选择单位"));
    dwxz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dwxz->setSelectionBehavior(QAbstractItemView::SelectRows);
    dwxz->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the short code and 确 定; the arrow keys move in the list.
    dwxz->setTabKeyNavigation(false);
    auto* model = new DatasetTableModel(lists.adskdw, {{"skdw", QString::fromUtf8("收款单位列表"), true}}, dwxz);
    attachGrid(dwxz, model, lists.payees);
    // Names show whole, up to the longest a form takes; the window follows.
    const int nameWidth = nameColumnWidth(dwxz);
    styleGrid(dwxz, QColor(0x00, 0x80, 0x00), {nameWidth});
    resize(std::max(width(), nameWidth + 12 + 36), height());

    // Return on a row chooses it, as a double click does.
    dwxz->installEventFilter(this);

    cjm = new QLineEdit(this);
    cjm->setObjectName("cjm");
    cjm->installEventFilter(this);
    BitBtn1 = new QPushButton(QString::fromUtf8("确 定"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QString::fromUtf8("简 码"), this));
    bottom->addWidget(cjm);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(dwxz);
    layout->addLayout(bottom);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (picker_.confirm()) accept();
    });
    connect(dwxz, &QTableView::doubleClicked, this, [this] {
        if (picker_.confirm()) accept();
    });
}

void TForm9::showEvent(QShowEvent* event)
{
    picker_.opened();
    ListWindow::showEvent(event);
}

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dwxz && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (picker_.confirm()) accept();
            return true;
        }
    }
    // Leaving the short-code box (Tab, a click elsewhere) looks the code up.
    // Losing the focus to another window (a message, another program) is not leaving.
    if (watched == cjm && event->type() == QEvent::FocusOut && isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return ListWindow::eventFilter(watched, event);
        if (picker_.shortCodeLeft(cjm->text().toStdString())) accept();
    }
    return ListWindow::eventFilter(watched, event);
}

} // namespace pemvora::app
