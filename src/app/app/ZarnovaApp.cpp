#include "ZarnovaApp.h"

#include "AppCommands.h"
#include "AppDelegate.h"
#include "AppEnvironment.h"
#include "AppIcon.h"
#include "CheckoutSheetHost.h"
#include "DeepLinkHandler.h"
#include "DesktopActions.h"
#include "LaunchArguments.h"
#include "LaunchFeedback.h"
#include "Log.h"
#include "MenuBarExtra.h"
#include "NotificationCenter.h"
#include "PurchaseCompletion.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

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
// through the views that use them.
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
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            failures << path + QStringLiteral(": ") + component.errorString();
    }
    return failures;
}

// A start made for a desktop action leaves when the last action it runs (others may be handed
// to it meanwhile) is done, unless a window was asked for.
QCoro::Task<> runAction(DesktopActions &actions, DesktopActions::Action action, int &running, const bool &interactive)
{
    ++running;
    co_await actions.run(action);
    if (--running == 0 && !interactive)
        QCoreApplication::quit();
}

}

int ZarnovaApp::run(int argc, char *argv[])
{
    // Before any set-up, so the help (and the manual page made from it) needs no display.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (LaunchArguments::parse(rawArguments).help) {
        std::fputs(qUtf8Printable(LaunchArguments::usage()), stdout);
        return 0;
    }
    QApplication::setOrganizationName(QStringLiteral("Zarnova"));
    QApplication::setApplicationName(QStringLiteral("Zarnova"));
    QApplication::setApplicationVersion(QStringLiteral(ZN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.quenby.zarnova"));
    LaunchFeedback launchFeedback = LaunchFeedback::fromEnvironment();
    QApplication app(argc, argv);
    app.setProperty("buildNumber", QStringLiteral(ZN_BUILD_NUMBER));
    QApplication::setWindowIcon(AppIcon::icon());
    Log::installMessageHandler();
    const LaunchArguments launch = LaunchArguments::parse(app.arguments());
    const bool selfTest = launch.selfTest;
    std::optional<DesktopActions::Action> launchAction;
    if (launch.action) {
        launchAction = DesktopActions::fromName(*launch.action);
        if (!launchAction) {
            std::fprintf(stderr, "zarnova: no action named \"%s\" (the actions: %s)\n", qUtf8Printable(*launch.action),
                         qUtf8Printable(DesktopActions::names().join(QStringLiteral(", "))));
            return 2;
        }
    }

    // Claimed before anything slow, so a second start during this one's start-up hands over.
    SingleInstance instance(QDBusConnection::sessionBus(), QApplication::desktopFileName());
    instance.setActions(DesktopActions::names());
    instance.setStartupId(launchFeedback.startupId());
    if (!selfTest) {
        switch (instance.claim()) {
        case SingleInstance::Role::secondary:
            if (launchAction ? instance.handOverAction(*launch.action) : instance.handOver(launch.links))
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
    if (!mainWindow) {
        qCCritical(Log::app, "could not load the app's windows");
        return 1;
    }
    commands.setScenes(mainWindow, [&engine] { return loadScene(engine, QStringLiteral("SettingsWindow.qml")); },
                       [&engine] { return loadScene(engine, QStringLiteral("MenuBarPanel.qml")); });
    // The checkout sheet, in its own process above the main window.
    CheckoutSheetHost checkoutSheet(env->checkout(), [&env] { env->purchaseCompletion().startFinishPurchase(); },
                                    CheckoutSheetHost::installedHelper());
    checkoutSheet.setParentWindow(mainWindow);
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
    // left to bring it back, so the app quits with its last window instead. A start for a
    // desktop action shows neither until a window is asked for.
    std::unique_ptr<MenuBarExtra> menuBarExtra;
    bool interactive = false;
    const auto becomeInteractive = [&] {
        if (std::exchange(interactive, true))
            return;
        if (MenuBarExtra::isAvailable())
            menuBarExtra = std::make_unique<MenuBarExtra>(commands);
        app.setQuitOnLastWindowClosed(!menuBarExtra);
    };

    DeepLinkHandler &deepLinks = env->deepLinks();
    const auto handleLinks = [&deepLinks](const QStringList &links) {
        for (const QString &link : links)
            deepLinks.handle(link);
    };
    // A handed-over start's window is usually on screen already, so nothing maps to end the
    // launcher's feedback for it.
    QObject::connect(&instance, &SingleInstance::activateRequested, &commands, [&](const QByteArray &startupId) {
        becomeInteractive();
        commands.openMainWindow();
        LaunchFeedback(startupId).complete();
    });
    QObject::connect(&instance, &SingleInstance::openRequested, &commands,
                     [&](const QStringList &links, const QByteArray &startupId) {
                         becomeInteractive();
                         handleLinks(links);
                         commands.openMainWindow();
                         LaunchFeedback(startupId).complete();
                     });
    DesktopActions actions(env->auth(), env->store(), env->library(), env->wallpaper(), env->notifier());
    int runningActions = 0;
    QObject::connect(&instance, &SingleInstance::actionRequested, &commands,
                     [&](const QString &name, const QByteArray &startupId) {
                         LaunchFeedback(startupId).complete();
                         if (const auto action = DesktopActions::fromName(name))
                             runAction(actions, *action, runningActions, interactive);
                     });

    delegate.applicationDidFinishLaunching();
    if (launchAction) {
        launchFeedback.complete();
        // Once the event loop runs, so that quitting at the end is heard.
        QTimer::singleShot(0, &app, [&] { runAction(actions, *launchAction, runningActions, interactive); });
    } else {
        becomeInteractive();
        // Started at login: only the tray icon, when there is a tray to hold it.
        if (!launch.background || !menuBarExtra)
            commands.openMainWindow();
        else
            launchFeedback.complete();
        handleLinks(launch.links);
    }
    return app.exec();
}
