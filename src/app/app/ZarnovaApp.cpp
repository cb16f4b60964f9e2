#include "ZarnovaApp.h"

#include "AppCommands.h"
#include "AppDelegate.h"
#include "AppEnvironment.h"
#include "DeepLinkHandler.h"
#include "Log.h"
#include "MenuBarExtra.h"
#include "NotificationCenter.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

namespace {

const QString viewsRoot = QStringLiteral(":/Zarnova");

QQuickWindow *loadScene(QQmlApplicationEngine &engine, const QString &file)
{
    const auto before = engine.rootObjects().size();
    engine.load(QUrl(QStringLiteral("qrc:/Zarnova/") + file));
    if (engine.rootObjects().size() == before)
        return nullptr;
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constLast());
}

// Compiles every view file and creates each one that can stand alone. Singletons are compiled
// through the views that use them; web views are compiled but not created, which would start
// the browser engine (their own tests run it).
QStringList loadEveryView(QQmlApplicationEngine &engine)
{
    QStringList failures;
    QDirIterator it(viewsRoot, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile source(path);
        source.open(QIODevice::ReadOnly);
        const QByteArray text = source.readAll();
        if (text.contains("pragma Singleton"))
            continue;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
        if (component.isError()) {
            failures << component.errorString();
            continue;
        }
        if (text.contains("import QtWebEngine"))
            continue;
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            failures << path + QStringLiteral(": ") + component.errorString();
    }
    return failures;
}

// The links a launcher passed (the desktop entry's %u): every argument that is no option.
QStringList linksInArguments(const QStringList &arguments)
{
    QStringList links;
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.startsWith(u'-'))
            links << argument;
    }
    return links;
}

}

int ZarnovaApp::run(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Zarnova"));
    QApplication::setApplicationName(QStringLiteral("Zarnova"));
    QApplication::setDesktopFileName(QStringLiteral("com.quenby.zarnova"));
    // Before the application object, as the engine requires; starts no helper process. The
    // engine itself starts with the first checkout sheet.
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    Log::installMessageHandler();
    const bool selfTest = app.arguments().contains(QStringLiteral("--self-test"));

    // Claimed before anything slow, so a second start during this one's start-up hands over.
    SingleInstance instance(QDBusConnection::sessionBus(), QApplication::desktopFileName());
    const QStringList launchLinks = linksInArguments(app.arguments());
    if (!selfTest) {
        switch (instance.claim()) {
        case SingleInstance::Role::secondary:
            if (instance.handOver(launchLinks))
                return 0;
            qCCritical(Log::app, "another instance is running but did not answer");
            return 1;
        case SingleInstance::Role::noBus:
            qCWarning(Log::app, "no session bus: cannot keep to one instance");
            break;
        case SingleInstance::Role::primary:
            break;
        }
    }

    NotificationCenter notifications;
    const std::unique_ptr<AppEnvironment> env = AppEnvironment::live(notifications);
    AppDelegate delegate(notifications, QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    AppCommands commands;
    env->inject();
    qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "AppCommands", &commands);

    QQmlApplicationEngine engine;
    // Views in subfolders reach the module ("import Zarnova") through its qmldir at qrc:/Zarnova.
    engine.addImportPath(QStringLiteral("qrc:/"));
    env->addImageProviders(engine);
    QStringList qmlProblems;
    QObject::connect(&engine, &QQmlEngine::warnings, [&qmlProblems](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            qmlProblems << warning.toString();
    });

    QQuickWindow *mainWindow = loadScene(engine, QStringLiteral("MainWindow.qml"));
    QQuickWindow *settingsWindow = loadScene(engine, QStringLiteral("SettingsWindow.qml"));
    QQuickWindow *panel = loadScene(engine, QStringLiteral("MenuBarPanel.qml"));
    if (!mainWindow || !settingsWindow || !panel) {
        qCCritical(Log::app, "could not load the app's windows");
        return 1;
    }
    commands.setScenes(mainWindow, settingsWindow, panel);
    QObject::connect(mainWindow, &QWindow::visibleChanged, env.get(), [&env](bool visible) {
        if (visible)
            env->mainWindowShown();
    });

    if (selfTest) {
        qmlProblems << loadEveryView(engine);
        for (const QString &problem : qmlProblems)
            std::fprintf(stderr, "self-test: %s\n", qUtf8Printable(problem));
        std::fprintf(stderr, "self-test: %s\n", qmlProblems.isEmpty() ? "every view loaded" : "failed");
        return qmlProblems.isEmpty() ? 0 : 1;
    }

    // Closing the main window keeps the app in the tray; with no tray host nothing would be
    // left to bring it back, so the app quits with its last window instead.
    std::unique_ptr<MenuBarExtra> menuBarExtra;
    if (MenuBarExtra::isAvailable())
        menuBarExtra = std::make_unique<MenuBarExtra>(commands);
    app.setQuitOnLastWindowClosed(!menuBarExtra);

    QObject::connect(&instance, &SingleInstance::activateRequested, &commands, &AppCommands::openMainWindow);
    DeepLinkHandler &deepLinks = env->deepLinks();
    const auto handleLinks = [&deepLinks](const QStringList &links) {
        for (const QString &link : links)
            deepLinks.handle(link);
    };
    QObject::connect(&instance, &SingleInstance::openRequested, &commands, [&commands, handleLinks](const QStringList &links) {
        handleLinks(links);
        commands.openMainWindow();
    });

    delegate.applicationDidFinishLaunching();
    // Started at login ("--background"): only the tray icon, when there is a tray to hold it.
    if (!app.arguments().contains(QStringLiteral("--background")) || !menuBarExtra)
        commands.openMainWindow();
    handleLinks(launchLinks);
    return app.exec();
}
