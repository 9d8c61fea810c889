// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in functions, the report's function dispatch and the library
// registry with its descriptions.

#include "platform/text/gbk.h"
#include "platform/value/datetime.h"
#include "platform/value/locale.h"
#include "report/data/datasource.h"
#include "report/data/memorydataset.h"
#include "report/model/memo.h"
#include "report/model/report.h"
#include "report/script/functions.h"
#include "report/script/names.h"
#include "report/script/valueops.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

namespace pemvora::report {
namespace {

// Evaluates report expressions through evaluatorFor and checks the built-in string, date, number
// and format functions, INPUT and MESSAGEBOX as they reach a recording UI, and FIELDISNULL against
// an in-memory data set. It also checks the order in which a call is offered to function
// libraries, report procedures and the host's OnUserFunction. Results are compared as STR prints
// them. The registry tests add a TestLibrary, read category and description lists, and fill the
// registry to its library limit. Each test resets the shared engine and points
// engine().CurrentReport at its own report, because evaluation reads state from engine().
std::string G(const char* utf8) { return text::utf8ToGbk(utf8); }

// Resets the engine in both constructor and destructor, since the engine is shared and variables
// or the report pointer left by one test must not reach the next.
class FunctionsTest : public ::testing::Test {
protected:
    FunctionsTest()
    {
        resetEngine();
        engine().CurrentReport = &report;
    }
    ~FunctionsTest() override { resetEngine(); }

    // Evaluates against this fixture's report, with whatever variables and settings the test has
    // put into engine().
    Value evaluate(std::string_view expression) { return evaluatorFor(report).Evaluate(expression); }
    // The result as STR shows it.
    std::string show(std::string_view expression)
    {
        return ops::str(evaluate(expression), defaultLocale()).toText();
    }

