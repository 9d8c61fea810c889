// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/windowparts.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>

namespace pemvora::app {

QPushButton* plainButton(QWidget* parent, const char* caption, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* buddyLabel(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setBuddy(buddy);
    return l;
}

QTableWidgetItem* readOnlyCell(const std::string& text, bool right)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace pemvora::app
