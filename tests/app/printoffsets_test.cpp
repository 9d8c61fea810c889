// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Offsets per printer: what the offset boxes and --offset take, how the
// settings keep them per printer and form family, and which offset a page
// gets on a printer and in a PDF file.

#include "app/cheque/printoffsets.h"
#include "tests/app/datafixture.h"

#include <gtest/gtest.h>

#include <fstream>

using pemvora::app::FormFamily;
using pemvora::app::PrintOffsets;
using pemvora::data::testing::TempDir;
using pemvora::report::DeviceIdentity;
using pemvora::report::PageOffset;

namespace {

// The program's own settings live under this folder for the whole run.
const TempDir& configHome()
{
    // A function-local static makes one folder that is created on first call and then lives for
    // the whole run, shared by every test that reaches it.
    static const TempDir dir;
    return dir;
}
// This runs before main, so the variable is set before any test builds a PrintOffsets without a
// path. The third argument, 1, overwrites any value the environment already had.
const bool kConfigRedirected = [] {
    setenv("XDG_CONFIG_HOME", configHome().path().c_str(), 1);
    return true;
}();

TEST(OffsetText, TakesMillimetresWithOneDecimalWithinTwentyAndRefusesTheRest)
{
    // Each case pairs a text with the expected offset in tenths of a millimetre, or nullopt when
    // refused. For example, "-0.8" gives -8 and " 20.0 " gives 200: spaces around the number are
    // trimmed and twenty is an inclusive limit.
    const struct {
        const char* text;
        std::optional<int> tenths;
    } cases[] = {
        {"1.5", 15}, {"-0.8", -8}, {"+2", 20}, {"0", 0}, {" 20.0 ", 200}, {"-20", -200}, {".5", 5}, {"3.", 30},
        {"", std::nullopt}, {"  ", std::nullopt}, {"20.1", std::nullopt}, {"-20.1", std::nullopt},
        {"1.55", std::nullopt}, {"한", std::nullopt}, {"😀", std::nullopt}, {"\xed\xa0\x80", std::nullopt},
        {"1,5", std::nullopt}, {"--1", std::nullopt}, {"1e1", std::nullopt}, {"+", std::nullopt},
        {".", std::nullopt}, {"99999999999999999999", std::nullopt}, {"２", std::nullopt}, {"1.5mm", std::nullopt},
    };
    // The reason must be empty exactly when a value comes back, so every refusal explains itself
    // and an accepted text carries no message.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(pemvora::app::parseOffsetMillimetres(c.text, &why), c.tenths) << "\"" << c.text << "\"";
        EXPECT_EQ(why.empty(), c.tenths.has_value()) << "\"" << c.text << "\" gives a reason only when refused";
    }
    // A pair is two values split at one comma, x first and then y. Each half obeys the
    // single-value rules, which is why "21,0" and "0,한" are refused.
    EXPECT_EQ(pemvora::app::parseOffsetPair("1.5,-0.8"), (PageOffset{15, -8}));
    for (const char* refused : {"1.5", "1.5,-0.8,0", "1.5,", ",1", "1.5;-0.8", "21,0", "0,한"})
        EXPECT_FALSE(pemvora::app::parseOffsetPair(refused)) << refused;
    // Formatting and then parsing gives back the same tenths across the range, both ends included,
    // so a value shown in a box reads back unchanged.
    for (int tenths : {-200, -8, 0, 5, 15, 200})
        EXPECT_EQ(pemvora::app::parseOffsetMillimetres(pemvora::app::formatOffset(tenths)), tenths);
    EXPECT_EQ(pemvora::app::formatOffset(-8), "-0.8");
}

TEST(FormFamilies, TemplateFilesPrintOnTheirForms)
{
    // Only template files named for a form get a family; any other file gives nullopt, and no
    // offset applies to it.
    EXPECT_EQ(pemvora::app::formFamilyOfTemplateFile("carry.frf"), FormFamily::Transfer);
    EXPECT_EQ(pemvora::app::formFamilyOfTemplateFile("acarry3.frf"), FormFamily::Transfer);
    EXPECT_EQ(pemvora::app::formFamilyOfTemplateFile("cash4.frf"), FormFamily::Cash);
    EXPECT_EQ(pemvora::app::formFamilyOfTemplateFile("list.frf"), std::nullopt);
    // Only these exact spellings are known; the last one differs by one character and is refused.
    EXPECT_EQ(pemvora::app::formFamilyByName("现金"), FormFamily::Cash);
    EXPECT_EQ(pemvora::app::formFamilyByName("转帐"), FormFamily::Transfer);
    EXPECT_EQ(pemvora::app::formFamilyByName("转账"), std::nullopt);
}

