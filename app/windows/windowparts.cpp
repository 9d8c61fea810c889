// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/windowparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>

namespace pemvora::app {

// Qt push buttons inside a QDialog are auto-default: while one has the focus, Enter presses it.
// Turning auto-default off leaves Enter with the dialog's default button.
QPushButton* plainButton(QWidget* parent, const char* caption, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

ButtonPair centredButtons(QWidget* parent, const char* first, const char* second)
{
    // The row layout has no parent, so the caller must add it to a layout of its own, which then
    // owns it. Only the second button goes through plainButton; the first keeps auto-default as
    // well as being the default.
    ButtonPair pair{new QPushButton(QString::fromUtf8(first), parent), plainButton(parent, second, "BitBtn2"),
                    new QHBoxLayout};
    pair.first->setObjectName("BitBtn1");
    pair.first->setDefault(true);
    // A stretch on each side shares the spare width equally, so the pair stays centred however
    // wide the row grows.
    pair.row->addStretch();
    pair.row->addWidget(pair.first);
    pair.row->addWidget(pair.second);
    pair.row->addStretch();
    return pair;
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
    // Qt::ItemIsEditable is left out of the flags, so the cell can be selected but not edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The alignment replaces the cell's alignment as a whole, so AlignVCenter is given again to
    // keep the text vertically centred.
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace pemvora::app
