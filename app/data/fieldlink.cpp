// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data/fieldlink.h"

namespace pemvora::data {

FieldLink::~FieldLink()
{
    if (dataset_) dataset_->removeListener(this);
}

void FieldLink::setDataset(Dataset* dataset)
{
    if (dataset_ == dataset) return;
    if (dataset_) dataset_->removeListener(this);
    dataset_ = dataset;
    if (dataset_) dataset_->addListener(this);
    refreshFlags();
    modified_ = false;
    call(onDataChange);
}

void FieldLink::setFieldName(std::string name)
{
    fieldName_ = std::move(name);
    modified_ = false;
    call(onDataChange);
}

bool FieldLink::active() const
{
    return dataset_ && dataset_->isOpen() && dataset_->fieldIndex(fieldName_) >= 0;
}

Value FieldLink::fieldValue() const
{
    if (!active()) return Value::null();
    return dataset_->value(fieldName_);
}

bool FieldLink::editing() const
{
    return dataset_ && (dataset_->state() == DatasetState::Edit ||
                        dataset_->state() == DatasetState::Insert);
}

bool FieldLink::edit()
{
    if (readOnly_ || !active()) return false;
    if (!editing()) {
        try {
            dataset_->edit();
        } catch (const DatabaseError&) {
            return false;
        }
    }
    return editing();
}

void FieldLink::write(const Value& value)
{
    if (!active()) return;
    // Set while writing so the fieldChanged that setValue raises is skipped; it is cleared before
    // rethrowing too, or every later fieldChanged would be ignored.
    writing_ = true;
    try {
        dataset_->setValue(fieldName_, value);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    // Cleared only after a successful write, so a refused value stays pending in the control.
    modified_ = false;
}

void FieldLink::reset()
{
    modified_ = false;
    call(onDataChange);
}

void FieldLink::stateChanged(Dataset&)
{
    refreshFlags();
}

// Compares with the cached flags, so onActiveChange and onEditingChange fire only on a transition,
// not on every state notification.
void FieldLink::refreshFlags()
{
    const bool nowActive = active();
    if (nowActive != wasActive_) {
        wasActive_ = nowActive;
        call(onActiveChange);
    }
    const bool nowEditing = editing();
    if (nowEditing != wasEditing_) {
        wasEditing_ = nowEditing;
        call(onEditingChange);
    }
}

void FieldLink::recordChanged(Dataset&)
{
    modified_ = false;
    call(onDataChange);
}

void FieldLink::fieldChanged(Dataset& dataset, int column)
{
    // The control's own write needs no reload.
    if (writing_ || !active() || dataset.fieldIndex(fieldName_) != column) return;
    modified_ = false;
    call(onDataChange);
}

void FieldLink::updateRecord(Dataset&)
{
    // Asks the control to write only when it holds input and the dataset is editing; the flag is
    // cleared either way, so the same input is never asked for twice.
    if (modified_ && editing()) call(onUpdateData);
    modified_ = false;
}

void FieldLink::datasetDestroyed(Dataset&)
{
    // Nulled first, so refreshFlags reads the link as inactive and not editing, and the destructor
    // will not call removeListener on the dead dataset.
    dataset_ = nullptr;
    refreshFlags();
    call(onDataChange);
}

} // namespace pemvora::data
