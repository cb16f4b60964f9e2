/*
 * Exercises SingleInstance, which uses a D-Bus name to decide whether a start is the running
 * instance or a later one. Each case opens named connections to the session bus, each a separate
 * client, claims the application id on them and checks the role. The first claimer gets primary,
 * later ones get secondary, and a start without a connection gets noBus. Secondaries hand over
 * links, a plain start or an action, and the primary's signals carry these along with the
 * secondary's startup id. A direct org.freedesktop.Application call checks the activation token.
 * cleanup disconnects every connection a case opened, so the next case finds the name free.
 */
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

// Two connections to one private session bus stand for two starts of the app.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartOwnsTheName();
    void secondStartWithLinksHandsThemOver();
    void secondPlainStartAsksToComeForward();
    void handedOverActivationTokenRaisesTheWindow_data();
    void handedOverActivationTokenRaisesTheWindow();
    void secondStartHandsAnActionOver_data();
    void secondStartHandsAnActionOver();
    void nameFreedByTheOwnerGoesToTheNextStart();
    void objectPathFollowsTheApplicationId();
    void noBusMeansRunningAlone();

private:
    // Opens a new named connection and records its name for cleanup.
    QDBusConnection connect(const QString &name);
    QStringList m_connections;
};

static const QString applicationId = QStringLiteral("com.quenby.zarnova.test");

QDBusConnection SingleInstanceTest::connect(const QString &name)
{
    // Recorded before connecting, so even a connection that failed is released in cleanup.
    m_connections << name;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

void SingleInstanceTest::init()
{
    // Fails rather than skips when no session bus is reachable.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (run under dbus-run-session)");
}

void SingleInstanceTest::cleanup()
{
    // Disconnecting drops the connection's unique name and, with it, any name it owned.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
}

void SingleInstanceTest::firstStartOwnsTheName()
{
    SingleInstance first(connect(QStringLiteral("first")), applicationId);
    QCOMPARE(first.claim(), SingleInstance::Role::primary);
    SingleInstance second(connect(QStringLiteral("second")), applicationId);
    QCOMPARE(second.claim(), SingleInstance::Role::secondary);
    SingleInstance third(connect(QStringLiteral("third")), applicationId);
    // A third start gets the same answer as the second; ownership stays with the first.
    QCOMPARE(third.claim(), SingleInstance::Role::secondary);
}

void SingleInstanceTest::secondStartWithLinksHandsThemOver()
{
    SingleInstance first(connect(QStringLiteral("first")), applicationId);
    QCOMPARE(first.claim(), SingleInstance::Role::primary);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    SingleInstance second(connect(QStringLiteral("second")), applicationId);
    // Set before handing over, so the id travels with the request.
    second.setStartupId("launcher-7_TIME4242");
    QCOMPARE(second.claim(), SingleInstance::Role::secondary);
    const QStringList links{QStringLiteral("zarnova://checkout/success"),
                            QStringLiteral("Zarnova://auth#access_token=a%20b&type=magiclink")};
    // Both links must arrive unchanged, including the capitalised scheme and the escaped fragment.
    QVERIFY(second.handOver(links));

    QCOMPARE(opened.size(), 1);
    // openRequested carries the links first and the startup id second.
    QCOMPARE(opened.at(0).at(0).toStringList(), links);
    // The running instance ends the launcher's feedback for the start that handed over.
    QCOMPARE(opened.at(0).at(1).toByteArray(), QByteArray("launcher-7_TIME4242"));
    QCOMPARE(activated.size(), 0);
}

void SingleInstanceTest::secondPlainStartAsksToComeForward()
{
    SingleInstance first(connect(QStringLiteral("first")), applicationId);
    QCOMPARE(first.claim(), SingleInstance::Role::primary);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    SingleInstance second(connect(QStringLiteral("second")), applicationId);
    QCOMPARE(second.claim(), SingleInstance::Role::secondary);
    // An empty list asks the primary to come forward instead of opening links.
    QVERIFY(second.handOver({}));
    QCOMPARE(activated.size(), 1);
    // No startup id was set on this secondary, so the activation carries an empty one.
    QCOMPARE(activated.at(0).at(0).toByteArray(), QByteArray());
    QCOMPARE(opened.size(), 0);
}

void SingleInstanceTest::handedOverActivationTokenRaisesTheWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("Activate") << "Activate" << QVariantList{};
    QTest::newRow("Open") << "Open" << QVariantList{QStringList{QStringLiteral("zarnova://checkout/success")}};
}

