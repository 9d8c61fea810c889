// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// pemvora-cli make-templates, and the fifteen cheque templates it writes drawn with
// the longest values a cheque form takes: every value inside its box of the
// reference form, every digit of the amount in its column. make-templates
// --add-missing completes templates an operator fitted, changing nothing of
// what they hold.

#include "tests/app/clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace pemvora::data::testing;
using ::testing::HasSubstr;

namespace {

const char* const kFiles[] = {"carry.frf",  "acarry.frf",  "cash.frf",  "carry1.frf", "acarry1.frf",
                              "cash1.frf",  "carry2.frf",  "acarry2.frf", "cash2.frf", "carry3.frf",
                              "acarry3.frf", "cash3.frf", "carry4.frf", "acarry4.frf", "cash4.frf"};

TEST(CliMakeTemplates, WritesTheFifteenAndKeepsThemUnlessForced)
{
    TempDir dir;
    const CliRun made = cli(dir, "make-templates forms");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> expected;
    for (const char* f : kFiles) expected.push_back(std::string("wrote forms/") + f);
    for (const char* f : {"deposit.frf", "deposit1.frf", "deposit2.frf", "deposit3.frf", "deposit4.frf"})
        expected.push_back(std::string("wrote forms/") + f);   // the deposit slips
    expected.push_back("wrote forms/register.frf");   // the register's, after the cheques'
    EXPECT_EQ(lines(made.out), expected);

    std::ofstream(dir.file("forms/cash2.frf"), std::ios::trunc) << "moved by the operator";
    const CliRun again = cli(dir, "make-templates forms");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(lines(again.out).at(8), "kept forms/cash2.frf (it exists; --force replaces it)");
    EXPECT_EQ(readFile(dir.file("forms/cash2.frf")), "moved by the operator");

    const CliRun forced = cli(dir, "make-templates forms --force");
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(lines(forced.out), expected);
    EXPECT_NE(readFile(dir.file("forms/cash2.frf")), "moved by the operator");
}

TEST(CliMakeTemplates, FailuresAndBadUsage)
{
    TempDir dir;
    std::ofstream(dir.file("layout.json")) << R"({ "paper": { "width": 225 } })";
    const CliRun badLayout = cli(dir, "make-templates forms --layout layout.json");
    EXPECT_EQ(badLayout.exitCode, 1);
    EXPECT_THAT(badLayout.err, HasSubstr("layout.json: paper: \"height\" is missing"));

    const CliRun noLayout = cli(dir, "make-templates forms --layout missing.json");
    EXPECT_EQ(noLayout.exitCode, 1);
    EXPECT_THAT(noLayout.err, HasSubstr("Cannot read missing.json"));

    std::ofstream(dir.file("plain")) << "a file, not a folder";
    const CliRun notAFolder = cli(dir, "make-templates plain");
    EXPECT_EQ(notAFolder.exitCode, 1);
    EXPECT_THAT(notAFolder.err, HasSubstr("Cannot make the folder plain"));

    EXPECT_EQ(cli(dir, "make-templates").exitCode, 2);
}

// ---- The layout on the reference form ----

constexpr double kPixelsPerMm = 93 / 1.015 / 25.4;
// A template can place a box edge only to the nearest design pixel.
constexpr double kTolerance = 0.5 / kPixelsPerMm;

struct Box {
    double left, top, right, bottom;
};

// The reference form's boxes in millimetres, with the value each shows.
struct Field {
    std::string name;
    Box box;
    std::string value;
};

const std::string kLongestNote = "货款已于本月结清请凭本支票及进账单到开户银行办理入账如有疑问请与财务部联系谢谢您";

std::vector<Field> formFields(bool stub)
{
    const std::string payee = "北京华联商厦有限公司海淀区分店采购部";   // 18 characters
    const std::string purpose = "支付北京华联商厦有限公司年度设备货款";
    std::vector<Field> fields = {
        {"year", {84, 12, 104, 19}, "贰零零捌"},
        {"month", {108, 12, 118, 19}, "零壹拾"},
        {"day", {122, 12, 132, 19}, "贰拾玖"},
        {"dkhh", {160, 12, 222, 19}, "中国工商银行股份有限公司北京海淀支行"},
        {"dskdw", {68, 20, 150, 27}, payee},
        // 25 characters; the "X" is wider than any digit, so 25 digits fit too.
        {"dyhzh", {160, 20, 222, 27}, "020000490902011234567890X"},
        {"dx", {76, 30, 160, 41}, "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"dskyt", {68, 43, 130, 50}, purpose},
        {"dzfmm", {165, 43, 220, 49}, "8888888888888888"},
        {"dhh", {165, 50, 220, 56}, "888888888888"},
    };
    for (int i = 0; i < 11; ++i)
        fields.push_back({"mm" + std::to_string(i), {165.0 + 5 * i, 33, 170.0 + 5 * i, 41}, i == 0 ? "￥" : "9"});
    if (stub) {
        fields.push_back({"stub payee", {12, 50, 53, 56}, payee});
        fields.push_back({"stub amount", {12, 57, 53, 63}, "￥99,999,999.99"});
        fields.push_back({"stub purpose", {12, 64, 53, 70}, purpose});
        fields.push_back({"xyear", {17, 43, 29, 49}, "2026"});
        fields.push_back({"xmonth", {33, 43, 39, 49}, "12"});
        fields.push_back({"xday", {43, 43, 49, 49}, "31"});
        // 40 characters, wrapped in its box.
        fields.push_back({"dfjxx", {12, 30, 53, 41}, kLongestNote});
    }
    return fields;
}

// A recorded text run in millimetres. Chinese faces reach 1.151 em above the
// baseline and 0.286 em below it, as PDF readers measure them; a "￥" in an
// Arial run is drawn in such a face on the Arial baseline (0.905 em down).
Box runBox(const nlohmann::json& op)
{
    const double em = op["font"]["size"].get<double>();
    double top = op["y"].get<double>();
    double bottom = top + op["h"].get<double>();
    if (op["font"]["name"] == "Arial" && op["text"].get<std::string>().find("￥") != std::string::npos) {
        const double baseline = top + 0.905 * em;
        top = std::min(top, baseline - 1.151 * em);
        bottom = std::max(bottom, baseline + 0.286 * em);
    }
    const double x = op["x"].get<double>();
    return {x / kPixelsPerMm, top / kPixelsPerMm, (x + op["w"].get<double>()) / kPixelsPerMm,
            bottom / kPixelsPerMm};
}

bool inside(const Box& run, const Box& box)
{
    return run.left >= box.left - kTolerance && run.right <= box.right + kTolerance &&
           run.top >= box.top - kTolerance && run.bottom <= box.bottom + kTolerance;
}

TEST(CliMakeTemplates, LongestValuesStayInsideTheirBoxes)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-templates forms").exitCode, 0);
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const bool stub = std::string(file).find("acarry") == 0 || std::string(file).find("cash") == 0;
        const std::vector<Field> fields = formFields(stub);
        std::string args = std::string("render forms/") + file + " --record record.json";
        for (const char* name :
             {"year", "month", "day", "dkhh", "dskdw", "dyhzh", "dx", "dskyt", "dzfmm", "dhh", "xyear", "xmonth", "xday",
              "dfjxx"}) {
            for (const Field& f : fields)
                if (f.name == name) args += " '" + f.name + "=" + f.value + "'";
        }
        args += " 'mm=￥9999999999' 'cgje=￥99,999,999.99'";
        const CliRun drawn = cli(dir, args);
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;

        std::map<std::string, int> found;
        std::string note;   // the note's lines, in order
        for (const nlohmann::json& op : nlohmann::json::parse(readFile(dir.file("record.json")))) {
            if (op["op"] != "text") continue;
            const Box run = runBox(op);
            const double cx = (run.left + run.right) / 2, cy = (run.top + run.bottom) / 2;
            std::optional<Field> field;
            for (const Field& f : fields)
                if (f.box.left <= cx && cx <= f.box.right && f.box.top <= cy && cy <= f.box.bottom) field = f;
            ASSERT_TRUE(field) << "outside every box: " << op["text"];
            if (field->name == "dfjxx") note += op["text"].get<std::string>();
            else EXPECT_EQ(op["text"], field->value) << field->name;
            EXPECT_TRUE(inside(run, field->box)) << field->name << " drawn at " << run.left << ", " << run.top
                                                 << " - " << run.right << ", " << run.bottom;
            ++found[field->name];
        }
        EXPECT_EQ(found.size(), fields.size());
        for (const auto& [name, count] : found)
            if (name != "dfjxx") { EXPECT_EQ(count, 1) << name; }
        if (stub) {
            EXPECT_EQ(note, kLongestNote);
            EXPECT_EQ(found["dfjxx"], 3);   // three lines of the note
        }
    }
}

