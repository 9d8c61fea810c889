// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/dictionary.h"

#include "platform/text/gbk.h"
#include "report/data/datasource.h"
#include "report/data/evaluator.h"

#include <algorithm>

#include <fmt/format.h>

namespace pemvora::report {

namespace {

// Category headings in VarList carry a leading blank; variable names do not.
bool isCategory(std::string_view name) { return !name.empty() && name[0] == ' '; }

std::string unquoted(std::string_view part)
{
    // At most one quote is stripped at each end and inner quotes stay; "\"Unit price\"" gives Unit
    // price.
    if (!part.empty() && part.front() == '"') part.remove_prefix(1);
    if (!part.empty() && part.back() == '"') part.remove_suffix(1);
    return std::string(part);
}

void sortNoCase(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return text::compareNoCase(a, b) < 0; });
}

IDataSet* dataSetOf(DataComponent* c)
{
    if (auto* ds = dynamic_cast<IDataSet*>(c)) return ds;
    // A report data source stands for the database dataset it walks, or for nothing when it has
    // none.
    if (auto* source = dynamic_cast<TfrDBDataSet*>(c)) return source->EffectiveDataSetOrNull();
    return nullptr;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    // Compares only the first prefix.size() bytes; a string shorter than the prefix never matches.
    return s.size() >= prefix.size() && text::equalsNoCase(s.substr(0, prefix.size()), prefix);
}

} // namespace

std::vector<std::string> SplitFieldReference(std::string_view name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); i = text::nextChar(name, i)) {
        // A quote ends the splitting: everything from it on is one last part, dots included, so
        // Query1."A.B" gives Query1 and A.B.
        if (name[i] == '"') {
            parts.push_back(unquoted(name.substr(i)));
            return parts;
        }
        if (name[i] == '.') {
            parts.emplace_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last dot is the last part, possibly empty: "Query1." gives Query1 and "".
    parts.emplace_back(name.substr(start));
    return parts;
}

TfrDataDictionary::~TfrDataDictionary() { EmptyCache(); }

void TfrDataDictionary::componentDestroyed(DataComponent* component)
{
    // Drops every entry pointing at the destroyed dataset; no removeWatcher is needed because the
    // dataset has already emptied its watcher list.
    for (auto it = fieldCache_.begin(); it != fieldCache_.end();)
        it = it->second.dataSet == component ? fieldCache_.erase(it) : std::next(it);
}

void TfrDataDictionary::EmptyCache()
{
    // A set, since several entries can share a dataset while addWatcher keeps one registration per
    // dataset, so each is unregistered once.
    std::set<IDataSet*> watched;
    for (const auto& [name, ref] : fieldCache_) watched.insert(ref.dataSet);
    for (IDataSet* ds : watched) ds->removeWatcher(this);
    fieldCache_.clear();
}

void TfrDataDictionary::Clear()
{
    // Only the lists are cleared; the field cache and its watcher registrations stay until
    // EmptyCache.
    VarList.Clear();
    AliasList.Clear();
    SourceAliasList.Clear();
}

void TfrDataDictionary::cache(std::string_view name, const FieldReference& ref)
{
    // The registration lets componentDestroyed drop the entry when the dataset goes, so the cached
    // pointer never dangles.
    ref.dataSet->addWatcher(this);
    // Keys are upper-cased so that Contains and ValueOf find them regardless of case; a second
    // entry for the same name replaces the first.
    fieldCache_[text::toUpper(name)] = ref;
}

bool TfrDataDictionary::IsVariable(std::string_view name) const
{
    // Headings sit in VarList but never count as variables.
    return !name.empty() && !isCategory(name) && VarList.IndexOf(name) >= 0;
}

std::optional<FieldReference> TfrDataDictionary::LocateField(std::string_view name, IDataSet* defaultDataSet,
                                                              const DictionaryHost& host) const
{
    // Only a single name can be a field: "Query1.Amount * 1.5" is an expression.
    std::size_t end = 0;
    // The name read from the start must be the whole text; an operator or anything after the name
    // makes the text no field.
    if (ReadExpressionName(name, end).size() != name.size() || name.empty()) return std::nullopt;
    const std::vector<std::string> parts = SplitFieldReference(name);
    IDataSet* ds = nullptr;
    if (parts.size() == 1) {
        ds = defaultDataSet;
    } else {
        std::string path = parts[0];
        // All parts but the last form the component path: Form1.Query1.Amount looks up
        // Form1.Query1 and keeps Amount as the field.
        for (std::size_t i = 1; i + 1 < parts.size(); ++i) path += "." + parts[i];
        DataComponent* c = nullptr;
        try {
            c = FindDataComponent(host.owner(), host.application(), path);
        } catch (const DataError&) {
            // Raised again with the whole reference, so the message names what was asked for and
            // not only its path.
            throw DataError(fmt::format("Missing {}", name));
        }
        // A component that is no dataset, a data source without one, or a nullptr from the lookup
        // all give no field without an error.
        ds = dataSetOf(c);
    }
    if (!ds) return std::nullopt;
    return FieldReference{ds, parts.back()};
}

std::optional<FieldReference> TfrDataDictionary::ResolveField(std::string_view name, IDataSet* defaultDataSet,
                                                              const DictionaryHost& host) const
{
    std::optional<FieldReference> located = LocateField(name, defaultDataSet, host);
    if (!located) return std::nullopt;
    IDataSet* ds = located->dataSet;
    const int index = ds->fieldIndex(located->field);
    if (index < 0) return std::nullopt;
    // The field name is taken as the dataset spells it, not as the reference wrote it.
    return FieldReference{ds, ds->fields()[static_cast<std::size_t>(index)].name};
}

std::string TfrDataDictionary::unalias(std::string_view name) const
{
    std::size_t dot = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < name.size(); i = text::nextChar(name, i)) {
        // Dots inside quotes are ignored; the last dot outside quotes splits data set from field.
        if (name[i] == '"') quoted = !quoted;
        else if (name[i] == '.' && !quoted) dot = i;
    }
    if (dot == std::string_view::npos) return std::string(name);
    const std::string dataSet = DataSetOfAlias(name.substr(0, dot));
    std::string field = unquoted(name.substr(dot + 1));
    for (int i = 0; i < AliasList.Count(); ++i) {
        const std::string key = AliasList.NameAt(i);
        // AliasList keys are "DataSet.Field" and values are aliases; the first key of this data
        // set whose alias equals the field gives the real name, so key Query1.AMT with alias
        // Amount turns Query1.Amount into Query1."AMT".
        if (text::equalsNoCase(AliasList.ValueAt(i).toText(), field) && startsWithNoCase(key, dataSet + ".")) {
            field = key.substr(dataSet.size() + 1);
            break;
        }
    }
    // The field is always quoted so that SplitFieldReference keeps any dots in it as one part.
    return dataSet + ".\"" + field + "\"";
}

