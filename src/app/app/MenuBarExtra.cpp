/*
 * Puts the app in the system tray: a context menu whose entries call AppCommands, and a primary
 * click that toggles the panel anchored under the icon.
 */
#include "MenuBarExtra.h"

#include "AppCommands.h"
#include "AppIcon.h"

#include <QCursor>

MenuBarExtra::MenuBarExtra(AppCommands &commands, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
{
    m_menu.addAction(tr("Zarnova Window"), &m_commands, &AppCommands::openMainWindow);
    m_menu.addAction(tr("Settings…"), &m_commands, &AppCommands::openSettings);
    m_menu.addSeparator();
    m_menu.addAction(tr("Quit Zarnova"), &m_commands, &AppCommands::quit);

    m_icon.setIcon(AppIcon::icon());
    m_icon.setToolTip(QStringLiteral("Zarnova"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &MenuBarExtra::activated);
    m_icon.show();
}

bool MenuBarExtra::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarExtra::activated(QSystemTrayIcon::ActivationReason reason)
{
    // Other activation reasons, such as the context click that opens the menu, are ignored here.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    const QRect geometry = m_icon.geometry();
    // Anchors at the bottom centre of the icon; when the tray reports no valid geometry, the
    // cursor position is used instead.
    const QPoint anchor = geometry.isValid() ? QPoint(geometry.center().x(), geometry.bottom()) : QCursor::pos();
    m_commands.togglePanel(anchor);
}
