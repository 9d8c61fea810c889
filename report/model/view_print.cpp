// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Printing an object into a prepared page, and the steps every kind's print
// shares: the before-print step, the object's script, the expanded Tag.

#include "report/model/band_runtime.h"
#include "report/model/binary_stream.h"
#include "report/model/engine_context.h"
#include "report/model/export_filter.h"
#include "report/model/objects.h"
#include "report/model/report.h"
#include "report/model/template_codec.h"
#include "report/model/view.h"

#include "report/data/datasource.h"

namespace pemvora::report {

namespace {

// The dataset a data binding reads its field from, if it has one.
const IDataSet* boundDataSet(TfrDataset* source)
{
    // Only a TfrDBDataSet source yields a dataset; any other source gives null, and BeforePrint
    // then skips the blob load.
    if (const auto* db = dynamic_cast<TfrDBDataSet*>(source)) return db->EffectiveDataSetOrNull();
    return nullptr;
}

bool isBlobField(FieldKind kind) { return kind == FieldKind::Memo || kind == FieldKind::Blob; }

} // namespace

// Empty here; BeforePrint calls it only for a bound field of kind Memo or Blob found at a
// non-negative index.
void TfrView::LoadFromBlobField(const IDataSet&, int) {}

void TfrView::BeforePrint()
{
    // WorkLines is reset from Memo on every print, before the blob load and the report's handler
    // can change it.
    WorkLines = Memo;
    if (BoundDataSource && !BoundField.empty()) {
        if (const IDataSet* data = boundDataSet(BoundDataSource)) {
            const int index = data->fieldIndex(BoundField);
            if (index >= 0 && isBlobField(data->fields()[static_cast<std::size_t>(index)].kind))
                LoadFromBlobField(*data, index);
        }
    }
    // The report's handler runs after any blob load, so it sees the loaded lines; it is skipped
    // when no report is current or no handler is set.
    if (TfrReport* report = engine().CurrentReport; report && report->OnBeforePrint)
        report->OnBeforePrint(WorkLines, *this);
}

void TfrView::RunScript()
{
    if (ScriptLines.empty()) return;
    if (ScriptRunner* scripts = engine().Scripts) scripts->RunScript(*this);
}

std::string TfrView::ExpandedTag()
{
    if (Tag.find('[') == std::string::npos) return Tag;
    ExpressionEvaluator* evaluator = engine().Evaluator;
    // Only a Tag holding '[' needs an evaluator; when none is set, NoEvaluator escapes Print after
    // Tag has been restored.
    if (!evaluator) throw NoEvaluator();
    return evaluator->ExpandLine(Tag);
}

void TfrView::WriteRecord(BinaryWriter& stream)
{
    TemplateWriter writer(stream);
    // The record goes onto a prepared page, not into a template.
    writer.Refusal = "Cannot put the object \"" + Name + "\" on a prepared page";
    // The kind byte leads the record; only a PlugIn adds its class name before the object's
    // fields.
    stream.u8(ObjectKind);
    if (ObjectKind == kind::PlugIn) writer.WriteString(ClassName(), "class name");
    SaveObjectRecord(writer, *this);
}

void TfrView::ExportContent()
{
    TfrReport* report = engine().CurrentReport;
    if (report != nullptr && report->ActiveExportFilter != nullptr)
        report->ActiveExportFilter->ExportObject(Left, Top, *this);
}

void TfrView::Print(BinaryWriter& stream)
{
    ApplyBandAlign(canvas);
    BeforePrint();
    RunScript();
    // Visible is tested after BeforePrint and the script, so a script can hide the object, and
    // then no record is written.
    if (!Visible) return;

    // Restores the template's Tag when Print leaves, by return or exception, so the expanded text
    // exists only in the written record.
    struct RestoreTag {
        TfrView& view;
        std::string tag;
        ~RestoreTag() { view.Tag = std::move(tag); }
    } restoreTag{*this, Tag};
    Tag = ExpandedTag();

    if (const TfrBandRuntime* band = engine().CurrentBand) {
        // Example: band Top 100, Height 40 and object Height 15 with Bottom alignment give Top
        // 125; Width alignment applies only in cross bands.
        if (BandAlign == bandalign::Bottom) Top = band->Top + band->Height - Height;
        else if (BandAlign == bandalign::Top) Top = band->Top;
        else if (BandAlign == bandalign::Width && bandkind::isCross(band->Typ)) Width = band->Width;
    }
    WriteRecord(stream);
}

Value TfrStretcheable::CallMethod(std::string_view name, const Value& arg1, const Value& arg2, const Value& arg3)
{
    // Only the exact upper-case name reaches CalcHeight; every other name goes on to TfrView's own
    // methods.
    if (name == "CALCHEIGHT") return CalcHeight();
    return TfrView::CallMethod(name, arg1, arg2, arg3);
}

} // namespace pemvora::report
