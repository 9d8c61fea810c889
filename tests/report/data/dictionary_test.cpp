// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The data dictionary on its own: categories, aliases, field references in all
// their forms, the field cache, and the fix-ups after loading.

#include "platform/text/gbk.h"
#include "report/data/datasource.h"
#include "report/data/memorydataset.h"
#include "report/data/dictionary.h"
#include "report/script/parser.h"

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

// A data set alias in Chinese: "付款" (its trail bytes are plain bytes).
std::string paymentsAlias() { return text::utf8ToGbk("付款"); }

// Tests the data dictionary against a stub host. The host supplies the owner form, the
// application, a default dataset and global variables. Its evaluate runs a parser whose OnGetValue
// resolves names back through the dictionary, and it counts evaluations so tests can tell a cached
// field read from an evaluated expression. The fixture puts Query1 on Form1 and Query2 on the Data
// module, both under the application. It fills VarList with category markers (a leading space and
// an empty value), each followed by its variables. The tests check categories, every form of field
// reference, aliases, the field cache once a dataset is destroyed, and the conversion after
// loading.
class Host : public DictionaryHost {
public:
    const ComponentContainer* owner() const override { return owner_; }
    const ComponentContainer* application() const override { return app_; }
    IDataSet* defaultDataSet() const override { return defaultDataSet_; }
    const TfrVariables& globalVariables() const override { return globals; }
    Value evaluate(std::string_view expression) override
    {
        ++evaluations;
        TfrParser parser;
        parser.OnGetValue = [this](const std::string& name, Value& v) {
            // Only names the dictionary knows are filled in, so "Total * 2" gets Total resolved
            // through the dictionary: 12.5 times 2 is 25.
            if (dictionary->Contains(name, *this)) v = dictionary->ValueOf(name, *this);
        };
        return parser.Evaluate(expression);
    }

    const ComponentContainer* owner_ = nullptr;
    const ComponentContainer* app_ = nullptr;
    IDataSet* defaultDataSet_ = nullptr;
    // Constructed sorted, as the variables list's boolean argument selects.
    TfrVariables globals{true};
    // The fixture must set this before any evaluation, because the parser callback reads through
    // it.
    TfrDataDictionary* dictionary = nullptr;
    // Counts each call of evaluate; cached field reads leave it unchanged.
    int evaluations = 0;
};

class DictionaryTest : public ::testing::Test {
protected:
    DictionaryTest()
        : query("Query1", {{"Amount", FieldKind::Float}, {"Pay Date", FieldKind::DateTime}, {"No", FieldKind::Integer}}),
          other("Query2", {{"X", FieldKind::Integer}})
    {
        // One row each: Query1 holds Amount 12.5, a date and No 1; Query2 holds X 9.
        query.appendRow({Value(12.5), Value(encodeDate(2024, 1, 2)), Value(1)});
        other.appendRow({Value(9)});
        form.add(&query);
        module.add(&other);
        app.add(&form);
        app.add(&module);
        // The owner is the form, so unqualified Query1 resolves there, while Data.Query2 must be
        // qualified through the application.
        host.owner_ = &form;
        host.app_ = &app;
        host.dictionary = &dict;
        auto& v = dict.VarList;
        // A leading space with an empty value marks a category, and the variables after it belong
        // to it until the next marker.
        v.SetVariable(" Amounts", Value(""));
        // The value is expression text that reads one field directly, which makes it eligible for
        // the field cache.
        v.SetVariable("Total", Value("Query1.\"Amount\""));
        v.SetVariable("Twice", Value("Total * 2"));
        v.SetVariable(" Dates", Value(""));
        v.SetVariable("When", Value("Query1.\"Pay Date\""));
    }

    ComponentContainer app{"Application"}, form{"Form1"}, module{"Data"};
    MemoryDataSet query, other;
    Host host;
    TfrDataDictionary dict;
};

TEST_F(DictionaryTest, CategoriesAndTheirVariables)
{
    // Category names are listed without their leading space.
    EXPECT_EQ(dict.ListCategories(), (std::vector<std::string>{"Amounts", "Dates"}));
    EXPECT_EQ(dict.ListCategoryVariables("amounts"), (std::vector<std::string>{"Total", "Twice"}));
    EXPECT_EQ(dict.ListCategoryVariables("Dates"), (std::vector<std::string>{"When"}));
    EXPECT_TRUE(dict.IsVariable("twice"));
    // Markers are neither variables nor resolvable names.
    EXPECT_FALSE(dict.IsVariable(" Amounts"));
    EXPECT_FALSE(dict.Contains("Amounts", host));
}

