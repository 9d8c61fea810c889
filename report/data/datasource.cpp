// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/datasource.h"

#include "platform/text/gbk.h"

#include <fmt/format.h>

namespace pemvora::report {

// ---- TfrDataset ----

void TfrDataset::First()
{
    // RecNo changes before the event runs, so handlers see the new count.
    RecNo = 0;
    if (OnFirst) OnFirst(*this);
}

void TfrDataset::Next()
{
    ++RecNo;
    // With reCount, OnNext stops once RecNo reaches RangeEndCount; with RangeEndCount 3, Next
    // brings RecNo to 1, 2, 3 and OnNext runs for the first two only.
    if (!(RangeEnd == reCount && RecNo >= RangeEndCount) && OnNext) OnNext(*this);
}

void TfrDataset::Prior()
{
    --RecNo;
    if (OnPrior) OnPrior(*this);
}

bool TfrDataset::Eof()
{
    // Only reCount ends the base range by itself; for reLast and reCurrent eof stays false unless
    // OnCheckEOF sets it, which is how a user dataset decides its own end.
    bool eof = RangeEnd == reCount && RecNo >= RangeEndCount;
    if (OnCheckEOF) OnCheckEOF(*this, eof);
    return eof;
}

// ---- DataSourceLink ----

DataSourceLink::~DataSourceLink()
{
    if (dataSet_) dataSet_->removeWatcher(this);
}

void DataSourceLink::SetDataSet(IDataSet* dataSet)
{
    // The old dataset is unregistered before the pointer changes, so it never notifies a link that
    // no longer points at it.
    if (dataSet_) dataSet_->removeWatcher(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->addWatcher(this);
}

void DataSourceLink::componentDestroyed(DataComponent* component)
{
    // Destruction of any other component leaves the link unchanged.
    if (component == dataSet_) dataSet_ = nullptr;
}

// ---- TfrDBDataSet ----

TfrDBDataSet::~TfrDBDataSet()
{
    // A component destroyed earlier was already nulled by componentDestroyed, so only live
    // components are unregistered.
    unwatch(dataSet_);
    unwatch(dataSource_);
}

void TfrDBDataSet::watch(DataComponent* c)
{
    if (c) c->addWatcher(this);
}

void TfrDBDataSet::unwatch(DataComponent* c)
{
    if (c) c->removeWatcher(this);
}

void TfrDBDataSet::SetDataSet(IDataSet* dataSet)
{
    unwatch(dataSource_);
    // Setting a dataset drops the data source, because EffectiveDataSetOrNull prefers the source
    // over the direct dataset.
    dataSource_ = nullptr;
    unwatch(dataSet_);
    dataSet_ = dataSet;
    watch(dataSet_);
}

void TfrDBDataSet::SetDataSource(DataSourceLink* dataSource)
{
    // A null data source leaves DataSet alone, so SetDataSource(nullptr) falls back to the direct
    // dataset.
    if (dataSource) {
        unwatch(dataSet_);
        dataSet_ = nullptr;
    }
    unwatch(dataSource_);
    dataSource_ = dataSource;
    watch(dataSource_);
}

void TfrDBDataSet::componentDestroyed(DataComponent* component)
{
    if (component == dataSet_) dataSet_ = nullptr;
    if (component == dataSource_) dataSource_ = nullptr;
}

IDataSet* TfrDBDataSet::EffectiveDataSetOrNull() const
{
    // A source without a dataset falls through to dataSet_, which a non-null SetDataSource
    // cleared, so the result is then null unless SetDataSet ran afterwards.
    if (dataSource_ && dataSource_->DataSet()) return dataSource_->DataSet();
    return dataSet_;
}

IDataSet& TfrDBDataSet::EffectiveDataSet() const
{
    if (IDataSet* ds = EffectiveDataSetOrNull()) return *ds;
    throw DataError("Unable to open dataset " + Name());
}

void TfrDBDataSet::Prepare()
{
    IDataSet& ds = EffectiveDataSet();
    if (OpenDataSource) ds.open();
    if (OnOpen) OnOpen(*this);
    remembered_.reset();
    // The bookmark is taken after open and OnOpen, so it marks the record current at the start of
    // the run; First and Next use it for rbCurrent and reCurrent.
    if (RangeBegin == rbCurrent || RangeEnd == reCurrent) remembered_ = ds.bookmark();
    reachedEnd_ = false;
}

void TfrDBDataSet::Release()
{
    // Release runs while runs are torn down: a dataset that is gone is skipped.
    IDataSet* ds = EffectiveDataSetOrNull();
    // Returns the cursor to the record it was on at Prepare; a closed dataset is not moved.
    if (remembered_ && ds && ds->isOpen()) ds->gotoBookmark(*remembered_);
    remembered_.reset();
    if (OnClose) OnClose(*this);
    // Closing follows OnClose and the bookmark restore.
    if (CloseDataSource && ds) ds->close();
}

void TfrDBDataSet::First()
{
    IDataSet& ds = EffectiveDataSet();
    // rbCurrent without a remembered bookmark, as when Prepare did not run, starts at the first
    // record.
    if (RangeBegin == rbCurrent && remembered_) ds.gotoBookmark(*remembered_);
    else ds.first();
    reachedEnd_ = false;
    TfrDataset::First();
}

void TfrDBDataSet::Next()
{
    IDataSet& ds = EffectiveDataSet();
    reachedEnd_ = false;
    // With reCurrent the range ends at the remembered record: reaching it ends the
    // walk without moving, whether the walk began there or at the first record.
    if (RangeEnd == reCurrent && remembered_ && !ds.eof() && ds.sameBookmark(ds.bookmark(), *remembered_)) {
        // Neither the cursor nor RecNo moves; Eof then reports true through reachedEnd_, so the
        // remembered record is the last one walked.
        reachedEnd_ = true;
        return;
    }
    ds.next();
    TfrDataset::Next();
}

void TfrDBDataSet::Prior()
{
    EffectiveDataSet().prior();
    TfrDataset::Prior();
}

bool TfrDBDataSet::Eof()
{
    const bool base = TfrDataset::Eof();
    // Any of three ends the walk: the base rule (reCount or OnCheckEOF), the dataset's own end, or
    // the reCurrent stop set by Next.
    return base || EffectiveDataSet().eof() || reachedEnd_;
}

// ---- lookup ----

DataComponent* FindDataComponent(const ComponentContainer* owner, const ComponentContainer* application,
                                 std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop also visits i == text.size() so the last part is pushed there; "Form1.Query1" gives
    // "Form1" and "Query1".
    for (std::size_t i = 0; i <= text.size(); i = text::nextChar(text, i)) {
        if (i == text.size() || text[i] == '.') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        if (i == text.size()) break;
    }
    // A bare name is looked up only in owner, never in the application; a null owner gives
    // nullptr.
    if (parts.size() == 1) return owner ? owner->find(parts[0]) : nullptr;
    // More than three parts finds nothing instead of raising.
    if (parts.size() > 3) return nullptr;
    const ComponentContainer* scope = application;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // Each step of the path must name a container; a component that exists but is no container
        // counts as missing.
        const auto* next = scope ? dynamic_cast<const ComponentContainer*>(scope->find(parts[i])) : nullptr;
        if (!next) throw DataError(fmt::format("Missing {}", text));
        scope = next;
    }
    // Only the last part may be absent without an error.
    return scope->find(parts.back());
}

} // namespace pemvora::report