bool TfrDataDictionary::Contains(std::string_view name, DictionaryHost& host)
{
    // A cached name is known at once, without the variable check or resolution.
    if (fieldCache_.count(text::toUpper(name))) return true;
    IDataSet* defaultDataSet = host.defaultDataSet();
    if (IsVariable(name)) {
        const std::string expression = VarList.GetVariable(name).toText();
        // Only an expression containing a dot can be a field reference worth caching; others are
        // left for ValueOf to evaluate.
        if (!expression.empty() && expression.find('.') != std::string::npos) {
            // Only a shortcut for later reads: an expression that is no field reference is fine.
            try {
                if (const auto ref = ResolveField(expression, defaultDataSet, host)) cache(name, *ref);
            } catch (const DataError&) {
            }
        }
        // A variable counts as known even when its expression resolves to no field.
        return true;
    }
    std::optional<FieldReference> ref;
    try {
        ref = ResolveField(unalias(name), defaultDataSet, host);
    } catch (const DataError&) {
        throw DataError(fmt::format("Missing {}", name));   // the name as it was asked for
    }
    // An unknown name gives false; only a missing window or module on the path raises.
    if (!ref) return false;
    // Later ValueOf calls for this name read the field directly through the cache.
    cache(name, *ref);
    return true;
}

Value TfrDataDictionary::ValueOf(std::string_view name, DictionaryHost& host)
{
    if (const auto it = fieldCache_.find(text::toUpper(name)); it != fieldCache_.end()) {
        IDataSet& ds = *it->second.dataSet;
        // Reading a cached field opens its dataset when it is closed.
        if (!ds.isOpen()) ds.open();
        // The index is looked up by name on every read rather than stored in the cache.
        return reportFieldValue(ds, ds.fieldIndex(it->second.field));
    }
    if (!IsVariable(name)) return Value::null();
    // A global variable of the same name wins over the stored expression.
    if (const Value* global = host.globalVariables().Find(name)) return *global;
    const Value stored = VarList.GetVariable(name);
    // Only string values are treated as expressions; any other stored value is returned as it is.
    if (!stored.isString()) return stored;
    if (stored.string().empty()) return Value(std::string());
    const std::string key = text::toUpper(name);
    // evaluating_ holds the upper-cased names being evaluated; if evaluating the expression asks
    // for this variable again, the key is already present and the read raises instead of
    // recursing.
    if (!evaluating_.insert(key).second)
        throw CalculationError(fmt::format("Variable \"{}\" refers to itself", name));
    try {
        Value v = host.evaluate(stored.string());
        evaluating_.erase(key);
        return v;
    } catch (...) {
        // The key is removed on failure as well, so a later read of the same variable is not taken
        // for recursion.
        evaluating_.erase(key);
        throw;
    }
}

std::vector<std::string> TfrDataDictionary::ListCategories() const
{
    std::vector<std::string> out;
    for (int i = 0; i < VarList.Count(); ++i)
        if (isCategory(VarList.NameAt(i))) out.push_back(VarList.NameAt(i).substr(1));
    return out;
}

