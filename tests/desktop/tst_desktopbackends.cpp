/*
 * Drives each desktop backend against recording fakes instead of real desktops: RecordingRunner
 * keeps the command lines, RecordingBus the D-Bus calls, and FakeXfconf answers xfconf-query from
 * an in-memory map. Tests compare exact argument lists, script fragments and error texts, most of
 * them data-driven, some over file names chosen to break quoting. Several tests fail a write
 * part-way and check that what was already written is put back, and several read the picture back
 * after setting it. A fake's reply function is set before the backend call that uses it, and
 * results are checked after.
 */
#include "DesktopFakes.h"
#include "GSettingsBackend.h"
#include "LxdeBackend.h"
#include "LxqtBackend.h"
#include "PlasmaBackend.h"
#include "PortalBackend.h"
#include "SwayBackend.h"
#include "XfceBackend.h"

#include <algorithm>

#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Lets BusReply and the Xfce workspace hints be QTest data columns.
Q_DECLARE_METATYPE(BusReply)
Q_DECLARE_METATYPE(XfceBackdrop::WorkspaceHints)

// What a pcmanfm desktop does when handed a picture.
enum class DesktopAnswer { takesIt, isNotRunning, keepsItsPicture };
// Lets DesktopAnswer be a QTest data column.
Q_DECLARE_METATYPE(DesktopAnswer)

// The desktops that are not on this machine, held to the exact commands and calls they issue.
class DesktopBackendsTest : public QObject
{
    Q_OBJECT

    const Display hdmi{QStringLiteral("HDMI-1"), QRect(1920, 0, 2560, 1440), false};

    // File names that break naive quoting, with the file URI desktops store for each.
    static QList<QStringList> writes(const QList<QStringList> &commands)
    {
        // Keeps only commands whose second argument is "set", dropping gsettings get reads, so the
        // comparisons see the writes in their order.
        QList<QStringList> sets;
        std::copy_if(commands.cbegin(), commands.cend(), std::back_inserter(sets),
                     [](const QStringList &command) { return command.value(1) == QLatin1String("set"); });
        return sets;
    }

    // Each row pairs a path with the URI expected for it: a space becomes %20, a double quote %22,
    // # %23, % %25, a backtick %60 and é its UTF-8 bytes %C3%A9, while the apostrophe, $,
    // parentheses, ~ and ; stay as they are.
    static void addPictureNames()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("uri");
        QTest::newRow("plain") << "/home/ana/Pictures/dune.jpg" << "file:///home/ana/Pictures/dune.jpg";
        QTest::newRow("spaces and quotes") << "/home/ana/My Pictures/it's \"best\".jpg"
                                           << "file:///home/ana/My%20Pictures/it's%20%22best%22.jpg";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/home/ana/Bilder/Café Zürich ☀.jpg")
                                   << "file:///home/ana/Bilder/Caf%C3%A9%20Z%C3%BCrich%20%E2%98%80.jpg";
        QTest::newRow("shell and URI syntax") << "/home/ana/$(rm -rf ~);`x` #1 100%.jpg"
                                              << "file:///home/ana/$(rm%20-rf%20~);%60x%60%20%231%20100%25.jpg";
    }

