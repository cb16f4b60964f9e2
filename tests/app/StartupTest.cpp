/*
 * Runs the built executable with --self-test as a child process. Its home, data, config and cache
 * folders all point into a fresh temporary directory. Each launch is judged only by its exit code,
 * its standard error and the files it leaves behind. startApp is the single way in: each test
 * prepares files under the temporary home, launches, then inspects. The cart and data-folder tests
 * depend on the app keeping its files in its own folder under XDG_DATA_HOME.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Starts the real executable headless in a fresh home and checks what it leaves on disk.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void selfTestLoadsEveryView();
    void malformedCartIsDeletedAtStartup();
    void validCartSurvivesRestarts();
    void sessionStorageIsNamedAtStartup();
    void unusableDataFolderIsToldOnceAndTheAppRuns();

private:
    struct Run
    {
        int exitCode;
        QString standardError;
    };
    // An empty dataHome sets XDG_DATA_HOME to home/data, which is where cartPath and the
    // session-storage check expect the app's files.
    Run startApp(const QTemporaryDir &home, const QString &dataHome = {});
    static QString cartPath(const QTemporaryDir &home);
};

QString StartupTest::cartPath(const QTemporaryDir &home)
{
    // Must match the folder the app derives from the XDG_DATA_HOME that startApp sets; the cart
    // tests write and inspect this exact file.
    return home.filePath(QStringLiteral("data/Zarnova/cart.json"));
}

StartupTest::Run StartupTest::startApp(const QTemporaryDir &home, const QString &dataHome)
{
    QProcess app;
    // Starting from the system environment keeps variables such as PATH; the overrides below keep
    // the app away from the real user's files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? home.filePath(QStringLiteral("data")) : dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Sends Qt's logging to standard error, so readAllStandardError captures the category-tagged
    // lines the tests search for.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // The offscreen platform lets the app build its views without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZARNOVA_EXECUTABLE), {QStringLiteral("--self-test")});
    // The wait is sixty seconds. On timeout the run reports exit code -1, which fails every
    // exit-code check.
    if (!app.waitForFinished(60000))
        return {-1, QStringLiteral("timed out")};
    return {app.exitCode(), QString::fromUtf8(app.readAllStandardError())};
}

void StartupTest::selfTestLoadsEveryView()
{
    QTemporaryDir home;
    const Run run = startApp(home);
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QVERIFY(run.standardError.contains(QStringLiteral("self-test: every view loaded")));
}

void StartupTest::malformedCartIsDeletedAtStartup()
{
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/Zarnova"))));
    QFile cart(cartPath(home));
    QVERIFY(cart.open(QIODevice::WriteOnly));
    // The entry has only kind and id, unlike the full entry in validCartSurvivesRestarts, so the
    // app cannot load it.
    cart.write(R"([{"kind":"wallpaper","id":"w1"}])");
    cart.close();

    const Run run = startApp(home);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.contains(QStringLiteral("com.quenby.zarnova.app [error] cart load failed, resetting: ")),
             qPrintable(run.standardError));
    // The app deletes the malformed file rather than leaving it for the next launch.
    QVERIFY(!QFile::exists(cartPath(home)));
}

void StartupTest::validCartSurvivesRestarts()
{
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/Zarnova"))));
    const QByteArray saved = R"([{"kind":"pack","id":"p1","slug":"dusk","title":"Dusk","priceCents":1299,"onSale":false,"previewPath":"packs/dusk.jpg"}])";
    QFile cart(cartPath(home));
    QVERIFY(cart.open(QIODevice::WriteOnly));
    cart.write(saved);
    cart.close();

    // Two launches in a row show that a valid cart is neither dropped nor rewritten. Any standard
    // error line mentioning cart fails the run.
    for (int launch = 0; launch < 2; ++launch) {
        const Run run = startApp(home);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.standardError.contains(QStringLiteral("cart")));
    }
    // cart was closed after writing, so it is reopened here to read what the second launch left.
    // The bytes must match exactly, not merely parse alike.
    QVERIFY(cart.open(QIODevice::ReadOnly));
    QCOMPARE(cart.readAll(), saved);
}

void StartupTest::sessionStorageIsNamedAtStartup()
{
    QTemporaryDir home;
    const Run run = startApp(home);
    QCOMPARE(run.exitCode, 0);
    // The 0600 file in the support folder, unless this session bus offers a Secret Service.
    static const QRegularExpression line(
        QStringLiteral(R"(com\.quenby\.zarnova\.auth \[info\] session storage: (file in (\S+)|Secret Service \(\S+\))\n)"));
    // Searches all of standard error for the one newline-ended line. Capture 1 is the alternative
    // taken; capture 2 is the folder, present only in the file case.
    const QRegularExpressionMatch match = line.match(run.standardError);
    QVERIFY2(match.hasMatch(), qPrintable(run.standardError));
    // A Secret Service line names no folder, so only the file case can be checked against the
    // app's folder under the test's data home.
    if (match.captured(1).startsWith(QStringLiteral("file")))
        QCOMPARE(match.captured(2), home.filePath(QStringLiteral("data/Zarnova")));
}

// A data folder that cannot be made (here a file stands where it belongs) is told once, and the
// app runs on, keeping what it needs in memory.
void StartupTest::unusableDataFolderIsToldOnceAndTheAppRuns()
{
    QTemporaryDir home;
    // A plain file passed as XDG_DATA_HOME means the app's subfolder below it cannot be created.
    const QString blocked = home.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const Run run = startApp(home, blocked);
    QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
    QVERIFY2(run.standardError.contains(QStringLiteral("self-test: every view loaded")), qPrintable(run.standardError));
    // The expected text ends with the system's message for creating a folder beneath a file.
    const QString line = QStringLiteral("com.quenby.zarnova.app [error] data folder unusable, keeping everything in memory: "
                                        "%1/Zarnova: Not a directory")
                             .arg(blocked);
    // Exactly one: a second report of the same failure fails the test.
    QCOMPARE(run.standardError.count(line), 1);
}

// The test process itself needs no GUI; only the child process builds views.
QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