// The objects of a dumped template by name, each as its dump shows it.
std::map<std::string, nlohmann::json> objectsByName(const TempDir& dir, const std::string& file)
{
    const CliRun dumped = cli(dir, "dump " + file);
    if (dumped.exitCode != 0) throw std::runtime_error(dumped.err);
    std::map<std::string, nlohmann::json> objects;
    for (const nlohmann::json& o : nlohmann::json::parse(dumped.out)["pages"][0]["objects"])
        objects[o["name"].get<std::string>()] = o;
    return objects;
}

TEST(CliMakeTemplates, AddMissingPlacesNewObjectsAsTheFittedFieldsWereMovedAndChangesNothingElse)
{
    TempDir dir;
    // Templates written before the new boxes, every field moved by +2.0 and -1.5 mm
    // as an operator fits a printer.
    nlohmann::json old = nlohmann::json::parse(readFile(PEMVORA_FIXTURES "/cheque-form-before-new-boxes.json"),
                                               nullptr, true, true);
    for (auto& [name, box] : old["boxes"].items()) {
        box[0] = box[0].get<double>() + 2.0;
        box[2] = box[2].get<double>() + 2.0;
        box[1] = box[1].get<double>() - 1.5;
        box[3] = box[3].get<double>() - 1.5;
    }
    std::ofstream(dir.file("fitted.json")) << old.dump();
    ASSERT_EQ(cli(dir, "make-templates fitted --layout fitted.json").exitCode, 0);
    ASSERT_EQ(cli(dir, "make-templates reference").exitCode, 0);
    std::filesystem::remove(dir.file("fitted/deposit2.frf"));

    std::map<std::string, std::map<std::string, nlohmann::json>> before;
    for (const char* file : kFiles) before[file] = objectsByName(dir, std::string("fitted/") + file);

    const CliRun added = cli(dir, "make-templates --add-missing fitted");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_THAT(added.out, HasSubstr("added Password BankCode to fitted/carry.frf (moved +1.9 mm, -1.4 mm as its "
                                     "fields were)"));
    EXPECT_THAT(added.out, HasSubstr("added Password BankCode StubNote StubYear StubMonth StubDay to fitted/cash3.frf"));
    EXPECT_THAT(added.out, HasSubstr("complete fitted/deposit1.frf"));
    EXPECT_THAT(added.out, HasSubstr("wrote fitted/deposit2.frf"));

    // 2.0 mm is 7.2 design pixels, -1.5 mm -5.4: the fields sit 7 or 8 pixels
    // right and 5 or 6 up, the new objects the mean of that from where the
    // reference puts them.
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const auto after = objectsByName(dir, std::string("fitted/") + file);
        const auto reference = objectsByName(dir, std::string("reference/") + file);
        for (const auto& [name, object] : before[file]) EXPECT_EQ(after.at(name), object) << name;
        EXPECT_EQ(after.size(), reference.size());
        for (const auto& [name, object] : reference) {
            if (before[file].contains(name)) continue;
            nlohmann::json expected = object;
            expected["left"] = object["left"].get<int>() + 7;
            expected["top"] = object["top"].get<int>() - 5;
            EXPECT_EQ(after.at(name), expected) << name;
        }
    }
    // Once complete, nothing changes at all.
    const std::string cash3 = readFile(dir.file("fitted/cash3.frf"));
    const CliRun again = cli(dir, "make-templates --add-missing fitted");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("complete fitted/cash3.frf"));
    EXPECT_EQ(readFile(dir.file("fitted/cash3.frf")), cash3);
}

TEST(CliMakeTemplates, AddMissingLeavesWhatItCannotReadAndSaysWhy)
{
    TempDir dir;
    ASSERT_EQ(cli(dir, "make-templates forms").exitCode, 0);
    std::ofstream(dir.file("forms/acarry1.frf"), std::ios::trunc) << "not a template";
    const CliRun added = cli(dir, "make-templates --add-missing forms");
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_THAT(added.err, HasSubstr("forms/acarry1.frf: "));
    EXPECT_THAT(added.err, HasSubstr("Some templates were left as they were"));
    EXPECT_THAT(added.out, HasSubstr("complete forms/cash4.frf"));
    EXPECT_EQ(readFile(dir.file("forms/acarry1.frf")), "not a template");
    EXPECT_EQ(cli(dir, "make-templates --add-missing nowhere").exitCode, 1);
    EXPECT_EQ(cli(dir, "make-templates --add-missing --force forms").exitCode, 2);
}

} // namespace
