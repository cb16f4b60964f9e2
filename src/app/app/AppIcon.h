#pragma once

#include <QIcon>

// The app's icon for its windows and its tray icon: the installed theme icon, so the desktop
// may name it, else the copy built into the app.
namespace AppIcon {
QIcon icon();
}
