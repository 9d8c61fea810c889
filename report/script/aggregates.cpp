// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/script/aggregates.h"

#include "platform/text/gbk.h"
#include "platform/value/locale.h"
#include "report/model/band_runtime.h"
#include "report/model/engine_context.h"
#include "report/model/report.h"
#include "report/model/view.h"
#include "report/script/functions.h"
#include "report/script/functionsplitter.h"
#include "report/script/names.h"
#include "report/script/parser.h"
#include "report/script/scriptrun.h"
#include "report/script/valueops.h"

#include <optional>

namespace pemvora::report {

namespace {

// Joins the parts of an accumulator entry's name. Every entry name also ends with it, which
// parseEntry checks to tell entries apart from the other values kept in a band's Values.
constexpr char kSeparator = '\1';

const Locale& locale() { return defaultLocale(); }

// MIN and MAX begin as Null, so that in accumulated the first value seen replaces the entry
// whatever it compares to.
bool startsEmpty(char code) { return code == aggregate::Min || code == aggregate::Max; }

// The starting value used in three places: when registerCall creates an entry, when
// AccumulateAggregates makes a per-column copy, and when ResetAggregates starts an entry again.
Value initialValue(char code) { return startsEmpty(code) ? Value::null() : Value(0); }

// Example: key "Footer1", the Sum code, expression "[Price]" and an empty flag give "Footer1",
// separator, the code byte, separator, "[Price]", separator, separator. The trailing separator
// closes the empty flag.
std::string entryName(const std::string& key, char code, const std::string& expression, const std::string& flag)
{
    std::string name = key;
    name += kSeparator;
    name += code;
    name += kSeparator;
    name += expression;
    name += kSeparator;
    name += flag;
    name += kSeparator;
    return name;
}

// An entry name taken apart: the key (column number or "0", then the band's
// name; or the band's name alone), the code, the expression and the flag.
// Taken apart for every record, so by whole parts rather than byte by byte.
struct Entry {
    std::string column;        // entries kept per cross column: "0" or the column's number
    std::string band;
    bool perColumn = false;
    char code = 0;
    std::string expression, flag;

