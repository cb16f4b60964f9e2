#include "MonthKey.h"
#include "SignInForm.h"
#include "TestCatalog.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

// Sign-in forms whose requests answer at once, succeeding or failing as the test asks.
class TestSignInForms : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE SignInForm *make(bool requestsFail)
    {
        auto answer = [requestsFail]() -> QCoro::Task<> {
            if (requestsFail)
                throw std::runtime_error("refused");
            co_return;
        };
        auto *form = new SignInForm({[answer](QString) { return answer(); },
                                     [answer](QString, QString) { return answer(); }});
        QQmlEngine::setObjectOwnership(form, QQmlEngine::JavaScriptOwnership);
        return form;
    }
};

// Previews for "image://preview/": paths under "good/" load, any other fails; every request is
// recorded with the size asked for, so tests see the retries and the pixel budget.
class TestPreviews : public QQuickImageProvider
{
    Q_OBJECT
    Q_PROPERTY(QStringList requests READ requests NOTIFY requestsChanged)

public:
    TestPreviews()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QStringList requests() const { return m_requests; }
    Q_INVOKABLE void clear()
    {
        m_requests.clear();
        emit requestsChanged();
    }

    // Called on the image loading thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QMetaObject::invokeMethod(this, [this, request = id + u'@' + QString::number(requestedSize.width())] {
            m_requests << request;
            emit requestsChanged();
        }, Qt::BlockingQueuedConnection);
        if (!id.startsWith(QStringLiteral("good/")))
            return {};
        QImage image(32, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        *size = image.size();
        return image;
    }

signals:
    void requestsChanged();

private:
    QStringList m_requests;
};

// Gives the components the app's module, a services module with only the catalog's models and a throw-away user-defaults store.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The app publishes its services here; the components under test receive stand-ins.
        // Each engine owns its image provider; the singleton hands out the current one.
        m_previews = new TestPreviews;
        engine->addImageProvider(QStringLiteral("preview"), m_previews);
        if (m_registered)
            return;
        m_registered = true;
        qmlRegisterModule("Zarnova.Services", 1, 0);
        qmlRegisterSingletonInstance("ZarnovaTest", 1, 0, "TestSignInForms", &m_forms);
        qmlRegisterSingletonInstance("Zarnova.Services", 1, 0, "Catalog", &m_catalog);
        qmlRegisterSingletonInstance("ZarnovaTest", 1, 0, "TestCatalog", &m_testCatalog);
        qmlRegisterSingletonType<TestPreviews>("ZarnovaTest", 1, 0, "TestPreviews", [this](QQmlEngine *, QJSEngine *) -> QObject * {
            QQmlEngine::setObjectOwnership(m_previews, QQmlEngine::CppOwnership);
            return m_previews;
        });
    }

private:
    QTemporaryDir m_home;
    TestSignInForms m_forms;
    // The app's catalog models, filled by each test through TestCatalog.
    CatalogModels m_catalog{[](const Pack &pack) {
        return pack.isSubscriberOnly(currentMonthKey(QDateTime::currentDateTimeUtc(), QTimeZone::utc()));
    }};
    TestCatalog m_testCatalog{m_catalog};
    TestPreviews *m_previews = nullptr;
    bool m_registered = false;
};

QUICK_TEST_MAIN_WITH_SETUP(ZarnovaQml, QmlTestSetup)
#include "QmlTestMain.moc"
