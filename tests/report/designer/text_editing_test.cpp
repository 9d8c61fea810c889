// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The text editor without its window: what each insertion puts at the caret
// and where the caret is left, the script skeleton and check, the GBK form of
// what was typed, and OK as one undo entry.

#include "tests/report/designer/designer_fixture.h"

#include "platform/text/gbk.h"
#include "report/designer/text_editing.h"
#include "report/script/functions.h"

#include <fmt/format.h>

namespace pemvora::report::test {
namespace {

// Builds test inputs and expected results in GBK from the UTF-8 literals of the source.
std::string gbk(std::string_view utf8) { return text::utf8ToGbk(utf8); }

TEST(TextEditingTest, InsertionTextsAndTheCaretAfterThem)
{
    // Each case gives the pane and its selection before, what is inserted, and the text, selection
    // start and caret after. A Chinese character counts as one position though GBK gives it two
    // bytes.
    struct Case {
        const char* what;
        std::string text;        // the pane before, GBK
        std::size_t from, to;    // selection before, in characters
        Insertion insertion;
        std::string expected;
        // Traced: in the first case the caret is at 5 and the inserted text is 16 characters long,
        // so both end at 21. In the fourth, 13..21 is "<Format>" just after "[FORMATFLOAT(". In
        // the last, the caret 9 clamps to 2 and the 7 characters of "[PAGE#]" leave it at 9.
        std::size_t selectionStart, caret;
    } cases[] = {
        {"field of a named source at the caret", "Pay: ", 5, 5, fieldInsertion("Cheques", "skdw"),
         "Pay: [Cheques.\"skdw\"]", 21, 21},
        {"field replaces the selection", "a XX b", 2, 4, fieldInsertion("T", "F"), "a [T.\"F\"] b", 9, 9},
        {"variable between Chinese characters", gbk("金额大写"), 2, 2, Insertion{.text = expressionInsertion("dx")},
         gbk("金额[dx]大写"), 6, 6},
        {"function with a placeholder selected", "", 0, 0,
         functionInsertionInText("FORMATFLOAT", "FORMATFLOAT(<Format>, <Number>)/Formats a number"),
         "[FORMATFLOAT(<Format>, <Number>)]", 13, 21},
        {"caret past the end clamps", "ab", 9, 9, Insertion{.text = expressionInsertion("PAGE#")}, "ab[PAGE#]", 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // insertAt replaces the range from..to by the insertion and returns the new text with the
        // selection start and caret; when the two are equal nothing is selected.
        const EditedText edited = insertAt(c.text, c.from, c.to, c.insertion);
        EXPECT_EQ(edited.text, c.expected);
        EXPECT_EQ(edited.selectionStart, c.selectionStart);
        EXPECT_EQ(edited.caret, c.caret);
    }
}

TEST(TextEditingTest, TheNameRuleAndTheBuildersExpression)
{
    struct Case {
        // byRule is what nameByRule makes of a name: dx and Cheques.skdw stay bare, while names
        // with #, quotes, brackets or Chinese characters are bracketed whole, even when already in
        // brackets. asExpression is what expressionInsertion puts in the pane: one bracket pair,
        // unless the input already is a single bracketed term; empty input inserts nothing.
        std::string in, byRule, asExpression;
    } cases[] = {
        {"dx", "dx", "[dx]"},
        {"Cheques.skdw", "Cheques.skdw", "[Cheques.skdw]"},
        {"PAGE#", "[PAGE#]", "[PAGE#]"},
        {"Cheques.\"skdw\"", "[Cheques.\"skdw\"]", "[Cheques.\"skdw\"]"},
        {"[PAGE#]", "[[PAGE#]]", "[PAGE#]"},
        {"[a] + [b]", "[[a] + [b]]", "[[a] + [b]]"},
        {gbk("收款人"), gbk("[收款人]"), gbk("[收款人]")},
        // 0x5B ("[") as the trail byte of a Chinese character is no bracket.
        {gbk("[乱]"), gbk("[[乱]]"), gbk("[乱]")},
        {"", "[]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(nameByRule(c.in), c.byRule);
        EXPECT_EQ(expressionInsertion(c.in), c.asExpression);
    }
    // The system variables are ordered, with PAGE# first and CURRENT# at index 6, the same rows
    // the Variables dialog offers.
    EXPECT_STREQ(systemVariables().front().name, "PAGE#");
    EXPECT_STREQ(systemVariables()[6].name, "CURRENT#");
}

TEST(TextEditingTest, FunctionsInsertTheirRequiredArgumentsAsPlaceholders)
{
    struct Case {
        const char* name;
        const char* description;
        const char* call;
        // selectFrom and selectLength mark the first required argument in the bare call: "AVG(" is
        // 4 characters and "<Expression>" is 12. Optional arguments in square brackets are left
        // out, and a call with no required argument selects nothing.
        std::size_t selectFrom, selectLength;
    } cases[] = {
        {"AVG", "AVG(<Expression> [,BandName [,1]])/Calculates the average", "AVG(<Expression>)", 4, 12},
        {"COPY", "COPY(<String>, <Position>, <Length>)/Part of a string", "COPY(<String>, <Position>, <Length>)",
         5, 8},
        {"NOW", "NOW()/Current date and time", "NOW()", 0, 0},
        {"PI", "PI/The number", "PI", 0, 0},
        {"MYFUNC#", "MYFUNC#/No argument list", "[MYFUNC#]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // functionInsertion gives the call without the outer brackets that functionInsertionInText
        // adds. A description without an argument list brackets the name like a variable when the
        // rule asks for it, so MYFUNC# becomes [MYFUNC#] while PI stays bare.
        const Insertion call = functionInsertion(c.name, c.description);
        EXPECT_EQ(call.text, c.call);
        EXPECT_EQ(call.selectFrom, c.selectFrom);
        EXPECT_EQ(call.selectLength, c.selectLength);
    }

    // The installed list by category: every entry carries its description.
    const TfrInstalledFunctions& installed = functionRegistry().Installed;
    const auto aggregates = functionsOfCategory(installed, "Aggregate");
    ASSERT_FALSE(aggregates.empty());
    for (const FunctionEntry& f : aggregates) {
        SCOPED_TRACE(f.name);
        // rfind at position 0 checks that the description starts with the function's own name.
        EXPECT_EQ(f.description.rfind(f.name, 0), 0u);
    }
}

TEST(TextEditingTest, ScriptSkeletonAndWhatIsStored)
{
    // An empty script opens as the begin, blank, end skeleton; any other script opens unchanged.
    EXPECT_EQ(scriptForEditor({}), (StringList{"begin", "  ", "end"}));
    EXPECT_EQ(scriptForEditor({"a := 1"}), (StringList{"a := 1"}));
    struct Case {
        // stored is what scriptToStore keeps. A script of only begin, end and blank lines, in any
        // case and with surrounding whitespace, is stored as nothing; anything else, even "begin
        // end;" on one line, is kept as typed.
        StringList lines, stored;
    } cases[] = {
        {{"begin", "  ", "end"}, {}},
        {{" BEGIN\t", "", "End ", ""}, {}},
        {{"", "  "}, {}},
        {{"begin", "  dx := 1;", "end"}, {"begin", "  dx := 1;", "end"}},
        {{"begin end;"}, {"begin end;"}},
    };
    for (const Case& c : cases) EXPECT_EQ(scriptToStore(c.lines), c.stored);
}

TEST(TextEditingTest, AMissingSemicolonIsReportedAtItsLineAndColumn)
{
    const StringList script{"begin", "  a := 1", "  b := 2;", "end"};
    const std::optional<ScriptError> error = checkScript(script);
    ASSERT_TRUE(error);
    // The message starts with "Line L/C", naming the place it reports.
    EXPECT_EQ(error->Text().rfind(fmt::format("Line {}/{}", error->Line, error->Column), 0), 0u);
    // Reported where the ";" is missing: just after "a := 1".
    EXPECT_EQ(error->Line, 2);
    // Column 9 is one past the eight characters of "  a := 1".
    EXPECT_EQ(error->Column, 9);
    // The caret goes to that place of the pane.
    const std::string pane = paneText(script);
    EXPECT_EQ(positionOf(pane, error->Line, error->Column), pane.find("\n  b :="));

    // A statement without a semicolon just before end is accepted.
    EXPECT_FALSE(checkScript({"begin", "  a := 1;", "  b := 2", "end"}));

    struct Place {
        int line, column;
        std::size_t position;
    } places[] = {{1, 1, 0}, {2, 3, 5}, {2, 99, 6}, {9, 2, 8}, {0, 0, 0}};
    const std::string text = gbk("ab\n收款人\nxy");
    for (const Place& p : places) EXPECT_EQ(positionOf(text, p.line, p.column), p.position);
}

TEST(TextEditingTest, PanesRoundTripThroughGbkAndRefuseWhatItCannotHold)
{
    const StringList memo{gbk("收款人：[dskdw]"), "", gbk("金额 [dx] 元整")};
    std::string error;
    // The pane text is turned into UTF-8 and gbkLines splits it back into GBK lines, keeping the
    // empty middle line.
    const auto back = gbkLines(text::gbkToUtf8(paneText(memo)), error);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, memo);

    // A character GBK cannot encode refuses the whole text instead of being replaced: the error
    // names that character and holds no question mark.
    const auto refused = gbkLines("收款人 한 [dskdw]", error);
    EXPECT_FALSE(refused);
    EXPECT_NE(error.find("한"), std::string::npos) << error;
    EXPECT_EQ(error.find('?'), std::string::npos) << error;
}

using TextEditorCommandTest = DesignerTest;

TEST_F(TextEditorCommandTest, OkIsOneUndoEntryForTheLinesAndTheScript)
{
    TfrMemoView& m = memo("Payee", 10, 10);
    m.Memo = {"[dskdw]"};
    const std::size_t before = doc->undoCount();
    // One entry covers both the memo lines and the script. Passing the values the object already
    // has changes nothing, returns false and adds no entry.
    EXPECT_TRUE(doc->setMemoAndScript(m, {"[dskdw]", "[dx]"}, {"begin", "  dx := 1;", "end"}));
    EXPECT_EQ(doc->undoCount(), before + 1);
    EXPECT_FALSE(doc->setMemoAndScript(m, m.Memo, m.ScriptLines));
    EXPECT_EQ(doc->undoCount(), before + 1);
    ASSERT_TRUE(doc->undo());
    const TfrView* restored = page().FindObject("Payee");
    ASSERT_NE(restored, nullptr);
    // Undo puts back the single memo line and the empty script the object had.
    EXPECT_EQ(restored->Memo, (StringList{"[dskdw]"}));
    EXPECT_TRUE(restored->ScriptLines.empty());
}

} // namespace
} // namespace pemvora::report::test
