/*
 * Engine tests for setting every workspace through a desktop's own per-workspace writer when the
 * wallpaper store is unsupported. Sandbox wires a FakeWallpaperPlatform, with store support off
 * and a FakeWorkspacesWriter holding three workspace pictures, into a WallpaperEngine with a
 * temporary store path, backup folder and fixed clock. setAllSpaces() is expected to save the
 * writer's values to a timestamped Workspaces backup, write, then check shows(). A failure at any
 * step falls back to setting This Space through setDesktopImage(), and undo feeds the newest
 * backup of either kind back to the writer.
 */
#include "FakeWallpaperPlatform.h"
#include "TestSupport.h"
#include "WallpaperEngine.h"
#include "WallpaperError.h"
#include "WorkspacePicturesWriter.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace TestSupport;

namespace {

// A desktop that keeps a picture per workspace: workspace → picture, saved and restored as JSON.
class FakeWorkspacesWriter : public WorkspacePicturesWriter
{
public:
    // Three entries keyed by monitor and workspace; write() returns this count, which the success
    // log reports as "3 workspaces".
    QVariantMap pictures{{"monitorA/workspace0", "/old0.png"}, {"monitorA/workspace1", "/old1.png"},
                         {"monitorB/workspace0", "/old2.png"}};
    QString unsupportedReason;
    QString failingStep;      // "save" or "write": throws there, changing nothing
    bool keepsChange = true;  // false: the desktop puts its own values back after a write
    // Each save and write appends the displays it was given, so a test can see what the engine
    // passed and whether the writer was called at all.
    QList<QList<Display>> displaysSeen;

    // An empty reason means supported; otherwise that text becomes the fallback reason word for
    // word.
    WallpaperWriterSupport support() override
    {
        return unsupportedReason.isEmpty() ? WallpaperWriterSupport::supported()
                                           : WallpaperWriterSupport::unsupported(unsupportedReason);
    }
    // Throws before returning anything when saving is set to fail, so no backup can be written.
    QByteArray savedValues(const QList<Display> &displays) override
    {
        displaysSeen.append(displays);
        failIn(QStringLiteral("save"));
        return QJsonDocument(QJsonObject::fromVariantMap(pictures)).toJson();
    }
    // With keepsChange false it reports the full count but changes nothing, so shows() then
    // returns false.
    int write(const QList<Display> &displays, const QString &imageFile) override
    {
        displaysSeen.append(displays);
        failIn(QStringLiteral("write"));
        if (!keepsChange)
            return int(pictures.size());
        for (QVariant &picture : pictures)
            picture = imageFile;
        return int(pictures.size());
    }
    // True only when every picture equals imageFile; std::all_of also gives true for an empty map.
    bool shows(const QList<Display> &, const QString &imageFile) override
    {
        return std::all_of(pictures.cbegin(), pictures.cend(), [&](const QVariant &p) { return p == imageFile; });
    }
    // Replaces the whole map, so entries added since the save disappear.
    void restore(const QByteArray &savedValues) override
    {
        pictures = QJsonDocument::fromJson(savedValues).object().toVariantMap();
    }

private:
    // Both steps throw the same error, whose text appears in the expected fallback reasons.
    void failIn(const QString &step) const
    {
        if (failingStep == step)
            throw WallpaperError::applyFailed(QStringLiteral("xfconfd went away"));
    }
};

// No wallpaper store here: the desktop's writer is the way to every workspace.
struct Sandbox
{
    // The members are built in declaration order, so dir, platform and writer exist before the
    // engine that uses them.
    QTemporaryDir dir;
    FakeWallpaperPlatform platform;
    FakeWorkspacesWriter writer;
    // Fixed clock, so backup names are predictable; the engine reads it through the lambda each
    // time.
    QDateTime now{QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc()};
    WallpaperEngine engine{WallpaperStore(dir.filePath(QStringLiteral("Store/Index.plist"))), platform,
                           dir.filePath(QStringLiteral("Backups")), [this] { return now; }};
    QString image = dir.filePath(QStringLiteral("Dune Sea.jpg"));
    // Copied after writer is built, so it holds the pictures from before any write.
    QVariantMap original = writer.pictures;

    // The picture file must exist for setAllSpaces to accept it; the platform refuses the store
    // writer and offers the fake writer instead.
    Sandbox()
    {
        writeAll(image, "jpeg");
        platform.support = WallpaperWriterSupport::unsupported(QStringLiteral("XFCE keeps its own picture for each "
                                                                              "workspace in its settings"));
        platform.writer = &writer;
    }
    QUrl imageURL() const { return QUrl::fromLocalFile(image); }
    // Backup files sorted by name; dot-files are left out because QDir::Hidden is not asked for.
    QStringList backups() const { return QDir(engine.backupDirectory()).entryList(QDir::Files, QDir::Name); }
    QString backupPath(const QString &name) const { return engine.backupDirectory() + u'/' + name; }
};

} // namespace

