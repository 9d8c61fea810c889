#pragma once
// Toolbar icons by freedesktop name: the desktop's icon theme when it has the
// name, otherwise our own drawings (resources, theme "pemvora"), so that the
// toolbars show pictures on any desktop and with no theme at all.

#include <QIcon>
#include <QString>

namespace pemvora::icons {

// The icon of `name` ("document-open", "edit-cut", "pemvora-frame-top", ...);
// names of our own ("pemvora-...") are always our drawings.
QIcon themeIcon(const QString& name);

} // namespace pemvora::icons
