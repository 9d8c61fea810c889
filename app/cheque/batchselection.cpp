// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cheque/batchselection.h"

#include "app/capitals/fen.h"

#include <algorithm>
#include <map>
#include <set>

namespace pemvora::app {

// Fen::read decides whether the text is an amount in fen; only then is it rewritten by moneyText,
// and any other text is returned unchanged.
std::string listedAmount(const std::string& amount)
{
    const Fen::Reading reading = Fen::read(amount);
    return reading.fen ? reading.fen->moneyText() : amount;
}

void BatchSelection::setRange(const std::string& fromDate, const std::string& toDate)
{
    // The ticks are gathered by cheque number before the rows are rebuilt, so a cheque still in
    // the new range keeps its tick, and cheques sharing a number share it.
    std::set<std::string> ticked;
    for (const Row& r : rows_)
        if (r.ticked) ticked.insert(r.cheque.number);
    std::vector<data::ChequeLine> lines = data::listCheques(data_);
    // YYYY-MM-DD texts compare as the days they name.
    std::erase_if(lines, [&](const data::ChequeLine& c) {
        // A cheque without a date is dropped even when both ends are open; an empty bound skips
        // only its own test.
        return c.date.empty() || (!fromDate.empty() && c.date < fromDate) || (!toDate.empty() && c.date > toDate);
    });
    // The sort is stable, so cheques of the same day keep the order listCheques gave them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const data::ChequeLine& a, const data::ChequeLine& b) { return a.date < b.date; });
    rows_.clear();
    for (data::ChequeLine& c : lines) {
        const bool was = ticked.count(c.number) > 0;
        rows_.push_back({std::move(c), was});
    }
}

void BatchSelection::setCheques(const std::vector<std::string>& numbers)
{
    std::map<std::string, data::ChequeLine> byNumber;
    // try_emplace keeps the first cheque listed under a number; later cheques with that number are
    // not reachable here.
    for (data::ChequeLine& c : data::listCheques(data_)) byNumber.try_emplace(c.number, std::move(c));
    rows_.clear();
    // Rows follow the order of `numbers`, so a number given twice gives two rows.
    for (const std::string& n : numbers)
        if (const auto c = byNumber.find(n); c != byNumber.end()) rows_.push_back({c->second, true});
}

std::string BatchSelection::latestDate() const
{
    std::string latest;
    // Starting from an empty text, std::max keeps the greatest date. YYYY-MM-DD compares as the
    // day it names, and with no cheques the result stays empty.
    for (const data::ChequeLine& c : data::listCheques(data_)) latest = std::max(latest, c.date);
    return latest;
}

void BatchSelection::tick(int row, bool ticked)
{
    // A row outside the list is ignored without notice.
    if (row >= 0 && row < int(rows_.size())) rows_[std::size_t(row)].ticked = ticked;
}

void BatchSelection::tickAll(bool ticked)
{
    for (Row& r : rows_) r.ticked = ticked;
}

bool BatchSelection::moveUp(int row)
{
    // Row 0 cannot move up, and a row past the end cannot move at all.
    if (row <= 0 || row >= int(rows_.size())) return false;
    std::swap(rows_[std::size_t(row)], rows_[std::size_t(row - 1)]);
    return true;
}

bool BatchSelection::moveDown(int row)
{
    if (row < 0 || row + 1 >= int(rows_.size())) return false;
    std::swap(rows_[std::size_t(row)], rows_[std::size_t(row + 1)]);
    return true;
}

std::vector<std::string> BatchSelection::chosen() const
{
    std::vector<std::string> numbers;
    // Because only the row order counts, moveUp and moveDown decide the print order.
    for (const Row& r : rows_)
        if (r.ticked) numbers.push_back(r.cheque.number);
    return numbers;
}

} // namespace pemvora::app
