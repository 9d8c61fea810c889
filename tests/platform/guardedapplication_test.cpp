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
    EXPECT_EQ(ui.errors[0], "操作未能完成:The character \"한\" (U+D55C) cannot be written in GBK");

    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);

    // Anything thrown, from any kind of event.
    QObject::connect(&working, &QPushButton::pressed, [] { throw 42; });
    QTest::keyClick(&working, Qt::Key_Space);
    EXPECT_EQ(worked, 2);
    ASSERT_EQ(ui.errors.size(), 2u);
    EXPECT_EQ(ui.errors[1], "操作未能完成:未知错误");
}

TEST(GuardedApplication, EngineErrorsInGbkAreShownReadably)
{
    EXPECT_EQ(ui::GuardedApplication::escapedErrorMessage(text::utf8ToGbk("找不到模板")), "操作未能完成:找不到模板");
    EXPECT_EQ(ui::GuardedApplication::escapedErrorMessage("disk full"), "操作未能完成:disk full");
}

} // namespace
