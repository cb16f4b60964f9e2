/*
 * Unit tests for LinuxWallpaperPlatform, which owns a DesktopBackend and shares a command runner
 * with it. The store-writer cases build a real GNOME, XFCE or Plasma backend on recording fakes
 * and check that support is judged from the index path and desktop alone, without running
 * anything. The run() cases use ProcessCommandRunner to start real programs: exit status, error
 * output, launch failure, the UTF-8 locale handed to children, and calls from a background thread.
 * The last cases check that displays() follows the Qt screens and that setDesktopImage() passes an
 * absolute, cleaned path on to the backend.
 */
#include "DesktopFakes.h"
#include "GSettingsBackend.h"
#include "LinuxWallpaperPlatform.h"
#include "PlasmaBackend.h"
#include "ProcessCommandRunner.h"
#include "XfceBackend.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Lets WallpaperWriterSupport be a QTest data column and a QFETCH target; QCOMPARE on it also
// needs the type's equality operator.
Q_DECLARE_METATYPE(WallpaperWriterSupport)

namespace {

// Backend that accepts every picture and records its path, reports a separate picture per
// workspace, and never reports a current picture.
class RecordingBackend : public DesktopBackend
{
public:
    // Each imageFile that setPicture received, in call order; read through a raw pointer after the
    // platform has taken ownership.
    QStringList files;

    QString name() const override { return QStringLiteral("Test"); }
    WorkspacePictures workspacePictures() const override { return WorkspacePictures::oneForEveryWorkspace; }
    // Returning no text means success, which is what setDesktopImage is compared against below.
    std::optional<QString> setPicture(const Display &, const QString &imageFile) override
    {
        files.append(imageFile);
        return std::nullopt;
    }
    std::optional<QString> picture(const Display &) const override { return std::nullopt; }
};

} // namespace

class LinuxWallpaperPlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The desktop picks the backend and the index column picks what sits at the Index.plist path.
    // Only a regular file counts as an index: a folder at that path gets the same refusal as
    // nothing at all, and the reason text is each desktop's own.
    void storeWriterRunsOnlyWhereAnIndexExists_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("index");  // "file", "folder" or "none"
        QTest::addColumn<WallpaperWriterSupport>("support");
        QTest::newRow("index present") << "GNOME" << "file" << WallpaperWriterSupport::supported();
        QTest::newRow("GNOME") << "GNOME" << "none"
                               << WallpaperWriterSupport::unsupported("GNOME keeps one picture for every workspace");
        QTest::newRow("a folder is no index") << "GNOME" << "folder"
                                              << WallpaperWriterSupport::unsupported("GNOME keeps one picture for every workspace");
        QTest::newRow("XFCE") << "XFCE" << "none"
                              << WallpaperWriterSupport::unsupported("XFCE keeps its own picture for each workspace in its settings");
        QTest::newRow("Plasma") << "Plasma" << "none"
                                << WallpaperWriterSupport::unsupported("KDE Plasma keeps its own picture for each activity in its settings");
    }
    void storeWriterRunsOnlyWhereAnIndexExists()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, index);
        QFETCH(WallpaperWriterSupport, support);
        // One runner is shared by backend and platform, so the check at the end catches a command
        // from either of them.
        auto runner = std::make_shared<RecordingRunner>();
        std::unique_ptr<DesktopBackend> backend;
        // XFCE gets a fixed hints function in place of real workspace hints, and Plasma gets a
        // recording bus, so no desktop is contacted.
        if (desktop == QLatin1String("GNOME"))
            backend = std::make_unique<GSettingsBackend>(desktop, GSettingsBackend::gnomeKeys(), runner);
        else if (desktop == QLatin1String("XFCE"))
            backend = std::make_unique<XfceBackend>(runner, [] { return XfceBackdrop::WorkspaceHints{0, 1}; });
        else
            backend = std::make_unique<PlasmaBackend>(std::make_shared<RecordingBus>());
        LinuxWallpaperPlatform platform(std::move(backend), runner);

        // The temporary directory and everything created in it are removed when the test returns.
        QTemporaryDir home;
        const QString indexPath = home.filePath("Index.plist");
        if (index == QLatin1String("file")) {
            // Opening for writing creates an empty regular file; only its existence matters.
            QFile file(indexPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (index == QLatin1String("folder")) {
            // Creates a directory at the index path itself, not beside it.
            QVERIFY(QDir().mkpath(indexPath));
        }
        QCOMPARE(platform.storeWriterSupport(indexPath), support);
        // Answering the support question must not start any process.
        QVERIFY(runner->commands.isEmpty());
    }

    // The killall argument contains shell syntax. Because the error text repeats it whole, it must
    // have reached killall as a single argument with no shell interpreting it. A program that
    // cannot start reports status -1 and no error output.
    void runsProgramsWithoutAShell_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("errorOutput");
        QTest::newRow("success") << "/usr/bin/true" << QStringList() << true << 0 << "";
        // killall's own words for a missing process, with status 1.
        QTest::newRow("error output and status") << "/usr/bin/killall" << QStringList{"zn-no-such-agent; rm -rf ~"} << true << 1
                                                 << "zn-no-such-agent; rm -rf ~: no process found\n";
        QTest::newRow("cannot start") << "/nonexistent/program" << QStringList() << false << -1 << "";
    }
    void runsProgramsWithoutAShell()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, launched);
        QFETCH(int, exitStatus);
        QFETCH(QString, errorOutput);
        // A real runner, because these rows start actual programs; the backend plays no part.
        LinuxWallpaperPlatform platform(std::make_unique<RecordingBackend>(), std::make_shared<ProcessCommandRunner>());
        const ProcessResult result = platform.run(program, arguments);
        QCOMPARE(result.launched, launched);
        QCOMPARE(result.exitStatus, exitStatus);
        QCOMPARE(QString::fromUtf8(result.standardError), errorOutput);
        // launchError is filled exactly when the program failed to start.
        QCOMPARE(result.launchError.isEmpty(), launched);
    }

    // Desktop tools convert names through the locale: they get a UTF-8 one.
    void childProgramsGetAUtf8Locale_data()
    {
        // LC_ALL is forced to C.UTF-8 whenever the character locale the session would use is C,
        // POSIX, Latin-1, unset, or a UTF-8 name the system lacks. It stays unset (value() gives
        // an empty string) when the session is already UTF-8, and an empty LC_ALL is treated as
        // unset, so LANG decides.
        QTest::addColumn<QStringList>("session");  // NAME=value
        QTest::addColumn<QString>("lcAll");        // LC_ALL the program sees
        QTest::newRow("C") << QStringList{"LC_ALL=C", "LANG=C.UTF-8"} << "C.UTF-8";
        QTest::newRow("POSIX character type") << QStringList{"LC_CTYPE=POSIX", "LANG=C.UTF-8"} << "C.UTF-8";
        QTest::newRow("nothing set") << QStringList() << "C.UTF-8";
        QTest::newRow("empty LC_ALL counts as unset") << QStringList{"LC_ALL=", "LANG=C.UTF-8"} << "";
        QTest::newRow("UTF-8 session kept") << QStringList{"LANG=C.UTF-8"} << "";
        QTest::newRow("UTF-8 name the system lacks") << QStringList{"LANG=zz_ZZ.UTF-8"} << "C.UTF-8";
        QTest::newRow("Latin-1") << QStringList{"LC_ALL=de_DE.ISO-8859-1"} << "C.UTF-8";
    }
    void childProgramsGetAUtf8Locale()
    {
        QFETCH(QStringList, session);
        QFETCH(QString, lcAll);
        // Built from scratch instead of copying the test's own environment, so the machine's
        // locale cannot change the result.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        // Splits at the first '=': the name comes before it and everything after is the value, so
        // "LC_ALL=" yields an empty value.
        for (const QString &variable : session)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        const QProcessEnvironment child = ProcessCommandRunner::childEnvironment(environment);
        QCOMPARE(child.value(QStringLiteral("LC_ALL")), lcAll);
        // Variables unrelated to the locale pass through unchanged.
        QCOMPARE(child.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin:/bin"));
    }

    // End to end: LC_ALL=C is set in the test process itself, and env prints the environment the
    // child actually received.
    void programsRunWithTheUtf8Locale()
    {
        // Saved so the test's environment is restored before any check can return early; isNull
        // tells "unset" apart from "set to empty".
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        const CommandOutput output = ProcessCommandRunner().run(QStringLiteral("/usr/bin/env"), {});
        if (saved.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", saved);
        // Matches a whole line of env's output, so a value such as C.UTF-8x would not pass.
        QVERIFY(output.standardOutput.split('\n').contains("LC_ALL=C.UTF-8"));
    }

    // The agent restart of an all-Spaces apply runs on the engine's background thread.
    void runsProgramsFromABackgroundThread()
    {
        // The platform is shared by reference with the worker thread.
        LinuxWallpaperPlatform platform(std::make_unique<RecordingBackend>(), std::make_shared<ProcessCommandRunner>());
        ProcessResult result;
        QList<Display> displays;
        // The lambda captures by reference. The results are read only after wait() returns, so the
        // two threads never touch them at the same time.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result = platform.run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("zn-no-such-agent")});
            displays = platform.displays();
        }));
        thread->start();
        // Gives the thread up to 30 seconds; wait() returns false if it is still running, which
        // fails the test.
        QVERIFY(thread->wait(QDeadlineTimer(30000)));
        QCOMPARE(result.exitStatus, 1);
        QCOMPARE(result.standardError, "zn-no-such-agent: no process found\n");
        // Displays read on the worker thread must equal those read on the main thread.
        QCOMPARE(displays, platform.displays());
    }

    void displaysComeFromTheScreens()
    {
        // A recording runner, since listing displays must not run anything.
        LinuxWallpaperPlatform platform(std::make_unique<RecordingBackend>(), std::make_shared<RecordingRunner>());
        const QScreen *screen = QGuiApplication::primaryScreen();
        // With no screen at all (some headless setups) the test stops here instead of crashing on
        // the null pointer.
        QVERIFY(screen);
        const QList<Display> displays = platform.displays();
        QCOMPARE(displays.size(), QGuiApplication::screens().size());
        // The first display is the primary screen, carrying its name, its geometry and the flag
        // set to true.
        QCOMPARE(displays.first(), (Display{screen->name(), screen->geometry(), true}));
    }

    void relativePicturesReachTheDesktopAbsolute()
    {
        auto backend = std::make_unique<RecordingBackend>();
        // Stays valid because the platform, which now owns the backend, outlives every use below.
        RecordingBackend *recorded = backend.get();
        LinuxWallpaperPlatform platform(std::move(backend), std::make_shared<RecordingRunner>());
        // "pictures/../a.jpg" resolves against the working directory and collapses, so with /work
        // as that directory the backend gets /work/a.jpg, with no ".." left.
        QCOMPARE(platform.setDesktopImage(Display{}, QStringLiteral("pictures/../a.jpg")), std::nullopt);
        QCOMPARE(recorded->files, QStringList{QDir::current().filePath("a.jpg")});
    }
};


// QTEST_MAIN with Qt GUI linked creates a QGuiApplication, which QGuiApplication::screens and
// primaryScreen need.
QTEST_MAIN(LinuxWallpaperPlatformTest)
#include "tst_linuxwallpaperplatform.moc"
