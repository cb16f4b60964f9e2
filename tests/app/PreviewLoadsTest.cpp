/*
 * Builds the live service graph against a store seeded with 24 wallpapers and loads the main QML
 * window. It waits until every visible preview that has a path reports loaded. It then checks the
 * store's request log: each signed preview path must be requested exactly once, and the requested
 * set must equal the shown set. main prepares the temporary home, the application object and the
 * seeded fixture before running the test, and the static store pointer lets the test slot reach
 * the fixture.
 */
#include "AppAgainstStore.h"
#include "AppCommands.h"
#include "AppEnvironment.h"
#include "NotificationCenter.h"
#include "Seed.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML plugin so the window's QML types can be found.
Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

// The real main window on a cold start against the local store: each preview it shows is
// downloaded once, whatever the layout does to its size while the window settles.
class PreviewLoadsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachShownPreviewIsDownloadedOnce();
};

static StoreFixture *store = nullptr;
static const QString previewsPrefix = QStringLiteral("/storage/v1/object/sign/previews/");

// Breadth-first walk over visual child items. Previews are matched by the generated class-name
// prefix QML gives this component's instances.
static QList<QQuickItem *> previewsIn(QQuickItem *root)
{
    QList<QQuickItem *> previews;
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (QByteArray(item->metaObject()->className()).startsWith("PreviewImage_QMLTYPE"))
            previews << item;
        queue << item->childItems();
    }
    return previews;
}

void PreviewLoadsTest::eachShownPreviewIsDownloadedOnce()
{
    NotificationCenter notifications;
    const auto env = AppEnvironment::live(notifications);
    // Injection, the singleton registration and the image providers all come before load, so the
    // window finds them on its first evaluation.
    env->inject();
    AppCommands commands;
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &commands);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    env->addImageProviders(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Zarnova/MainWindow.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // Connected before show, so the first time the window becomes visible reaches mainWindowShown.
    QObject::connect(window, &QWindow::visibleChanged, env.get(), [&env](bool visible) {
        if (visible)
            env->mainWindowShown();
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Every preview on the first screen that has a picture to show, shown.
    QStringList shown;
    // The lambda is re-run on every poll. It succeeds only once every shown preview with a path is
    // loaded and at least five are shown, within 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            shown.clear();
            bool settled = true;
            for (QQuickItem *preview : previewsIn(window->contentItem())) {
                if (!preview->isVisible() || preview->property("path").toString().isEmpty())
                    continue;
                settled = settled && preview->property("loaded").toBool();
                shown << preview->property("path").toString();
            }
            return settled && shown.size() >= 5;
        }(),
        30000);
    // Anything the settling layout would still ask for.
    QTest::qWait(1000);

    const QJsonObject requests = store->send("GET", QStringLiteral("/__dev/requests")).object();
    QStringList downloaded;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        if (!it.key().startsWith(previewsPrefix))
            continue;
        // Strips the prefix so each key can be compared with a preview's path property.
        const QString path = it.key().mid(previewsPrefix.size());
        QVERIFY2(it.value().toInt() == 1, qPrintable(QStringLiteral("%1 downloaded %2 times").arg(path).arg(it.value().toInt())));
        downloaded << path;
    }
    // Two items may show the same path. The request log's keys are already unique.
    shown.removeDuplicates();
    shown.sort();
    downloaded.sort();
    // Also fails if a preview was downloaded but never shown.
    QCOMPARE(downloaded, shown);
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    StoreOptions options;
    // Replaces the default seeding with a catalog of 24 wallpapers and small landscape originals.
    options.seedCatalog = [](QSqlDatabase &db, const QString &root) {
        SeedOptions seed;
        seed.wallpapers = 24;
        seed.landscapeOriginalSize = QSize(64, 36);
        seed.renderedOriginals = 1;
        return seedCatalog(db, root, seed);
    };
    StoreFixture fixture(options);
    store = &fixture;
    useStore(fixture);
    PreviewLoadsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PreviewLoadsTest.moc"
