/*
 * Table-driven tests of detectDesktop, which turns a DesktopSession (an environment map, a
 * callback asking whether plasmashell is on the session bus, and a sandbox flag) into a
 * DetectedDesktop kind and display name. Each row sets only the variables it gives, so a case sees
 * exactly the environment it names. The rows fix the precedence: a sandbox beats any declared
 * desktop, XDG_CURRENT_DESKTOP is read before DESKTOP_SESSION and XDG_SESSION_DESKTOP, and
 * KDE_FULL_SESSION, SWAYSOCK or the bus can decide when no name does. Unknown names end as bare
 * X11, or as another Wayland desktop when the session is Wayland.
 */
#include "DesktopDetection.h"

#include <QTest>

// Lets DesktopKind be a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(DesktopKind)

class DesktopDetectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detects_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("desktopSession");
        QTest::addColumn<QString>("sessionDesktop");
        QTest::addColumn<QString>("kdeFullSession");
        QTest::addColumn<QString>("swaySocket");
        QTest::addColumn<bool>("plasmaShellOnBus");
        QTest::addColumn<bool>("sandboxed");
        QTest::addColumn<DesktopKind>("kind");
        QTest::addColumn<QString>("name");

        // A default QString is null, so `set` skips it and the variable stays unset; an empty
        // literal would instead be inserted as an empty value.
        const QString none;
        QTest::newRow("GNOME") << "GNOME" << none << none << none << none << false << false << DesktopKind::gnome << "GNOME";
        // The unrecognised "ubuntu" entry is passed over and the next entry decides.
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << none << none << none << none << false << false << DesktopKind::gnome << "GNOME";
        // Budgie gets GNOME's kind but keeps its own name, so the name comes from the first
        // recognised entry in the colon list.
        QTest::newRow("Budgie before GNOME") << "Budgie:GNOME" << none << none << none << none << false << false << DesktopKind::gnome << "Budgie";
        QTest::newRow("Pantheon") << "Pantheon" << none << none << none << none << false << false << DesktopKind::gnome << "Pantheon";
        QTest::newRow("Cinnamon") << "X-Cinnamon" << none << none << none << none << false << false << DesktopKind::cinnamon << "Cinnamon";
        QTest::newRow("MATE") << "MATE" << none << none << none << none << false << false << DesktopKind::mate << "MATE";
        QTest::newRow("Plasma") << "KDE" << none << none << none << none << false << false << DesktopKind::plasma << "KDE Plasma";
        QTest::newRow("XFCE") << "XFCE" << none << none << none << none << false << false << DesktopKind::xfce << "XFCE";
        QTest::newRow("sway by name") << "sway" << none << none << none << none << false << false << DesktopKind::sway << "sway";
        // Matching ignores case, yet the name reported is the canonical "GNOME".
        QTest::newRow("case does not matter") << "gnome" << none << none << none << none << false << false << DesktopKind::gnome << "GNOME";
        QTest::newRow("session name variant") << none << "gnome-xorg" << none << none << none << false << false << DesktopKind::gnome << "GNOME";
        // A path is matched by its last component, here "plasma".
        QTest::newRow("session as a path") << none << "/usr/share/xsessions/plasma" << none << none << none << false << false << DesktopKind::plasma << "KDE Plasma";
        QTest::newRow("session desktop") << none << none << "xfce" << none << none << false << false << DesktopKind::xfce << "XFCE";
        // An unknown XDG_CURRENT_DESKTOP does not stop detection; DESKTOP_SESSION is still
        // consulted.
        QTest::newRow("unknown name, then a known session") << "i3" << "mate" << none << none << none << false << false << DesktopKind::mate << "MATE";
        QTest::newRow("KDE full session") << none << none << none << "true" << none << false << false << DesktopKind::plasma << "KDE Plasma";
        QTest::newRow("plasmashell on the bus") << none << none << none << none << none << true << false << DesktopKind::plasma << "KDE Plasma";
        QTest::newRow("sway socket") << none << none << none << none << "/run/user/1000/sway-ipc.sock" << false << false << DesktopKind::sway << "sway";
        QTest::newRow("sandbox wins over the host's desktop") << "GNOME" << none << none << none << none << false << true << DesktopKind::portal << "the desktop portal";
        // An unrecognised name with no Wayland hint is bare X11, and the name folds the declared
        // desktop in as "i3 on X11".
        QTest::newRow("window manager on X11") << "i3" << none << none << none << none << false << false << DesktopKind::bareX11 << "i3 on X11";
        // With nothing declared at all, the name is plain "X11".
        QTest::newRow("nothing declared") << none << none << none << none << none << false << false << DesktopKind::bareX11 << "X11";
    }

    void detects()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(QString, desktopSession);
        QFETCH(QString, sessionDesktop);
        QFETCH(QString, kdeFullSession);
        QFETCH(QString, swaySocket);
        QFETCH(bool, plasmaShellOnBus);
        QFETCH(bool, sandboxed);
        QFETCH(DesktopKind, kind);
        QFETCH(QString, name);

        DesktopSession session;
        // Inserts only non-null values, so null row cells leave the variable absent.
        const auto set = [&](const char *variable, const QString &value) {
            if (!value.isNull())
                session.environment.insert(QLatin1String(variable), value);
        };
        set("XDG_CURRENT_DESKTOP", currentDesktop);
        set("DESKTOP_SESSION", desktopSession);
        set("XDG_SESSION_DESKTOP", sessionDesktop);
        set("KDE_FULL_SESSION", kdeFullSession);
        set("SWAYSOCK", swaySocket);
        // The callback just replays the row's flag; detectDesktop decides whether to call it.
        session.plasmaShellOnBus = [plasmaShellOnBus] { return plasmaShellOnBus; };
        session.sandboxed = sandboxed;

        // The extra parentheses keep the comma in the braced initializer from splitting QCOMPARE's
        // arguments.
        QCOMPARE(detectDesktop(session), (DetectedDesktop{kind, name}));
    }

    // XWayland's root window is never shown on a Wayland desktop: an unknown one must not be taken
    // for bare X11, whose root picture would "succeed" unseen.
    void waylandSessions_data()
    {
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("swaySocket");
        QTest::addColumn<DesktopKind>("kind");
        QTest::addColumn<QString>("name");

        const QString none;
        // WAYLAND_DISPLAY plus session type "wayland" marks an unknown compositor as otherWayland
        // under its declared name.
        QTest::newRow("Hyprland") << "Hyprland" << "wayland-1" << "wayland" << none << DesktopKind::otherWayland << "Hyprland";
        // Session type "wayland" alone is enough, with no WAYLAND_DISPLAY.
        QTest::newRow("river, by the session type alone") << "river" << none << "wayland" << none << DesktopKind::otherWayland << "river";
        // WAYLAND_DISPLAY alone is enough, and with no name the desktop is called "Wayland".
        QTest::newRow("a compositor that declares nothing") << none << "wayland-0" << none << none << DesktopKind::otherWayland << "Wayland";
        QTest::newRow("GNOME on Wayland") << "GNOME" << "wayland-0" << "wayland" << none << DesktopKind::gnome << "GNOME";
        QTest::newRow("LXQt on Wayland") << "LXQt" << "wayland-0" << "wayland" << none << DesktopKind::lxqt << "LXQt";
        // SWAYSOCK identifies sway even without a declared name.
        QTest::newRow("sway by its socket") << none << "wayland-1" << "wayland" << "/run/user/1000/sway-ipc.sock" << DesktopKind::sway << "sway";
        // The same unknown name under session type "x11" is bare X11, not otherWayland.
        QTest::newRow("Hyprland's X11 session stays X11") << "Hyprland" << none << "x11" << none << DesktopKind::bareX11 << "Hyprland on X11";
        QTest::newRow("LXDE") << "LXDE" << none << "x11" << none << DesktopKind::lxde << "LXDE";
    }
    void waylandSessions()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, swaySocket);
        QFETCH(DesktopKind, kind);
        QFETCH(QString, name);

        DesktopSession session;
        const auto set = [&](const char *variable, const QString &value) {
            if (!value.isNull())
                session.environment.insert(QLatin1String(variable), value);
        };
        set("XDG_CURRENT_DESKTOP", currentDesktop);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("XDG_SESSION_TYPE", sessionType);
        set("SWAYSOCK", swaySocket);

        QCOMPARE(detectDesktop(session), (DetectedDesktop{kind, name}));
    }

    void busAskedOnlyWhenTheEnvironmentDoesNotTell()
    {
        DesktopSession session;
        session.environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        // qFatal aborts the whole run if the callback is invoked; the unreachable return only
        // gives the lambda its bool type.
        session.plasmaShellOnBus = [] {
            qFatal("the session bus was asked");
            return true;
        };
        QCOMPARE(detectDesktop(session).kind, DesktopKind::gnome);
    }

    void flatpakIdMeansSandboxed()
    {
        DesktopSession session;
        // Only FLATPAK_ID is set and `sandboxed` stays at its default, yet the result is portal
        // despite KDE being declared.
        session.environment.insert(QStringLiteral("FLATPAK_ID"), QStringLiteral("com.quenby.zarnova"));
        session.environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        QCOMPARE(detectDesktop(session).kind, DesktopKind::portal);
    }
};

QTEST_GUILESS_MAIN(DesktopDetectionTest)
#include "tst_desktopdetection.moc"
