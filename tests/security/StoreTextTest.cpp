#include "AppAgainstStore.h"
#include "AppCommands.h"
#include "AppEnvironment.h"
#include "NotificationCenter.h"
#include "RawHttpServer.h"
#include "StoreDatabase.h"
#include "StoreService.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

namespace {

StoreFixture *store = nullptr;
RawHttpServer *tracker = nullptr;

// Every item of the window's scene.
QList<QQuickItem *> itemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    QList<QQuickItem *> queue{window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *next = queue.takeFirst();
        items << next;
        queue << next->childItems();
    }
    return items;
}

}

// The real main window against a store whose wallpaper titles carry markup and an image on
// another address: the titles show as written, and nothing is fetched from that address.
class StoreTextTest : public QObject
{
    Q_OBJECT

private slots:
    void markupInStoreTextIsShownAsWritten()
    {
        const QString title = QStringLiteral(R"(<b>Bold</b> <font color="red">Red</font> <img src="%1">)")
                                  .arg(tracker->url(QStringLiteral("/track.png")).toString());
        store->store().context().db().run(QStringLiteral("UPDATE wallpapers SET title = ?"), {title});

        NotificationCenter notifications;
        AppCommands commands;
        const std::unique_ptr<AppEnvironment> env = AppEnvironment::live(notifications);
        env->inject();
        qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &commands);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        env->addImageProviders(engine);
        engine.load(QUrl(QStringLiteral("qrc:/Zarnova/MainWindow.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        env->mainWindowShown();
        QTRY_VERIFY(!env->store().wallpapers().isEmpty());

        // The Discover screen shows the titles.
        QList<QQuickItem *> shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown.clear();
                for (QQuickItem *item : itemsOf(window)) {
                    if (item->inherits("QQuickText") && item->property("text").toString() == title)
                        shown << item;
                }
                return !shown.isEmpty();
            }(),
            15000);
        // Rich text would have asked for its image by now; a few frames more to be sure.
        for (int frame = 0; frame < 10; ++frame) {
            window->requestUpdate();
            QTest::qWait(50);
        }
        QCOMPARE(tracker->requests(), 0);
        for (QQuickItem *text : std::as_const(shown))
            QCOMPARE(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    StoreFixture fixture;
    store = &fixture;
    useStore(fixture);
    RawHttpServer pixels;
    tracker = &pixels;
    StoreTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StoreTextTest.moc"
