// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/shortcut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace pemvora::desktop;

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string, so a
// missing launcher shows up as failed finds in the test rather than as a crash.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A HOME of its own for each test.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep different tests, and parallel test processes,
        // out of each other's folders; anything left from an earlier run is removed first.
        home = fs::temp_directory_path() / ("pemvora-home-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        if (const char* h = std::getenv("HOME")) oldHome = h;
        setenv("HOME", home.c_str(), 1);
        // Unset so that no configuration folder from the environment can take the place of the
        // .config folder that the tests create under the temporary home.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        setenv("HOME", oldHome.c_str(), 1);
        fs::remove_all(home);
    }
    fs::path home;
    std::string oldHome;
};

ShortcutSpec sampleSpec()
{
    ShortcutSpec spec;
    // Every path holds a space. The test expects Exec to quote the target, while Path and Icon are
    // written unquoted.
    spec.target = "/opt/pemvora dir/pemvora";
    spec.workingFolder = "/opt/pemvora dir";
    spec.icon = "/opt/pemvora dir/pemvora.png";
    return spec;
}

} // namespace

TEST_F(TempHome, WritesAnExecutableLauncherIntoTheDesktopFolder)
{
    // The writer does not create the folder (see CreatesNoFolderAndReportsFailureQuietly), so the
    // folder must exist before the write.
    fs::create_directories(home / "Desktop");
    FreedesktopShortcutWriter writer;
    ASSERT_TRUE(writer.write(sampleSpec()));
    const fs::path file = home / "Desktop" / "Pemvora.desktop";
    const std::string text = readFile(file);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/pemvora dir/pemvora\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=/opt/pemvora dir\n"), std::string::npos);
    EXPECT_NE(text.find("Comment=Pemvora\n"), std::string::npos);
    EXPECT_NE(text.find("Icon=/opt/pemvora dir/pemvora.png\n"), std::string::npos);
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);

    // Rewritten, not appended to.
    ASSERT_TRUE(writer.write(sampleSpec()));
    EXPECT_EQ(readFile(file), text);
}

TEST_F(TempHome, FollowsTheUserDirsConfiguration)
{
    fs::create_directories(home / ".config");
    fs::create_directories(home / "桌面");
    // A comment line comes first, so the reader must skip it. $HOME in the value stands for the
    // temporary home, so the folder resolves to home/桌面, which already exists.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
    EXPECT_EQ(desktopFolder(), home / "桌面");
    ASSERT_TRUE(FreedesktopShortcutWriter().write(sampleSpec()));
    EXPECT_TRUE(fs::exists(home / "桌面" / "Pemvora.desktop"));
}

TEST_F(TempHome, CreatesNoFolderAndReportsFailureQuietly)
{
    // With no Desktop folder the write returns false, and the folder is not created either.
    EXPECT_FALSE(FreedesktopShortcutWriter().write(sampleSpec()));
    EXPECT_FALSE(fs::exists(home / "Desktop"));
}

TEST_F(TempHome, QuotesSpecialCharactersInExec)
{
    fs::create_directories(home / "Desktop");
    ShortcutSpec spec = sampleSpec();
    spec.target = "/opt/a\"b$c";
    // Traced: the quote and dollar in a"b$c each get a backslash, and each backslash is then
    // doubled, so between the outer quotes the file reads /opt/a\\"b\\$c.
    ASSERT_TRUE(FreedesktopShortcutWriter().write(spec));
    // The quote and dollar are escaped for Exec, then the backslash for the string.
    EXPECT_NE(readFile(home / "Desktop" / "Pemvora.desktop").find("Exec=\"/opt/a\\\\\"b\\\\$c\"\n"), std::string::npos);

    // Arguments follow, each quoted; "%" is doubled so that it is no field code.
    spec.target = "/usr/bin/pemvora";
    // The second argument holds a space, ideographs and a percent sign. Every argument is quoted
    // even when it has no space, and 100% becomes 100%%.
    spec.arguments = {"--data-dir", "/mnt/财务 100%"};
    ASSERT_TRUE(FreedesktopShortcutWriter().write(spec));
    EXPECT_NE(readFile(home / "Desktop" / "Pemvora.desktop")
                  .find("Exec=\"/usr/bin/pemvora\" \"--data-dir\" \"/mnt/财务 100%%\"\n"),
              std::string::npos)
        << readFile(home / "Desktop" / "Pemvora.desktop");
}
