/*
 * Talks to the session bus in two ways. Plain method calls block on QDBusConnection for at most
 * the call time-out. Portal requests are handed to a dedicated thread, which sends the call and
 * listens for the portal's Response signal, while the caller waits on a std::future for at most
 * the portal time-out. A PortalRequest lives on that thread and fills its promise at most once,
 * from either an error reply or the Response. It deletes itself once the caller queues finish
 * after its wait. The thread runs from construction until the destructor joins it.
 */
#include "DBusSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QUuid>
#include <QVariantMap>

#include <future>

namespace {

QDBusMessage methodCall(const BusCall &call)
{
    QDBusMessage message = QDBusMessage::createMethodCall(call.service, call.path, call.interface, call.method);
    message.setArguments(call.arguments);
    return message;
}

QString errorText(const QDBusMessage &reply)
{
    // The human-readable message when the reply carries one, the D-Bus error name otherwise.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

// One portal request, made and answered on the portal thread: the calling thread only waits for
// `answer`, and runs no event loop meanwhile.
class PortalRequest : public QObject
{
    Q_OBJECT
public:
    PortalRequest(const QDBusConnection &bus, QString service, QString requestPath)
        : m_bus(bus)
        , m_service(std::move(service))
        , m_requestPath(std::move(requestPath))
    {
    }

    // Filled only through settle; the caller takes the matching future before the object moves to
    // the portal thread.
    std::promise<BusReply> answer;

    // Listens for the Response before calling, so a fast answer cannot be missed.
    void start(const QDBusMessage &message, int callTimeout)
    {
        // The subscription on the precomputed request path is made before the call is sent: a
        // portal that answered at once would otherwise emit Response before anyone listened, and
        // the caller would wait the full portal time-out.
        m_bus.connect(m_service, m_requestPath, requestInterface(), responseSignal(), this,
                      SLOT(onResponse(uint, QVariantMap)));
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeout), this);
        // Only an error reply settles here; a successful reply just returns the request handle,
        // and the real answer arrives later through onResponse.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ErrorMessage)
                settle({errorText(reply), {}});
            finished->deleteLater();
        });
    }

    // Queued by the caller once its wait ends, answered or not, so the signal subscription is
    // dropped and the object deleted on its own thread.
    void finish()
    {
        m_bus.disconnect(m_service, m_requestPath, requestInterface(), responseSignal(), this,
                         SLOT(onResponse(uint, QVariantMap)));
        deleteLater();
    }

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap &values)
    {
        // The portal's numeric response code becomes the first argument and its result map the
        // second.
        settle({std::nullopt, {QVariant::fromValue(code), values}});
    }

private:
    static QString requestInterface() { return QStringLiteral("org.freedesktop.portal.Request"); }
    static QString responseSignal() { return QStringLiteral("Response"); }

    // Whichever of the error reply and the Response comes first wins; a later one is dropped,
    // since a std::promise throws when given a second value.
    void settle(BusReply reply)
    {
        if (m_settled)
            return;
        m_settled = true;
        answer.set_value(std::move(reply));
    }

    QDBusConnection m_bus;
    QString m_service;
    QString m_requestPath;
    bool m_settled = false;
};

} // namespace

DBusSessionBus::DBusSessionBus(std::chrono::milliseconds callTimeout, std::chrono::milliseconds portalTimeout)
    : m_callTimeout(callTimeout)
    , m_portalTimeout(portalTimeout)
{
    m_portalThread.setObjectName(QStringLiteral("portal requests"));
    // Started here so callPortalRequest can queue work on it at any time during the object's life.
    m_portalThread.start();
}

DBusSessionBus::~DBusSessionBus()
{
    // Ends the portal thread's event loop and blocks until the thread has exited.
    m_portalThread.quit();
    m_portalThread.wait();
}

BusReply DBusSessionBus::call(const BusCall &call)
{
    // QDBus::Block waits without running an event loop, so this works on threads that have none;
    // the time-out is given in milliseconds.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(methodCall(call), QDBus::Block,
                                                                  int(m_callTimeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {errorText(reply), {}};
    return {std::nullopt, reply.arguments()};
}

BusReply DBusSessionBus::callPortalRequest(const BusCall &call)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {QStringLiteral("no session bus: ") + bus.lastError().message(), {}};

    // The portal names its Request object after our unique name and a token we choose.
    const QString token = QStringLiteral("zarnova")
                          + QUuid::createUuid().toString(QUuid::Id128);
    // The unique name such as ":1.42" loses its leading colon and has dots replaced by
    // underscores, giving "1_42", the form used in the request path.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender
                                + QLatin1Char('/') + token;

    BusCall tokenCall = call;
    // The token goes into the trailing options map as handle_token, so the portal creates its
    // Request at the path computed above; a call whose last argument is not a map is sent without
    // a token.
    if (!tokenCall.arguments.isEmpty() && tokenCall.arguments.last().canConvert<QVariantMap>()) {
        QVariantMap options = tokenCall.arguments.last().toMap();
        options.insert(QStringLiteral("handle_token"), token);
        tokenCall.arguments.last() = options;
    }

    auto *request = new PortalRequest(bus, call.service, requestPath);
    std::future<BusReply> answer = request->answer.get_future();
    // Moved before start is queued, so start, the reply watcher and the Response slot all run on
    // the portal thread's event loop while this thread only blocks on the future.
    request->moveToThread(&m_portalThread);
    QMetaObject::invokeMethod(
        request, [request, message = methodCall(tokenCall), timeout = int(m_callTimeout.count())] {
            request->start(message, timeout);
        },
        Qt::QueuedConnection);
    // Blocks this thread for up to the portal time-out (60 s by default), long enough for a dialog
    // the portal shows the user.
    const bool answered = answer.wait_for(m_portalTimeout) == std::future_status::ready;
    // Queued whether or not an answer came, so a late Response finds the subscription gone and the
    // object deleted.
    QMetaObject::invokeMethod(request, &PortalRequest::finish, Qt::QueuedConnection);
    if (!answered)
        return {QStringLiteral("the desktop portal did not answer within %1 s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_portalTimeout).count()),
                {}};
    // Reached only when the future is ready, so get returns at once.
    return answer.get();
}

bool DBusSessionBus::hasService(const QString &name)
{
    const QDBusConnectionInterface *busInterface = QDBusConnection::sessionBus().interface();
    // With no bus interface the name counts as absent; a failed query also reads as false.
    return busInterface && busInterface->isServiceRegistered(name).value();
}

#include "DBusSessionBus.moc"
