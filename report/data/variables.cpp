// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/variables.h"

#include "platform/text/gbk.h"

#include <algorithm>

namespace pemvora::report {

namespace {

// The order of sorted lists, ignoring the case of ASCII letters as text::compareNoCase does.
bool nameBefore(const std::string& a, const std::string& b) { return text::compareNoCase(a, b) < 0; }

} // namespace

std::size_t TfrVariables::lowerBound(std::string_view name) const
{
    // In a sorted list only the settled prefix is in order, so the binary search stops at
    // settled_; waiting names are found through index_ instead.
    const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_ ? settled_ : entries_.size());
    const auto it = std::lower_bound(entries_.begin(), end, name, [](const Entry& e, std::string_view n) {
        return text::compareNoCase(e.name, n) < 0;
    });
    return static_cast<std::size_t>(it - entries_.begin());
}

void TfrVariables::settle() const
{
    // Unsorted lists, and sorted lists with no waiting names, have nothing to merge.
    if (!sorted_ || settled_ == entries_.size()) return;
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(settled_);
    const auto before = [](const Entry& a, const Entry& b) { return nameBefore(a.name, b.name); };
    // Only the waiting tail is sorted and then merged with the ordered prefix; with 1000 settled
    // names and 5 waiting, 5 names are sorted and one linear merge follows, instead of a sort of
    // 1005.
    std::sort(middle, entries_.end(), before);
    std::inplace_merge(entries_.begin(), middle, entries_.end(), before);
    settled_ = entries_.size();
    // Every position may have changed and index_ held only the waiting names, so it is discarded.
    index_ = {};
    indexed_ = false;
}

int TfrVariables::unsortedIndexOf(std::string_view name) const
{
    // Below kIndexFrom (16) entries a linear scan is used rather than building the hash index.
    if (entries_.size() < kIndexFrom) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (text::equalsNoCase(entries_[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    if (!indexed_) {
        index_.reserve(entries_.size());
        // emplace keeps the first of equal names, as a search from the start finds it.
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(text::toUpper(entries_[i].name), i);
        indexed_ = true;
    }
    const auto it = index_.find(text::toUpper(name));
    return it == index_.end() ? -1 : static_cast<int>(it->second);
}

void TfrVariables::dropIndex()
{
    if (!indexed_) return;
    index_ = {};
    indexed_ = false;
}

int TfrVariables::IndexOf(std::string_view name) const
{
    if (sorted_) {
        settle();
        const std::size_t i = lowerBound(name);
        return i < entries_.size() && text::equalsNoCase(entries_[i].name, name) ? static_cast<int>(i) : -1;
    }
    return unsortedIndexOf(name);
}

std::size_t TfrVariables::sortedFind(std::string_view name) const
{
    const std::size_t i = lowerBound(name);
    // A hit in the settled prefix is returned; otherwise, if names wait, the index of waiting
    // names is asked. Unlike IndexOf this does not settle, so Find and SetVariable leave the
    // waiting tail in place.
    if (i < settled_ && text::equalsNoCase(entries_[i].name, name)) return i;
    if (settled_ == entries_.size()) return std::string::npos;
    const auto it = index_.find(text::toUpper(name));
    return it == index_.end() ? std::string::npos : it->second;
}

const Value* TfrVariables::Find(std::string_view name) const
{
    if (sorted_) {
        const std::size_t i = sortedFind(name);
        return i == std::string::npos ? nullptr : &entries_[i].value;
    }
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

void TfrVariables::SetVariable(std::string_view name, const Value& value)
{
    if (sorted_) {
        if (const std::size_t i = sortedFind(name); i != std::string::npos) {
            entries_[i].value = value;
            return;
        }
        // A new name waits at the end and goes into the index; settled_ does not move, so the name
        // joins the order only at the next settle.
        entries_.push_back(Entry{std::string(name), value});
        index_.emplace(text::toUpper(name), entries_.size() - 1);
        indexed_ = true;
        return;
    }
    const int i = IndexOf(name);
    if (i >= 0) {
        entries_[static_cast<std::size_t>(i)].value = value;
        return;
    }
    entries_.push_back(Entry{std::string(name), value});
    // An unsorted list keeps its index current on append only once it has been built; until then
    // the next lookup of 16 or more entries builds it.
    if (indexed_) index_.emplace(text::toUpper(name), entries_.size() - 1);
}

Value TfrVariables::GetVariable(std::string_view name) const
{
    const Value* v = Find(name);
    return v ? *v : Value::null();
}

std::string TfrVariables::NameAt(int index) const
{
    return inRange(index) ? entries_[static_cast<std::size_t>(index)].name : std::string();
}

Value TfrVariables::ValueAt(int index) const
{
    return inRange(index) ? entries_[static_cast<std::size_t>(index)].value : Value(0);
}

void TfrVariables::SetNameAt(int index, std::string_view name)
{
    if (!inRange(index)) return;
    entries_[static_cast<std::size_t>(index)].name = std::string(name);
    // The index may still hold the old spelling for this position, so it is discarded.
    dropIndex();
    // A renamed entry of a sorted list moves to its new place.
    if (sorted_) SetSorted(true);
}

void TfrVariables::SetValueAt(int index, const Value& value)
{
    if (inRange(index)) entries_[static_cast<std::size_t>(index)].value = value;
}

void TfrVariables::Delete(int index)
{
    if (!inRange(index)) return;
    entries_.erase(entries_.begin() + index);
    // inRange has already settled the list, so everything left after the erase is in order.
    settled_ = entries_.size();
    dropIndex();
}

void TfrVariables::DeleteWhere(const std::function<bool(const std::string& name, const Value& value)>& remove)
{
    // Every entry is asked first, so a `remove` that throws leaves the list as it was.
    settle();
    std::vector<bool> removed(entries_.size());
    bool any = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) any |= removed[i] = remove(entries_[i].name, entries_[i].value);
    if (!any) return;
    // Kept entries are moved forward in their order, so a sorted list stays sorted.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
    }
    entries_.resize(kept);
    settled_ = entries_.size();
    dropIndex();
}

void TfrVariables::Clear()
{
    entries_.clear();
    settled_ = 0;
    dropIndex();
}

void TfrVariables::InsertAt(int position, std::string_view name)
{
    // An existing name also has its value reset to 0 here before it is moved.
    SetVariable(name, Value(0));
    const int from = IndexOf(name);
    // A position outside 0..Count-1, or the one the name already has, leaves it where SetVariable
    // put it.
    if (from < 0 || position < 0 || position >= Count() || position == from) return;
    Entry e = std::move(entries_[static_cast<std::size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + position, std::move(e));
    dropIndex();
}

void TfrVariables::Assign(const TfrVariables& other)
{
    if (&other == this) return;
    Clear();
    // Entries go through SetVariable, so the copy follows this list's own sorted flag rather than
    // the other's.
    for (const Entry& e : other.entries_) SetVariable(e.name, e.value);
}

void TfrVariables::SetSorted(bool sorted)
{
    // Waiting names are merged first, so afterwards the whole list can count as settled and the
    // index of waiting names is dropped.
    settle();
    sorted_ = sorted;
    dropIndex();
    // Switching sorting off keeps the present order; switching it on sorts every entry ascending.
    if (sorted_)
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return nameBefore(a.name, b.name); });
    settled_ = entries_.size();
}

} // namespace pemvora::report
