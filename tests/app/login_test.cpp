// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/login/login.h"
#include "app/windows/tadmin.h"
#include "app/windows/tform1.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace pemvora;
using namespace pemvora::app;

namespace {

class FakeOperators : public OperatorDirectory {
public:
    // Each pair is a login name and its password; loginNames returns the first halves in this
    // order, so the dialog's name box lists "admin" first and then the second operator. A test may
    // clear the vector to stand for a directory with no operators.
    std::vector<std::pair<std::string, std::string>> rows{{"admin", "579"}, {"李会计", "k8"}};
    // When set, hasOperator throws before it compares anything, so the login sees a failing lookup
    // rather than a wrong password.
    bool failing = false;

    std::vector<std::string> loginNames() override
    {
        std::vector<std::string> names;
        for (const auto& r : rows) names.push_back(r.first);
        return names;
    }
    // A name matches only together with its own password, compared exactly; a right password under
    // another operator's name, or an empty one, gives false.
    bool hasOperator(const std::string& name, const std::string& password) override
    {
        if (failing) throw std::runtime_error("database is locked");
        for (const auto& r : rows)
            if (r.first == name && r.second == password) return true;
        return false;
    }
};

// Counts every write and reports each one as failed, so the tests can check both that every click
// writes the launcher and that a failed write never changes the login's result.
class CountingShortcuts : public desktop::ShortcutWriter {
public:
    int writes = 0;
    bool write(const desktop::ShortcutSpec&) noexcept override
    {
        ++writes;
        return false;   // a failing shortcut must not matter
    }
};

// The controller is declared after the three members it is given, because members are built in
// declaration order and it must not receive them before they exist.
struct LoginFixture : ::testing::Test {
    FakeOperators operators;
    testsupport::RecordingUi dialogs;
    CountingShortcuts shortcuts;
    LoginController controller{operators, dialogs, shortcuts, desktop::ShortcutSpec{}};
};


} // namespace

// Three wrong passwords end the program, but the message is shown only after the first two; the
// third click ends instead of asking again. A right password on the third click still logs in, and
// an empty password counts as one wrong try.
TEST_F(LoginFixture, ThreeClicksAtMostWithTheMessageTwice)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> attempts;
        LoginController::Result last;
        std::size_t messages;
    };
    const Case cases[] = {
        {{{"admin", "579"}}, LoginController::Result::LoggedIn, 0},
        {{{"admin", "x"}, {"admin", "y"}, {"李会计", "k8"}}, LoginController::Result::LoggedIn, 2},
        {{{"admin", "x"}, {"admin", "y"}, {"admin", "z"}}, LoginController::Result::EndApplication, 2},
        {{{"admin", ""}}, LoginController::Result::TryAgain, 1},
    };
    for (const Case& c : cases) {
        // A new controller, UI and shortcut counter for each case, so the attempts already made
        // and the messages already shown in one case cannot carry over into the next.
        testsupport::RecordingUi caseUi;
        CountingShortcuts caseShortcuts;
        LoginController login(operators, caseUi, caseShortcuts, desktop::ShortcutSpec{});
        LoginController::Result r{};
        // Only the result of the last attempt is kept; the earlier attempts matter for the count
        // they add. Each attempt is one click.
        for (const auto& [name, password] : c.attempts) r = login.logIn(name, password);
        EXPECT_EQ(r, c.last) << c.attempts.size() << " attempts";
        ASSERT_EQ(caseUi.shown.size(), c.messages);
        for (const auto& m : caseUi.shown) {
            EXPECT_EQ(m.text, "口令有误，请重新输入");
            EXPECT_EQ(m.caption, "登录提示");
            EXPECT_EQ(m.icon, ui::Icon::None);
        }
        // One shortcut write per click, whatever that click's result: a case with three attempts
        // writes it three times.
        EXPECT_EQ(caseShortcuts.writes, static_cast<int>(c.attempts.size()));
    }
}

