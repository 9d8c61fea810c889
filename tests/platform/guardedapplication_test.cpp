// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The guard at the top of the event loop: an error that escapes a handler is
// shown in the error box, and the program goes on taking events.

#include "platform/text/gbk.h"
#include "platform/ui/guardedapplication.h"
#include "tests/support/recording_ui.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace pemvora;

namespace {

ui::GuardedApplication& application()
{
    static int argc = 1;
    static char name[] = "pemvora-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new ui::GuardedApplication(argc, argv);
    return *app;
}

TEST(GuardedApplication, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    application();
    testsupport::ScopedRecordingUi ui;
    QPushButton failing("打印"), working("保存");
    int worked = 0;
    QObject::connect(&failing, &QPushButton::clicked, [] {
        // What typing 한 into a box and printing once did.
        (void)text::fromQString(QString::fromUtf8("会议费한"));
    });
    QObject::connect(&working, &QPushButton::clicked, [&worked] { ++worked; });
    failing.show();
    working.show();

    QTest::mouseClick(&failing, Qt::LeftButton);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0],
              "The action could not be completed: The character \"한\" (U+D55C) cannot be written in GBK");

    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);

    // Anything thrown, from any kind of event.
    QObject::connect(&working, &QPushButton::pressed, [] { throw 42; });
    QTest::keyClick(&working, Qt::Key_Space);
    EXPECT_EQ(worked, 2);
    ASSERT_EQ(ui.errors.size(), 2u);
    EXPECT_EQ(ui.errors[1], "The action could not be completed: unknown error");
}

TEST(GuardedApplication, EngineErrorsInGbkAreShownReadably)
{
    const ui::GuardedApplication& app = application();
    EXPECT_EQ(app.escapedErrorMessage(text::utf8ToGbk("找不到模板"), nullptr),
              "The action could not be completed: 找不到模板");
    EXPECT_EQ(app.escapedErrorMessage("disk full", nullptr), "The action could not be completed: disk full");
}

// The program's own words go over its own windows; a window of the report
// engine, and what it owns, keeps the locale's.
TEST(GuardedApplication, TheProgramsWordsOverItsWindowsTheLocalesOverTheEngines)
{
    ui::GuardedApplication& app = application();
    app.setProgramErrorText([](const std::string& what) { return "程序出错\n\n详细信息:" + what; });
    testsupport::ScopedRecordingUi ui;
    QWidget programWindow, engineWindow;
    engineWindow.setProperty(ui::kFollowsLocaleProperty, true);
    auto* inProgram = new QPushButton("保存", &programWindow);
    auto* inEngine = new QPushButton("Print", &engineWindow);
    QWidget ownedDialog(&engineWindow, Qt::Dialog);
    auto* inOwned = new QPushButton("OK", &ownedDialog);
    struct Case {
        const char* name;
        QPushButton* button;
        std::string said;
    };
    const Case cases[] = {
        {"the program's window", inProgram, "程序出错\n\n详细信息:找不到模板"},
        {"the engine's window", inEngine, "The action could not be completed: 找不到模板"},
        {"a dialog the engine's window owns", inOwned, "The action could not be completed: 找不到模板"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine's errors carry GBK text.
        QObject::connect(c.button, &QPushButton::clicked, [] { throw std::runtime_error(text::utf8ToGbk("找不到模板")); });
        c.button->window()->show();
        const std::size_t before = ui.errors.size();
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(ui.errors.size(), before + 1);
        EXPECT_EQ(ui.errors.back(), c.said);
    }
    app.setProgramErrorText({});
}

} // namespace
