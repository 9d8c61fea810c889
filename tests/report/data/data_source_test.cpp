// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Report data sources over the in-memory dataset: record sequences, ranges,
// events, open/close rules, references that clear themselves, lookup by name.

#include "report/data/datasource.h"
#include "report/data/memorydataset.h"

#include <gtest/gtest.h>

#include <memory>

namespace pemvora::report {
namespace {

// Tests report data sources over in-memory datasets of one integer column. `numbers` builds such a
// dataset with the values 1 to rows. `walk` steps a source through Prepare, First, Next until Eof,
// then Release, and collects the value of field 0 from whichever dataset the source currently
// reads. The tests cover a user dataset's counted and event-driven ranges, and the begin and end
// combinations of a DB source over a dataset parked on its fifth record. They also cover opening
// and closing of the underlying dataset, references that turn null when their target is destroyed,
// and component lookup by plain and dotted names.
std::unique_ptr<MemoryDataSet> numbers(const char* name, int rows)
{
    auto ds = std::make_unique<MemoryDataSet>(name, std::vector<FieldInfo>{{"N", FieldKind::Integer}});
    // Each row holds its own 1-based position, so a walk's result reads directly as row numbers:
    // numbers("Query1", 7) holds 1 to 7.
    for (int i = 1; i <= rows; ++i) ds->appendRow({Value(i)});
    return ds;
}

// Walks a source the way a data band does and lists the records it saw.
std::vector<int> walk(TfrDBDataSet& source)
{
    std::vector<int> seen;
    source.Prepare();
    source.First();
    // The guard stops after 100 records, so a source that never reports Eof fails the comparison
    // instead of hanging the test.
    for (int guard = 0; !source.Eof() && guard < 100; ++guard) {
        // EffectiveDataSet is the linked DataSource's dataset when one is set, as the reference
        // test checks, so walk works for both kinds of link.
        seen.push_back(static_cast<int>(source.EffectiveDataSet().fieldValue(0).integer()));
        source.Next();
    }
    // Prepare and Release bracket every walk; the open and close test counts one OnOpen and one
    // OnClose per walk.
    source.Release();
    return seen;
}

TEST(UserDataset, CountedRangeYieldsExactlyThatManyRecords)
{
    TfrUserDataset source("frUserDataset1");
    // With reCount and 3, First gives the first record and two Nexts reach the third; the third
    // Next meets the count, so Eof turns true and RecNo stays at 3.
    source.RangeEnd = reCount;
    source.RangeEndCount = 3;
    int nexts = 0;
    source.OnNext = [&](TfrDataset&) { ++nexts; };
    source.First();
    std::vector<bool> eofs;
    eofs.push_back(source.Eof());
    for (int i = 0; i < 3; ++i) {
        source.Next();
        eofs.push_back(source.Eof());
    }
    EXPECT_EQ(eofs, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(nexts, 2);   // not on the Next that reaches the count
    EXPECT_EQ(source.RecNo, 3);

    // A count of zero is an empty range: Eof is already true right after First.
    source.RangeEndCount = 0;
    source.First();
    EXPECT_TRUE(source.Eof());
}

TEST(UserDataset, EventsDriveAnOpenRange)
{
    TfrUserDataset source;
    int firsts = 0, priors = 0;
    source.OnFirst = [&](TfrDataset&) { ++firsts; };
    source.OnPrior = [&](TfrDataset&) { ++priors; };
    // The end is decided only by this callback: RecNo starts at 0 on First, two Nexts bring it to
    // 2, and Eof becomes true.
    source.OnCheckEOF = [](TfrDataset& s, bool& eof) { eof = s.RecNo >= 2; };
    source.First();
    EXPECT_FALSE(source.Eof());
    source.Next();
    source.Next();
    EXPECT_TRUE(source.Eof());
    source.Prior();
    EXPECT_EQ(source.RecNo, 1);
    // OnFirst and OnPrior each fire once, for the single First and the single Prior.
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(priors, 1);
}

TEST(DBDataSet, RangeCombinations)
{
    struct Case {
        const char* what;
        TfrRangeBegin begin;
        TfrRangeEnd end;
        int count;
        std::vector<int> expected;
    };
    // The dataset stands on its fifth record (of 7) when the run starts.
    const Case cases[] = {
        {"first to last", rbFirst, reLast, 0, {1, 2, 3, 4, 5, 6, 7}},
        {"current to last", rbCurrent, reLast, 0, {5, 6, 7}},
        {"current only", rbCurrent, reCurrent, 0, {5}},
        {"first to current", rbFirst, reCurrent, 0, {1, 2, 3, 4, 5}},
        {"first three", rbFirst, reCount, 3, {1, 2, 3}},
        {"two from current", rbCurrent, reCount, 2, {5, 6}},
        {"count past the end", rbCurrent, reCount, 9, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = numbers("Query1", 7);
        ds->open();
        // Position 4 counts from zero, so the dataset stands on the record holding 5.
        ds->moveTo(4);
        TfrDBDataSet source("frDBDataSet1");
        source.SetDataSet(ds.get());
        source.RangeBegin = c.begin;
        source.RangeEnd = c.end;
        source.RangeEndCount = c.count;
        // For example, "two from current" starts at 5 and stops after two records: 5, 6. "count
        // past the end" asks for 9 but stops at the dataset's last record: 5, 6, 7.
        EXPECT_EQ(walk(source), c.expected);
        // A remembered record is where the dataset is put back; otherwise it stays where the walk ended.
        const bool remembered = c.begin == rbCurrent || c.end == reCurrent;
        if (remembered) {
            EXPECT_EQ(ds->position(), 4);
        }
    }
}

TEST(DBDataSet, DefaultsOpenAClosedDatasetAndLeaveItOpen)
{
    auto ds = numbers("Query1", 3);
    TfrDBDataSet source("frDBDataSet1");
    source.SetDataSet(ds.get());
    int opens = 0, closes = 0;
    source.OnOpen = [&](TfrDataset&) { ++opens; };
    source.OnClose = [&](TfrDataset&) { ++closes; };
    // numbers leaves the dataset closed, so the default OpenDataSource opens it; without
    // CloseDataSource it stays open after the walk, and it was opened once.
    EXPECT_EQ(walk(source), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(ds->isOpen());
    EXPECT_EQ(ds->openCount(), 1);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);

    // With CloseDataSource set, Release closes the dataset it opened.
    source.CloseDataSource = true;
    EXPECT_EQ(walk(source), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(ds->isOpen());

    // The previous walk left the dataset closed, and the source may no longer open it, so Prepare
    // fails.
    source.OpenDataSource = false;
    EXPECT_THROW(walk(source), DataError);   // a closed dataset that nobody opens
}

TEST(DBDataSet, ReferencesClearAndTheDataSourceLinkIsFollowed)
{
    auto query = numbers("Query1", 2);
    auto other = numbers("Query2", 1);
    // Query2 now holds 1 and 42, which is what the walk through the link must yield.
    other->appendRow({Value(42)});
    TfrDBDataSet source("frDBDataSet1");
    source.SetDataSet(query.get());

    auto link = std::make_unique<DataSourceLink>("DataSource1");
    link->SetDataSet(other.get());
    source.SetDataSource(link.get());
    // A dataset and a DataSource link exclude each other: setting the link clears the direct
    // dataset, and setting a dataset clears the link again.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(&source.EffectiveDataSet(), other.get());
    EXPECT_EQ(walk(source), (std::vector<int>{1, 42}));

    source.SetDataSet(query.get());
    EXPECT_EQ(source.DataSource(), nullptr);
    query.reset();
    // Destroying the dataset nulls the source's reference instead of leaving it dangling.
    EXPECT_EQ(source.DataSet(), nullptr);
    try {
        source.Prepare();
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        // The error message names the source component itself.
        EXPECT_STREQ(e.what(), "Unable to open dataset frDBDataSet1");
    }

    source.SetDataSource(link.get());
    link.reset();
    // Destroying the link likewise clears the source's DataSource.
    EXPECT_EQ(source.DataSource(), nullptr);
}

TEST(DataComponentLookup, PlainAndQualifiedNames)
{
    ComponentContainer app("Application");
    ComponentContainer form("Form1"), module("Data"), inner("Queries");
    app.add(&form);
    app.add(&module);
    module.add(&inner);
    auto q1 = numbers("Query1", 1);
    auto q2 = numbers("Query2", 1);
    TfrDBDataSet source("frDBDataSet1");
    form.add(q1.get());
    form.add(&source);
    inner.add(q2.get());

    // A plain name is looked up in the owner form, ignoring case: "query1" finds Query1.
    EXPECT_EQ(FindDataComponent(&form, &app, "query1"), q1.get());
    EXPECT_EQ(FindDataComponent(&form, &app, "frDBDataSet1"), &source);
    EXPECT_EQ(FindDataComponent(&form, &app, "Form1.Query1"), q1.get());
    // A dotted name walks containers from the application down, through any depth of nesting.
    EXPECT_EQ(FindDataComponent(&form, &app, "Data.Queries.Query2"), q2.get());
    EXPECT_EQ(FindDataComponent(&form, &app, "Nothing"), nullptr);
    // An unknown final name returns nullptr, whereas an unknown first container throws "Missing"
    // with the full name.
    EXPECT_EQ(FindDataComponent(&form, &app, "Form1.Nothing"), nullptr);
    try {
        FindDataComponent(&form, &app, "NoForm.Query1");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "Missing NoForm.Query1");
    }
    q1.reset();   // a destroyed component leaves its window's list
    EXPECT_EQ(FindDataComponent(&form, &app, "Query1"), nullptr);
    // componentsOf keeps only components of the asked type that are still alive, so just the
    // source remains.
    EXPECT_EQ(form.componentsOf<TfrDataset>(), (std::vector<TfrDataset*>{&source}));
}

TEST(DataSetFields, NullsAndDisplayTextAsReportsSeeThem)
{
    MemoryDataSet ds("T", {{"s", FieldKind::String},
                           {"c", FieldKind::FixedChar},
                           {"b", FieldKind::Boolean},
                           {"i", FieldKind::Integer},
                           {"big", FieldKind::LargeInt},
                           {"n", FieldKind::Float}});
    // The first four fields are null; the large integer and the float carry values.
    ds.appendRow({Value::null(), Value::null(), Value::null(), Value::null(), Value(12345678901LL), Value(1.5)});
    ds.open();
    // Nulls read as their kind's default: empty text for strings, but 0 for fixed-length text,
    // false for booleans and 0 for integers.
    EXPECT_EQ(reportFieldValue(ds, 0), Value(""));
    EXPECT_EQ(reportFieldValue(ds, 1), Value(0));   // fixed-length text too
    EXPECT_EQ(reportFieldValue(ds, 2), Value(false));
    EXPECT_EQ(reportFieldValue(ds, 3), Value(0));
    // A large integer reaches reports as its decimal text, not as a number.
    EXPECT_EQ(reportFieldValue(ds, 4), Value("12345678901"));
    EXPECT_EQ(reportFieldValue(ds, 5), Value(1.5));
    // Field lookup ignores case and gives -1 for an unknown name.
    EXPECT_EQ(ds.fieldIndex("BIG"), 4);
    EXPECT_EQ(ds.fieldIndex("none"), -1);
}

} // namespace
} // namespace pemvora::report
