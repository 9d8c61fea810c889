// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The box of the bank list's accounts that 银行对账 and 导入付款清单 choose
// from ("工商银行北京海淀支行 0200001234567890123"), filled when it is made.

#include "app/reconcile/reconciliation.h"

#include <QComboBox>

#include <vector>

namespace pemvora::app {

class AccountBox : public QComboBox {
public:
    // A bank list that cannot be read is told the operator; the box stays empty.
    AccountBox(data::Connection& db, QWidget* parent);

    // The account chosen; none while the box is empty.
    const BankAccount* chosen() const;

private:
    std::vector<BankAccount> accounts_;
};

} // namespace pemvora::app
