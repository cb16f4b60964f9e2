/*
 * Integration tests of the XFCE backend against a live xfconfd on a private session bus and a real
 * X server. Helpers drive xfconf-query on the xfce4-desktop channel: seedFirstStart() wipes
 * /backdrop and writes three properties for each workspace of the given monitors, setMode() adds
 * the single-workspace properties, and backdrop() snapshots every property so a whole channel can
 * be compared before and after. initTestCase() puts the workspace count and current workspace on
 * the root window, where the backend's X11 hints read them. Tests then run the command-line tool
 * through runTool() or call XfceBackend directly with a failing runner. Each test reseeds first,
 * so results do not depend on test order.
 */
#include "PrivateSession.h"
#include "LinuxWallpaperPlatform.h"
#include "WallpaperEngine.h"
#include "WallpaperError.h"
#include "XfceBackend.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#define Display XDisplay
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Display

using namespace PrivateSession;

using Properties = QMap<QString, QString>;

namespace {

// Written as every workspace's last-image when seeding, so changed values stand out against it.
const QString defaultPicture = QStringLiteral("/usr/share/backgrounds/xfce/xfce-shapes.svg");
// Must agree with what initTestCase puts on the root window: four workspaces, numbered 0 to 3,
// with 2 current.
constexpr int workspaceCount = 4;
constexpr int currentWorkspace = 2;

// For example, ("screen", 2) gives /backdrop/screen0/monitorscreen/workspace2.
QString workspaceFolder(const QString &monitor, int workspace)
{
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2").arg(monitor).arg(workspace);
}

// Prefixes every query with the xfce4-desktop channel.
QStringList xfconf(const QStringList &arguments)
{
    return QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")} + arguments;
}

// A failing QCOMPARE here marks the test failed but returns only from this helper, so the caller
// keeps going.
void query(const QStringList &arguments)
{
    const CommandOutput result = ProcessCommandRunner().run(QStringLiteral("xfconf-query"), xfconf(arguments));
    QCOMPARE(result.failure(QStringLiteral("xfconf-query")), std::nullopt);
}

// Every property of xfdesktop's settings with its value, as xfconfd holds them now.
Properties backdrop()
{
    // Lists the property names under /backdrop, then reads each value with one more query; lines
    // that are not property paths are skipped.
    Properties properties;
    const QString listing = output(QStringLiteral("xfconf-query"), xfconf({QStringLiteral("-p"), QStringLiteral("/backdrop"), QStringLiteral("-l")}));
    for (const QString &property : listing.split(u'\n', Qt::SkipEmptyParts)) {
        if (property.startsWith(u'/'))
            properties.insert(property, output(QStringLiteral("xfconf-query"), xfconf({QStringLiteral("-p"), property})));
    }
    return properties;
}

// Xlib's 32-bit property format takes an array of long, so one long passed by address is a single
// item of the right size on 64-bit systems as well.
void setRootCardinal(XDisplay *display, const char *name, long value)
{
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&value), 1);
}

} // namespace

// XFCE against xfconfd itself, seeded as a fresh session leaves it: xfdesktop's first-start
// properties for every workspace of the Xvfb output ("screen"), the window manager's workspace
// hints on the root window, and the command-line tool run in that session.
class XfconfStoreTest : public QObject
{
    Q_OBJECT

    XDisplay *m_x = nullptr;
    // Holds the empty files handed to the tool; only their paths and existence matter.
    QTemporaryDir m_pictures;

    // Creates an empty file so the tool's existence check passes.
    QString picture(const QString &name) const
    {
        const QString file = m_pictures.filePath(name);
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }

    // What xfdesktop writes on its first start, for each monitor given.
    static void seedFirstStart(const QStringList &monitors)
    {
        // Resets /backdrop recursively, so every test starts from an empty tree.
        query({QStringLiteral("-p"), QStringLiteral("/backdrop"), QStringLiteral("-r"), QStringLiteral("-R")});
        for (const QString &monitor : monitors) {
            for (int workspace = 0; workspace < workspaceCount; ++workspace) {
                const QString folder = workspaceFolder(monitor, workspace);
                // -n creates the property if absent, -t gives its type and -s its value.
                query({QStringLiteral("-p"), folder + "/color-style", "-n", "-t", "int", "-s", "0"});
                query({QStringLiteral("-p"), folder + "/image-style", "-n", "-t", "int", "-s", "5"});
                query({QStringLiteral("-p"), folder + "/last-image", "-n", "-t", "string", "-s", defaultPicture});
            }
        }
    }

    // An empty optional leaves that property absent, as it is after reseeding.
    static void setMode(const std::optional<QString> &mode, const std::optional<QString> &number)
    {
        if (mode)
            query({QStringLiteral("-p"), QStringLiteral("/backdrop/single-workspace-mode"), "-n", "-t", "bool", "-s", *mode});
        if (number)
            query({QStringLiteral("-p"), QStringLiteral("/backdrop/single-workspace-number"), "-n", "-t", "int", "-s", *number});
    }

