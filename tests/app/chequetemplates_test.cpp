// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The cheque templates on the reference cheque form: the description, the
// objects and positions the template files get, the digit boxes of the
// amount, and the writing of the fifteen files.

#include "app/templates/addmissing.h"
#include "app/templates/chequeform.h"
#include "platform/text/gbk.h"
#include "report/model/engine_context.h"
#include "report/model/memo.h"
#include "report/model/report.h"
#include "report/script/names.h"
#include "tests/app/datafixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace pemvora;
using namespace pemvora::app;
using namespace pemvora::app::templates;
using pemvora::data::testing::readFile;
using pemvora::data::testing::TempDir;

namespace {

// Each test resets the shared report engine before and after it runs, since tests here set its
// current report, current view and variables, which would otherwise carry into the next test.
struct TemplateFixture : ::testing::Test {
    void SetUp() override { report::resetEngine(); }
    void TearDown() override { report::resetEngine(); }

    // Casts the named object to a text object and throws with the name when it is missing or of
    // another kind, so a test stops with a message instead of dereferencing null.
    report::TfrMemoView& memo(report::TfrReport& r, const char* name)
    {
        auto* view = dynamic_cast<report::TfrMemoView*>(r.FindObject(name));
        if (!view) throw std::runtime_error(std::string("no text object ") + name);
        return *view;
    }
};

TEST_F(TemplateFixture, FamiliesFillTheBodyOrBodyAndStub)
{
    // Carry fills only the body with 21 objects; ACarry and Cash add seven stub objects for 28.
    // Every family has the password, bank code and capital-amount boxes, each showing its
    // bracketed variable.
    const struct {
        TemplateFamily family;
        int objects;
        bool stub;
    } cases[] = {{TemplateFamily::Carry, 21, false}, {TemplateFamily::ACarry, 28, true}, {TemplateFamily::Cash, 28, true}};
    for (const auto& c : cases) {
        report::TfrReport r;
        buildTemplate(referenceDescription(), c.family, r);
        ASSERT_EQ(r.Pages.Count(), 1);
        const report::TfrPage& page = r.Pages[0];
        EXPECT_EQ(page.Paper.size, report::kCustomPaper);
        EXPECT_EQ(page.Paper.width, 2250);
        EXPECT_EQ(page.Paper.height, 800);
        EXPECT_EQ(page.ObjectCount(), c.objects) << familyName(c.family);
        EXPECT_EQ(r.FindObject("StubAmount") != nullptr, c.stub);
        EXPECT_EQ(r.FindObject("StubNote") != nullptr, c.stub);
        EXPECT_EQ(memo(r, "Password").Memo, report::StringList{"[dzfmm]"});
        EXPECT_EQ(memo(r, "BankCode").Memo, report::StringList{"[dhh]"});
        EXPECT_EQ(memo(r, "Capital").Memo, report::StringList{"[dx]"});
    }
}

TEST_F(TemplateFixture, ObjectsSitOnTheFormsBoxes)
{
    // Millimetres at 93/1.015 design pixels per inch: 68 mm is 245.3 pixels.
    report::TfrReport r;
    buildTemplate(referenceDescription(), TemplateFamily::Cash, r);
    // Each edge is the millimetre value times about 3.607 pixels per mm, rounded to the nearest
    // pixel: Payee's 68 and 20 mm give 245.3 and 72.1, so 245 and 72, and its 82 by 7 mm box gives
    // 295.8 by 25.3, so 296 by 25.
    const struct {
        const char* name;
        int left, top, width, height;
    } cases[] = {
        {"Payee", 245, 72, 296, 25},        // (68, 20)-(150, 27)
        {"Bank", 577, 43, 224, 26},         // (160, 12)-(222, 19)
        {"Capital", 274, 108, 303, 40},     // (76, 30)-(160, 41)
        {"Digit1", 595, 119, 18, 29},       // 亿: (165, 33)-(170, 41)
        {"Digit11", 776, 119, 18, 29},      // 分: (215, 33)-(220, 41)
        {"StubPurpose", 43, 231, 148, 22},  // (12, 64)-(53, 70)
        {"Password", 595, 155, 199, 22},    // (165, 43)-(220, 49)
        {"BankCode", 595, 180, 199, 22},    // (165, 50)-(220, 56)
        {"StubNote", 43, 108, 148, 40},     // (12, 30)-(53, 41)
        {"StubYear", 61, 155, 44, 22},      // (17, 43)-(29, 49)
    };
    for (const auto& c : cases) {
        const report::TfrMemoView& m = memo(r, c.name);
        EXPECT_EQ((std::array{m.Left, m.Top, m.Width, m.Height}), (std::array{c.left, c.top, c.width, c.height}))
            << c.name;
    }
    // The values keep their boxes: no object grows with its text.
    for (const auto& view : r.Pages[0].PageObjects) EXPECT_FALSE(view->IsStretched()) << view->Name;
}

TEST_F(TemplateFixture, EachDigitBoxShowsItsCharacterOfTheAmount)
{
    report::TfrReport r;
    buildTemplate(referenceDescription(), TemplateFamily::Carry, r);
    // The current report and r's evaluator are set once, and the current view for each box, before
    // ExpandLine is called.
    report::engine().CurrentReport = &r;
    report::evaluatorFor(r);
    // Boxes 亿 千 百 十 万 千 百 十 元 角 分.
    const struct {
        const char* mm;
        std::array<const char*, 11> boxes;
    } cases[] = {
        {"￥204567", {"", "", "", "", "￥", "2", "0", "4", "5", "6", "7"}},
        {"￥800", {"", "", "", "", "", "", "", "￥", "8", "0", "0"}},
        {"￥10000", {"", "", "", "", "", "￥", "1", "0", "0", "0", "0"}},
        {"￥9999999999", {"￥", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
    };
    for (const auto& c : cases) {
        // The variable holds GBK bytes and the expansion comes back in GBK, so both ends convert
        // and the table stays in UTF-8.
        report::engine().Variables.SetVariable("mm", Value(text::utf8ToGbk(c.mm)));
        for (int i = 0; i < 11; ++i) {
            report::TfrMemoView& box = memo(r, ("Digit" + std::to_string(i + 1)).c_str());
            report::engine().CurrentView = &box;
            EXPECT_EQ(text::gbkToUtf8(report::ExpandLine(r, box.Memo.at(0))), c.boxes[static_cast<std::size_t>(i)])
                << c.mm << " box " << i;
        }
    }
    // The current view points into r, which is destroyed when the test ends.
    report::engine().CurrentView = nullptr;
}

TEST_F(TemplateFixture, MakeTemplatesKeepsWhatExistsUnlessForced)
{
    TempDir dir;
    const std::filesystem::path folder = dir.path();
    {
        // The inner block closes the stream so that the operator's file is complete on disk before
        // makeTemplates looks for it.
        std::ofstream(folder / "acarry2.frf") << "moved by the operator";
    }
    // Without force, an existing file is left alone and reported with written false; the fifteen
    // results run from carry.frf to cash4.frf, so 14 are written and acarry2.frf keeps its text.
    const std::vector<MadeTemplate> first = makeTemplates(referenceDescription(), folder, false);
    ASSERT_EQ(first.size(), 15u);
    EXPECT_EQ(first.front().fileName, "carry.frf");
    EXPECT_EQ(first.back().fileName, "cash4.frf");
    int written = 0;
    for (const MadeTemplate& m : first) {
        written += m.written;
        EXPECT_EQ(m.written, m.fileName != "acarry2.frf") << m.fileName;
    }
    EXPECT_EQ(written, 14);
    EXPECT_EQ(readFile((folder / "acarry2.frf").string()), "moved by the operator");

    // Every file written reads back as its family's template.
    report::TfrReport r;
    // cash3.frf, of a stub family, must have StubPayee; carry4.frf, of the body-only family, must
    // not.
    ASSERT_TRUE(r.LoadFromFile((folder / "cash3.frf").string()));
    EXPECT_FALSE(r.LoadFailed);
    EXPECT_NE(r.FindObject("StubPayee"), nullptr);
    // The same report object loads the second file, so the absent StubPayee also shows that
    // loading replaces what cash3.frf put there.
    ASSERT_TRUE(r.LoadFromFile((folder / "carry4.frf").string()));
    EXPECT_EQ(r.FindObject("StubPayee"), nullptr);
    EXPECT_EQ(r.Pages[0].Paper.width, 2250);

    // A second run without force finds all fifteen files and writes none; with force all are
    // rewritten, and the operator's acarry2.frf comes back as a stub template.
    const std::vector<MadeTemplate> again = makeTemplates(referenceDescription(), folder, false);
    for (const MadeTemplate& m : again) EXPECT_FALSE(m.written) << m.fileName;

    const std::vector<MadeTemplate> forced = makeTemplates(referenceDescription(), folder, true);
    for (const MadeTemplate& m : forced) EXPECT_TRUE(m.written) << m.fileName;
    ASSERT_TRUE(r.LoadFromFile((folder / "acarry2.frf").string()));
    EXPECT_NE(r.FindObject("StubAmount"), nullptr);
}

TEST_F(TemplateFixture, ADescriptionThatCannotBeUsedSaysWhere)
{
    const std::string reference(referenceDescriptionText());
    // Applies one edit to the reference text and throws if the text to replace is absent, so a
    // change to the reference description fails the test rather than leaving a case valid.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = reference;
        const std::size_t at = s.find(from);
        if (at == std::string::npos) throw std::runtime_error("not in the description: " + from);
        return s.replace(at, from.size(), to);
    };
    // Each case breaks one rule and expects a DescriptionError whose message names the place: the
    // part and object, the box, the family or the key. Swapping a box's left and right edges
    // leaves it no area, and a family listing body twice repeats the object Year.
    const struct {
        std::string json;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {replaced("\"size\": 10,", "\"sise\": 10,"), "part body, object 1 (Year): unknown key \"sise\""},
        {replaced("[84, 12, 104, 19]", "[84, 12, 104, 90]"), "box year: the box is not on the paper"},
        {replaced("[84, 12, 104, 19]", "[104, 12, 84, 19]"), "box year: the box has no area"},
        {replaced("\"box\": \"dkhh\"", "\"box\": \"bank\""), "there is no box \"bank\""},
        {replaced("\"cash\":   [\"body\", \"stub\"]", "\"cash\":   [\"body\", \"counterfoil\"]"),
         "family cash: there is no part \"counterfoil\""},
        {replaced("\"cash\":   [\"body\", \"stub\"]", "\"cash\":   [\"body\", \"body\"]"),
         "family cash: two objects are named Year"},
        {replaced("\"cash\":   [\"body\", \"stub\"]", "\"carry\": [\"body\"]"), "the family cash is missing"},
        {replaced("\"cash\":   [", "\"cheque\": ["), "family cheque: the families are carry, acarry and cash"},
        {replaced("\"cash\":   [", "\"deposit\": ["), "family deposit: the families are carry, acarry and cash"},
        {replaced("\"count\": 11", "\"count\": 0"), "count: 0 is not between 1 and 20"},
        {replaced("\"align\": \"center\"", "\"align\": \"middle\""), "\"middle\" is not left, center or right"},
    };
    for (const auto& c : cases) {
        try {
            parseDescription(c.json);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(TemplateFixture, TheDepositSlipHasItsOwnFormAndFiveFiles)
{
    report::TfrReport r;
    // The slip is built from its own description on 2100 by 950 paper; its objects show bracketed
    // slip variables, except BillKind, which holds fixed text.
    buildTemplate(referenceSlipDescription(), TemplateFamily::Deposit, r);
    const report::TfrPage& page = r.Pages[0];
    EXPECT_EQ(page.Paper.width, 2100);
    EXPECT_EQ(page.Paper.height, 950);
    EXPECT_EQ(page.ObjectCount(), 24);   // 13 boxes and the eleven digit boxes
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"Drawer", "[ddw]"},        {"DrawerAccount", "[dzh]"},   {"DrawerBank", "[dyh]"},
                 {"Payee", "[dskdw]"},       {"PayeeAccount", "[dskzh]"},  {"PayeeBank", "[dskyh]"},
                 {"BillNumber", "[dzphm]"},  {"BillKind", "转帐支票"},      {"Year", "[xyear]"}};
    for (const auto& c : cases) EXPECT_EQ(text::gbkToUtf8(memo(r, c.name).Memo.at(0)), c.text) << c.name;

    // The slip is no cheque family, and a slip description holds only the slip.
    try {
        // A slip description parsed as a cheque form must fail with the same message as a deposit
        // family inside a cheque description.
        parseDescription(referenceSlipDescriptionText());
        ADD_FAILURE() << "a slip description was taken for a cheque form";
    } catch (const DescriptionError& e) {
        EXPECT_NE(std::string(e.what()).find("family deposit: the families are carry, acarry and cash"), std::string::npos) << e.what();
    }

    TempDir dir;
    // templateFileFamily maps a file name to its family and gives nullopt for a name outside the
    // set, such as deposit5.frf.
    const std::vector<MadeTemplate> made = makeSlipTemplates(referenceSlipDescription(), dir.path(), false);
    std::vector<std::string> names;
    for (const MadeTemplate& m : made) names.push_back(m.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"deposit.frf", "deposit1.frf", "deposit2.frf", "deposit3.frf",
                                               "deposit4.frf"}));
    EXPECT_EQ(templateFileFamily("deposit3.frf"), TemplateFamily::Deposit);
    EXPECT_EQ(templateFileFamily("acarry1.frf"), TemplateFamily::ACarry);
    EXPECT_EQ(templateFileFamily("deposit5.frf"), std::nullopt);
}

// The reference description without the boxes the forms gained: a template
// written before them.
ChequeFormDescription withoutNewBoxes(const ChequeFormDescription& reference)
{
    // Removes these six objects by name from every family and keeps the rest of the reference, so
    // a template built from the result lacks only these.
    static const std::set<std::string> added = {"Password", "BankCode", "StubNote", "StubYear", "StubMonth", "StubDay"};
    ChequeFormDescription old = reference;
    for (auto& [family, objects] : old.families)
        std::erase_if(objects, [](const TemplateText& t) { return added.contains(t.name); });
    return old;
}

TEST_F(TemplateFixture, AddingMissingObjectsMovesThemAsTheFittedFieldsWereMoved)
{
    const ChequeFormDescription& reference = referenceDescription();
    // An operator moved most fields by 7 and -5 pixels (2.0 and -1.5 mm) and one further.
    report::TfrReport r;
    buildTemplate(withoutNewBoxes(reference), TemplateFamily::ACarry, r);
    const int fitted = r.Pages[0].ObjectCount();
    // After every object moves by 7 and -5 pixels, Payee moves right by as many pixels as there
    // are objects, so the x shifts sum to 8 times that count and their mean is exactly 8.
    for (const auto& view : r.Pages[0].PageObjects) view->PlaceAt(view->Left + 7, view->Top - 5, view->Width, view->Height);
    report::TfrMemoView& payee = memo(r, "Payee");
    payee.PlaceAt(payee.Left + fitted, payee.Top, payee.Width, payee.Height);   // the mean moves by 1 pixel right
    payee.Memo = {"[dskdw] moved"};
    // Names and positions are recorded in page order, to check later that each existing object
    // keeps both and its place in the list.
    std::vector<std::string> before;
    for (const auto& view : r.Pages[0].PageObjects)
        before.push_back(view->Name + " " + std::to_string(view->Left) + " " + std::to_string(view->Top));

    // The reference objects the page lacks are added in reference order and shifted by the mean
    // offset of the objects measured; measuredOn counts those, here every fitted object.
    const AddedObjects added = addMissingObjects(reference, TemplateFamily::ACarry, r);
    EXPECT_EQ(added.names, (std::vector<std::string>{"Password", "BankCode", "StubNote", "StubYear", "StubMonth",
                                                     "StubDay"}));
    EXPECT_EQ(added.measuredOn, fitted);
    EXPECT_EQ(added.shiftX, 8);
    EXPECT_EQ(added.shiftY, -5);
    ASSERT_EQ(r.Pages[0].ObjectCount(), fitted + 6);
    // The added objects go after the fitted ones, and every fitted object keeps its index,
    // position and text, as Payee's edited memo shows.
    for (int i = 0; i < fitted; ++i) {
        const auto& view = r.Pages[0].PageObjects[std::size_t(i)];
        EXPECT_EQ(view->Name + " " + std::to_string(view->Left) + " " + std::to_string(view->Top), before[std::size_t(i)]);
    }
    EXPECT_EQ(memo(r, "Payee").Memo, report::StringList{"[dskdw] moved"});
    // Each added object sits at its reference pixel box moved by 8 and -5, with the reference's
    // width and height.
    for (const std::string& name : added.names) {
        const TemplateText& t = *std::find_if(reference.families.at(TemplateFamily::ACarry).begin(),
                                              reference.families.at(TemplateFamily::ACarry).end(),
                                              [&](const TemplateText& x) { return x.name == name; });
        const report::TfrMemoView& m = memo(r, name.c_str());
        const PixelBox box = pixelBox(t.box);
        EXPECT_EQ((std::array{m.Left, m.Top, m.Width, m.Height}),
                  (std::array{box.left + 8, box.top - 5, box.width, box.height}))
            << name;
    }

    // Complete now: nothing more is added. A page with none of the reference's
    // objects gets them where the reference puts them.
    EXPECT_TRUE(addMissingObjects(reference, TemplateFamily::ACarry, r).names.empty());
    // A page with none of the reference's objects measures nothing, so all 21 Carry objects are
    // added and Payee lands at 245, where the reference puts it.
    report::TfrReport own;
    own.Pages.Add(report::PaperRequest{report::kCustomPaper, 2250, 800, 0, report::kDefaultBin});
    const AddedObjects all = addMissingObjects(reference, TemplateFamily::Carry, own);
    EXPECT_EQ(all.measuredOn, 0);
    EXPECT_EQ(all.names.size(), 21u);
    EXPECT_EQ(memo(own, "Payee").Left, 245);
}

} // namespace
