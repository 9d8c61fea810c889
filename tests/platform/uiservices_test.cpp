// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/uiservices.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

using namespace pemvora;
using pemvora::testsupport::RecordingUi;

// The test expects no services to be set, as at the start of the process. Each button set then
// answers with its refusing choice, and Ok alone answers Ok.
TEST(UiServices, WithoutAScreenMessagesGoToStandardErrorAndQuestionsDoNothing)
{
    struct Case {
        ui::Buttons buttons;
        ui::Answer answer;
    };
    const Case cases[] = {
        {ui::Buttons::Ok, ui::Answer::Ok},
        {ui::Buttons::OkCancel, ui::Answer::Cancel},
        {ui::Buttons::YesNo, ui::Answer::No},
        {ui::Buttons::YesNoCancel, ui::Answer::Cancel},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ui::services().message("Save the cheque?", "提示", ui::Icon::Question, c.buttons), c.answer);
        // The line is the title, a colon and a space, then the text; neither the icon nor the
        // buttons appear in it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "提示: Save the cheque?\n");
    }
    testing::internal::CaptureStderr();
    ui::services().error("Cannot open the database");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open the database\n");
    // No password can be asked for, so the answer is an empty optional rather than an empty
    // string.
    EXPECT_EQ(ui::services().password("Password", "Enter password"), std::nullopt);
}

TEST(UiServices, InstalledServicesGoBeforeTheProgramsAndLeaveThemInForce)
{
    RecordingUi program, test;
    ui::setProgramServices(&program);
    ui::services().error("one");
    ui::installServices(&test);
    ui::services().error("two");
    // Removing the installed services with nullptr lets the program's services, which are still
    // set, take messages again: "one" and "three" reach program, and only "two" reaches test.
    ui::installServices(nullptr);
    ui::services().error("three");
    // With neither set, errors fall back to standard error.
    ui::setProgramServices(nullptr);
    testing::internal::CaptureStderr();
    ui::services().error("four");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "four\n");

    EXPECT_EQ(program.errors, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(test.errors, std::vector<std::string>{"two"});
}
