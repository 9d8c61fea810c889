#include "platform/icons/icons.h"

#include <QFile>
#include <QStringList>

namespace pemvora::icons {

namespace {

void useOurThemeAsFallback()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(QStringLiteral(":/icons"))) paths << QStringLiteral(":/icons");
        QIcon::setThemeSearchPaths(paths);
        // Names the desktop's theme (or its parents) lacks come from ours; with
        // no theme at all (a bare X server) ours is the theme.
        QIcon::setFallbackThemeName(QStringLiteral("pemvora"));
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("pemvora"));
        return true;
    }();
    (void)done;
}

// Our own drawing of `name`, when we have one.
QString ourDrawing(const QString& name)
{
    const QString file = QStringLiteral(":/icons/pemvora/scalable/actions/%1.svg").arg(name);
    return QFile::exists(file) ? file : QString();
}

} // namespace

QIcon themeIcon(const QString& name)
{
    useOurThemeAsFallback();
    // Names of our own ("pemvora-frame-top") are in no desktop theme. Looked up
    // there, they would come back as whatever the theme has for the name cut at
    // its last dash, down to "pemvora": the program's own icon, which the
    // installed package puts into the hicolor theme that every theme inherits.
    if (name.startsWith(QLatin1String("pemvora-")))
        if (const QString file = ourDrawing(name); !file.isEmpty()) return QIcon(file);
    return QIcon::fromTheme(name);
}

} // namespace pemvora::icons
