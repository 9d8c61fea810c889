// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's language: English (the texts as written) unless the locale is
// Chinese, then our translation of the report engine and Qt's own. The cases
// run in order in one process: installed translators stay installed.

#include "platform/i18n/translations.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace pemvora::i18n {
namespace {

QString translate(const char* context, const char* source) { return QCoreApplication::translate(context, source); }

TEST(Translations, OtherLocalesKeepTheEnglishTexts)
{
    for (const char* name : {"C", "en_US", "de_DE", "ko_KR"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(installTranslations(QLocale(QString::fromLatin1(name))));
        EXPECT_EQ(translate("pemvora::report::PreviewCommands", "&Whole page"), QStringLiteral("&Whole page"));
        EXPECT_EQ(translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
    EXPECT_TRUE(wantsChinese(QLocale(QStringLiteral("zh_TW"))));
    EXPECT_TRUE(wantsChinese(QLocale(QStringLiteral("zh_CN"))));
}

TEST(Translations, AChineseLocaleTranslatesTheEngineQtAndTheCalendar)
{
    ASSERT_TRUE(installTranslations(QLocale(QStringLiteral("zh_CN"))));
    const struct {
        const char* context;
        const char* source;
        const char* chinese;
    } cases[] = {
        {"pemvora::report::PreviewCommands", "&Whole page", "整页(&W)"},
        {"pemvora::report::PreviewCommands", "&Page width", "页宽(&P)"},
        {"pemvora::report::PreviewCommands", "Scale", "缩放"},
        {"pemvora::report::TfrPreviewForm", "Preview", "打印预览"},
        {"pemvora::report::TfrPreviewSearchForm", "Find text", "查找文本"},
        {"pemvora::report::TfrDesignerForm", "&Page options...", "页面设置(&P)..."},
        {"pemvora::report::TfrPrintForm", "Print", "打印"},
        {"pemvora::report::TfrProgressForm", "Cancel", "取消"},
        {"pemvora::report::TextEditorWindow", "Text editor", "文本编辑器"},
        {"RunText", "Preparing report", "正在生成报表"},
        {"BandKind", "Page header", "页眉"},
        {"DesignerDocument", "Save changes to %1?", "保存对 %1 的修改吗？"},
        // No English left in a Chinese window: the designer's title, the
        // file type of a PDF, the virtual printer, a print without a printer.
        {"DesignerDocument", "Designer - %1", "报表设计器 - %1"},
        {"ExportFilter", "PDF file", "PDF 文件"},
        {"GuardedApplication", "The action could not be completed: %1", "操作未能完成:%1"},
        {"pemvora::report::PreviewCommands", "PDF file (*.pdf)", "PDF 文件 (*.pdf)"},
        {"pemvora::report::TfrPrintForm", "Virtual printer", "虚拟打印机"},
        // Qt's own, from its translations.
        {"QPlatformTheme", "Cancel", "取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(translate(c.context, c.source), QString::fromUtf8(c.chinese));
    }
    // A date box's calendar names months and days in Chinese.
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
}

} // namespace
} // namespace pemvora::i18n
