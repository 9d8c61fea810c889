// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window "批量打印" holds, without a screen: the stored cheques dated
// within a range, each with a tick, in the order they will print (the
// operator moves rows up and down), and the print of the ticked ones.

#include "app/cheque/batchprint.h"
#include "app/data/chequelist.h"

#include <string>
#include <vector>

namespace pemvora::app {

// An amount as the list shows it: thousands separated, two decimals
// ("50,000,000.00"); a stored text that is no amount in fen stays as it is.
std::string listedAmount(const std::string& amount);

class BatchSelection {
public:
    struct Row {
        data::ChequeLine cheque;
        bool ticked = false;
    };

    explicit BatchSelection(data::TData& data) : data_(data) {}

    // The date (YYYY-MM-DD) of the latest stored cheque; empty without one.
    std::string latestDate() const;

    // Lists the cheques dated from `fromDate` to `toDate` (YYYY-MM-DD, both
    // included; empty: open), by date. A cheque listed before keeps its tick.
    void setRange(const std::string& fromDate, const std::string& toDate);
    // Lists the stored cheques with these numbers, ticked, in this order (a
    // payment list just stored); a number no cheque has is left out.
    void setCheques(const std::vector<std::string>& numbers);
    const std::vector<Row>& rows() const { return rows_; }
    void tick(int row, bool ticked);
    void tickAll(bool ticked);
    // Moves a row one place up or down; false at the end of the list.
    bool moveUp(int row);
    bool moveDown(int row);
    // The ticked cheques' numbers in the order of the list.
    std::vector<std::string> chosen() const;

private:
    data::TData& data_;
    std::vector<Row> rows_;
};

} // namespace pemvora::app