    static QString image(const QString &monitor, int workspace)
    {
        return output(QStringLiteral("xfconf-query"),
                      xfconf({QStringLiteral("-p"), workspaceFolder(monitor, workspace) + QStringLiteral("/last-image")}));
    }

    // What the app would offer: undo while the engine finds a backup in the tool's backup folder.
    static bool canUndo()
    {
        // Built like the tool's own engine, on the real runner and X11 hints, with a store path
        // that does not exist under HOME.
        auto runner = std::make_shared<ProcessCommandRunner>();
        LinuxWallpaperPlatform platform(std::make_unique<XfceBackend>(runner, &XfceBackdrop::x11Hints), runner);
        const WallpaperEngine engine(WallpaperStore(QDir::home().filePath(QStringLiteral("no-index.plist"))), platform,
                                     WallpaperEngine::defaultBackupDirectory());
        return engine.latestBackupURL().has_value();
    }

private Q_SLOTS:
    // Without the private session the real xfconfd of the host would be changed, so the whole case
    // is skipped.
    void initTestCase()
    {
        if (!active())
            QSKIP("runs on a private session bus: tests/desktop/run-in-private-session.sh");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run, as scripts/test.sh does)");
        m_x = XOpenDisplay(nullptr);
        QVERIFY(m_x);
        // As xfwm4 keeps them: four workspaces, the third showing.
        setRootCardinal(m_x, "_NET_NUMBER_OF_DESKTOPS", workspaceCount);
        setRootCardinal(m_x, "_NET_CURRENT_DESKTOP", currentWorkspace);
        // Flushes the property changes so they are on the root window before the first child tool
        // reads them.
        XSync(m_x, False);
    }

    // Does nothing when a skip came before the display was opened; otherwise removes both root
    // properties it set.
    void cleanupTestCase()
    {
        if (!m_x)
            return;
        for (const char *name : {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"})
            XDeleteProperty(m_x, DefaultRootWindow(m_x), XInternAtom(m_x, name, False));
        XCloseDisplay(m_x);
    }

    // Which workspace gets written: with the mode unset, or single with no number, it is workspace
    // 0; single with number 3 gives 3; per-workspace mode uses the current workspace from the root
    // window (2) and ignores the number.
    void setsTheWorkspaceXfdesktopShows_data()
    {
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<QString>>("number");
        QTest::addColumn<int>("shown");
        QTest::newRow("mode unset, as on a fresh session") << std::optional<QString>() << std::optional<QString>() << 0;
        QTest::newRow("single, number unset") << std::optional<QString>("true") << std::optional<QString>() << 0;
        QTest::newRow("single, number 3") << std::optional<QString>("true") << std::optional<QString>("3") << 3;
        QTest::newRow("per workspace: the current one") << std::optional<QString>("false") << std::optional<QString>("3")
                                                        << currentWorkspace;
    }
    void setsTheWorkspaceXfdesktopShows()
    {
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<QString>, number);
        QFETCH(int, shown);
        seedFirstStart({QStringLiteral("screen")});
        setMode(mode, number);
        // Snapshot after seeding, with only the one last-image changed; any other write makes the
        // final comparison fail.
        Properties expected = backdrop();
        // For example, shown 3 gives "Café Zürich ☀ 3.png", non-ASCII all the way through xfconf.
        const QString file = picture(QString::fromUtf8("Café Zürich ☀ %1.png").arg(shown));
        expected.insert(workspaceFolder(QStringLiteral("screen"), shown) + QStringLiteral("/last-image"), file);

        const ToolRun set = runTool(QStringLiteral("XFCE"), {QStringLiteral("set"), file});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.out, QStringLiteral("Set for This Space.\n"));
        QCOMPARE(backdrop(), expected);

        const ToolRun current = runTool(QStringLiteral("XFCE"), {QStringLiteral("current")});
        // current must read the picture back from the same workspace it was written to.
        QCOMPARE(current.out, QStringLiteral("display 1 (screen): ") + file + u'\n');
    }

    // A write that fails part-way leaves every value as it was.
    void failedWriteLeavesThePreviousPicture_data()
    {
        QTest::addColumn<bool>("allSpaces");
        QTest::newRow("this Space") << false;
        QTest::newRow("all Spaces") << true;
    }
    // Two monitors in per-workspace mode, with one image-style changed from the seed, so a
    // rollback that wrote seed values instead of the earlier values would show up.
    void failedWriteLeavesThePreviousPicture()
    {
        QFETCH(bool, allSpaces);
        seedFirstStart({QStringLiteral("screen"), QStringLiteral("HDMI-1")});
        setMode(QStringLiteral("false"), std::nullopt);
        query({QStringLiteral("-p"), workspaceFolder(QStringLiteral("screen"), currentWorkspace) + "/image-style", "-s", "1"});
        const Properties before = backdrop();
        const QString file = picture(QStringLiteral("new.png"));
        // The last picture write fails, after the others have been made.
        const QString last = allSpaces ? workspaceFolder(QStringLiteral("HDMI-1"), workspaceCount - 1)
                                       : workspaceFolder(QStringLiteral("screen"), currentWorkspace);
        // Fails only the command whose arguments hold both the new file and that one last-image
        // property; every other command runs for real.
        auto runner = std::make_shared<FaultyRunner>([&](const QStringList &arguments) {
            return arguments.contains(file) && arguments.contains(last + QStringLiteral("/last-image"));
        });
        // Called directly, not through the tool, so the failing runner is the one used.
        XfceBackend xfce(runner, &XfceBackdrop::x11Hints);
        const Display screen{QStringLiteral("screen"), QRect(0, 0, 1440, 900), true};

        if (allSpaces) {
            // The all-Spaces writer reports failure by throwing; setPicture returns the runner's
            // error text instead.
            QVERIFY_THROWS_EXCEPTION(WallpaperError, xfce.workspacePicturesWriter()->write({screen}, file));
        } else {
            QCOMPARE(xfce.setPicture(screen, file), QStringLiteral("injected failure"));
        }
        // The whole channel must match the snapshot: writes made before the failure were undone.
        QCOMPARE(backdrop(), before);
    }

    // Workspaces with their own pictures: every one of every monitor, and undo puts back exactly
    // what was there, also after a this-Space change since.
    void allSpacesOnSeparateWorkspacesAndUndo()
    {
        // One image-style is changed and another removed, so undo must put back both a changed
        // value and an absent property.
        seedFirstStart({QStringLiteral("screen"), QStringLiteral("HDMI-1")});
        setMode(QStringLiteral("false"), std::nullopt);
        query({QStringLiteral("-p"), workspaceFolder(QStringLiteral("screen"), 1) + "/image-style", "-s", "1"});
        query({QStringLiteral("-p"), workspaceFolder(QStringLiteral("HDMI-1"), 3) + "/image-style", "-r"});
        const Properties before = backdrop();
        const QString file = picture(QString::fromUtf8("Dune – all.png"));

        const ToolRun set = runTool(QStringLiteral("XFCE"), {QStringLiteral("set"), QStringLiteral("--all-spaces"), file});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        // Per-workspace mode, so all four workspaces of both monitors get the file and image-style
        // 5.
        QCOMPARE(set.out, QStringLiteral("Set for All Spaces — every desktop on every display.\n"));
        for (const QString &monitor : {QStringLiteral("screen"), QStringLiteral("HDMI-1")}) {
            for (int workspace = 0; workspace < workspaceCount; ++workspace) {
                const Properties now = backdrop();
                QCOMPARE(now.value(workspaceFolder(monitor, workspace) + "/last-image"), file);
                QCOMPARE(now.value(workspaceFolder(monitor, workspace) + "/image-style"), QStringLiteral("5"));
            }
        }
        // The all-Spaces write left a backup where the app's engine looks for one.
        QVERIFY(canUndo());

        // A This-Space change in between must not stop undo from returning to the state saved
        // before the all-Spaces write.
        QCOMPARE(runTool(QStringLiteral("XFCE"), {QStringLiteral("set"), picture(QStringLiteral("later.png"))}).exitCode, 0);
        // Undo runs twice: the second run shows the backup survives its own restore and can be
        // applied again.
        for (int undo = 1; undo <= 2; ++undo) {
            const ToolRun restored = runTool(QStringLiteral("XFCE"), {QStringLiteral("undo")});
            QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
            QCOMPARE(restored.out, QStringLiteral("Restored the previous wallpaper.\n"));
            QCOMPARE(backdrop(), before);
        }
        // A backup is still offered after both undos.
        QVERIFY(canUndo());
    }

    // One picture for every workspace: the workspace it comes from, on every monitor.
    void allSpacesWithOneSharedPicture()
    {
        // No mode set, as on a fresh session, so only workspace 0 of each monitor is written.
        seedFirstStart({QStringLiteral("screen"), QStringLiteral("HDMI-1")});
        const Properties before = backdrop();
        const QString file = picture(QStringLiteral("shared.png"));
        Properties expected = before;
        for (const QString &monitor : {QStringLiteral("screen"), QStringLiteral("HDMI-1")})
            expected.insert(workspaceFolder(monitor, 0) + QStringLiteral("/last-image"), file);

        const ToolRun set = runTool(QStringLiteral("XFCE"), {QStringLiteral("set"), QStringLiteral("--all-spaces"), file});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.out, QStringLiteral("Set for All Spaces — every desktop on every display.\n"));
        QCOMPARE(backdrop(), expected);

        // Undo returns the channel exactly to its state before the write.
        QCOMPARE(runTool(QStringLiteral("XFCE"), {QStringLiteral("undo")}).exitCode, 0);
        QCOMPARE(backdrop(), before);
    }
};

// No QGuiApplication is needed: X is reached through Xlib and the tool runs as a child.
QTEST_GUILESS_MAIN(XfconfStoreTest)
#include "tst_xfconfstore.moc"