// The running app keeps the token of a start that handed over where Qt's Wayland shell reads it when
// the window asks to come forward.
void SingleInstanceTest::handedOverActivationTokenRaisesTheWindow()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    // Cleared first, so the value read afterwards can only come from the call.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    SingleInstance first(connect(QStringLiteral("first")), applicationId);
    QCOMPARE(first.claim(), SingleInstance::Role::primary);

    // Calls the primary directly, as a launcher would, on the interface and object path it
    // registers, with no SingleInstance on the calling side.
    QDBusMessage call = QDBusMessage::createMethodCall(applicationId, first.objectPath(),
                                                       QStringLiteral("org.freedesktop.Application"), method);
    // The options map goes last, after any method arguments; for Open it follows the list of
    // links.
    call.setArguments(arguments << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("sway-token-42")}});
    // BlockWithGui lets the primary, on this same thread, process the call while the caller waits
    // for the reply.
    QCOMPARE(connect(QStringLiteral("launcher")).call(call, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);

    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("sway-token-42"));
    // Unset so the token does not reach later cases.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void SingleInstanceTest::secondStartHandsAnActionOver_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("known");
    QTest::newRow("declared") << QStringLiteral("previous") << true;
    QTest::newRow("unknown") << QStringLiteral("format-disk") << false;
    QTest::newRow("empty") << QString() << false;
}

void SingleInstanceTest::secondStartHandsAnActionOver()
{
    QFETCH(QString, action);
    QFETCH(bool, known);
    SingleInstance first(connect(QStringLiteral("first")), applicationId);
    // The declared actions are set before claiming; handOverAction accepts only these names.
    first.setActions({QStringLiteral("lucky"), QStringLiteral("previous")});
    QCOMPARE(first.claim(), SingleInstance::Role::primary);
    QSignalSpy requested(&first, &SingleInstance::actionRequested);
    QSignalSpy activated(&first, &SingleInstance::activateRequested);

    SingleInstance second(connect(QStringLiteral("second")), applicationId);
    second.setStartupId("launcher-8");
    QCOMPARE(second.claim(), SingleInstance::Role::secondary);
    // Returns true only for a declared name; "format-disk" and an empty name give false and no
    // signal.
    QCOMPARE(second.handOverAction(action), known);

    QCOMPARE(requested.size(), known ? 1 : 0);
    if (known) {
        QCOMPARE(requested.at(0).at(0).toString(), action);
        // actionRequested carries the name first, then the secondary's startup id.
        QCOMPARE(requested.at(0).at(1).toByteArray(), QByteArray("launcher-8"));
    }
    // An action runs without bringing a window forward.
    QCOMPARE(activated.size(), 0);
}

void SingleInstanceTest::nameFreedByTheOwnerGoesToTheNextStart()
{
    {
        SingleInstance first(connect(QStringLiteral("first")), applicationId);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        // Disconnected while first is still alive, so the bus frees the name, not first's
        // destructor.
        QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    }
    SingleInstance second(connect(QStringLiteral("second")), applicationId);
    // QTRY_COMPARE retries the claim, since the release may reach the bus after disconnectFromBus
    // returns.
    QTRY_COMPARE(second.claim(), SingleInstance::Role::primary);
}

void SingleInstanceTest::objectPathFollowsTheApplicationId()
{
    SingleInstance instance(connect(QStringLiteral("first")), QStringLiteral("com.quenby.zarnova"));
    // The dots of the application id become slashes under a leading slash.
    QCOMPARE(instance.objectPath(), QStringLiteral("/com/quenby/zarnova"));
}

void SingleInstanceTest::noBusMeansRunningAlone()
{
    // A connection that was never opened gives noBus, so the app runs without single-instance
    // handling.
    SingleInstance alone(QDBusConnection(QStringLiteral("never-connected")), applicationId);
    QCOMPARE(alone.claim(), SingleInstance::Role::noBus);
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
