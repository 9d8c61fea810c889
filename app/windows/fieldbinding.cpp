// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/fieldbinding.h"
#include "app/data/databaseerrortext.h"

#include "app/data/databaseerror.h"
#include "app/widgets/gbkvalidator.h"
#include "platform/ui/uiservices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace pemvora::app {

// The binding is a child of the edit and goes with it. textEdited comes only from typing or
// pasting, never from setText, so load cannot trigger store.
FieldBinding::FieldBinding(QLineEdit* edit, data::Dataset& dataset, std::string column)
    : QObject(edit), edit_(edit)
{
    // What GBK cannot hold could never be printed: refused as it is typed or pasted.
    widgets::refuseTextGbkCannotHold(edit);
    connect(edit, &QLineEdit::textEdited, this, &FieldBinding::store);
    setUp(dataset, std::move(column));
}

FieldBinding::FieldBinding(QComboBox* box, data::Dataset& dataset, std::string column)
    : QObject(box), box_(box)
{
    // textActivated comes only from the operator choosing an entry, or pressing Enter in an
    // editable box.
    connect(box, &QComboBox::textActivated, this, &FieldBinding::store);
    setUp(dataset, std::move(column));
}

void FieldBinding::setUp(data::Dataset& dataset, std::string column)
{
    // Set before the dataset is attached, so any change the link reports from then on reaches
    // load.
    link_.onDataChange = [this] { load(); };
    link_.setFieldName(std::move(column));
    link_.setDataset(&dataset);
}

// Shows the column's current value. Signals are blocked so that showing it is never taken as an
// edit. In a fixed box, a value not among the items gives findText -1, which leaves no entry
// selected.
void FieldBinding::load()
{
    const QString text = QString::fromStdString(link_.fieldValue().toText());
    if (edit_ && edit_->text() != text) {
        const QSignalBlocker block(edit_);
        edit_->setText(text);
    }
    if (box_ && box_->currentText() != text) {
        const QSignalBlocker block(box_);
        const int index = box_->findText(text);
        if (box_->isEditable()) box_->setEditText(text);
        else box_->setCurrentIndex(index);
    }
}

// Writes what the operator typed. An empty text is stored as NULL. A database error is reported
// and the column's value is shown again, so the widget never shows what was not stored.
void FieldBinding::store(const QString& text)
{
    try {
        if (!link_.edit()) {
            load();   // read-only or closed: the box shows the column again
            return;
        }
        link_.write(text.isEmpty() ? Value::null() : Value(text.toStdString()));
    } catch (const data::DatabaseError& e) {
        ui::services().error(data::operatorText(e));
        load();
    }
}

} // namespace pemvora::app