TEST_F(DictionaryTest, FieldReferencesInAllForms)
{
    // The default dataset is what lets the bare "Amount" resolve.
    host.defaultDataSet_ = &query;
    struct Case {
        const char* name;
        Value expected;
    };
    const Case cases[] = {
        {"Query1.Amount", Value(12.5)},
        {"query1.\"Amount\"", Value(12.5)},
        {"Query1.\"Pay Date\"", Value(encodeDate(2024, 1, 2))},
        {"Form1.Query1.No", Value(1)},
        {"Data.Query2.X", Value(9)},
        {"Amount", Value(12.5)},          // the default data set
        {"Twice", Value(25.0)},           // a variable evaluated through another
        {"When", Value(encodeDate(2024, 1, 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops the loop at the first name that does not resolve, so ValueOf is never asked
        // for an unknown case.
        ASSERT_TRUE(dict.Contains(c.name, host));
        EXPECT_EQ(dict.ValueOf(c.name, host), c.expected);
    }
    EXPECT_FALSE(dict.Contains("Query1.Nothing", host));
    EXPECT_FALSE(dict.Contains("Nothing.Amount", host));
    // An unknown container throws, while an unknown dataset or field just yields false.
    EXPECT_THROW(dict.Contains("NoForm.Query1.Amount", host), DataError);
    // An unknown name gives a null value instead of an error.
    EXPECT_TRUE(dict.ValueOf("unknown", host).isNull());

    // Variables that read a field directly are cached and read without evaluation.
    const int before = host.evaluations;
    EXPECT_EQ(dict.ValueOf("Total", host), Value(12.5));
    // Total reads the field directly, so it is served from the cache without a call to evaluate.
    EXPECT_EQ(host.evaluations, before);
    // A global variable of the same name wins and is not evaluated.
    host.globals.SetVariable("Twice", Value("as stored"));
    EXPECT_EQ(dict.ValueOf("Twice", host), Value("as stored"));
}

TEST_F(DictionaryTest, AliasesRenameDataSetsAndFields)
{
    dict.AliasList.SetVariable("Query1", Value(paymentsAlias()));
    dict.AliasList.SetVariable("Query1.Amount", Value("Sum"));
    // An empty field alias hides that field from ListFields.
    dict.AliasList.SetVariable("Query1.No", Value(""));          // hidden from the lists
    dict.SourceAliasList.SetVariable("frDBDataSet1", Value("Cheques"));
    EXPECT_EQ(dict.DataSetOfAlias(paymentsAlias()), "Query1");
    // A name that is no alias comes back unchanged.
    EXPECT_EQ(dict.DataSetOfAlias("Other"), "Other");
    // The alias pair maps back to the real dataset and the quoted real field name.
    EXPECT_EQ(dict.FieldOfAlias(paymentsAlias() + ".Sum"), "Query1.\"Amount\"");
    EXPECT_EQ(dict.AliasOf("Query1.Amount"), "Sum");
    EXPECT_EQ(dict.AliasOf("frDBDataSet1"), "Cheques");
    EXPECT_EQ(dict.AliasOf("plain"), "plain");
    ASSERT_TRUE(dict.Contains(paymentsAlias() + ".Sum", host));
    EXPECT_EQ(dict.ValueOf(paymentsAlias() + ".Sum", host), Value(12.5));

    EXPECT_EQ(dict.ListDataSets(host), (std::vector<std::string>{paymentsAlias()}));
    // No is hidden by its empty alias, and Pay Date, which has no alias, keeps its own name.
    EXPECT_EQ(dict.ListFields(paymentsAlias(), host), (std::vector<std::string>{"Sum", "Pay Date"}));
    TfrDBDataSet source("frDBDataSet1"), unlisted("frDBDataSet2");
    form.add(&source);
    form.add(&unlisted);
    // frDBDataSet2 has no source alias and is left out of the list.
    EXPECT_EQ(dict.ListDataSources(host), (std::vector<std::string>{"Cheques"}));
}

TEST_F(DictionaryTest, CachedFieldsForgetADestroyedDataSet)
{
    auto temp = std::make_unique<MemoryDataSet>("Temp", std::vector<FieldInfo>{{"F", FieldKind::Integer}});
    temp->appendRow({Value(5)});
    form.add(temp.get());
    ASSERT_TRUE(dict.Contains("Temp.F", host));
    EXPECT_EQ(dict.ValueOf("Temp.F", host), Value(5));
    temp.reset();
    // The cached field does not outlive its dataset: once Temp is destroyed the name no longer
    // resolves.
    EXPECT_FALSE(dict.Contains("Temp.F", host));
}

TEST_F(DictionaryTest, LoadTimeConversions)
{
    TfrDataDictionary loaded;
    // The older convention marks variables with the space instead of categories.
    loaded.VarList.SetVariable("Cat", Value(""));
    loaded.VarList.SetVariable(" v1", Value("1"));
    loaded.AliasList.SetVariable("Query1.Gone", Value(""));
    loaded.AliasList.SetVariable("Query1.Amount", Value(""));
    loaded.AliasList.SetVariable("Query1.No", Value("Number"));
    loaded.SourceAliasList.SetVariable("frDBDataSet1", Value(""));
    loaded.SourceAliasList.SetVariable("frDBDataSet2", Value("Kept"));
    // In the older convention the marks are swapped: the plain name becomes a category marker and
    // the spaced name becomes a variable.
    loaded.ConvertAfterLoad(true, host);
    EXPECT_EQ(loaded.VarList.NameAt(0), " Cat");
    EXPECT_EQ(loaded.VarList.NameAt(1), "v1");
    // Query1.Gone names no field of Query1 and is dropped; the empty alias of the real field
    // Amount stays.
    EXPECT_EQ(loaded.AliasList.Count(), 2);
    EXPECT_EQ(loaded.AliasList.IndexOf("Query1.Gone"), -1);
    // The source alias with an empty value is dropped, and the one with a value is kept.
    EXPECT_EQ(loaded.SourceAliasList.Count(), 1);
    EXPECT_EQ(loaded.SourceAliasList.NameAt(0), "frDBDataSet2");

    // A dictionary in the current convention is left as it is.
    dict.ConvertAfterLoad(false, host);
    EXPECT_EQ(dict.VarList.NameAt(0), " Amounts");
    EXPECT_EQ(dict.VarList.NameAt(1), "Total");
}

} // namespace
} // namespace pemvora::report
