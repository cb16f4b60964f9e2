#include "SignInForm.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// Gives the components the app's module, an empty services module and a throw-away user-defaults store.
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
        qmlRegisterModule("Zarnova.Services", 1, 0);
        qmlRegisterSingletonInstance("ZarnovaTest", 1, 0, "TestSignInForms", &m_forms);
    }

private:
    QTemporaryDir m_home;
    TestSignInForms m_forms;
};

QUICK_TEST_MAIN_WITH_SETUP(ZarnovaQml, QmlTestSetup)
#include "QmlTestMain.moc"
