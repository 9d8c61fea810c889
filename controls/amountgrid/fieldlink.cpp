// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/amountgrid/fieldlink.h"

namespace pemvora::amountgrid {

// Tells the attached control so it can drop its pointer to this link.
AmountFieldLink::~AmountFieldLink() {
    if (client_) client_->fieldLinkGone();
}

// Only the client currently attached can clear itself.
void AmountFieldLink::detach(Client* client) {
    if (client_ == client) client_ = nullptr;
}

void AmountFieldLink::setReadOnly(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    editingStateChanged();
}

// Returns editing(), which checks canModify again, so a read-only or inactive link reports false.
bool AmountFieldLink::edit() {
    if (canModify() && !datasetEditing()) startEdit();
    return editing();
}

// Clears the modified flag before the control reloads.
void AmountFieldLink::recordChanged() {
    modified_ = false;
    if (client_) client_->fieldDataChanged();
}

void AmountFieldLink::editingStateChanged() {
    if (client_) client_->fieldEditingChanged();
}

// The flag is cleared only after fieldUpdateData returns; with no client or an inactive dataset
// the typed value is dropped.
void AmountFieldLink::updateData() {
    if (!modified_) return;
    if (client_ && active()) client_->fieldUpdateData();
    modified_ = false;
}

}  // namespace pemvora::amountgrid
