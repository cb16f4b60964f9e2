#include "FakeLoginItems.h"
#include "LaunchAtLogin.h"
#include "XdgAutostartLoginItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The "Launch at login" preference over the login items, and the autostart entry behind them.
class LaunchAtLoginTest : public QObject
{
    Q_OBJECT

private slots:
    void offByDefault();
    void toggle_data();
    void toggle();
    void autostartEntryFollowsTheToggle();
    void unwritableAutostartFolderSpringsBack();
    void unregisteringWithoutAnEntrySucceeds();
    void sessionSkipsTheEntryOnceTheProgramIsGone();
    void execValue_data();
    void execValue();

private:
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(m_home.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat);
    }
    static XdgAutostartLoginItems::Entry entry()
    {
        return {QStringLiteral("com.quenby.zarnova"), QStringLiteral("Zarnova"), QStringLiteral("com.quenby.zarnova"),
                {QStringLiteral("/opt/zarnova/bin/zarnova"), QStringLiteral("--background")}};
    }

    QTemporaryDir m_home;
};

void LaunchAtLoginTest::offByDefault()
{
    FakeLoginItems items;
    settings()->clear();
    LaunchAtLogin launch(items, settings());
    QVERIFY(!launch.isEnabled());
    QVERIFY(items.calls.isEmpty());
}

void LaunchAtLoginTest::toggle_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("turnTo");
    QTest::addColumn<bool>("refuses");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("after");
    QTest::newRow("on") << false << true << false << QStringLiteral("register") << true;
    QTest::newRow("off") << true << false << false << QStringLiteral("unregister") << false;
    QTest::newRow("on, refused: springs back") << false << true << true << QStringLiteral("register") << false;
    QTest::newRow("off, refused: springs back") << true << false << true << QStringLiteral("unregister") << true;
    // The login items are not asked what they hold: turning on again registers again.
    QTest::newRow("on again") << true << true << false << QStringLiteral("register") << true;
}

void LaunchAtLoginTest::toggle()
{
    QFETCH(bool, before);
    QFETCH(bool, turnTo);
    QFETCH(bool, refuses);
    settings()->setValue(LaunchAtLogin::key, before);
    FakeLoginItems items;
    items.refuses = refuses;
    LaunchAtLogin launch(items, settings());
    QSignalSpy changes(&launch, &LaunchAtLogin::enabledChanged);

    launch.setEnabled(turnTo);

    QFETCH(QString, call);
    QCOMPARE(items.calls, QStringList{call});
    QTEST(launch.isEnabled(), "after");
    QTEST(settings()->value(LaunchAtLogin::key).toBool(), "after");
    // A refused change notifies too: the switch that moved reads the old value back.
    QCOMPARE(changes.count(), 1);
}

void LaunchAtLoginTest::autostartEntryFollowsTheToggle()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString path = config.filePath(QStringLiteral("autostart/com.quenby.zarnova.desktop"));
    XdgAutostartLoginItems items(XdgAutostartLoginItems::userAutostartDirectory(), entry());
    QCOMPARE(items.entryPath(), path);
    settings()->clear();
    LaunchAtLogin launch(items, settings());

    launch.setEnabled(true);
    QVERIFY(launch.isEnabled());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    QVERIFY(text.contains(QStringLiteral("\nExec=/opt/zarnova/bin/zarnova --background\n")));
    QVERIFY(text.contains(QStringLiteral("\nTryExec=/opt/zarnova/bin/zarnova\n")));
    QVERIFY(text.contains(QStringLiteral("\nIcon=com.quenby.zarnova\n")));

    launch.setEnabled(false);
    QVERIFY(!launch.isEnabled());
    QVERIFY(!QFile::exists(path));
}

