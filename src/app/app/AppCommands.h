#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

// The menu commands and scene switching that every window, the tray and the panel share.
class AppCommands : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes a scene's window the first time it is asked for.
    using SceneFactory = std::function<QQuickWindow *()>;

    // The settings window and the panel are made on first use: no start-up pays for them.
    void setScenes(QQuickWindow *mainWindow, SceneFactory settingsWindow, SceneFactory panel);

    Q_INVOKABLE void openMainWindow();
    Q_INVOKABLE void openSettings();
    // Shows the panel near `anchor` (screen coordinates), or hides it when it is showing.
    Q_INVOKABLE void togglePanel(QPoint anchor);
    Q_INVOKABLE void quit();

private:
    static void bringForward(QQuickWindow *window);
    static QQuickWindow *scene(QPointer<QQuickWindow> &window, const SceneFactory &make);

    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    QPointer<QQuickWindow> m_panel;
    SceneFactory m_makeSettingsWindow;
    SceneFactory m_makePanel;
};
