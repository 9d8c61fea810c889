// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The Qt message boxes' buttons: the cheque program's speak Chinese whatever
// the locale (the tests run in the C locale, where Qt's own texts are
// English); a box over a window of the report engine, or over a window that
// one owns, speaks the locale's language as the window does.

#include "platform/ui/qtuiservices.h"
#include "tests/support/qt_application.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pemvora::ui {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Runs `show`, which opens a modal box; reads the box's button texts, left to
// right, and closes it with Esc.
QStringList buttonsOf(const std::function<void()>& show)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        const QDialogButtonBox* buttons = box->findChild<QDialogButtonBox*>();
        QList<QAbstractButton*> list = buttons ? buttons->buttons() : QList<QAbstractButton*>();
        std::sort(list.begin(), list.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        for (const QAbstractButton* b : list) texts << b->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    show();
    return texts;
}

TEST(QtUiServices, TheChequeProgramsBoxesSpeakChineseAndTheEnginesWindowsTheLocale)
{
    testsupport::testApplication();
    QWidget chequeWindow;
    QWidget engineWindow;
    engineWindow.setProperty(kFollowsLocaleProperty, true);
    QWidget ownedByTheEngine(&engineWindow, Qt::Dialog);
    const struct Case {
        const char* what;
        ProgramLanguage language;
        QWidget* over;
        std::function<void(QtUiServices&)> show;
        QStringList texts;   // as sorted by QDialogButtonBox's layout, left to right
    } cases[] = {
        {"question", ProgramLanguage::Chinese, &chequeWindow,
         [](QtUiServices& s) { s.message("保存吗?", "提示", Icon::Question, Buttons::YesNoCancel); },
         {u("是(&Y)"), u("否(&N)"), u("取消")}},
        {"yes or no", ProgramLanguage::Chinese, &chequeWindow,
         [](QtUiServices& s) { s.message("删除吗?", "确认", Icon::Question, Buttons::YesNo); },
         {u("是(&Y)"), u("否(&N)")}},
        {"message", ProgramLanguage::Chinese, &chequeWindow,
         [](QtUiServices& s) { s.message("已保存!", "提示", Icon::Information, Buttons::Ok); }, {u("确定")}},
        {"ok or cancel", ProgramLanguage::Chinese, &chequeWindow,
         [](QtUiServices& s) { s.message("继续吗?", "提示", Icon::Question, Buttons::OkCancel); },
         {u("确定"), u("取消")}},
        {"error", ProgramLanguage::Chinese, &chequeWindow, [](QtUiServices& s) { s.error("数据库无法打开"); },
         {u("确定")}},
        {"input", ProgramLanguage::Chinese, &chequeWindow, [](QtUiServices& s) { s.input("导出", "文件名:", "a"); },
         {u("确定"), u("取消")}},
        {"password", ProgramLanguage::Chinese, &chequeWindow,
         [](QtUiServices& s) { s.password("数据库服务器", "密码:"); }, {u("确定"), u("取消")}},
        {"over the engine", ProgramLanguage::Chinese, &engineWindow,
         [](QtUiServices& s) { s.message("Remove this page?", "Confirm", Icon::Question, Buttons::YesNo); },
         {"&Yes", "&No"}},
        {"over a dialog of the engine", ProgramLanguage::Chinese, &ownedByTheEngine,
         [](QtUiServices& s) { s.message("Saved", "Designer", Icon::Information, Buttons::Ok); }, {"OK"}},
        {"a program of the locale", ProgramLanguage::Locale, &chequeWindow,
         [](QtUiServices& s) { s.message("Save?", "Designer", Icon::Question, Buttons::YesNoCancel); },
         {"&Yes", "&No", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.over->show();
        QApplication::setActiveWindow(c.over);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.over));
        QtUiServices services(c.language);
        EXPECT_EQ(buttonsOf([&] { c.show(services); }), c.texts);
        c.over->hide();
    }
}

// The Chinese 是 and 否 answer to Y and N, as the locale's Yes and No do.
TEST(QtUiServices, ChineseYesAndNoAnswerToTheirKeys)
{
    testsupport::testApplication();
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QtUiServices services(ProgramLanguage::Chinese);
    for (const auto& [key, answer] : {std::pair{Qt::Key_Y, Answer::Yes}, std::pair{Qt::Key_N, Answer::No}}) {
        QTimer::singleShot(0, [key = key] { QTest::keyClick(QApplication::activeModalWidget(), key); });
        EXPECT_EQ(services.message("保存吗?", "提示", Icon::Question, Buttons::YesNoCancel), answer);
    }
}

// Enter answers the default button: 是, but 否 for a question whose 是 throws something away.
TEST(QtUiServices, EnterAnswersNoWhereNoIsTheDefault)
{
    testsupport::testApplication();
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QtUiServices services(ProgramLanguage::Chinese);
    for (const auto& [buttons, answer] : {std::pair{Buttons::YesNo, Answer::Yes}, std::pair{Buttons::YesNoCancel, Answer::Yes},
                                          std::pair{Buttons::YesNoDefaultNo, Answer::No}}) {
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
        EXPECT_EQ(services.message("放弃吗?", "提示", Icon::Question, buttons), answer);
    }
}

} // namespace
} // namespace pemvora::ui
