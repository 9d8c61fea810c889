// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/engine/band.h"

#include "report/data/datasource.h"
#include "report/model/engine_context.h"
#include "report/model/objects.h"
#include "report/model/report.h"
#include "report/script/names.h"

#include <climits>

namespace pemvora::report {

namespace {

// The record count of a "DataSource" text that begins with 1..9: its leading
// digits (a count beyond the integer range is the largest integer).
int recordCount(const std::string& text)
{
    // Digits are read until the first non-digit ("12ab" gives 12); the bound is checked after each
    // digit, so n stays well inside long long.
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

} // namespace

TfrBand::TfrBand(int kind, TfrPage& page, TfrReport& report) : Page(page), report_(report)
{
    Typ = kind;
    Visible = true;
}

TfrBand::~TfrBand()
{
    // CrossDataSet is released here but not freed, since the band does not own it.
    releaseDataSet();
    if (CrossDataSet) CrossDataSet->Release();
}

void TfrBand::TakeView(TfrBandView& view)
{
    View = &view;
    view.RuntimeBand = this;
    Flags = view.Flags;
    Visible = view.Visible;
    Name = view.Name;
    Left = view.Left;
    Top = view.Top;
    Width = view.Width;
    Height = view.Height;
    // Every run starts the band in its first column.
    ColumnNo = 1;
}

void TfrBand::releaseDataSet()
{
    // Release is called on whichever source is in use, the band's own included, before that one is
    // freed.
    if (DataSet) DataSet->Release();
    DataSet = nullptr;
    ownedDataSet_.reset();
}

void TfrBand::OpenDataSource(const std::string& name)
{
    if (Typ == bandkind::GroupHeader) {
        GroupCondition = name;
        // A group header keeps its current data source; only the condition changes.
        return;
    }
    releaseDataSet();
    // Returning here also skips the fallback to the report's Dataset below, so the band is left
    // without a source.
    if (name.find(';') != std::string::npos) return;
    // Only a text whose first character is 1..9 becomes a count; "0" or "05" goes to the component
    // lookup.
    if (!name.empty() && name.front() >= '1' && name.front() <= '9') {
        ownedDataSet_ = std::make_unique<TfrUserDataset>();
        ownedDataSet_->RangeEnd = reCount;
        ownedDataSet_->RangeEndCount = recordCount(name);
        DataSet = ownedDataSet_.get();
    } else if (!name.empty()) {
        // A component that is found but is not a TfrDataset leaves DataSet null.
        DataSet = dynamic_cast<TfrDataset*>(FindDataComponent(report_.Owner, engine().Application, name));
    }
    if (!DataSet && Typ == bandkind::MasterData && report_.ReportType == TfrReportType::rtSimple)
        DataSet = report_.Dataset;
    if (DataSet) DataSet->Prepare();
}

bool TfrBand::Eof() { return DataSet ? DataSet->Eof() : true; }

void TfrBand::First()
{
    if (DataSet) DataSet->First();
}

void TfrBand::Next()
{
    if (DataSet) DataSet->Next();
}

void TfrBand::Prior()
{
    if (DataSet) DataSet->Prior();
}

bool TfrBand::Exists() const { return View != nullptr || (Typ == bandkind::None && !Objects.empty()); }

bool TfrBand::IsDataBand() const { return bandkind::isData(Typ); }

Value TfrBand::ConditionValue()
{
    // A group without a condition never breaks.
    if (GroupCondition.empty()) return Value(std::string());
    ReportEvaluator& evaluator = evaluatorFor(report_);
    // The condition is recompiled only when its text has changed or nothing has been compiled yet.
    if (compiledFrom_ != GroupCondition || compiledCondition_.empty()) {
        compiledCondition_ = evaluator.Compile(GroupCondition);
        compiledFrom_ = GroupCondition;
    }
    return evaluator.EvaluateCompiled(compiledCondition_);
}

} // namespace pemvora::report
