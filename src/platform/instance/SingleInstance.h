#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Keeps one running instance per session through a well-known session-bus name. The bus daemon
// decides ownership atomically, so two starts racing each other cannot both win, and the name
// goes away with its owner (no stale lock or socket file after a crash).
class SingleInstance : public QObject, public QDBusContext
{
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process owns the name and serves the interface
        secondary, // another process owns it: hand over and exit
        noBus,     // no session bus: run alone, nothing to hand over to
    };

    // `applicationId` is the reverse-DNS name, e.g. "com.quenby.zarnova"; the object path is
    // derived from it the freedesktop way ("/com/quenby/zarnova").
    SingleInstance(QDBusConnection bus, QString applicationId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The launcher's startup id of this start (LaunchFeedback), passed on at a hand-over so the
    // running instance can end the launcher's feedback for it.
    void setStartupId(QByteArray id) { m_startupId = std::move(id); }

    // The names of the desktop entry's actions, which ActivateAction accepts; none by default.
    void setActions(QStringList names) { m_actions = std::move(names); }
    bool hasAction(const QString &name) const { return m_actions.contains(name); }

    // Serves org.freedesktop.Application, then asks for the name. The object is in place before
    // the name is ours, so a call that arrives while this process is still starting waits in
    // the bus connection until the event loop runs instead of failing.
    Role claim();

    // As the secondary: passes the links (or, with none, a request to come forward) to the
    // running instance. False when it did not answer.
    bool handOver(const QStringList &links);
    // As the secondary: asks the running instance to run one of its actions. False when it did
    // not answer or does not know the action.
    bool handOverAction(const QString &name);

    QString objectPath() const;
    // The startup id a hand-over's platform data carries, empty when none.
    // Keeps the activation token of the start that handed over where Qt's Wayland shell takes it
    // the next time a window asks to come forward (XDG_ACTIVATION_TOKEN): with it the compositor
    // raises our window, without it a Wayland desktop refuses.
    static void adoptActivationToken(const QVariantMap &platformData);
    static QByteArray startupId(const QVariantMap &platformData);

signals:
    // Each carries the startup id of the start that asked, empty when it had none.
    void activateRequested(const QByteArray &startupId);
    // The links as the other start received them, unparsed.
    void openRequested(const QStringList &links, const QByteArray &startupId);
    // One of the names given to setActions.
    void actionRequested(const QString &name, const QByteArray &startupId);

private:
    bool call(const QString &method, const QVariantList &arguments);
    QVariantMap platformData() const;

    QDBusConnection m_bus;
    QString m_applicationId;
    QStringList m_actions;
    QByteArray m_startupId;
    bool m_registered = false;
};
