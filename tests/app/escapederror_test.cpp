// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// An error nobody expected, escaping a handler of a cheque window, under the
// guard the program installs its words into: a Chinese box saying what to do,
// with the error's own text (the engine's GBK made readable) on the last line;
// a window of the report engine keeps the locale's words.

#include "app/startup/escapederror.h"
#include "platform/text/gbk.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/uiservices.h"
#include "tests/support/recording_ui.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace pemvora::app {
namespace {

TEST(EscapedError, AChequeWindowsBoxIsChineseWithTheErrorOnTheDetailsLine)
{
    int argc = 1;
    char name[] = "pemvora-test";
    char* argv[] = {name, nullptr};
    ui::GuardedApplication guard(argc, argv);
    guard.setProgramErrorText(escapedErrorText);
    testsupport::ScopedRecordingUi ui;

    QWidget chequeWindow, preview;
    preview.setProperty(ui::kFollowsLocaleProperty, true);
    auto* save = new QPushButton("保存", &chequeWindow);
    auto* print = new QPushButton("Print", &preview);
    for (QPushButton* button : {save, print}) {
        QObject::connect(button, &QPushButton::clicked, [] { throw std::runtime_error(text::utf8ToGbk("找不到模板 carry.frf")); });
        button->window()->show();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(ui.errors.size(), 2u);
    const std::string& said = ui.errors[0];
    EXPECT_EQ(said.rfind("程序出错,刚才的操作没有完成!\n", 0), 0u) << said;
    EXPECT_NE(said.find("修改可能没有保存"), std::string::npos) << said;
    EXPECT_NE(said.find("重新启动本程序"), std::string::npos) << said;
    const std::string details = "\n\n详细信息:找不到模板 carry.frf";
    ASSERT_GE(said.size(), details.size());
    EXPECT_EQ(said.substr(said.size() - details.size()), details) << said;
    EXPECT_EQ(ui.errors[1], "The action could not be completed: 找不到模板 carry.frf");
}

} // namespace
} // namespace pemvora::app
