// zarnova-checkout: the checkout sheet in a process of its own, so that the app itself never
// loads the web engine. Started by the app, which talks to it over standard input and output.
#include "CheckoutNavigationPolicy.h"
#include "CheckoutSheetHelper.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)
Q_IMPORT_QML_PLUGIN(Zarnova_CheckoutPlugin)

int main(int argc, char *argv[])
{
    // The app's names: the web profile stays in the app's data folder, and the accessibility tree
    // shows the sheet as the app's.
    QGuiApplication::setOrganizationName(QStringLiteral("Zarnova"));
    QGuiApplication::setApplicationName(QStringLiteral("Zarnova"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quenby.zarnova"));
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // The sheet closing must not end the helper: the app may show another one.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qmlRegisterSingletonType<CheckoutNavigationPolicy>("Zarnova.Services", 1, 0, "CheckoutNavigationPolicy",
                                                       [](QQmlEngine *, QJSEngine *) { return new CheckoutNavigationPolicy; });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    CheckoutSheetHelper helper(engine);
    return app.exec();
}
