/*
 * Maps the desktop entry's action names to actions and runs them against the app's services. A
 * fixed table pairs each Action with its command-line name and title and is indexed by the enum's
 * value. run awaits feelLucky or setPreviousWallpaper, logs the outcome text and posts it as a
 * notification under the action's title. feelLucky first waits for the stored session, the catalog
 * and, if it never synced, the library, and only then picks from the wallpapers the user may
 * shuffle.
 */
#include "DesktopActions.h"

#include "AuthService.h"
#include "LibraryScreenModel.h"
#include "LibraryService.h"
#include "Log.h"
#include "Membership.h"
#include "Notifier.h"
#include "StoreService.h"
#include "WallpaperController.h"

#include <QCoroSignal>

#include <array>
#include <utility>

namespace {

struct ActionName {
    DesktopActions::Action action;
    const char *name;
    const char *title;
};

// Entries stay in enum order: nameOf and title index this array by the enum's numeric value, so
// lucky is 0 and previous is 1.
constexpr std::array actionNames{
    ActionName{DesktopActions::Action::lucky, "lucky", "I’m Feeling Lucky"},
    ActionName{DesktopActions::Action::previous, "previous", "Set Previous Wallpaper"},
};

const char *nameOf(DesktopActions::Action action)
{
    return actionNames[std::size_t(action)].name;
}

}

QStringList DesktopActions::names()
{
    QStringList names;
    for (const ActionName &entry : actionNames)
        names << QString::fromLatin1(entry.name);
    return names;
}

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<DesktopActions::Action> DesktopActions::fromName(const QString &name)
{
    for (const ActionName &entry : actionNames) {
        if (name == QLatin1String(entry.name))
            return entry.action;
    }
    return std::nullopt;
}

QString DesktopActions::title(Action action)
{
    return QString::fromUtf8(actionNames[std::size_t(action)].title);
}

DesktopActions::DesktopActions(AuthService &auth, StoreService &store, LibraryService &library,
                               WallpaperController &wallpaper, Notifier &notifier)
    : m_auth(auth)
    , m_store(store)
    , m_library(library)
    , m_wallpaper(wallpaper)
    , m_notifier(notifier)
{
}

QCoro::Task<> DesktopActions::run(Action action)
{
    qCInfo(Log::app, "desktop action %s", nameOf(action));
    QString outcome;
    // Any action other than lucky runs setPreviousWallpaper.
    if (action == Action::lucky)
        outcome = co_await feelLucky();
    else
        outcome = co_await setPreviousWallpaper();
    qCInfo(Log::app, "desktop action %s: %s", nameOf(action), qUtf8Printable(outcome));
    m_notifier.post(title(action), outcome);
}

QCoro::Task<QString> DesktopActions::feelLucky()
{
    // A start of its own knows nothing yet: neither who is signed in, nor the catalog, nor what
    // they own. The running instance usually knows all three already.
    if (!m_auth.hasReadStoredSession())
        co_await qCoro(&m_auth, &AuthService::storedSessionRead);
    // Signed out, no catalog or library work starts and the prompt becomes the notification's
    // text.
    if (!m_auth.isSignedIn())
        co_return signInPrompt;
    // QCoro tasks start eagerly, so the catalog load and the library sync both begin here before
    // either is awaited.
    QCoro::Task<> catalog = m_store.loadIfNeeded();
    // A valid lastSyncedAt means the library synced at least once, and then no new sync starts.
    QCoro::Task<> library = m_library.lastSyncedAt().isValid() ? QCoro::Task<>() : m_library.sync();
    co_await catalog;
    // A load the main window started is not started again, but it must be waited for.
    while (m_store.isLoading())
        co_await qCoro(&m_store, &StoreService::isLoadingChanged);
    if (!library.isReady())
        co_await library;

    // The pool is built from the catalog, the owned ids and the membership derived from the
    // subscription.
    const QList<Wallpaper> pool = luckyPool(m_store.wallpapers(), m_library.ownedWallpaperIDs(),
                                            membershipOf(m_library.subscription()));
    // With nothing to pick from because a load failed, say that rather than "nothing to shuffle".
    if (pool.isEmpty()) {
        // A store error wins over a sync error; with neither, the empty pool still goes to
        // surpriseMe and its outcome text is returned.
        if (const auto error = m_store.loadError())
            co_return *error;
        if (const auto error = m_library.syncError())
            co_return *error;
    }
    co_await m_wallpaper.surpriseMe(pool);
    // The controller's last outcome text becomes the notification body, for success and failure
    // alike.
    co_return m_wallpaper.lastOutcomeText();
}

QCoro::Task<QString> DesktopActions::setPreviousWallpaper()
{
    co_await m_wallpaper.setPreviousWallpaper();
    co_return m_wallpaper.lastOutcomeText();
}
