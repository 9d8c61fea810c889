// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored cheques as lines of text, read through the data module the way the
// cheque window shows a cheque: the ids of bank, purpose and payee are looked up
// in BANCK, ZPYT and addw.
//
// A cheque whose id column holds no value (NULL), or whose id is not found,
// shows an empty name for that reference; it is listed, never an error.

#include "app/data/tdata.h"

#include <string>
#include <vector>

namespace pemvora::data {

struct ChequeLine {
    std::string number;    // zphm
    std::string date;      // YYYY-MM-DD, empty without a date
    std::string amount;    // two decimals, empty without an amount
    std::string type;      // 现金 for lb = 1, else 转帐
    std::string bank;      // bank_name
    std::string purpose;   // ytmc
    std::string payee;     // skdw
};

// The stored rows of ZPJE in table order, as the table holds them now; the
// query ZPJE itself (its row, what is pending in it) is left alone.
std::vector<ChequeLine> listCheques(TData& data);

} // namespace pemvora::data