// All Spaces through a desktop's own per-workspace settings, beside the store writer.
class EveryWorkspaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setsEveryWorkspaceAfterSavingWhatItReplaces()
    {
        Sandbox sandbox;
        // The engine must log this exact info message, and QTest fails the test if it never
        // appears.
        QTest::ignoreMessage(QtInfoMsg, "all-spaces applied and verified (3 workspaces)");

        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()), AllSpacesOutcome::appliedAllSpaces());

        for (const QVariant &picture : std::as_const(sandbox.writer.pictures))
            QCOMPARE(picture.toString(), sandbox.image);
        // The name is "Workspaces-" plus the clock as yyyyMMdd-HHmmss-zzz, then ".bak".
        const QString backup = sandbox.backupPath(QStringLiteral("Workspaces-20260304-050607-089.bak"));
        QCOMPARE(sandbox.backups(), QStringList{QFileInfo(backup).fileName()});
        // The backup holds the writer's pictures as they were before the write.
        QCOMPARE(QJsonDocument::fromJson(readAll(backup)).object().toVariantMap(), sandbox.original);
        QCOMPARE(sandbox.engine.latestBackupURL(), backup);
        // The first call received the platform's displays unchanged.
        QCOMPARE(sandbox.writer.displaysSeen.value(0), sandbox.platform.scriptedDisplays);
        // Neither the this-Space fallback nor an agent restart.
        QVERIFY(sandbox.platform.images.isEmpty());
        QVERIFY(sandbox.platform.runs.isEmpty());
    }

    void aBackupLeftUnlinkedByACrashIsRemovedAtTheNextBackup()
    {
        Sandbox sandbox;
        QDir().mkpath(sandbox.engine.backupDirectory());
        // A hidden, cut-off file shaped like an unfinished temporary backup; after the next backup
        // only the finished one may remain.
        writeAll(sandbox.backupPath(QStringLiteral(".Workspaces-Ab12Cd")), "{\"monitorA/works");
        QTest::ignoreMessage(QtInfoMsg, "all-spaces applied and verified (3 workspaces)");

        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()), AllSpacesOutcome::appliedAllSpaces());

        // Hidden files are listed here, so a leftover temporary would show.
        QCOMPARE(QDir(sandbox.engine.backupDirectory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Workspaces-20260304-050607-089.bak")});
    }

    void undoPutsBackExactlyWhatWasSaved()
    {
        Sandbox sandbox;
        QTest::ignoreMessage(QtInfoMsg, "all-spaces applied and verified (3 workspaces)");
        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()), AllSpacesOutcome::appliedAllSpaces());

        // After each undo a picture is changed again, so the second undo proves the backup is kept
        // and works a second time.
        for (int undo = 1; undo <= 2; ++undo) {
            sandbox.engine.restorePreviousAllSpaces();
            QCOMPARE(sandbox.writer.pictures, sandbox.original);
            sandbox.writer.pictures.insert(QStringLiteral("monitorA/workspace0"), QStringLiteral("/changed since.png"));
        }
        // No agent restart and no other program is run on this path.
        QVERIFY(sandbox.platform.runs.isEmpty());
        QVERIFY(sandbox.engine.latestBackupURL().has_value());
    }

    // The backup count shows how far each case got: 0 when support is refused or saving fails, 1
    // when the save succeeded but the write failed or was not kept. Only the unsupported row logs
    // nothing critical.
    void failuresFallBackToThisSpace_data()
    {
        QTest::addColumn<QString>("unsupported");
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<bool>("keepsChange");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("backups");
        QTest::addColumn<QString>("log");
        QTest::newRow("settings unreachable") << "XFCE's settings: no xfconfd" << "" << true
                                              << "XFCE's settings: no xfconfd" << 0 << "";
        QTest::newRow("saving fails") << "" << "save" << true
                                      << "workspace write failed: Failed to apply wallpaper: xfconfd went away" << 0
                                      << "all-spaces workspace write failed: Failed to apply wallpaper: xfconfd went away";
        QTest::newRow("writing fails") << "" << "write" << true
                                       << "workspace write failed: Failed to apply wallpaper: xfconfd went away" << 1
                                       << "all-spaces workspace write failed: Failed to apply wallpaper: xfconfd went away";
        QTest::newRow("not kept") << "" << "" << false << "the desktop didn't keep the change" << 1
                                  << "all-spaces workspace write did not verify — the desktop changed it back";
    }
    void failuresFallBackToThisSpace()
    {
        QFETCH(QString, unsupported);
        QFETCH(QString, failingStep);
        QFETCH(bool, keepsChange);
        QFETCH(QString, reason);
        QFETCH(int, backups);
        QFETCH(QString, log);
        Sandbox sandbox;
        sandbox.writer.unsupportedReason = unsupported;
        sandbox.writer.failingStep = failingStep;
        sandbox.writer.keepsChange = keepsChange;
        // Only rows with a log expect a critical message.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(log));

        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()), AllSpacesOutcome::fellBackToPublicAPI(reason));

        // In every row the workspace pictures end exactly as they began.
        QCOMPARE(sandbox.writer.pictures, sandbox.original);
        QCOMPARE(sandbox.backups().size(), backups);
        // The fallback sets the picture on DP-1, the one scripted display.
        QCOMPARE(sandbox.platform.images.value(QStringLiteral("DP-1")), sandbox.image);
    }

    // Where a wallpaper store is written, the desktop's writer is never asked.
    void theStoreWriterComesFirst()
    {
        // Store support turned on, with no index at the store path, so the store write fails and
        // logs.
        Sandbox sandbox;
        sandbox.platform.support = WallpaperWriterSupport::supported();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^all-spaces store write failed: ")));
        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()).kind(), AllSpacesOutcome::Kind::fellBackToPublicAPI);
        // The workspace writer was never called, not even to save.
        QVERIFY(sandbox.writer.displaysSeen.isEmpty());
        QCOMPARE(sandbox.writer.pictures, sandbox.original);
    }

    // Undo restores the state before the most recent all-Spaces write, whichever writer made it.
    void theNewestBackupOfEitherKindIsUndone_data()
    {
        // The newest backup is chosen by the stamp in its name, whichever kind it is; an unstamped
        // Index.plist.bak loses to any stamped backup.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("latest");
        QTest::newRow("workspaces newer") << QStringList{"Index-20250101-000000-000.plist.bak", "Workspaces-20260101-000000-000.bak"}
                                          << "Workspaces-20260101-000000-000.bak";
        QTest::newRow("index newer") << QStringList{"Index-20260101-000000-000.plist.bak", "Workspaces-20250101-000000-000.bak"}
                                     << "Index-20260101-000000-000.plist.bak";
        QTest::newRow("only workspaces, with a last resort") << QStringList{"Index.plist.bak", "Workspaces-20250101-000000-000.bak"}
                                                             << "Workspaces-20250101-000000-000.bak";
    }
    void theNewestBackupOfEitherKindIsUndone()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, latest);
        Sandbox sandbox;
        QDir().mkpath(sandbox.engine.backupDirectory());
        for (const QString &name : files)
            writeAll(sandbox.backupPath(name), QJsonDocument(QJsonObject{{"monitorA/workspace0", name}}).toJson());
        QCOMPARE(sandbox.engine.latestBackupURL(), sandbox.backupPath(latest));
    }

    void undoOfWorkspacesWithoutTheirDesktopFails()
    {
        Sandbox sandbox;
        // The desktop keeps no per-workspace pictures, yet the newest backup is of the Workspaces
        // kind.
        sandbox.platform.writer = nullptr;
        QDir().mkpath(sandbox.engine.backupDirectory());
        writeAll(sandbox.backupPath(QStringLiteral("Workspaces-20250101-000000-000.bak")), "{}");
        try {
            sandbox.engine.restorePreviousAllSpaces();
            QFAIL("undo without the desktop that made the backup succeeded");
        } catch (const WallpaperError &error) {
            QCOMPARE(error.description(), QStringLiteral("Failed to apply wallpaper: the latest backup holds workspace "
                                                         "pictures this desktop does not keep"));
        }
        // Undo fails before any program is run.
        QVERIFY(sandbox.platform.runs.isEmpty());
    }

    // A clock set back must not make an older state look newest.
    void backupNamesFollowTheNewestOfEitherKind()
    {
        // An existing Index backup stamped later than the fixed clock.
        Sandbox sandbox;
        QDir().mkpath(sandbox.engine.backupDirectory());
        writeAll(sandbox.backupPath(QStringLiteral("Index-20270101-000000-000.plist.bak")), "index");
        QTest::ignoreMessage(QtInfoMsg, "all-spaces applied and verified (3 workspaces)");
        QCOMPARE(sandbox.engine.setAllSpaces(sandbox.imageURL()), AllSpacesOutcome::appliedAllSpaces());
        // The new backup takes the newest existing stamp plus one millisecond instead of the clock
        // time, so it still sorts newest.
        QCOMPARE(sandbox.engine.latestBackupURL(),
                 sandbox.backupPath(QStringLiteral("Workspaces-20270101-000000-001.bak")));
    }
};

// No GUI is needed; the platform is scripted.
QTEST_GUILESS_MAIN(EveryWorkspaceTest)
#include "tst_everyworkspace.moc"