private Q_SLOTS:
    void gnomeSetsBothPictureKeysAndZoom_data()
    {
        addPictureNames();
    }
    // Runs each picture name and checks the three writes.
    void gnomeSetsBothPictureKeysAndZoom()
    {
        QFETCH(QString, file);
        QFETCH(QString, uri);
        auto runner = std::make_shared<RecordingRunner>();
        GSettingsBackend gnome(QStringLiteral("GNOME"), GSettingsBackend::gnomeKeys(), runner);

        QCOMPARE(gnome.setPicture(hdmi, file), std::nullopt);

        // GVariant text: a quote inside the value is escaped with a backslash.
        QString literal = uri;
        // For it's the literal becomes 'it\'s', one argument that gsettings parses as a string.
        literal.replace(QLatin1String("'"), QLatin1String("\\'"));
        literal = QLatin1Char('\'') + literal + QLatin1Char('\'');
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        // Both picture keys get the same URI, light key first, then the zoom option.
        QCOMPARE(writes(runner->commands),
                 (QList<QStringList>{{"gsettings", "set", schema, "picture-uri", literal},
                                     {"gsettings", "set", schema, "picture-uri-dark", literal},
                                     {"gsettings", "set", schema, "picture-options", "'zoom'"}}));
    }

    void gsettingsRelativesUseTheirOwnKeys_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QList<QStringList>>("commands");
        const QString file = QStringLiteral("/home/ana/it's here.jpg");
        // Cinnamon gets the URI but no dark key; the apostrophe is escaped and the space encoded.
        QTest::newRow("Cinnamon") << "Cinnamon"
                                  << QList<QStringList>{
                                         {"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri",
                                          "'file:///home/ana/it\\'s%20here.jpg'"},
                                         {"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "'zoom'"}};
        // MATE stores the path itself, so the space stays while the apostrophe is still escaped.
        QTest::newRow("MATE takes a plain path") << "MATE"
                                   << QList<QStringList>{
                                          {"gsettings", "set", "org.mate.background", "picture-filename",
                                           "'/home/ana/it\\'s here.jpg'"},
                                          {"gsettings", "set", "org.mate.background", "picture-options", "'zoom'"}};
    }
    void gsettingsRelativesUseTheirOwnKeys()
    {
        QFETCH(QString, desktop);
        QFETCH(QList<QStringList>, commands);
        auto runner = std::make_shared<RecordingRunner>();
        // Only "MATE" takes the MATE keys; every other row here takes the Cinnamon ones.
        GSettingsBackend backend(desktop,
                                 desktop == QLatin1String("MATE") ? GSettingsBackend::mateKeys()
                                                                  : GSettingsBackend::cinnamonKeys(),
                                 runner);
        QCOMPARE(backend.setPicture(hdmi, QStringLiteral("/home/ana/it's here.jpg")), std::nullopt);
        QCOMPARE(writes(runner->commands), commands);
    }

    void gnomeReportsGsettingsErrorAndStops()
    {
        auto runner = std::make_shared<RecordingRunner>();
        // Every command fails with a message in curly UTF-8 quotes.
        runner->reply = [](const QStringList &) {
            return exited(1, "No such schema \xe2\x80\x9corg.gnome.desktop.background\xe2\x80\x9d\n");
        };
        GSettingsBackend gnome(QStringLiteral("GNOME"), GSettingsBackend::gnomeKeys(), runner);
        // The error is gsettings' standard error without its trailing newline, decoded as UTF-8.
        QCOMPARE(gnome.setPicture(hdmi, QStringLiteral("/tmp/a.jpg")),
                 QString::fromUtf8("No such schema “org.gnome.desktop.background”"));
        // Exactly one command ran, so the backend stops at the first failure.
        QCOMPARE(runner->commands.size(), 1);
    }

    // A failure part-way puts back the keys already written, in the text gsettings printed.
    void gnomePutsBackWhatAFailedWriteChanged()
    {
        auto runner = std::make_shared<RecordingRunner>();
        // A get prints the key's name with " before", so "'picture-uri before'" for picture-uri;
        // only the write to picture-options fails.
        runner->reply = [](const QStringList &command) {
            if (command.value(1) == QLatin1String("get"))
                return succeeded("'" + command.value(3).toUtf8() + " before'\n");
            if (command.value(3) == QLatin1String("picture-options"))
                return exited(1, "The key is not writable\n");
            return succeeded();
        };
        GSettingsBackend gnome(QStringLiteral("GNOME"), GSettingsBackend::gnomeKeys(), runner);
        QCOMPARE(gnome.setPicture(hdmi, QStringLiteral("/tmp/a.jpg")), QStringLiteral("The key is not writable"));
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        // The first three writes are the two pictures and the failed option; after them the
        // backend writes back the earlier values, the dark key first, each exactly as get printed
        // it.
        QCOMPARE(writes(runner->commands).mid(3),
                 (QList<QStringList>{{"gsettings", "set", schema, "picture-uri-dark", "'picture-uri-dark before'"},
                                     {"gsettings", "set", schema, "picture-uri", "'picture-uri before'"}}));
    }

    // Parses the values gsettings prints into a path, or none when it cannot.
    void gnomeReadsPictureBack_data()
    {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<std::optional<QString>>("file");
        QTest::addColumn<QString>("key");
        const QByteArray light("'default'\n");
        QTest::newRow("single-quoted") << light << QByteArray("'file:///home/ana/My%20Pictures/a.jpg'\n")
                                       << std::optional<QString>(QStringLiteral("/home/ana/My Pictures/a.jpg")) << "picture-uri";
        // gsettings switches to double quotes when the text holds an apostrophe.
        QTest::newRow("double-quoted when it holds a quote") << light << QByteArray("\"file:///home/ana/it's.jpg\"\n")
                                                             << std::optional<QString>(QStringLiteral("/home/ana/it's.jpg")) << "picture-uri";
        QTest::newRow("escapes") << light << QByteArray("'file:///home/ana/it\\'s%20\\u00e9.jpg'\n")
                                 << std::optional<QString>(QString::fromUtf8("/home/ana/it's é.jpg")) << "picture-uri";
        QTest::newRow("unset") << light << QByteArray("''\n") << std::optional<QString>() << "picture-uri";
        // Only file URIs give a path.
        QTest::newRow("not a file") << light << QByteArray("'resource:///org/gnome/bg.xml'\n") << std::optional<QString>() << "picture-uri";
        // The closing quote is missing, so nothing is returned.
        QTest::newRow("garbage") << light << QByteArray("'file:///a.jpg\n") << std::optional<QString>() << "picture-uri";
        QTest::newRow("dark style shows the dark picture") << QByteArray("'prefer-dark'\n") << QByteArray("'file:///home/ana/night.jpg'\n")
                                                           << std::optional<QString>(QStringLiteral("/home/ana/night.jpg")) << "picture-uri-dark";
    }
    void gnomeReadsPictureBack()
    {
        QFETCH(QByteArray, style);
        QFETCH(QByteArray, printed);
        QFETCH(std::optional<QString>, file);
        QFETCH(QString, key);
        auto runner = std::make_shared<RecordingRunner>();
        runner->reply = [&](const QStringList &command) {
            // The color-scheme read gets the style; every other read gets the picture text.
            return succeeded(command.last() == QLatin1String("color-scheme") ? style : printed);
        };
        GSettingsBackend gnome(QStringLiteral("GNOME"), GSettingsBackend::gnomeKeys(), runner);
        QCOMPARE(gnome.picture(hdmi), file);
        // The style is read first and chooses the key: 'prefer-dark' reads picture-uri-dark,
        // 'default' reads picture-uri.
        QCOMPARE(runner->commands,
                 (QList<QStringList>{{"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"},
                                     {"gsettings", "get", "org.gnome.desktop.background", key}}));
    }

    void plasmaScriptsThePictureForOneScreen_data()
    {
        addPictureNames();
    }
    // Checks the one evaluateScript call and the script it sends for each name.
    void plasmaScriptsThePictureForOneScreen()
    {
        QFETCH(QString, file);
        QFETCH(QString, uri);
        auto bus = std::make_shared<RecordingBus>();
        PlasmaBackend plasma(bus);

        QCOMPARE(plasma.setPicture(hdmi, file), std::nullopt);

        // Exactly one call, to plasmashell's scripting method, carrying only the script.
        QCOMPARE(bus->calls.size(), 1);
        const BusCall call = bus->calls.first();
        QCOMPARE(call.service, "org.kde.plasmashell");
        QCOMPARE(call.path, "/PlasmaShell");
        QCOMPARE(call.interface, "org.kde.PlasmaShell");
        QCOMPARE(call.method, "evaluateScript");
        QCOMPARE(call.arguments.size(), 1);
        const QString script = call.arguments.first().toString();
        // The file goes in as its encoded URI inside a double-quoted script string.
        QVERIFY2(script.startsWith(QStringLiteral("var file = \"%1\";\n").arg(uri)), qPrintable(script));
        // The frame is the display's rect, x 1920, y 0, width 2560, height 1440.
        QVERIFY(script.contains(QLatin1String("var frame = [1920, 0, 2560, 1440];")));
        QVERIFY(script.contains(QLatin1String("desktopsForActivity(currentActivity())")));
        // Desktops with a negative screen are skipped.
        QVERIFY(script.contains(QLatin1String("if (d.screen < 0) continue;")));
        QVERIFY(script.contains(QLatin1String("d.writeConfig(\"Image\", file);")));
        QVERIFY(script.contains(QLatin1String("d.writeConfig(\"FillMode\", 2);")));
        // The raw path never reaches the script where it could end the string.
        if (file.contains(QLatin1Char('"')))
            QVERIFY(!script.contains(file));
    }

    void plasmaReportsRefusals_data()
    {
        QTest::addColumn<BusReply>("reply");
        QTest::addColumn<std::optional<QString>>("error");
        // The first BusReply field carries an error text and the second the reply values, as the
        // rows use them: an error text becomes a refusal that quotes it.
        QTest::newRow("widgets locked") << BusReply{QStringLiteral("Widgets are locked"), {}}
                                        << std::optional<QString>(QStringLiteral("KDE Plasma refused the wallpaper: Widgets are locked"));
        // A printed 0 means no desktop matched; the message gives the display's position 1920,0
        // and size 2560×1440.
        QTest::newRow("no desktop on that screen") << BusReply{std::nullopt, {QStringLiteral("0\n")}}
                                                   << std::optional<QString>(QString::fromUtf8("KDE Plasma has no desktop on the screen at 1920,0 (2560×1440)"));
        QTest::newRow("set") << BusReply{std::nullopt, {QStringLiteral("1\n")}} << std::optional<QString>();
    }
    void plasmaReportsRefusals()
    {
        QFETCH(BusReply, reply);
        QFETCH(std::optional<QString>, error);
        auto bus = std::make_shared<RecordingBus>();
        bus->reply = [&](const BusCall &) { return reply; };
        PlasmaBackend plasma(bus);
        QCOMPARE(plasma.setPicture(hdmi, QStringLiteral("/tmp/a.jpg")), error);
    }

    // Reading sends a script that only prints the Image key, and the printed URI comes back as a
    // decoded path.
    void plasmaReadsPictureBack()
    {
        auto bus = std::make_shared<RecordingBus>();
        bus->reply = [](const BusCall &) {
            return BusReply{std::nullopt, {QStringLiteral("file:///home/ana/My%20Pictures/a.jpg\n")}};
        };
        PlasmaBackend plasma(bus);
        QCOMPARE(plasma.picture(hdmi), QStringLiteral("/home/ana/My Pictures/a.jpg"));
        const QString script = bus->calls.value(0).arguments.value(0).toString();
        QVERIFY(script.contains(QLatin1String("print(d.readConfig(\"Image\"));")));
        QVERIFY(!script.contains(QLatin1String("writeConfig")));
    }

    void xfceSetsTheShownWorkspaceOfTheMonitor_data()
    {
        addPictureNames();
    }
    // With per-workspace mode off by the stored "false" and hints {2, 4}, the write goes to
    // workspace2 of monitorHDMI-1.
    void xfceSetsTheShownWorkspaceOfTheMonitor()
    {
        QFETCH(QString, file);
        const QString base = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace2");
        auto runner = std::make_shared<RecordingRunner>();
        FakeXfconf xfconf;
        // last-image already exists while image-style does not, so the two writes take different
        // forms.
        xfconf.properties = {{"/backdrop/single-workspace-mode", "false"}, {base + "/last-image", "/old.jpg"}};
        // std::ref makes the runner call this very fake, so the test sees the properties it
        // changes.
        runner->reply = std::ref(xfconf);
        XfceBackend xfce(runner, [] { return XfceBackdrop::WorkspaceHints{2, 4}; });

        QCOMPARE(xfce.setPicture(hdmi, file), std::nullopt);
        // An existing property is set; a missing one is created with its type. The name passes
        // through untouched, as one argument.
        QCOMPARE(runner->commands.mid(runner->commands.size() - 2),
                 (QList<QStringList>{
                     {"xfconf-query", "-c", "xfce4-desktop", "-p", base + "/image-style", "-n", "-t", "int", "-s", "5"},
                     {"xfconf-query", "-c", "xfce4-desktop", "-p", base + "/last-image", "-s", file}}));
        // Reading back goes through the same fake and finds the new path.
        QCOMPARE(xfce.picture(hdmi), file);
    }

    // xfdesktop shares one picture unless the mode is explicitly false.
    void xfceFollowsTheWorkspaceXfdesktopShows_data()
    {
        // Only an explicit "false" makes the hint's workspace 2 the shown one; otherwise the
        // shared picture is the stored number, or 0 when no number is set.
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<std::optional<QString>>("number");
        QTest::addColumn<int>("shown");
        QTest::newRow("mode unset") << std::optional<QString>() << std::optional<QString>() << 0;
        QTest::newRow("mode unset, number set") << std::optional<QString>() << std::optional<QString>("3") << 3;
        QTest::newRow("single, number unset") << std::optional<QString>("true") << std::optional<QString>() << 0;
        QTest::newRow("single, number 3") << std::optional<QString>("true") << std::optional<QString>("3") << 3;
        QTest::newRow("per workspace") << std::optional<QString>("false") << std::optional<QString>("3") << 2;
    }
    void xfceFollowsTheWorkspaceXfdesktopShows()
    {
        QFETCH(std::optional<QString>, mode);
        QFETCH(std::optional<QString>, number);
        QFETCH(int, shown);
        auto runner = std::make_shared<RecordingRunner>();
        FakeXfconf xfconf;
        // Seeds workspaces 0 to 3 with /old0.jpg to /old3.jpg, so the value read shows which
        // workspace was chosen.
        for (int workspace = 0; workspace < 4; ++workspace)
            xfconf.properties.insert(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace%1/last-image").arg(workspace),
                                     QStringLiteral("/old%1.jpg").arg(workspace));
        if (mode)
            xfconf.properties.insert("/backdrop/single-workspace-mode", *mode);
        if (number)
            xfconf.properties.insert("/backdrop/single-workspace-number", *number);
        runner->reply = std::ref(xfconf);
        XfceBackend xfce(runner, [] { return XfceBackdrop::WorkspaceHints{2, 4}; });

        // Reads before writing, then writes and reads again, all on the workspace the row picks.
        QCOMPARE(xfce.picture(hdmi), QStringLiteral("/old%1.jpg").arg(shown));
        QCOMPARE(xfce.setPicture(hdmi, QStringLiteral("/new.jpg")), std::nullopt);
        QCOMPARE(xfce.picture(hdmi), QStringLiteral("/new.jpg"));
        // Every other workspace keeps its old picture.
        for (int workspace = 0; workspace < 4; ++workspace) {
            if (workspace != shown)
                QCOMPARE(xfconf.properties.value(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace%1/last-image").arg(workspace)),
                         QStringLiteral("/old%1.jpg").arg(workspace));
        }
    }

    // A failure part-way leaves the picture as it was, style included.
    void xfcePutsBackWhatAFailedWriteChanged_data()
    {
        QTest::addColumn<bool>("styleExisted");
        QTest::newRow("style existed") << true;
        QTest::newRow("style created") << false;
    }
    // Checks that a failed picture write leaves every property exactly as before.
    void xfcePutsBackWhatAFailedWriteChanged()
    {
        QFETCH(bool, styleExisted);
        const QString base = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0");
        auto runner = std::make_shared<RecordingRunner>();
        FakeXfconf xfconf;
        xfconf.properties = {{base + "/last-image", "/old.jpg"}};
        // Decides whether the style write updates an existing value or creates a new one.
        if (styleExisted)
            xfconf.properties.insert(base + "/image-style", "3");
        const QMap<QString, QString> before = xfconf.properties;
        // Only the command carrying /new.jpg fails, and the style is written first, so a style
        // change is already made when the failure comes.
        xfconf.fails = [](const QStringList &command) { return command.contains(QLatin1String("/new.jpg")); };
        runner->reply = std::ref(xfconf);
        // Empty hints, and with no mode key the shared picture of workspace0 is used.
        XfceBackend xfce(runner, [] { return XfceBackdrop::WorkspaceHints{}; });

        QCOMPARE(xfce.setPicture(hdmi, QStringLiteral("/new.jpg")), QStringLiteral("injected failure"));
        // The whole map equals the saved copy, so a created style is gone again and an existing
        // one holds its old value.
        QCOMPARE(xfconf.properties, before);
    }

    void xfceFailures_data()
    {
        QTest::addColumn<bool>("listingFails");
        QTest::addColumn<QString>("error");
        QTest::newRow("xfconf refuses") << true << "Failed to init libxfconf: Could not connect";
        QTest::newRow("workspace unknown") << false << "cannot tell which XFCE workspace is showing";
    }
    // The first row fails every xfconf-query; the second lists only single-workspace-mode and
    // answers "false" to each read, so per-workspace mode has no hint to name the shown workspace.
    void xfceFailures()
    {
        QFETCH(bool, listingFails);
        QFETCH(QString, error);
        auto runner = std::make_shared<RecordingRunner>();
        runner->reply = [&](const QStringList &command) {
            if (listingFails)
                return exited(1, "Failed to init libxfconf: Could not connect\n");
            return succeeded(command.contains(QLatin1String("-l")) ? "/backdrop/single-workspace-mode\n" : "false\n");
        };
        XfceBackend xfce(runner, [] { return XfceBackdrop::WorkspaceHints{}; });
        QCOMPARE(xfce.setPicture(hdmi, QStringLiteral("/tmp/a.jpg")), error);
        // No command with -s runs, so nothing is written in either case.
        QVERIFY(std::none_of(runner->commands.cbegin(), runner->commands.cend(),
                             [](const QStringList &command) { return command.contains(QLatin1String("-s")); }));
    }

    // All Spaces: every workspace of every monitor xfdesktop knows, or the one shared picture.
    void xfceEveryWorkspace_data()
    {
        // Per workspace with hints {1, 3}: workspaces 0 to 2, plus 5 found in the settings, for
        // both the given monitor and the unplugged one; with no hints only 0 and 5; with a shared
        // picture only workspace0 of each.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<XfceBackdrop::WorkspaceHints>("hints");
        QTest::addColumn<QStringList>("workspaces");
        const QString hdmi = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace");
        const QString old = QStringLiteral("/backdrop/screen0/monitorDP-2/workspace");
        QTest::newRow("per workspace") << "false" << XfceBackdrop::WorkspaceHints{1, 3}
                                       << QStringList{hdmi + "0", hdmi + "1", hdmi + "2", hdmi + "5",
                                                      old + "0", old + "1", old + "2", old + "5"};
        QTest::newRow("per workspace, no hints") << "false" << XfceBackdrop::WorkspaceHints{}
                                                 << QStringList{hdmi + "0", hdmi + "5", old + "0", old + "5"};
        QTest::newRow("shared picture") << "true" << XfceBackdrop::WorkspaceHints{1, 3}
                                        << QStringList{hdmi + "0", old + "0"};
    }
    void xfceEveryWorkspace()
    {
        QFETCH(QString, mode);
        QFETCH(XfceBackdrop::WorkspaceHints, hints);
        QFETCH(QStringList, workspaces);
        auto runner = std::make_shared<RecordingRunner>();
        FakeXfconf xfconf;
        // A monitor unplugged now, with settings for workspaces 0 and 5.
        xfconf.properties = {{"/backdrop/single-workspace-mode", mode},
                             {"/backdrop/screen0/monitorDP-2/workspace0/last-image", "/a.jpg"},
                             {"/backdrop/screen0/monitorDP-2/workspace5/last-image", "/b.jpg"}};
        runner->reply = std::ref(xfconf);
        XfceBackdrop backdrop;
        // Reads the channel through the fake; nullopt means the read succeeded.
        QCOMPARE(XfceBackdrop::read(XfconfChannel(runner, XfceBackdrop::channelName), hints, &backdrop), std::nullopt);
        QCOMPARE(backdrop.everyWorkspace({hdmi}), workspaces);
    }

    void swaySetsEachOutputThroughAPlainLink_data()
    {
        addPictureNames();
    }
    // Checks the single swaymsg command and the link it passes.
    void swaySetsEachOutputThroughAPlainLink()
    {
        QFETCH(QString, file);
        QTemporaryDir state;
        auto runner = std::make_shared<RecordingRunner>();
        // The picture record and the link folder both live in a temporary directory.
        SwayBackend sway(runner, PictureRecord(state.filePath("pictures.json")), state.filePath("sway"));

        QCOMPARE(sway.setPicture(hdmi, file), std::nullopt);

        QCOMPARE(runner->commands.size(), 1);
        const QStringList command = runner->commands.first();
        // Six arguments: swaymsg output HDMI-1 bg, the link, fill.
        QCOMPARE(command.size(), 6);
        QCOMPARE(command.mid(0, 4), (QStringList{"swaymsg", "output", "HDMI-1", "bg"}));
        QCOMPARE(command.at(5), "fill");
        const QString link = command.at(4);
        // The link's path uses only letters, digits and ._/+-, whatever the picture's name, yet
        // points at the picture.
        QVERIFY2(QRegularExpression("^[A-Za-z0-9._/+-]+$").match(link).hasMatch(), qPrintable(link));
        QCOMPARE(QFileInfo(link).symLinkTarget(), file);

        // The picture is read from the record; an output never set gives nothing.
        QCOMPARE(sway.picture(hdmi), file);
        QCOMPARE(sway.picture(Display{QStringLiteral("eDP-1"), QRect(0, 0, 1920, 1080), true}), std::nullopt);
    }

    void swayFailureKeepsTheRecord()
    {
        QTemporaryDir state;
        auto runner = std::make_shared<RecordingRunner>();
        SwayBackend sway(runner, PictureRecord(state.filePath("pictures.json")), state.filePath("sway"));
        QCOMPARE(sway.setPicture(hdmi, QStringLiteral("/tmp/a.jpg")), std::nullopt);
        // From here swaymsg fails with exit code 2.
        runner->reply = [](const QStringList &) { return exited(2, "Error: Unknown output HDMI-1\n"); };
        QCOMPARE(sway.setPicture(hdmi, QStringLiteral("/tmp/b.jpg")), QStringLiteral("Error: Unknown output HDMI-1"));
        // The failed call leaves the earlier picture recorded.
        QCOMPARE(sway.picture(hdmi), QStringLiteral("/tmp/a.jpg"));
    }

    // Set only when the desktop's own settings name the picture afterwards.
    static void addDesktopAnswers()
    {
        QTest::addColumn<DesktopAnswer>("answer");
        QTest::newRow("takes it") << DesktopAnswer::takesIt;
        QTest::newRow("is not running") << DesktopAnswer::isNotRunning;
        QTest::newRow("keeps its picture") << DesktopAnswer::keepsItsPicture;
    }

    void lxqtIsSetOnlyWhenPcmanfmQtTakesThePicture_data()
    {
        addDesktopAnswers();
    }
    // Checks the one setWallpaper call, then the result for each way pcmanfm-qt can answer.
    void lxqtIsSetOnlyWhenPcmanfmQtTakesThePicture()
    {
        QFETCH(DesktopAnswer, answer);
        QTemporaryDir config;
        // Commas and non-ASCII letters: pcmanfm-qt's settings are QSettings' own format.
        const QString file = QString::fromUtf8("/home/ana/Bilder/Dünen, am Abend.jpg");
        auto bus = std::make_shared<RecordingBus>();
        LxqtBackend lxqt(bus, config.path());
        // Not running returns a bus error; taking the picture writes the call's first argument
        // into the settings file; keeping its picture returns an empty reply and writes nothing.
        bus->reply = [&](const BusCall &call) -> BusReply {
            if (answer == DesktopAnswer::isNotRunning)
                return {QStringLiteral("The name org.pcmanfm.PCManFM was not provided by any .service files"), {}};
            if (answer == DesktopAnswer::takesIt)
                QSettings(lxqt.settingsFile(), QSettings::IniFormat).setValue("Desktop/Wallpaper", call.arguments.value(0));
            return {};
        };
        // The picture pcmanfm-qt shows before the call.
        QSettings(lxqt.settingsFile(), QSettings::IniFormat).setValue("Desktop/Wallpaper", "/usr/share/lxqt/wallpapers/waves-logo.png");

        const std::optional<QString> error = lxqt.setPicture(hdmi, file);

        QCOMPARE(bus->calls.size(), 1);
        const BusCall call = bus->calls.first();
        QCOMPARE(call.service, "org.pcmanfm.PCManFM");
        QCOMPARE(call.path, "/Application");
        QCOMPARE(call.interface, "org.pcmanfm.Application");
        QCOMPARE(call.method, "setWallpaper");
        // The file goes as it is, with "stretch" as the mode.
        QCOMPARE(call.arguments, (QVariantList{file, "stretch"}));
        switch (answer) {
        case DesktopAnswer::takesIt:
            QCOMPARE(error, std::nullopt);
            QCOMPARE(lxqt.picture(hdmi), file);
            break;
        case DesktopAnswer::isNotRunning:
            // The bus error is appended to a fixed prefix.
            QVERIFY(error && error->startsWith("LXQt's desktop (pcmanfm-qt) did not answer: The name org.pcmanfm.PCManFM"));
            break;
        case DesktopAnswer::keepsItsPicture:
            QVERIFY(error && error->startsWith("LXQt's desktop did not take the picture"));
            // The settings still name the old picture, and reading gives that one.
            QCOMPARE(lxqt.picture(hdmi), "/usr/share/lxqt/wallpapers/waves-logo.png");
            break;
        }
    }

    void lxdeIsSetOnlyWhenPcmanfmTakesThePicture_data()
    {
        addDesktopAnswers();
    }
    // Checks the one pcmanfm command, then the result for each way pcmanfm can answer.
    void lxdeIsSetOnlyWhenPcmanfmTakesThePicture()
    {
        QFETCH(DesktopAnswer, answer);
        QTemporaryDir config;
        // The path has a space after the slash and a backslash before Abend.
        const QString file = QString::fromUtf8("/home/ana/ Dünen\\Abend.jpg");
        auto runner = std::make_shared<RecordingRunner>();
        LxdeBackend lxde(runner, config.path());
        QVERIFY(QDir().mkpath(QFileInfo(lxde.settingsFile()).path()));
        // As pcmanfm's key file writes it: a leading space and a backslash escaped.
        const auto save = [&](const QByteArray &wallpaper) {
            QFile settings(lxde.settingsFile());
            settings.open(QIODevice::WriteOnly);
            settings.write("[*]\nwallpaper_mode=crop\nwallpaper_common=1\nwallpaper=" + wallpaper + "\ndesktop_bg=#000000\n");
        };
        // The picture pcmanfm shows before the command.
        save("/usr/share/lxde/wallpapers/lxde_blue.jpg");
        runner->reply = [&](const QStringList &) {
            // Not running is a failed command that took too long.
            if (answer == DesktopAnswer::isNotRunning)
                return exited(1, "pcmanfm did not finish within 10 s");
            if (answer == DesktopAnswer::takesIt)
                save(QString::fromUtf8("/home/ana/\\sDünen\\\\Abend.jpg").toUtf8());
            return succeeded();
        };

        const std::optional<QString> error = lxde.setPicture(hdmi, file);

        // One command, the path passed whole inside --set-wallpaper= with crop as the mode.
        QCOMPARE(runner->commands, (QList<QStringList>{{"pcmanfm", "--set-wallpaper=" + file, "--wallpaper-mode=crop"}}));
        switch (answer) {
        case DesktopAnswer::takesIt:
            QCOMPARE(error, std::nullopt);
            QCOMPARE(lxde.picture(hdmi), file);
            break;
        case DesktopAnswer::isNotRunning:
            // The runner's message is appended to a fixed prefix.
            QCOMPARE(error, "LXDE's desktop (pcmanfm) did not answer: pcmanfm did not finish within 10 s");
            break;
        case DesktopAnswer::keepsItsPicture:
            QVERIFY(error && error->startsWith("LXDE's desktop did not take the picture"));
            QCOMPARE(lxde.picture(hdmi), "/usr/share/lxde/wallpapers/lxde_blue.jpg");
            break;
        }
    }

    void portalGetsAnOpenFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "a.jpg";
        QTest::newRow("spaces and quotes") << "it's \"best\".jpg";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Café Zürich ☀.jpg");
    }
    // Checks the one SetWallpaperFile call made for each file name.
    void portalGetsAnOpenFile()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString file = folder.filePath(name);
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        auto bus = std::make_shared<RecordingBus>();
        // Every call answers code 0 with empty results, a completed change.
        bus->reply = [](const BusCall &) { return BusReply{std::nullopt, {0u, QVariantMap{}}}; };
        PortalBackend portal(bus);

        QCOMPARE(portal.setPicture(hdmi, file), std::nullopt);

        QCOMPARE(bus->calls.size(), 1);
        const BusCall call = bus->calls.first();
        QCOMPARE(call.service, "org.freedesktop.portal.Desktop");
        QCOMPARE(call.path, "/org/freedesktop/portal/desktop");
        QCOMPARE(call.interface, "org.freedesktop.portal.Wallpaper");
        QCOMPARE(call.method, "SetWallpaperFile");
        QCOMPARE(call.arguments.size(), 3);
        // The first argument is an empty string.
        QCOMPARE(call.arguments.at(0).toString(), QString());
        // The bus opened exactly this file for the descriptor argument.
        QCOMPARE(bus->descriptorFiles, QStringList{file});
        // Only these two options are in the map passed here.
        QCOMPARE(call.arguments.at(2).toMap(),
                 (QVariantMap{{"set-on", "background"}, {"show-preview", false}}));
        // Reading back through the portal gives nothing.
        QCOMPARE(portal.picture(hdmi), std::nullopt);
    }

    void portalResponses_data()
    {
        QTest::addColumn<BusReply>("reply");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("done") << BusReply{std::nullopt, {0u, QVariantMap{}}} << std::optional<QString>();
        QTest::newRow("cancelled") << BusReply{std::nullopt, {1u, QVariantMap{}}}
                                   << std::optional<QString>(QStringLiteral("the wallpaper change was cancelled"));
        QTest::newRow("denied") << BusReply{std::nullopt, {2u, QVariantMap{}}}
                                << std::optional<QString>(QStringLiteral("the desktop portal denied the wallpaper change"));
        // A bus error text comes back unchanged.
        QTest::newRow("no portal") << BusReply{QStringLiteral("The name org.freedesktop.portal.Desktop was not provided"), {}}
                                   << std::optional<QString>(QStringLiteral("The name org.freedesktop.portal.Desktop was not provided"));
    }
    void portalResponses()
    {
        QFETCH(BusReply, reply);
        QFETCH(std::optional<QString>, error);
        auto bus = std::make_shared<RecordingBus>();
        bus->reply = [&](const BusCall &) { return reply; };
        PortalBackend portal(bus);
        // This test's own source file is used because it exists.
        QCOMPARE(portal.setPicture(hdmi, QFINDTESTDATA("tst_desktopbackends.cpp")), error);
    }

    void portalMissingFileNeverReachesTheBus()
    {
        auto bus = std::make_shared<RecordingBus>();
        PortalBackend portal(bus);
        // A missing file gives an error, and the empty call list shows no bus call was made.
        QVERIFY(portal.setPicture(hdmi, QStringLiteral("/nonexistent/a.jpg")).has_value());
        QVERIFY(bus->calls.isEmpty());
    }
};


// QTEST_GUILESS_MAIN creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DesktopBackendsTest)
#include "tst_desktopbackends.moc"
