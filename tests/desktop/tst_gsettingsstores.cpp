/*
 * Runs GSettingsBackend for GNOME, Cinnamon and MATE against the real gsettings tool and dconf,
 * and only inside a private session (PrivateSession::active). initTestCase checks that each
 * desktop's schema is installed and forces LC_ALL=C for the whole case; cleanupTestCase restores
 * it. keysOf picks each desktop's schema and key names, and get reads a key's raw GVariant text
 * back through gsettings. The tests cover round trips of awkward file names, a write whose last
 * step fails, and the command-line tool under MATE.
 */
#include "GSettingsBackend.h"
#include "PrivateSession.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace PrivateSession;

// GNOME, Cinnamon and MATE against dconf itself, through gsettings, as their sessions keep them.
class GSettingsStoresTest : public QObject
{
    Q_OBJECT

    const Display m_display{QStringLiteral("screen"), QRect(0, 0, 1440, 900), true};
    // qgetenv returns a null array when LC_ALL was unset, so cleanup can tell "unset" apart from
    // "set to empty".
    QByteArray m_savedLocale;

    static GSettingsBackend::Keys keysOf(const QString &desktop)
    {
        if (desktop == QLatin1String("Cinnamon"))
            return GSettingsBackend::cinnamonKeys();
        if (desktop == QLatin1String("MATE"))
            return GSettingsBackend::mateKeys();
        // Any other name, GNOME included, gets GNOME's keys.
        return GSettingsBackend::gnomeKeys();
    }

    static QString get(const GSettingsBackend::Keys &keys, const QString &key)
    {
        // The output is gsettings' GVariant text, so strings come back single-quoted.
        return output(QStringLiteral("gsettings"), {QStringLiteral("get"), keys.schema, key});
    }

    static void addDesktops()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("GNOME") << "GNOME";
        QTest::newRow("Cinnamon") << "Cinnamon";
        QTest::newRow("MATE") << "MATE";
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!active())
            QSKIP("runs on a private session bus: tests/desktop/run-in-private-session.sh");
        for (const QString &desktop : {"GNOME", "Cinnamon", "MATE"}) {
            const CommandOutput schema = ProcessCommandRunner().run(
                QStringLiteral("gsettings"), {QStringLiteral("list-keys"), keysOf(desktop).schema});
            QVERIFY2(!schema.failure(QStringLiteral("gsettings")),
                     qPrintable(desktop + QStringLiteral("'s schema is missing: scripts/setup.sh installs it")));
        }
        // The session's programs run under the locale that broke non-ASCII names.
        m_savedLocale = qgetenv("LC_ALL");
        // Everything the test starts afterwards, gsettings and the tool included, inherits this
        // locale.
        qputenv("LC_ALL", "C");
    }

    void cleanupTestCase()
    {
        if (m_savedLocale.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", m_savedLocale);
    }

    void setsAndReadsBackUnderTheCLocale_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("file");
        for (const QString &desktop : {"GNOME", "Cinnamon", "MATE"}) {
            // Quotes and a percent sign test the backend's GVariant quoting.
            QTest::addRow("%s, quotes", qPrintable(desktop)) << desktop << QStringLiteral("/home/ana/it's \"best\" 100%.jpg");
            // Non-ASCII names must survive under LC_ALL=C, set in initTestCase.
            QTest::addRow("%s, non-ASCII", qPrintable(desktop)) << desktop << QString::fromUtf8("/home/ana/Bilder/Café Zürich ☀.jpg");
        }
    }
    void setsAndReadsBackUnderTheCLocale()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, file);
        const GSettingsBackend::Keys keys = keysOf(desktop);
        GSettingsBackend backend(desktop, keys, std::make_shared<ProcessCommandRunner>());

        QCOMPARE(backend.setPicture(m_display, file), std::nullopt);

        QCOMPARE(backend.picture(m_display), file);
        // setPicture also writes the options key as 'zoom'.
        QCOMPARE(get(keys, keys.optionsKey), QStringLiteral("'zoom'"));
        // An empty darkPictureKey means the schema has none, so the check is skipped.
        if (!keys.darkPictureKey.isEmpty())
            QCOMPARE(get(keys, keys.darkPictureKey), get(keys, keys.pictureKey));
        // In dconf's database, not a stand-in that forgets.
        QVERIFY(QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/dconf/user")).isFile());
    }

    void failedWriteLeavesThePreviousPicture_data()
    {
        addDesktops();
    }
    void failedWriteLeavesThePreviousPicture()
    {
        QFETCH(QString, desktop);
        const GSettingsBackend::Keys keys = keysOf(desktop);
        GSettingsBackend backend(desktop, keys, std::make_shared<ProcessCommandRunner>());
        QCOMPARE(backend.setPicture(m_display, QStringLiteral("/home/ana/before.jpg")), std::nullopt);
        // 'scaled' differs from the 'zoom' that setPicture writes, so a half-finished write would
        // be visible in the options key.
        QCOMPARE(ProcessCommandRunner().run(QStringLiteral("gsettings"),
                                            {QStringLiteral("set"), keys.schema, keys.optionsKey, QStringLiteral("'scaled'")})
                     .failure(QStringLiteral("gsettings")),
                 std::nullopt);
        QStringList before;
        // A missing dark key is stored as a null string so both lists keep three entries in the
        // same order.
        for (const QString &key : {keys.pictureKey, keys.darkPictureKey, keys.optionsKey})
            before.append(key.isEmpty() ? QString() : get(keys, key));

        // The last write fails, after the picture keys have changed.
        GSettingsBackend failing(desktop, keys, std::make_shared<FaultyRunner>([&](const QStringList &arguments) {
            // gsettings arguments run "set", schema, key, value, so index 2 is the key; only the
            // options write fails.
            return arguments.value(0) == QLatin1String("set") && arguments.value(2) == keys.optionsKey;
        }));
        // setPicture returns the runner's error text instead of nullopt.
        QCOMPARE(failing.setPicture(m_display, QStringLiteral("/home/ana/after.jpg")), QStringLiteral("injected failure"));

        QStringList after;
        for (const QString &key : {keys.pictureKey, keys.darkPictureKey, keys.optionsKey})
            after.append(key.isEmpty() ? QString() : get(keys, key));
        // The picture keys, already changed when the options write failed, are back to their old
        // values.
        QCOMPARE(after, before);
        QCOMPARE(backend.picture(m_display), QStringLiteral("/home/ana/before.jpg"));
    }

    // The command-line tool in a MATE session under LC_ALL=C, on the test display.
    void toolSetsANonAsciiNameOnMate()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run, as scripts/test.sh does)");
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromUtf8("Straße über Café.png"));
        QFile picture(file);
        // Creates an empty file so the path exists on disk for the tool.
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        const ToolRun set = runTool(QStringLiteral("MATE"), {QStringLiteral("set"), file});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QCOMPARE(set.out, QStringLiteral("Set for This Space.\n"));
        // The stored value must equal the backend's own GVariant quoting of the path.
        QCOMPARE(get(GSettingsBackend::mateKeys(), QStringLiteral("picture-filename")),
                 GSettingsBackend::gvariantString(file));

        const ToolRun current = runTool(QStringLiteral("MATE"), {QStringLiteral("current")});
        // `current` lists displays from 1, with the display's name in parentheses.
        QCOMPARE(current.out, QStringLiteral("display 1 (screen): ") + file + u'\n');
    }
};

QTEST_GUILESS_MAIN(GSettingsStoresTest)
#include "tst_gsettingsstores.moc"
