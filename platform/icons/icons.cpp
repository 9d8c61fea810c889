#include "platform/icons/icons.h"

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

} // namespace

QIcon themeIcon(const QString& name)
{
    useOurThemeAsFallback();
    return QIcon::fromTheme(name);
}

} // namespace pemvora::icons
