// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheque window over a fresh demo database, as the program opens it on
// 10 December 2026, with the operator's messages recorded; and text typed
// into a widget as an input method hands it over.

#include "app/lists/referencelists.h"
#include "app/windows/tform1.h"
#include "tests/app/datafixture.h"
#include "tests/support/qt_application.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pemvora::testsupport {

// Types text that has no key of its own (Chinese characters) into a widget,
// one UTF-16 unit at a time, a surrogate pair together (a lone one alone).
inline void typeText(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString unit(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) unit += text[++i];
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, unit);
        QApplication::sendEvent(w, &press);
    }
}

struct ChequeWindowFixture : ::testing::Test {
    data::testing::TempDir dir;
    ScopedRecordingUi ui;
    std::unique_ptr<data::TData> data;
    std::unique_ptr<app::ReferenceLists> lists;
    std::unique_ptr<app::TForm1> form;

    void SetUp() override
    {
        testApplication();
        const std::string path = dir.file("banck.mdb");
        data::writeChequeDatabase(path, {.demo = true});
        form = std::make_unique<app::TForm1>(nullptr, [] { return encodeDate(2026, 12, 10); });
        data = std::make_unique<data::TData>(path);
        lists = std::make_unique<app::ReferenceLists>(*data, ui);
        form->attach(*data, *lists, {});
    }
    void TearDown() override
    {
        form.reset();
        lists.reset();
        data.reset();
    }
    // Shows `w` as the active window.
    void showActive(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The texts of the messages shown so far.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui.shown) texts.push_back(m.text);
        return texts;
    }
};

} // namespace pemvora::testsupport