void LaunchAtLoginTest::unwritableAutostartFolderSpringsBack()
{
    // A file where the folder should be: no user, root included, can write the entry there.
    QTemporaryDir config;
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItems items(config.filePath(QStringLiteral("autostart")), entry());
    settings()->clear();
    LaunchAtLogin launch(items, settings());

    launch.setEnabled(true);
    QVERIFY(!launch.isEnabled());
    QVERIFY(!settings()->value(LaunchAtLogin::key).toBool());

    // A folder standing where the entry should be cannot be removed as one: off springs back too.
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("other/com.quenby.zarnova.desktop")));
    XdgAutostartLoginItems blocked(config.filePath(QStringLiteral("other")), entry());
    settings()->setValue(LaunchAtLogin::key, true);
    LaunchAtLogin on(blocked, settings());
    on.setEnabled(false);
    QVERIFY(on.isEnabled());
}

void LaunchAtLoginTest::unregisteringWithoutAnEntrySucceeds()
{
    QTemporaryDir config;
    XdgAutostartLoginItems items(config.filePath(QStringLiteral("autostart")), entry());
    QVERIFY(items.unregisterMainApp());
}

// The entry as GLib reads autostart entries: started while the program is there, with a space
// and a dollar in its path (TryExec is a plain string, not quoted like Exec), and skipped once
// the program is gone. GLib skips a missing Exec program on its own, so the TryExec line itself
// is checked in autostartEntryFollowsTheToggle for the sessions that only read TryExec.
void LaunchAtLoginTest::sessionSkipsTheEntryOnceTheProgramIsGone()
{
    QTemporaryDir home;
    const QString program = home.filePath(QStringLiteral("my $apps/zarnova"));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    XdgAutostartLoginItems items(home.filePath(QStringLiteral("autostart")),
                                 {QStringLiteral("com.quenby.zarnova"), QStringLiteral("Zarnova"),
                                  QStringLiteral("com.quenby.zarnova"), {program, QStringLiteral("--background")}});
    QVERIFY(items.registerMainApp());

    const auto sessionReads = [&items] {
        QProcess glib;
        glib.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QStringLiteral("import sys, gi\n"
                                                         "gi.require_version('Gio', '2.0')\n"
                                                         "from gi.repository import Gio\n"
                                                         "try:\n"
                                                         "    Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                                                         "    print('started')\n"
                                                         "except TypeError:\n"
                                                         "    print('skipped')\n"),
                    items.entryPath()});
        glib.waitForFinished();
        return QString::fromUtf8(glib.readAllStandardOutput() + glib.readAllStandardError()).trimmed();
    };
    QCOMPARE(sessionReads(), QStringLiteral("started"));
    QVERIFY(file.remove());
    QCOMPARE(sessionReads(), QStringLiteral("skipped"));
}

void LaunchAtLoginTest::execValue_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringList{QStringLiteral("/usr/bin/zarnova"), QStringLiteral("--background")}
                           << QStringLiteral("/usr/bin/zarnova --background");
    QTest::newRow("space in the path") << QStringList{QStringLiteral("/home/a b/zarnova")}
                                       << QStringLiteral("\"/home/a b/zarnova\"");
    QTest::newRow("percent doubled") << QStringList{QStringLiteral("/opt/100%/zarnova")}
                                     << QStringLiteral("/opt/100%%/zarnova");
    // Quoted with the dollar escaped, then the backslash escaped again as a string value.
    QTest::newRow("dollar") << QStringList{QStringLiteral("/opt/$HOME/zarnova")}
                            << QStringLiteral("\"/opt/\\\\$HOME/zarnova\"");
    QTest::newRow("quote and backslash") << QStringList{QStringLiteral("/opt/a\"b\\c")}
                                         << QStringLiteral("\"/opt/a\\\\\"b\\\\\\\\c\"");
}

void LaunchAtLoginTest::execValue()
{
    QFETCH(QStringList, command);
    QTEST(XdgAutostartLoginItems::execValue(command), "value");
}

QTEST_GUILESS_MAIN(LaunchAtLoginTest)
#include "LaunchAtLoginTest.moc"
