#include "LaunchArguments.h"

#include <QTest>

// What a start of the app makes of its command line: launchers pass links (%u) and the
// desktop entry's actions pass "--action NAME".
class LaunchArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void background();
    void help_data();
    void help();
};

void LaunchArgumentsTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("hasAction");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("selfTest");

    const QString link = QStringLiteral("zarnova://checkout/success");
    QTest::newRow("plain start") << QStringList{} << QStringList{} << false << QString() << false;
    QTest::newRow("a link") << QStringList{link} << QStringList{link} << false << QString() << false;
    QTest::newRow("an action") << QStringList{QStringLiteral("--action"), QStringLiteral("lucky")} << QStringList{}
                               << true << QStringLiteral("lucky") << false;
    QTest::newRow("an action with =") << QStringList{QStringLiteral("--action=previous")} << QStringList{} << true
                                      << QStringLiteral("previous") << false;
    // The name of an action is never taken for a link, wherever the link stands.
    QTest::newRow("link and action") << QStringList{link, QStringLiteral("--action"), QStringLiteral("lucky")}
                                     << QStringList{link} << true << QStringLiteral("lucky") << false;
    QTest::newRow("self-test") << QStringList{QStringLiteral("--self-test")} << QStringList{} << false << QString()
                               << true;
}

void LaunchArgumentsTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, links);
    QFETCH(bool, hasAction);
    QFETCH(QString, action);
    QFETCH(bool, selfTest);

    const LaunchArguments parsed = LaunchArguments::parse(QStringList{QStringLiteral("/usr/bin/zarnova")} + arguments);
    QCOMPARE(parsed.links, links);
    QCOMPARE(parsed.action.has_value(), hasAction);
    if (hasAction)
        QCOMPARE(*parsed.action, action);
    QCOMPARE(parsed.selfTest, selfTest);
    QCOMPARE(parsed.error, std::nullopt);
}

void LaunchArgumentsTest::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString link = QStringLiteral("zarnova://checkout/success");
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--verbose"), link}
                                       << QStringLiteral("Unknown option 'verbose'.");
    QTest::newRow("an action without a name") << QStringList{QStringLiteral("--action")}
                                              << QStringLiteral("Missing value after '--action'.");
}

// A command line the app cannot follow is refused, never half followed.
void LaunchArgumentsTest::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QCOMPARE(LaunchArguments::parse(QStringList{QStringLiteral("zarnova")} + arguments).error, error);
}

// The login item starts the app with "--background": the tray icon only.
void LaunchArgumentsTest::background()
{
    QVERIFY(LaunchArguments::parse({QStringLiteral("zarnova"), QStringLiteral("--background")}).background);
    QVERIFY(!LaunchArguments::parse({QStringLiteral("zarnova")}).background);
    QVERIFY(LaunchArguments::parse({QStringLiteral("zarnova"), QStringLiteral("--background")}).links.isEmpty());
}

void LaunchArgumentsTest::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    const QString link = QStringLiteral("zarnova://checkout/success");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true << false;
    QTest::newRow("-h after a link") << QStringList{link, QStringLiteral("-h")} << true << false;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false << true;
    // Before the application object Qt's options are still there; help must not wait for them.
    QTest::newRow("--help beside a Qt option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                              QStringLiteral("--help")}
                                               << true << false;
    QTest::newRow("a link only") << QStringList{link} << false << false;
    QTest::newRow("an action named like an option") << QStringList{QStringLiteral("--action"), QStringLiteral("-h")}
                                                    << false << false;
}

// "--help" and "--version" are answered before the app starts (they need no display).
void LaunchArgumentsTest::help()
{
    QFETCH(QStringList, arguments);
    const LaunchArguments parsed = LaunchArguments::parse(QStringList{QStringLiteral("zarnova")} + arguments);
    QTEST(parsed.help, "help");
    QTEST(parsed.version, "version");
}

QTEST_GUILESS_MAIN(LaunchArgumentsTest)
#include "LaunchArgumentsTest.moc"
