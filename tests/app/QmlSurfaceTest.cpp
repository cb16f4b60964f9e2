// What the screens can call: the QML engine keeps a method's result in a QVariant, so a method
// returning a coroutine's task (movable only) logs a warning at every call and the result is
// lost. Every type the app publishes to QML offers only results a QVariant can hold.
#include "AuthService.h"
#include "CartService.h"
#include "CheckoutNavigationPolicy.h"
#include "CheckoutService.h"
#include "DeepLinkHandler.h"
#include "DownloadService.h"
#include "LaunchAtLogin.h"
#include "LibraryService.h"
#include "PreviewURLProvider.h"
#include "PurchaseCompletion.h"
#include "StorageUsage.h"
#include "StoreService.h"
#include "UpdaterViewModel.h"
#include "WallpaperController.h"

#include <QTest>

class QmlSurfaceTest : public QObject
{
    Q_OBJECT

private slots:
    void invokablesReturnWhatQmlCanHold_data();
    void invokablesReturnWhatQmlCanHold();
};

void QmlSurfaceTest::invokablesReturnWhatQmlCanHold_data()
{
    QTest::addColumn<const QMetaObject *>("type");
    for (const QMetaObject *type :
         {&AuthService::staticMetaObject, &StoreService::staticMetaObject, &CartService::staticMetaObject,
          &LibraryService::staticMetaObject, &DownloadService::staticMetaObject, &CheckoutService::staticMetaObject,
          &WallpaperController::staticMetaObject, &DeepLinkHandler::staticMetaObject,
          &PurchaseCompletion::staticMetaObject, &CheckoutNavigationPolicy::staticMetaObject,
          &PreviewURLProvider::staticMetaObject, &LaunchAtLogin::staticMetaObject, &StorageUsage::staticMetaObject,
          &UpdaterViewModel::staticMetaObject})
        QTest::newRow(type->className()) << type;
}

void QmlSurfaceTest::invokablesReturnWhatQmlCanHold()
{
    QFETCH(const QMetaObject *, type);
    for (int index = QObject::staticMetaObject.methodCount(); index < type->methodCount(); ++index) {
        const QMetaMethod method = type->method(index);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal)
            continue;
        const QMetaType result = method.returnMetaType();
        if (result.id() == QMetaType::Void)
            continue;
        QVERIFY2(QVariant(result).isValid(),
                 qPrintable(QStringLiteral("%1 returns %2").arg(QString::fromLatin1(method.methodSignature()),
                                                                QString::fromLatin1(method.typeName()))));
    }
}

QTEST_GUILESS_MAIN(QmlSurfaceTest)
#include "QmlSurfaceTest.moc"