std::vector<std::string> TfrDataDictionary::ListCategoryVariables(std::string_view category) const
{
    std::vector<std::string> out;
    int i = 0;
    // Finds the heading ignoring case; an unknown category leaves i at Count, so the loop below
    // adds nothing.
    while (i < VarList.Count() &&
           !(isCategory(VarList.NameAt(i)) && text::equalsNoCase(VarList.NameAt(i).substr(1), category)))
        ++i;
    // A category's variables are the entries after its heading up to the next heading or the end.
    for (++i; i < VarList.Count() && !isCategory(VarList.NameAt(i)); ++i) out.push_back(VarList.NameAt(i));
    return out;
}

std::vector<std::string> TfrDataDictionary::ListDataSets(const DictionaryHost& host) const
{
    std::vector<std::string> out;
    const ComponentContainer* owner = host.owner();
    if (!owner) return out;
    for (IDataSet* ds : owner->componentsOf<IDataSet>()) {
        // With no aliases at all, every dataset is offered under its own name.
        if (AliasList.Count() == 0) {
            out.push_back(ds->Name());
            continue;
        }
        // With aliases, only the data sets that have one are offered.
        if (const Value* alias = AliasList.Find(ds->Name()); alias && !alias->toText().empty())
            out.push_back(alias->toText());
    }
    // The result is sorted ignoring case, not kept in component order.
    sortNoCase(out);
    return out;
}

std::vector<std::string> TfrDataDictionary::ListFields(std::string_view dataSet, const DictionaryHost& host) const
{
    std::vector<std::string> out;
    const ComponentContainer* owner = host.owner();
    if (!owner) return out;
    DataComponent* c = owner->find(dataSet);
    // The text may be a data set alias; DataSetOfAlias maps it back to the name, or returns it
    // unchanged.
    if (!c) c = owner->find(DataSetOfAlias(dataSet));
    IDataSet* ds = dataSetOf(c);
    if (!ds) return out;
    for (const FieldInfo& f : ds->fields()) {
        // A field whose "DataSet.Field" alias is empty is hidden; a field with no alias entry
        // appears under its own name.
        if (const Value* alias = AliasList.Find(ds->Name() + "." + f.name)) {
            if (!alias->toText().empty()) out.push_back(alias->toText());
        } else {
            out.push_back(f.name);
        }
    }
    return out;
}

std::vector<std::string> TfrDataDictionary::ListDataSources(const DictionaryHost& host) const
{
    std::vector<std::string> out;
    const ComponentContainer* owner = host.owner();
    if (!owner) return out;
    for (TfrDataset* source : owner->componentsOf<TfrDataset>()) {
        // As in ListDataSets, but for report data sources and SourceAliasList.
        if (SourceAliasList.Count() == 0) {
            out.push_back(source->Name());
            continue;
        }
        if (const Value* alias = SourceAliasList.Find(source->Name()); alias && !alias->toText().empty())
            out.push_back(alias->toText());
    }
    sortNoCase(out);
    return out;
}

std::string TfrDataDictionary::DataSetOfAlias(std::string_view alias) const
{
    for (int i = 0; i < AliasList.Count(); ++i)
        if (text::equalsNoCase(AliasList.ValueAt(i).toText(), alias)) return AliasList.NameAt(i);
    // With no matching alias the text comes back unchanged, so callers may pass either a name or
    // an alias.
    return std::string(alias);
}

std::string TfrDataDictionary::FieldOfAlias(std::string_view reference) const { return unalias(reference); }

std::string TfrDataDictionary::AliasOf(std::string_view name) const
{
    // AliasList is tried before SourceAliasList; a name in neither comes back as given.
    if (const Value* v = AliasList.Find(name)) return v->toText();
    if (const Value* v = SourceAliasList.Find(name)) return v->toText();
    return std::string(name);
}

void TfrDataDictionary::ConvertAfterLoad(bool olderMarker, const DictionaryHost& host)
{
    // Runs only when the first entry is no heading; every name then has its leading blank toggled,
    // so blank-prefixed names lose it and the others gain it.
    if (VarList.Count() > 0 && !isCategory(VarList.NameAt(0))) {
        for (int i = 0; i < VarList.Count(); ++i) {
            const std::string name = VarList.NameAt(i);
            VarList.SetNameAt(i, isCategory(name) ? name.substr(1) : " " + name);
        }
    }
    // The alias cleanup below runs only when olderMarker is set.
    if (!olderMarker) return;
    AliasList.DeleteWhere([&](const std::string& key, const Value& alias) {
        // Only entries with an empty alias and a dotted key are candidates; one is dropped when
        // its field no longer resolves or its path raises.
        if (!alias.toText().empty() || key.find('.') == std::string::npos) return false;
        try {
            // With no default dataset, a key resolves only through its data set part.
            return !ResolveField(key, nullptr, host).has_value();
        } catch (const DataError&) {
            return true;
        }
    });
    // Every data source alias that is empty is dropped.
    SourceAliasList.DeleteWhere([](const std::string&, const Value& alias) { return alias.toText().empty(); });
}

} // namespace pemvora::report
