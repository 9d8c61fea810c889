// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The designer's and the preview's tool icons on a desktop whose icon theme
// holds the program's own icon, as the installed package puts it into hicolor
// (the theme every theme inherits): each tool shows its own picture, never the
// program's icon that the theme's look-up of "pemvora-frame-top" falls back to
// by cutting the name at its dashes. The theme is a fake one in a folder of the
// test, on XDG_DATA_DIRS before the application starts; its "pemvora" icon is
// a plain red square. Run on X (xvfb-run), as the program runs.

#include "tests/report/designer/cheque_template.h"
#include "tests/support/qt_application.h"

#include "platform/icons/icons.h"
#include "report/designer/designer_form.h"
#include "report/engine/run_control.h"
#include "report/model/engine_context.h"
#include "report/preview/preview_widgets.h"
#include "report/printer/printer_backend.h"
#include "report/printer/printing_context.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pemvora::report::test {
namespace {

constexpr QRgb kOurAppIcon = qRgb(255, 0, 0);

// A hicolor theme holding only the program's icon, on the icon search path,
// then the application, with hicolor as the desktop's theme.
QApplication& applicationWithInstalledAppIcon()
{
    static QTemporaryDir data;
    static QApplication& app = [] () -> QApplication& {
        const QString theme = data.path() + QStringLiteral("/icons/hicolor");
        QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
        QFile index(theme + QStringLiteral("/index.theme"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
        index.close();
        QImage icon(48, 48, QImage::Format_RGB32);
        icon.fill(kOurAppIcon);
        EXPECT_TRUE(icon.save(theme + QStringLiteral("/48x48/apps/pemvora.png")));
        ::setenv("XDG_DATA_DIRS", data.path().toLocal8Bit().constData(), 1);
        QApplication& made = testsupport::testApplication();
        QIcon::setThemeName(QStringLiteral("hicolor"));
        return made;
    }();
    return app;
}

bool isTheAppIcon(const QIcon& icon)
{
    const QImage image = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kOurAppIcon) return false;
    return true;
}

// Every tool button of the window that shows a picture: its own, not the app icon.
int expectOwnPictures(const QWidget& window)
{
    int pictures = 0;
    for (const QToolButton* button : window.findChildren<QToolButton*>()) {
        const QIcon icon = button->icon();
        if (icon.isNull()) continue;
        ++pictures;
        EXPECT_FALSE(isTheAppIcon(icon)) << button->toolTip().toStdString() << " shows the program's icon";
    }
    return pictures;
}

TEST(ToolbarIcons, TheDesktopThemeAloneGivesOurNamesTheProgramsIcon)
{
    applicationWithInstalledAppIcon();
    // The theme's own look-up of a name of ours ends at the program's icon:
    // the case the tools must not fall into.
    EXPECT_TRUE(isTheAppIcon(QIcon::fromTheme(QStringLiteral("pemvora-frame-top"))));
    EXPECT_FALSE(isTheAppIcon(icons::themeIcon(QStringLiteral("pemvora-frame-top"))));
}

TEST(ToolbarIcons, EveryDesignerAndPreviewToolShowsItsOwnPicture)
{
    applicationWithInstalledAppIcon();
    QStandardPaths::setTestModeEnabled(true);
    resetEngine();
    resetPrinting(std::make_unique<VirtualPrinterBackend>());
    TfrReport report;
    buildChequeTemplate(report);
    {
        TfrDesignerForm designer(report);
        const int pictures = expectOwnPictures(designer);
        // The frame lines, text places, tools, alignment and the standard ones.
        EXPECT_GE(pictures, 40);
        designer.document().setModified(false);
    }
    TfrPreviewForm preview(report);
    EXPECT_GE(expectOwnPictures(preview), 6);
}

} // namespace
} // namespace pemvora::report::test
