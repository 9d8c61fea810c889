// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/binding/datasetamountlink.h"

namespace pemvora::app {

DatasetAmountLink::DatasetAmountLink(data::Dataset& dataset, std::string field)
    : dataset_(&dataset), field_(std::move(field))
{
    // The listener registration routes the dataset's state, record, field and destruction notices
    // into this link; the destructor removes it while the dataset still exists.
    dataset_->addListener(this);
}

DatasetAmountLink::~DatasetAmountLink()
{
    // dataset_ is null once datasetDestroyed has run, and then there is nothing to unregister
    // from.
    if (dataset_) dataset_->removeListener(this);
}

bool DatasetAmountLink::active() const
{
    // If the named column is missing, fieldIndex is below zero, so the link is inactive and
    // fieldValue and fieldCanModify fall back.
    return dataset_ && dataset_->isOpen() && dataset_->fieldIndex(field_) >= 0;
}

amountgrid::Amount DatasetAmountLink::fieldValue() const
{
    if (!active()) return {};
    const Value v = dataset_->value(field_);
    if (v.isEmptyOrNull()) return {};
    // A string that does not parse as an amount reads as a default Amount, not as an error.
    if (v.isString()) return amountgrid::Amount::parse(v.string()).value_or(amountgrid::Amount());
    return amountgrid::Amount::fromDouble(v.toNumber());
}

bool DatasetAmountLink::datasetEditing() const
{
    return dataset_ && (dataset_->state() == data::DatasetState::Edit || dataset_->state() == data::DatasetState::Insert);
}

bool DatasetAmountLink::fieldCanModify() const { return active() && dataset_->canModify(); }

void DatasetAmountLink::startEdit() { dataset_->edit(); }

void DatasetAmountLink::writeField(const amountgrid::Amount& value)
{
    // writing_ is cleared on both the normal and the throwing path, so a failed setValue cannot
    // silence later notices in fieldChanged.
    writing_ = true;
    try {
        dataset_->setValue(field_, Value(value.toDouble()));
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void DatasetAmountLink::fieldChanged(data::Dataset&, int column)
{
    // Our own write must not reload the control over what it shows.
    if (!writing_ && column == dataset_->fieldIndex(field_)) AmountFieldLink::recordChanged();
}

void DatasetAmountLink::datasetDestroyed(data::Dataset&)
{
    // The pointer is cleared before the notice, so the control's reload sees active() false and a
    // default value.
    dataset_ = nullptr;
    AmountFieldLink::recordChanged();
}

} // namespace pemvora::app
