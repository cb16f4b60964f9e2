#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class AuthService;
class LibraryService;
class Notifier;
class StoreService;
class WallpaperController;

// The tray panel's quick actions as the desktop entry offers them too ("Actions=" there), so
// desktops without a tray keep them. They run in the running instance or in a start of their
// own that opens no window; either way a notification tells how it went.
class DesktopActions
{
public:
    enum class Action { lucky, previous };

    static inline const QString signInPrompt = QStringLiteral("Sign in from the main window to set your wallpapers.");

    // The names the desktop entry declares, in its order.
    static QStringList names();
    static std::optional<Action> fromName(const QString &name);
    // The panel row's title, which the notification repeats.
    static QString title(Action action);

    DesktopActions(AuthService &auth, StoreService &store, LibraryService &library, WallpaperController &wallpaper,
                   Notifier &notifier);

    // Waits for what the action needs (the stored session, the catalog, the library), runs it
    // and posts its outcome. Never throws.
    QCoro::Task<> run(Action action);

private:
    QCoro::Task<QString> feelLucky();
    QCoro::Task<QString> setPreviousWallpaper();

    AuthService &m_auth;
    StoreService &m_store;
    LibraryService &m_library;
    WallpaperController &m_wallpaper;
    Notifier &m_notifier;
};
