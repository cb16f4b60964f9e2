/*
 * Asks the desktop theme for the icon by the app's id, else uses the SVG built into the resources.
 */
#include "AppIcon.h"

QIcon AppIcon::icon()
{
    return QIcon::fromTheme(QStringLiteral("com.quenby.zarnova"), QIcon(QStringLiteral(":/icons/com.quenby.zarnova.svg")));
}