    TfrReport report;
};

// An expression in script syntax and the text STR must show for its result.
struct Case {
    std::string expression;
    std::string expected;
};

TEST_F(FunctionsTest, TextFunctions)
{
    engine().Variables.SetVariable("name", Value(G("张三")));
    // Lengths and positions count bytes, so the two-character name gives 4. POS matches only at
    // character starts; in 'a甲B' the B is found at byte 4, after 1 byte and 2 bytes. NAMECASE
    // upper-cases only the first letter of the whole text and lowers the rest, so 'hELLO wORLD'
    // becomes "Hello world".
    const Case cases[] = {
        {"LENGTH('abc')", "3"},
        {"LENGTH('')", "0"},
        {G("LENGTH('甲乙')"), "4"},                  // a Chinese character counts 2
        {"LENGTH(name)", "4"},
        {"POS('c', 'abc')", "3"},
        {"POS('x', 'abc')", "0"},
        {G("POS('乙', '甲乙丙')"), "3"},            // byte position
        {G("POS('[', '癧')"), "0"},                  // the trail byte of 癧 is "[": no match inside a character
        {G("POS('B', 'a甲B')"), "4"},
        {"LOWERCASE('AbC')", "abc"},
        {G("LOWERCASE('AB甲')"), G("ab甲")},
        {"UPPERCASE('abc') + UPPERCASE('x')", "ABCX"},
        {"NAMECASE('hELLO wORLD')", "Hello world"},
        {"NAMECASE('')", ""},
        {"TRIM('  a b  ')", "a b"},
        {"COPY(TRIM(' abc '), 2, 1)", "b"},
    };
    // The failure message converts the expression back to UTF-8 so that it prints readably.
    for (const Case& c : cases) EXPECT_EQ(show(c.expression), c.expected) << text::gbkToUtf8(c.expression);
}

TEST_F(FunctionsTest, DatesNumbersAndFormats)
{
    engine().Variables.SetVariable("d", Value(encodeDateTime({2008, 3, 5}, {14, 7, 9})));
    // '2.25' + 1 gives 3.25, which FORMATFLOAT rounds half away from zero to 3.3. FORMATTEXT fills
    // its '0' positions from the text in order, '>' upper-cases the letters that follow, and a
    // position left unfilled becomes a space.
    const Case cases[] = {
        {"DAYOF(d)", "5"},
        {"MONTHOF(d)", "3"},
        {"YEAROF(d)", "2008"},
        {"DAYOF('2021-12-31')", "31"},               // a text is read as a date
        {"FORMATDATETIME('yyyy-mm-dd hh:nn', d)", "2008-03-05 14:07"},
        {G("FORMATDATETIME('yyyy年m月d日', d)"), G("2008年3月5日")},
        {"FORMATFLOAT('#,##0.00', 1234.5)", "1,234.50"},
        {"FORMATFLOAT('000', 7)", "007"},
        {"FORMATFLOAT('0.00;(0.00)', -3)", "(3.00)"},
        {"FORMATFLOAT('0.0', '2.25' + 1)", "3.3"},
        {"FORMATTEXT('000-0000', '1234567')", "123-4567"},
        {"FORMATTEXT('>LL-00', 'ab12')", "AB-12"},
        {"FORMATTEXT('(000)', '12')", "(12 )"},      // blanks are spaces
        {"MAXNUM(2, 10)", "10"},
        {"MAXNUM('2', '10')", "2"},                  // two texts compare as texts
        {"MINNUM(2, 10)", "2"},
        {"MINNUM('2', '10')", "10"},
        {"MAXNUM(-5, -3) + MINNUM(-5, -3)", "-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.expression), c.expected) << text::gbkToUtf8(c.expression);

    // A text that reads as no date, or as no number for FORMATFLOAT, raises ConversionError
    // instead of yielding a value.
    EXPECT_THROW(evaluate("DAYOF('no date')"), ConversionError);
    EXPECT_THROW(evaluate("FORMATFLOAT('0.0', 'abc')"), ConversionError);
}

TEST_F(FunctionsTest, InputAndMessageBoxAskThroughTheUiServices)
{
    // Records each dialog request in asked or shown and hands back the queued inputs and answers,
    // in order, for this scope.
    testsupport::ScopedRecordingUi ui;
    // The UI side works in UTF-8: this answer reaches the script as GBK, and the prompt recorded
    // below is UTF-8 again.
    ui.inputs = {std::string("王五"), std::nullopt};
    EXPECT_EQ(evaluate(G("INPUT('姓名', 'x')")), Value(G("王五")));
    EXPECT_EQ(evaluate("INPUT('Amount')"), Value("0"));   // cancelled: the default, an empty text evaluated
    ASSERT_EQ(ui.asked.size(), 2u);
    // With two arguments, INPUT's first argument is the prompt and the second the initial text,
    // and the caption stays empty.
    EXPECT_EQ(ui.asked[0].caption, "");
    EXPECT_EQ(ui.asked[0].prompt, "姓名");
    EXPECT_EQ(ui.asked[0].initial, "x");
    EXPECT_EQ(ui.asked[1].initial, "0");

    // MESSAGEBOX returns the code of the answer: No comes back as 7 and Ok as 1. Its third
    // argument sums a buttons constant and an icon constant, and the UI receives the two apart.
    ui.answers = {ui::Answer::No, ui::Answer::Ok};
    EXPECT_EQ(show(G("MESSAGEBOX('继续？', 'Title', mb_YesNo + mb_IconQuestion)")), "7");
    EXPECT_EQ(show("MESSAGEBOX('Done', 'Title', mb_Ok)"), "1");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "继续？");
    EXPECT_EQ(ui.shown[0].caption, "Title");
    EXPECT_EQ(ui.shown[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.shown[1].buttons, ui::Buttons::Ok);
    // A flags argument that is not a number fails before any box is shown, so shown still holds
    // two entries.
    EXPECT_THROW(evaluate("MESSAGEBOX('a', 'b', 'many')"), ConversionError);
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(FunctionsTest, FieldIsNull)
{
    // A name with a data set part finds the query on the report's Owner form. A bare field name
    // goes to report.Dataset only once UseDefaultDataSetName is set, as the last cases show.
    ComponentContainer form("Form1");
    MemoryDataSet query("Query1", {{"Amount", FieldKind::Float}, {"Payee", FieldKind::String}});
    query.appendRow({Value(12.5), Value("ACME")});
    query.appendRow({Value(7.0), Value::null()});
    query.open();
    form.add(&query);
    report.Owner = &form;
    TfrDBDataSet source("frDBDataSet1");
    source.SetDataSet(&query);
    report.Dataset = &source;

    EXPECT_EQ(evaluate("FIELDISNULL('Query1.Payee')"), Value(false));
    // FIELDISNULL reads the current row; this moves to the row whose Payee is null.
    query.next();
    EXPECT_EQ(evaluate("FIELDISNULL('Query1.Payee')"), Value(true));
    // A field part written in double quotes is accepted too.
    EXPECT_EQ(evaluate("FIELDISNULL('Query1.\"Amount\"')"), Value(false));
    EXPECT_EQ(evaluate("FIELDISNULL('NoSuchSet.Payee')"), Value(true));   // no data set: true
    EXPECT_EQ(evaluate("FIELDISNULL('Payee')"), Value(true));             // no default data set asked for
    report.UseDefaultDataSetName = true;
    EXPECT_EQ(evaluate("FIELDISNULL('Amount')"), Value(false));
    // A known data set with an unknown field raises DataError, whereas an unknown data set just
    // gives true.
    EXPECT_THROW(evaluate("FIELDISNULL('Query1.NoSuchField')"), DataError);
}

// A library of its own, registered after the standard ones.
class TestLibrary : public TfrFunctionLibrary {
public:
    // The position in FunctionNames is the number that ExecuteFunction receives: TWICE is 0 and
    // INC is 1.
    explicit TestLibrary(std::string className = "TestLibrary") : className_(std::move(className))
    {
        FunctionNames = {"TWICE", "INC"};
    }
    std::string_view ClassName() const override { return className_; }
    // SUM already has a description from a standard library, so this one is not filed again.
    // HIDDEN has no category and is not filed at all.
    void FileDescriptions() override
    {
        AddDescription("TWICE", "Math", "TWICE(<Value>)/Doubles <Value>.");
        AddDescription("SUM", "Math", "SUM/filed twice: kept once");
        AddDescription("HIDDEN", "", "no category: not filed");
    }
    // call.Evaluate(0) evaluates the first argument. Any number other than 0 answers with a fixed
    // text, so INC's result shows which handler ran.
    void ExecuteFunction(int number, const FunctionCall& call, Value& value) override
    {
        if (number == 0) value = ops::multiply(call.Evaluate(0), Value(2), defaultLocale());
        else value = Value("library INC");
    }

private:
    std::string className_;
};

TEST_F(FunctionsTest, DispatchOrderLibrariesProceduresThenTheHost)
{
    engine().Variables.SetVariable("n", Value(1));
    EXPECT_EQ(evaluate("NOSUCH(1)"), Value("0"));        // nothing handles it

    std::vector<std::string> heard;
    // The host receives the name upper-cased and the first argument as its raw source text, blanks
    // included. It hears of calls that no library took, and of procedures after they have run.
    report.OnUserFunction = [&](const std::string& name, const Value& p1, const Value&, const Value&, Value& result) {
        heard.push_back(name + ":" + p1.toText());
        if (name == "MYFUNC") result = Value(42);
    };
    // MYFUNC answers 42, plus 1.
    EXPECT_EQ(show("myfunc( 'a' ) + 1"), "43");
    EXPECT_EQ(show("INC(n)"), "0");                      // the procedure ran, then the host heard of it
    // The report procedure INC raised n from 1 to 2 and itself yields 0.
    EXPECT_EQ(show("n"), "2");
    EXPECT_EQ(show("POS('b', 'ab')"), "2");              // a library took it: the host hears nothing
    EXPECT_EQ(heard, (std::vector<std::string>{"MYFUNC: 'a' ", "INC:n"}));

    // From here the new library is consulted before the report procedures.
    ASSERT_TRUE(functionRegistry().RegisterLibrary<TestLibrary>());
    EXPECT_EQ(show("TWICE(21)"), "42");
    EXPECT_EQ(show("INC(n)"), "library INC");            // libraries come before the procedures
    // n is unchanged, so the INC procedure did not run.
    EXPECT_EQ(show("n"), "2");
}

TEST_F(FunctionsTest, RegistryAndDescriptions)
{
    FunctionRegistry& registry = functionRegistry();
    const TfrInstalledFunctions& installed = registry.Installed;
    // Categories come back in alphabetical order; lookup by category ignores case, as "aggregate"
    // shows.
    EXPECT_EQ(installed.GetFunctionCategories(),
              (std::vector<std::string>{"Aggregate", "Boolean", "Database", "Date and time", "Interpreter", "Math",
                                        "Other", "Report info", "String"}));
    EXPECT_EQ(installed.GetFunctions("aggregate"), (std::vector<std::string>{"AVG", "COUNT", "MAX", "MIN", "SUM"}));
    EXPECT_EQ(installed.GetFunctions("Database"), std::vector<std::string>{"FIELDISNULL"});
    // A description holds the call syntax, a '/', then the text; the name lookup ignores case.
    EXPECT_EQ(installed.GetDescription("sum"),
              "SUM(<Expression> [,BandName [,1]])/Calculates the sum of <Expression> for [BandName] row given. If [1] "
              "parameter is used, calculates sum for non-visible rows too.");
    EXPECT_EQ(installed.GetDescription("nosuch"), "");
    const std::size_t all = installed.GetFunctions(kAllFunctions).size();
    // An empty category gives the same list as kAllFunctions.
    EXPECT_EQ(installed.GetFunctions("").size(), all);

    ASSERT_TRUE(registry.RegisterLibrary<TestLibrary>());
    // A second registration of the same class name still succeeds but adds nothing, so there are
    // three libraries in all.
    ASSERT_TRUE(registry.RegisterLibrary<TestLibrary>());     // the same class once
    EXPECT_EQ(registry.Libraries().size(), 3u);
    EXPECT_EQ(installed.GetFunctions(kAllFunctions).size(), all + 1);   // TWICE; SUM is filed already
    EXPECT_EQ(installed.GetDescription("TWICE"), "TWICE(<Value>)/Doubles <Value>.");

    // Unregistering by class name removes the library's descriptions and its functions, and TWICE
    // then falls through to the unhandled result "0".
    registry.UnregisterLibrary("TestLibrary");
    EXPECT_EQ(installed.GetDescription("TWICE"), "");
    EXPECT_EQ(evaluate("TWICE(2)"), Value("0"));

    // 64 libraries at most; one more is refused, not kept.
    for (std::size_t i = registry.Libraries().size(); i < kMaxFunctionLibraries; ++i)
        ASSERT_TRUE(registry.RegisterLibrary([i] { return std::make_unique<TestLibrary>("Lib" + std::to_string(i)); }));
    // Each factory gives its library a distinct class name, so none is merged as a repeat; the
    // refused library is not added to the list.
    EXPECT_FALSE(registry.RegisterLibrary([] { return std::make_unique<TestLibrary>("OneTooMany"); }));
    EXPECT_EQ(registry.Libraries().size(), kMaxFunctionLibraries);
}

TEST_F(FunctionsTest, ProceduresOfTheReport)
{
    // Pages.Add returns an index, and Items turns it into the page.
    TfrPage& page = report.Pages.Items(report.Pages.Add());
    auto& memo = page.Add<TfrMemoView>();
    memo.Name = "Memo1";
    memo.Memo = {"first", "second"};

    // Each SETARRAY cell is a variable named Arr_<array>_<index>. Names match regardless of case,
    // so ARR_A_K reads the cell set with key 'k', and a[1 + 1] evaluates its index to 2.
    evaluate("SETARRAY(a, 2, 'x')");
    evaluate("SETARRAY(a, 'k', 5)");
    EXPECT_EQ(engine().Variables.GetVariable("Arr_a_2"), Value("x"));
    EXPECT_EQ(engine().Variables.GetVariable("ARR_A_K"), Value(5.0));
    EXPECT_EQ(show("a[1 + 1] + A[2]"), "xx");
    // A cell never set reads as null, not as an error.
    EXPECT_TRUE(evaluate("a[3]").isNull());

    // Indexing an object's list property counts from 0, so [1] is the second line.
    EXPECT_EQ(show("Memo1.Memo[1]"), "second");               // an object's indexed property
    // SETARRAY on an object property overwrites that line in place.
    evaluate("SETARRAY(Memo1.Memo, 0, 'changed')");
    EXPECT_EQ(memo.Memo[0], "changed");
    evaluate("Memo1.Memo.Add('third')");                      // an object's method
    EXPECT_EQ(memo.Memo.size(), 3u);
    EXPECT_EQ(show("Memo1.Memo.IndexOf('third')"), "2");
    // Hide is called here in expression form with one argument, and it clears Visible.
    evaluate("Memo1.Hide(0)");
    EXPECT_FALSE(memo.Visible);

    // STOPREPORT sets the report's Terminated flag.
    evaluate("STOPREPORT(0)");
    EXPECT_TRUE(report.Terminated);
}

} // namespace
} // namespace pemvora::report
