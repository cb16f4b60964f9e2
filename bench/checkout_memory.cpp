// Memory of the app (its own process and every process it started: the checkout helper and its
// web engine) at idle, with a checkout sheet showing the local store's checkout page, and after
// the sheet closed: 5 s after (the helper still lingers for a next checkout) and once the helper
// has ended. The figure after must come back to the idle one before.
// Run under Xvfb or offscreen: QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 ./checkout_memory
#include "AppCommands.h"
#include "AppEnvironment.h"
#include "CheckoutService.h"
#include "CheckoutSheetHost.h"
#include "NotificationCenter.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Sums memory over this process and every descendant, found by walking parent links in /proc, at
// four moments: idle, sheet open, 5 s after closing, and after the helper's linger. main points
// the XDG folders at a temporary directory and points the app's site and backend URLs at a
// StoreFixture. It then loads the main window, attaches a CheckoutSheetHost to it, and drives the
// sheet only by setting and clearing a pending request on the environment's checkout service. The
// fixed waits between steps give processes time to start, render or exit before each reading.
Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

namespace {

// Totals for one reading; processes counts only the pids whose smaps_rollup could be opened.
struct Usage
{
    int processes = 0;
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
};

qint64 field(const QByteArray &text, const QByteArray &name)
{
    // Searching for '\n' + name matches the name only at the start of a line, and a missing field
    // counts as 0. For "\nRss:   1234 kB" the text after the name trims to "1234 kB", and the
    // first word gives 1234.
    const int at = text.indexOf('\n' + name);
    if (at < 0)
        return 0;
    return text.mid(at + name.size() + 1).trimmed().split(' ').first().toLongLong();
}

// This process and all its descendants.
Usage usage()
{
    QList<qint64> family{QCoreApplication::applicationPid()};
    // Repeats the whole /proc scan until a pass adds nobody, since a child can be listed before
    // its parent has joined the family.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric || family.contains(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // Parses after the last ')' because the command name may itself hold spaces or
            // parentheses; after ") " come the state and then the parent pid, hence value(1).
            const qint64 parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
            if (family.contains(parent)) {
                family << pid;
                grew = true;
            }
        }
    }
    Usage total;
    for (const qint64 pid : family) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        // The leading newline lets field() match the first line too.
        const QByteArray text = '\n' + rollup.readAll();
        ++total.processes;
        total.rssKiB += field(text, "Rss:");
        total.pssKiB += field(text, "Pss:");
    }
    return total;
}

void report(const char *moment, const Usage &u)
{
    std::printf("%-28s %2d processes  RSS %7.1f MB  PSS %7.1f MB\n", moment, u.processes, u.rssKiB / 1024.0,
                u.pssKiB / 1024.0);
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Set before QGuiApplication exists, so anything the app reads or writes under these paths
    // lands in the temporary directory.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QGuiApplication app(argc, argv);
    StoreFixture store;
    qputenv("ZN_SITE_URL", store.url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_URL", store.url(QString()).toUtf8());
    qputenv("ZN_SUPABASE_ANON_KEY", store.publishableKey().toUtf8());

    NotificationCenter notifications;
    const auto env = AppEnvironment::live(notifications);
    env->inject();
    AppCommands commands;
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &commands);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Zarnova/MainWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    window->show();
    CheckoutSheetHost sheet(env->checkout(), {}, CheckoutSheetHost::Helper{QStringLiteral(CHECKOUT_HELPER), {}});
    sheet.setParentWindow(window);
    // Lets the window finish loading before the idle baseline is taken.
    QTest::qWait(3000);
    report("idle (main window)", usage());

    const Answer checkout = store.send("POST", QStringLiteral("/api/checkout"),
                                       R"({"items":[{"kind":"wallpaper","id":"w1"}],"email":"bench@example.com"})",
                                       {{"Content-Type", "application/json"}});
    // The sheet is given the URL from the "url" field of the store's checkout answer.
    env->checkout().setPending(
        CheckoutRequest::make(QUrl(checkout.object().value(QStringLiteral("url")).toString()), CheckoutRequest::Kind::purchase));
    QTest::qWait(5000);
    report("checkout sheet open", usage());

    env->checkout().clearPending();
    QTest::qWait(5000);
    report("5 s after the sheet closed", usage());
    // Waits out the host's default linger so the last reading comes after the helper has ended.
    QTest::qWait(int(CheckoutSheetHost::defaultLinger.count()));
    report("after the helper ended", usage());
    return 0;
}