    const std::string& bandName() const { return band; }
};

// Peels flag, expression and code off the end with rfind, so the key in front may itself hold
// separators. It gives nullopt when the name does not end in a separator, has fewer than three
// separators before that, or its code part is not exactly one byte. For the key "3" separator
// "Footer1", column is "3" and band is "Footer1". A key without a separator is the band name
// alone.
std::optional<Entry> parseEntry(std::string_view name)
{
    // key..., code, expression, flag, and the closing separator
    if (name.empty() || name.back() != kSeparator) return std::nullopt;
    name.remove_suffix(1);
    // Moves the text after the last separator into part and cuts it, with that separator, from
    // name. Returns false when no separator is left.
    const auto lastPart = [&name](std::string_view& part) {
        const std::size_t at = name.rfind(kSeparator);
        if (at == std::string_view::npos) return false;
        part = name.substr(at + 1);
        name = name.substr(0, at);
        return true;
    };
    std::string_view flag, expression, code;
    if (!lastPart(flag) || !lastPart(expression) || !lastPart(code) || code.size() != 1) return std::nullopt;
    Entry e;
    e.code = code[0];
    e.expression = expression;
    e.flag = flag;
    const std::size_t first = name.find(kSeparator);
    e.perColumn = first != std::string_view::npos;
    e.band = name.substr(e.perColumn ? name.rfind(kSeparator) + 1 : 0);
    if (e.perColumn) e.column = name.substr(0, first);
    return e;
}

// The data band kind whose records a band without a band name argument sums.
int dataKindFor(int showingKind)
{
    // Any other kind gives -1, which matches no band kind. So in registerCall, a call without a
    // band name in such a band never registers.
    switch (showingKind) {
    case bandkind::ReportSummary:
    case bandkind::PageFooter:
    case bandkind::MasterFooter:
    case bandkind::GroupFooter: return bandkind::MasterData;
    case bandkind::DetailFooter: return bandkind::DetailData;
    case bandkind::SubdetailFooter: return bandkind::SubdetailData;
    case bandkind::CrossFooter: return bandkind::CrossData;
    default: return -1;
    }
}

// Target is the data band being collected for, and scanned is the band whose calls are being
// evaluated. Registering again sets the entry back to its initial value. It also points the
// scanned band's AggregateBand at the target, which readEntry and ResetAggregates follow later.
void registerCall(char code, const std::string& expression, std::string bandName, const std::string& flag)
{
    EngineContext& e = engine();
    TfrBandRuntime* target = e.AggregateTarget;
    TfrBandRuntime* scanned = e.CurrentBand;
    if (!target || !scanned) return;
    if (text::trim(bandName).empty()) {
        // With no band name, the call counts only for the data kind its band sums. For example,
        // SUM([x]) in a GroupFooter registers into a MasterData target and into no DetailData
        // target. The name is then filled in so that the check below passes.
        if (dataKindFor(scanned->Typ) != target->Typ) return;
        bandName = target->Name;
    }
    if (!text::equalsNoCase(text::trim(bandName), target->Name)) return;
    std::string key = scanned->Name;
    // A band with cross objects, other than a cross footer, gets a "0" column template.
    // AccumulateAggregates copies this template for each cross column.
    if (scanned->Typ != bandkind::CrossFooter && scanned->HasCrossObjects) key = std::string("0") + kSeparator + key;
    target->Values.SetVariable(entryName(key, code, expression, flag), initialValue(code));
    scanned->AggregateBand = target;
}

Value readEntry(char code, const std::string& expression, const std::string& flag)
{
    TfrBandRuntime* shown = engine().CurrentBand;
    // The text "0" here matches what AggregateCall gives during collection.
    if (!shown || !shown->AggregateBand) return Value(std::string("0"));
    std::string key = shown->Name;
    TfrBandRuntime* source = shown->AggregateBand;
    // For a cross cell, the key is the current column number (std::to_string, as in
    // AccumulateAggregates) plus the name of the band the cell links to. The entry is read from
    // that band's own aggregate band, one level further.
    if (shown->Typ == bandkind::CrossData) {
        // A cross cell of a row band: that band's copy for this column.
        const int column = engine().Run ? engine().Run->ColumnNo() : 0;
        key = std::to_string(column) + kSeparator + source->Name;
        source = source->AggregateBand;
        if (!source) return Value(std::string("0"));
    }
    Value value = source->Values.GetVariable(entryName(key, code, expression, flag));
    // The Avg entry holds a running sum, which is divided here by the source's record count. For
    // example, 30 over 4 records gives 7.5, and no records gives 0.
    if (code == aggregate::Avg)
        value = source->AggregateCount > 0 ? ops::divide(value, Value(source->AggregateCount), locale()) : Value(0);
    return value;
}

Value accumulated(char code, const Value& entry, const Value& value)
{
    switch (code) {
    // COUNT ignores the value and adds 1 per record.
    case aggregate::Count: return ops::add(entry, Value(1), locale());
    case aggregate::Min: return entry.isNull() || ops::compare(value, entry, locale()) < 0 ? value : entry;
    case aggregate::Max: return entry.isNull() || ops::compare(value, entry, locale()) > 0 ? value : entry;
    // Sum and Avg both add. Avg's division happens only when the entry is read.
    default: return ops::add(entry, value, locale());
    }
}

// Restores the engine's collection state however the pass ends.
class CollectionScope {
public:
    // Saves all four engine fields before setting the collection flag and target. The destructor
    // puts back all four, including CurrentBand and CurrentView that CollectAggregates changes,
    // even when an evaluation throws.
    CollectionScope(TfrBandRuntime& target)
        : e_(engine()), collecting_(e_.CollectingAggregates), target_(e_.AggregateTarget), band_(e_.CurrentBand),
          view_(e_.CurrentView)
    {
        e_.CollectingAggregates = true;
        e_.AggregateTarget = &target;
    }
    ~CollectionScope()
    {
        e_.CollectingAggregates = collecting_;
        e_.AggregateTarget = target_;
        e_.CurrentBand = band_;
        e_.CurrentView = view_;
    }

private:
    EngineContext& e_;
    bool collecting_;
    TfrBandRuntime* target_;
    TfrBandRuntime* band_;
    TfrView* view_;
};

} // namespace

const std::vector<std::string>& aggregateFunctionNames()
{
    static const std::vector<std::string> names{"AVG", "COUNT", "MAX", "MIN", "SUM"};
    return names;
}

// COUNT takes its band name from the first argument, which also becomes the entry's expression
// part, and its flag from the second. During collection it registers and gives "0" so the
// surrounding script still evaluates.
Value AggregateCall(char code, const FunctionCall& call)
{
    // COUNT(band [, flag]); the others (expression [, band [, flag]]).
    const bool count = code == aggregate::Count;
    const std::string& expression = call.Args[0];
    const std::string& bandName = count ? call.Args[0] : call.Args[1];
    const std::string& flag = count ? call.Args[1] : call.Args[2];
    if (engine().CollectingAggregates) {
        registerCall(code, expression, bandName, flag);
        return Value(std::string("0"));
    }
    return readEntry(code, expression, flag);
}

void CollectAggregates(TfrReport& report, TfrBandRuntime& target, TfrBandRuntime& scanned, TfrView* scannedView,
                       const std::vector<TfrView*>& objects)
{
    CollectionScope scope(target);
    EngineContext& e = engine();
    e.CurrentBand = &scanned;
    e.CurrentView = scannedView;

    std::vector<std::string> calls;
    TfrFunctionSplitter splitter(aggregateFunctionNames(), &report.Dictionary.VarList, calls);
    // The band's own script is split first. Then, for each object in order, the object's memo
    // brackets are split, followed by its script.
    if (scannedView) SplitScriptCalls(CompiledScriptOf(report, *scannedView), splitter);
    for (TfrView* view : objects) {
        e.CurrentView = view;
        if (view->ObjectKind == kind::Memo) {
            for (const std::string& line : view->Memo) {
                // Each bracket's inner text is wrapped in brackets again for the splitter. The
                // scan goes on after the closing bracket, and an unclosed bracket ends the line's
                // scan.
                for (std::size_t at = text::find(line, "["); at != std::string::npos;) {
                    const TfrParser::Bracket b = TfrParser::FindBracket(line, at);
                    splitter.CollectCalls("[" + b.inner + "]");
                    at = b.closed ? text::find(line, "[", b.end + 1) : std::string::npos;
                }
            }
        }
        SplitScriptCalls(CompiledScriptOf(report, *view), splitter);
    }

    ReportEvaluator& evaluator = evaluatorFor(report);
    // Evaluation is what registers: each call reaches AggregateCall while CollectingAggregates is
    // set, and from there calls registerCall.
    for (const std::string& call : calls) evaluator.EvaluateCompiled(call);
}

void AccumulateAggregates(TfrReport& report, TfrBandRuntime& dataBand)
{
    TfrVariables& values = dataBand.Values;
    const bool perColumn = dataBand.HasCrossObjects;
    const std::string column = std::to_string(engine().Run ? engine().Run->ColumnNo() : 0);
    if (perColumn) {
        // The count is fixed before the loop, so copies added here are not walked again in this
        // loop. A copy that already exists keeps its running value.
        for (int i = 0, n = values.Count(); i < n; ++i) {
            const std::optional<Entry> entry = parseEntry(values.NameAt(i));
            if (!entry || !entry->perColumn || entry->column != "0") continue;
            const std::string copy = entryName(column + kSeparator + entry->bandName(), entry->code,
                                               entry->expression, entry->flag);
            if (!values.Contains(copy)) values.SetVariable(copy, initialValue(entry->code));
        }
    }

    ReportEvaluator& evaluator = evaluatorFor(report);
    std::optional<std::string> lastExpression;
    Value lastValue;
    // Count() is read on each pass, so copies made above are included.
    for (int i = 0; i < values.Count(); ++i) {
        const std::optional<Entry> entry = parseEntry(values.NameAt(i));
        if (!entry) continue;
        // A per-column entry counts only when the band has cross objects and the entry's column is
        // the current one. A non-cross band skips all per-column entries.
        if (entry->perColumn && (!perColumn || entry->column != column)) continue;
        Value value(1);
        if (entry->code != aggregate::Count) {
            // Only the previous entry's result is reused. Entries with the same expression share
            // one evaluation only when they sit next to each other in Values.
            if (lastExpression != entry->expression) {
                lastValue = evaluator.Evaluate(entry->expression);
                if (lastValue.isEmptyOrNull()) lastValue = Value(0);
                lastExpression = entry->expression;
            }
            value = lastValue;
        }
        // A hidden band still accumulates entries whose trimmed flag is "1". AggregateCount grows
        // below either way.
        if (dataBand.Visible || text::trim(entry->flag) == "1")
            values.SetValueAt(i, accumulated(entry->code, values.ValueAt(i), value));
    }
    ++dataBand.AggregateCount;
}

void ResetAggregates(TfrBandRuntime& band)
{
    TfrBandRuntime* source = band.AggregateBand;
    if (!source) return;
    TfrVariables& values = source->Values;
    for (int i = 0; i < values.Count(); ++i) {
        const std::optional<Entry> entry = parseEntry(values.NameAt(i));
        // Matches on the band part of the key, case-insensitively. This resets the template and
        // every column copy kept for this band.
        if (entry && text::equalsNoCase(entry->bandName(), band.Name)) values.SetValueAt(i, initialValue(entry->code));
    }
    // The count is shared by every band that shows this data band's entries, so resetting one band
    // zeroes it for all of them.
    source->AggregateCount = 0;
}

} // namespace pemvora::report
