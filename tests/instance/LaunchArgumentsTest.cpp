/*
 * Checks what LaunchArguments::parse makes of command lines. Links are collected in order.
 * "--action" takes the next argument, or its "=" value, as an action name. "--self-test",
 * "--background", "--help" and "-h" act as flags, and an unknown option such as --verbose is
 * dropped. Each table case prepends a program path, because parse gets the whole argument list
 * with the program first.
 */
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
    // hasAction false means the action must be absent, not merely empty.
    QTest::newRow("plain start") << QStringList{} << QStringList{} << false << QString() << false;
    QTest::newRow("a link") << QStringList{link} << QStringList{link} << false << QString() << false;
    QTest::newRow("an action") << QStringList{QStringLiteral("--action"), QStringLiteral("lucky")} << QStringList{}
                               << true << QStringLiteral("lucky") << false;
    QTest::newRow("an action with =") << QStringList{QStringLiteral("--action=previous")} << QStringList{} << true
                                      << QStringLiteral("previous") << false;
    // The name of an action is never taken for a link, wherever the link stands.
    QTest::newRow("link and action") << QStringList{link, QStringLiteral("--action"), QStringLiteral("lucky")}
                                     << QStringList{link} << true << QStringLiteral("lucky") << false;
    // A bare "--action" still sets an action, holding an empty name, so the caller sees that an
    // action was asked for.
    QTest::newRow("action without a name") << QStringList{QStringLiteral("--action")} << QStringList{} << true
                                           << QString() << false;
    QTest::newRow("self-test") << QStringList{QStringLiteral("--self-test")} << QStringList{} << false << QString()
                               << true;
    // An unknown option is neither a link nor an error, and the link after it is kept.
    QTest::newRow("other options ignored") << QStringList{QStringLiteral("--verbose"), link} << QStringList{link}
                                           << false << QString() << false;
}

void LaunchArgumentsTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, links);
    QFETCH(bool, hasAction);
    QFETCH(QString, action);
    QFETCH(bool, selfTest);

    // The program path never shows up among the expected links, which shows that the first element
    // is skipped.
    const LaunchArguments parsed = LaunchArguments::parse(QStringList{QStringLiteral("/usr/bin/zarnova")} + arguments);
    QCOMPARE(parsed.links, links);
    QCOMPARE(parsed.action.has_value(), hasAction);
    // The name is compared only when present, since dereferencing an empty optional would be
    // undefined.
    if (hasAction)
        QCOMPARE(*parsed.action, action);
    QCOMPARE(parsed.selfTest, selfTest);
}

// The login item starts the app with "--background": the tray icon only.
void LaunchArgumentsTest::background()
{
    QVERIFY(LaunchArguments::parse({QStringLiteral("zarnova"), QStringLiteral("--background")}).background);
    QVERIFY(!LaunchArguments::parse({QStringLiteral("zarnova")}).background);
    // "--background" is a flag, not a link.
    QVERIFY(LaunchArguments::parse({QStringLiteral("zarnova"), QStringLiteral("--background")}).links.isEmpty());
}

void LaunchArgumentsTest::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    const QString link = QStringLiteral("zarnova://checkout/success");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true;
    // Help is requested wherever it stands, even after a link.
    QTest::newRow("-h after a link") << QStringList{link, QStringLiteral("-h")} << true;
    QTest::newRow("a link only") << QStringList{link} << false;
    // After "--action" the next argument is the action's name, so "-h" there does not request
    // help.
    QTest::newRow("an action named like an option") << QStringList{QStringLiteral("--action"), QStringLiteral("-h")}
                                                    << false;
}

// "--help" is answered before the app starts (it needs no display); the rest are not for it.
void LaunchArgumentsTest::help()
{
    QFETCH(QStringList, arguments);
    // QTEST fetches the "help" column and compares the parsed flag with it.
    QTEST(LaunchArguments::parse(QStringList{QStringLiteral("zarnova")} + arguments).help, "help");
}

QTEST_GUILESS_MAIN(LaunchArgumentsTest)
#include "LaunchArgumentsTest.moc"
