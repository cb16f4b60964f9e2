/*
 * Decides which desktop runs from a snapshot of the session. current copies the relevant
 * environment variables and checks the Flatpak marker file. It leaves the plasmashell bus query in
 * a lambda, so the query is run only if needed. detectDesktop walks that snapshot through a fixed
 * order of hints. The names a session declares, colon-separated, are matched against a table in
 * priority order. The first name that matches nothing is kept so the Wayland or X11 fallback can
 * still name the desktop for the user.
 */
#include "DesktopDetection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <array>

namespace {

// One table row: kind picks how pictures are set, name is what the user is shown.
struct KnownDesktop
{
    const char *token;  // as sessions spell it, lower case; "token-anything" matches too
    DesktopKind kind;
    const char *name;
};

// Budgie, Pantheon and Unity declare GNOME too ("Budgie:GNOME"): their own names come first.
constexpr std::array knownDesktops{
    KnownDesktop{"budgie", DesktopKind::gnome, "Budgie"},
    KnownDesktop{"pantheon", DesktopKind::gnome, "Pantheon"},
    KnownDesktop{"unity", DesktopKind::gnome, "Unity"},
    KnownDesktop{"x-cinnamon", DesktopKind::cinnamon, "Cinnamon"},
    KnownDesktop{"cinnamon", DesktopKind::cinnamon, "Cinnamon"},
    KnownDesktop{"mate", DesktopKind::mate, "MATE"},
    KnownDesktop{"gnome", DesktopKind::gnome, "GNOME"},
    KnownDesktop{"ubuntu", DesktopKind::gnome, "GNOME"},
    KnownDesktop{"kde", DesktopKind::plasma, "KDE Plasma"},
    KnownDesktop{"plasma", DesktopKind::plasma, "KDE Plasma"},
    KnownDesktop{"plasmawayland", DesktopKind::plasma, "KDE Plasma"},
    KnownDesktop{"plasmax11", DesktopKind::plasma, "KDE Plasma"},
    KnownDesktop{"xfce", DesktopKind::xfce, "XFCE"},
    KnownDesktop{"xfce4", DesktopKind::xfce, "XFCE"},
    KnownDesktop{"xubuntu", DesktopKind::xfce, "XFCE"},
    KnownDesktop{"lxqt", DesktopKind::lxqt, "LXQt"},
    KnownDesktop{"lxde", DesktopKind::lxde, "LXDE"},
    KnownDesktop{"sway", DesktopKind::sway, "sway"},
};

QStringList tokensOf(const QString &value)
{
    QStringList tokens;
    for (const QString &part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // DESKTOP_SESSION is sometimes a path to the session file.
        const QString token = part.section(QLatin1Char('/'), -1).trimmed().toLower();
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

bool matches(const QString &token, const KnownDesktop &known)
{
    const QString key = QLatin1String(known.token);
    // Example: "gnome-xorg" matches the "gnome" row, "gnomeshell" does not; this is why
    // "x-cinnamon" needs its own row.
    return token == key || token.startsWith(key + QLatin1Char('-'));
}

} // namespace

DesktopSession DesktopSession::current()
{
    DesktopSession session;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP",
                             "KDE_FULL_SESSION", "SWAYSOCK", "FLATPAK_ID", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
        const QString key = QLatin1String(name);
        if (environment.contains(key))
            session.environment.insert(key, environment.value(key));
    }
    session.sandboxed = QFileInfo::exists(QStringLiteral("/.flatpak-info"));
    // Deferred in a lambda so the bus is queried only when detectDesktop reaches the KDE check.
    session.plasmaShellOnBus = [] {
        const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(QStringLiteral("org.kde.plasmashell")).value();
    };
    return session;
}

DetectedDesktop detectDesktop(const DesktopSession &session)
{
    const auto variable = [&](const char *name) { return session.environment.value(QLatin1String(name)); };

    // A sandbox outranks every other hint, whatever desktop names the session declares.
    if (session.sandboxed || !variable("FLATPAK_ID").isEmpty())
        return {DesktopKind::portal, QStringLiteral("the desktop portal")};

    QString firstUnknown;
    // Variables are tried in this order, and within one variable the table's order beats the
    // tokens' order. Example: "GNOME:Budgie" reaches the Budgie row before the GNOME row and so
    // gives Budgie.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP"}) {
        const QStringList tokens = tokensOf(variable(name));
        for (const KnownDesktop &known : knownDesktops) {
            for (const QString &token : tokens) {
                if (matches(token, known))
                    return {known.kind, QLatin1String(known.name)};
            }
        }
        // Keeps the first name from the first variable that had any token, in its original case
        // and without a path. Example: XDG_CURRENT_DESKTOP=Hyprland keeps "Hyprland".
        if (firstUnknown.isEmpty() && !tokens.isEmpty())
            firstUnknown = variable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0).section(QLatin1Char('/'), -1);
    }

    // The bus is asked only when KDE_FULL_SESSION is not "true", by the short-circuit.
    if (variable("KDE_FULL_SESSION").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || session.plasmaShellOnBus())
        return {DesktopKind::plasma, QStringLiteral("KDE Plasma")};
    if (!variable("SWAYSOCK").isEmpty())
        return {DesktopKind::sway, QStringLiteral("sway")};
    // Either hint marks Wayland; the name is the unmatched desktop name, such as "Hyprland", when
    // one was seen, or plain "Wayland".
    if (!variable("WAYLAND_DISPLAY").isEmpty()
        || variable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return {DesktopKind::otherWayland, firstUnknown.isEmpty() ? QStringLiteral("Wayland") : firstUnknown};
    // Example: DESKTOP_SESSION=i3 gives "i3 on X11".
    if (!firstUnknown.isEmpty())
        return {DesktopKind::bareX11, firstUnknown + QStringLiteral(" on X11")};
    return {DesktopKind::bareX11, QStringLiteral("X11")};
}
