// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque database the register's benchmarks run on: 100,000 cheques over
// eight years, 2,000 payees, 30 purposes, 8 banks, the same rows at every run.

#include "app/data/connection.h"

namespace pemvora::bench {

inline constexpr int kCheques = 100'000;
inline constexpr int kPayees = 2'000;
inline constexpr int kPurposes = 30;
inline constexpr int kBanks = 8;
// The prints of the full journal: nine cheques in ten printed once, then a
// tenth of them again (voided forms), with the values a cheque's print records.
inline constexpr int kPrints = 100'000;

// The database with `prints` prints in its journal (0 or kPrints), made in a
// temporary folder at first use and removed when the program ends.
data::Connection& chequeDatabase(int prints = 0);

} // namespace pemvora::bench
