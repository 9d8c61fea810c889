// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows/accountbox.h"
#include "app/data/databaseerrortext.h"

#include "platform/ui/uiservices.h"

namespace pemvora::app {

// When the bank list cannot be read, the error is shown, accounts_ stays empty and the box gets no
// items.
AccountBox::AccountBox(data::Connection& db, QWidget* parent) : QComboBox(parent)
{
    setObjectName("accountBox");
    setMinimumWidth(320);
    try {
        accounts_ = bankAccounts(db);
    } catch (const std::exception& e) {
        ui::services().error(data::operatorText(e));
    }
    for (const BankAccount& a : accounts_) addItem(QString::fromStdString(a.shown()));
}

// Items were added in the order of accounts_, so the current index picks the same account. An
// index of −1, or one beyond the list, gives nullptr.
const BankAccount* AccountBox::chosen() const
{
    const int at = currentIndex();
    return at >= 0 && std::size_t(at) < accounts_.size() ? &accounts_[std::size_t(at)] : nullptr;
}

} // namespace pemvora::app
