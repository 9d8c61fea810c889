// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change history of a cheque in a window of its own ("支票历史 - NUMBER"):
// one row a change, oldest first: when, who, what was done, what changed
// from what to what, and why. Read only.

#include "app/data/chequehistory.h"

#include <QDialog>

#include <string>
#include <vector>

class QTableWidget;

namespace pemvora::app {

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(const std::string& number, const std::vector<data::HistoryEntry>& entries, QWidget* parent = nullptr);
    QTableWidget* table = nullptr;
};

} // namespace pemvora::app
