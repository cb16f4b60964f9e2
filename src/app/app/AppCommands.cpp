#include "AppCommands.h"

#include <QGuiApplication>
#include <QScreen>

void AppCommands::setScenes(QQuickWindow *mainWindow, SceneFactory settingsWindow, SceneFactory panel)
{
    m_mainWindow = mainWindow;
    m_makeSettingsWindow = std::move(settingsWindow);
    m_makePanel = std::move(panel);
}

QQuickWindow *AppCommands::scene(QPointer<QQuickWindow> &window, const SceneFactory &make)
{
    if (!window && make)
        window = make();
    return window;
}

void AppCommands::bringForward(QQuickWindow *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
}

void AppCommands::openMainWindow()
{
    bringForward(m_mainWindow);
}

void AppCommands::openSettings()
{
    bringForward(scene(m_settingsWindow, m_makeSettingsWindow));
}

void AppCommands::togglePanel(QPoint anchor)
{
    if (!scene(m_panel, m_makePanel))
        return;
    if (m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    // Keep the whole panel on the screen that holds the anchor (the tray icon or the cursor).
    const QScreen *screen = m_panel->screen();
    if (QScreen *under = QGuiApplication::screenAt(anchor))
        screen = under;
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor, m_panel->size());
    QPoint topLeft(anchor.x() - m_panel->width() / 2, anchor.y());
    topLeft.setX(qBound(available.left(), topLeft.x(), available.right() - m_panel->width()));
    topLeft.setY(qBound(available.top(), topLeft.y(), available.bottom() - m_panel->height()));
    m_panel->setPosition(topLeft);
    bringForward(m_panel);
}

void AppCommands::quit()
{
    QCoreApplication::quit();
}