// A failing lookup still counts as an attempt. It shows the error and not the wrong-password
// message, so the two wrong passwords after it are the second and third clicks, and the third ends
// the program.
TEST_F(LoginFixture, DatabaseErrorCountsTheClickButShowsOnlyTheError)
{
    operators.failing = true;
    EXPECT_EQ(controller.logIn("admin", "579"), LoginController::Result::Error);
    EXPECT_EQ(controller.attempts(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    operators.failing = false;
    EXPECT_EQ(controller.logIn("admin", "bad"), LoginController::Result::TryAgain);
    EXPECT_EQ(controller.logIn("admin", "bad"), LoginController::Result::EndApplication);
}

// The cursor goes where there is still something to type: into the password
// when the name shown is an operator's (typing "579" must not make "admin579"),
// into the name, selected, when it is none; Tab goes from the name to the
// password.
TEST_F(LoginFixture, TheCursorGoesWhereThereIsStillSomethingToType)
{
    // A QApplication must exist before the first widget is built.
    testsupport::testApplication();
    Tadmin dialog(controller);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Focus is reported only inside the active window, so the hasFocus checks below hold only once
    // the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Pemvora－登录"));
    EXPECT_EQ(dialog.Label22->text(), QString::fromUtf8("原始系统管理员登陆密码：579"));
    ASSERT_EQ(dialog.name1->count(), 2);
    EXPECT_EQ(dialog.name1->itemText(1), QString::fromUtf8("李会计"));

    // The name box opens on the first operator returned by loginNames.
    EXPECT_EQ(dialog.name1->currentText(), "admin");
    EXPECT_TRUE(dialog.pass1->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "wrong");
    EXPECT_EQ(dialog.name1->currentText(), "admin");
    EXPECT_EQ(dialog.pass1->text(), "wrong");
    testsupport::saveScreenshot(dialog, "login");

    // A wrong password is cleared and typed again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The message is recorded by the fixture's RecordingUi, the one given to the controller, and
    // not by a UI belonging to the dialog.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialog.pass1->text().isEmpty());
    EXPECT_TRUE(dialog.pass1->hasFocus());
    EXPECT_EQ(dialog.name1->currentText(), "admin");
    EXPECT_TRUE(dialog.isVisible());

    // A name that is no operator's is selected, so that typing replaces it.
    dialog.name1->setEditText("admin579");
    // This click checks a name that is none of the operators', and the asserts below require the
    // cursor to end in the name box with the whole text selected.
    dialog.BitBtn1->click();
    ASSERT_TRUE(dialog.name1->hasFocus());
    EXPECT_EQ(dialog.name1->lineEdit()->selectedText(), "admin579");
    // Typing replaces the selected "admin579", so the name becomes exactly "admin".
    QTest::keyClicks(QApplication::focusWidget(), "admin");
    EXPECT_EQ(dialog.name1->currentText(), "admin");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog.pass1->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "579");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The right password accepts the dialog, and a successful login does not ask for the program
    // to end.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.endRequested());

    // Without an operator to show, the name is typed first.
    operators.rows.clear();
    // The second dialog is built after the operator rows were cleared, so it has no name to show
    // and starts in the name box.
    Tadmin empty(controller);
    empty.show();
    QApplication::setActiveWindow(&empty);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty));
    EXPECT_TRUE(empty.name1->hasFocus());
}

TEST_F(LoginFixture, ExitAndThirdFailureRequestTheEnd)
{
    testsupport::testApplication();
    {
        Tadmin dialog(controller);
        dialog.show();
        dialog.BitBtn2->click();
        EXPECT_TRUE(dialog.endRequested());
        // Exit ends the program without counting as a login attempt.
        EXPECT_EQ(controller.attempts(), 0);
    }
    Tadmin dialog(controller);
    dialog.show();
    for (int i = 0; i < 3; ++i) {
        dialog.pass1->setText("nope");
        dialog.BitBtn1->click();
    }
    EXPECT_TRUE(dialog.endRequested());
    // Three failed clicks show the message only twice, the same rule the controller follows
    // without a dialog.
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST(QuitQuestion, NoKeepsTheChequeWindowYesClosesIt)
{
    testsupport::testApplication();
    // Answers are taken from the answers list set before each close, so the first close gets No
    // and the second gets Yes.
    testsupport::ScopedRecordingUi dialogs;
    TForm1 window;
    window.show();
    dialogs.answers = {ui::Answer::No};
    // Answering No cancels the close: close() returns false and the window stays shown.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "您确定要退出管理系统吗？     ");
    EXPECT_EQ(dialogs.shown[0].caption, "确认");
    EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Question);
    EXPECT_EQ(dialogs.shown[0].buttons, ui::Buttons::YesNo);

    dialogs.answers = {ui::Answer::Yes};
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST(LoginShortcut, EveryClickRewritesTheLauncherInTheDesktopFolder)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that happen side by side from sharing one home
    // folder.
    const fs::path home = fs::temp_directory_path() / ("pemvora-login-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Desktop");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    // With no XDG_CONFIG_HOME set, the configuration is looked for under the new HOME rather than
    // under a folder the environment named.
    unsetenv("XDG_CONFIG_HOME");

    FakeOperators operators;
    testsupport::RecordingUi dialogs;
    desktop::FreedesktopShortcutWriter writer;
    LoginController login(operators, dialogs, writer, desktop::shortcutForThisProgram("/opt/pemvora/pemvora.png"));
    const fs::path launcher = home / "Desktop" / "Pemvora.desktop";
    for (const char* password : {"wrong", "579"}) {
        // The launcher is removed before each click, so finding it afterwards proves that this
        // click wrote it. A wrong password rewrites it too.
        fs::remove(launcher);
        login.logIn("admin", password);
        ASSERT_TRUE(fs::exists(launcher)) << "after the click with " << password;
        std::ifstream in(launcher);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The launcher's Exec line must name the running test binary in quotes, as /proc/self/exe
        // gives it, and its Path line must name that binary's folder.
        EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("Path=" + fs::read_symlink("/proc/self/exe").parent_path().string() + "\n"),
                  std::string::npos);
    }
    // The previous HOME is put back before the temporary home folder is removed.
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
}