TEST(PrintOffsetsStore, KeepsEachPrinterAndFamilyApartAndRefusesWhatIsOutOfRange)
{
    // A private folder keeps this file apart from the run-wide settings folder that the last test
    // uses.
    TempDir dir;
    const QString ini = QString::fromStdString(dir.file("offsets.ini"));
    {
        PrintOffsets offsets(ini);
        ASSERT_TRUE(offsets.setOffset("Office", FormFamily::Transfer, {15, -8}));
        ASSERT_TRUE(offsets.setOffset("Office", FormFamily::Cash, {-200, 200}));
        ASSERT_TRUE(offsets.setOffset("财务室/针式", FormFamily::Transfer, {3, 4}));
        // One tenth past either limit is refused. The earlier {15, -8} for the same key must
        // survive the refusal, as the reload shows.
        EXPECT_FALSE(offsets.setOffset("Office", FormFamily::Transfer, {201, 0}));
        EXPECT_FALSE(offsets.setOffset("Office", FormFamily::Transfer, {0, -201}));
    }
    const PrintOffsets offsets(ini);   // read again from the file
    EXPECT_EQ(offsets.offset("Office", FormFamily::Transfer), (PageOffset{15, -8}));
    EXPECT_EQ(offsets.offset("OFFICE", FormFamily::Transfer), (PageOffset{15, -8})) << "CUPS names ignore case";
    EXPECT_EQ(offsets.offset("Office", FormFamily::Cash), (PageOffset{-200, 200}));
    EXPECT_EQ(offsets.offset("财务室/针式", FormFamily::Transfer), (PageOffset{3, 4}));
    // The slash is part of the stored name and not a group path, so its first segment alone finds
    // nothing and gets the zero offset.
    EXPECT_EQ(offsets.offset("财务室", FormFamily::Transfer), (PageOffset{})) << "a \"/\" is part of the name";
    // An unknown printer gets a default PageOffset, not an error.
    EXPECT_EQ(offsets.offset("Other", FormFamily::Cash), (PageOffset{}));
}

TEST(PrintOffsetsStore, AnEditedSettingsFileCountsAsNoOffset)
{
    TempDir dir;
    // Keys run lower-case printer, then family, then axis. The values are a non-number, one out of
    // range, a valid one and one with a decimal point.
    std::ofstream(dir.file("offsets.ini")) << "[PrintOffsets]\n"
                                              "office\\transfer\\x=abc\n"
                                              "office\\transfer\\y=999\n"
                                              "office\\cash\\x=-12\n"
                                              "office\\cash\\y=1.5\n";
    const PrintOffsets offsets(QString::fromStdString(dir.file("offsets.ini")));
    // Each axis is judged on its own. Transfer has two bad values and so reads as zero, while cash
    // keeps x = -12 and drops only the bad y to 0.
    EXPECT_EQ(offsets.offset("Office", FormFamily::Transfer), (PageOffset{}));
    EXPECT_EQ(offsets.offset("Office", FormFamily::Cash), (PageOffset{-12, 0}));
}

TEST(ChequeOffsetSource, PrintersGetTheirStoredOffsetFilesNoneAndAnOverrideWinsEverywhere)
{
    // Asserting the flag makes sure the environment was redirected before the default-path stores
    // below write into it.
    ASSERT_TRUE(kConfigRedirected);
    // Each temporary store is gone after its line, so chequeOffsetSource must read the offsets
    // back from the settings under the redirected folder.
    ASSERT_TRUE(PrintOffsets().setOffset("Office", FormFamily::Transfer, {15, -8}));
    ASSERT_TRUE(PrintOffsets().setOffset("Office", FormFamily::Cash, {-5, 7}));
    // The second field tells a printer from a file: with "PDF", even a device named Office gets no
    // stored offset, as checked below.
    const DeviceIdentity office{"Office", "CUPS", ""};
    const DeviceIdentity file{"PDF file", "PDF", "/tmp/out.pdf"};
    const DeviceIdentity officeFile{"Office", "PDF", "/tmp/out.pdf"};

    using pemvora::app::chequeOffsetSource;
    // chequeOffsetSource returns a callable that maps a device to its offset. Without a family, no
    // stored value is used.
    EXPECT_EQ(chequeOffsetSource(FormFamily::Transfer, std::nullopt)(office), (PageOffset{15, -8}));
    EXPECT_EQ(chequeOffsetSource(FormFamily::Cash, std::nullopt)(office), (PageOffset{-5, 7}));
    EXPECT_EQ(chequeOffsetSource(std::nullopt, std::nullopt)(office), (PageOffset{}));
    EXPECT_EQ(chequeOffsetSource(FormFamily::Transfer, std::nullopt)(file), (PageOffset{}));
    EXPECT_EQ(chequeOffsetSource(FormFamily::Transfer, std::nullopt)(officeFile), (PageOffset{}));
    // An override is returned as given: for a printer that has a stored offset, for a PDF file,
    // and with no family at all.
    EXPECT_EQ(chequeOffsetSource(FormFamily::Transfer, PageOffset{1, 2})(office), (PageOffset{1, 2}));
    EXPECT_EQ(chequeOffsetSource(std::nullopt, PageOffset{1, 2})(file), (PageOffset{1, 2}));
}

} // namespace
