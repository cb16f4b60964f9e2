#pragma once

#include "AccessCredentials.h"
#include "AuthChangeEvent.h"
#include "BackendEndpoint.h"
#include "BackendSession.h"
#include "HttpExchange.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <exception>
#include <optional>

class Clock;
class QNetworkAccessManager;
class SessionStorage;

// How a sign-in link returns the session: the tokens in the link, or a code exchanged with
// the verifier kept when the e-mail was asked for.
enum class AuthFlow { implicit, pkce };
// Which kind of one-time code is verified: "email" covers sign-in codes, "signup" a first one.
enum class EmailOTPType { email, signup };
// Which sessions a sign-out ends on the server.
enum class SignOutScope { global, local, others };

struct AuthClientOptions {
    AuthFlow flow = AuthFlow::pkce;
    HttpTimeouts timeouts{std::chrono::seconds(15), std::chrono::seconds(60)};
};

// Our client of the backend's auth API: passwordless e-mail sign-in, the stored session with
// its refresh, and a signal for every change of the auth state. Errors are thrown as
// BackendError (an HTTP answer outside 2xx, or one that could not be read), TransportError (no
// answer) or AuthError (no session, an unusable sign-in link). Main thread only.
class AuthClient : public QObject, public AccessCredentials
{
    Q_OBJECT
public:
    AuthClient(BackendEndpoint endpoint, QNetworkAccessManager &network, SessionStorage &storage, Clock &clock,
               AuthClientOptions options = {}, QObject *parent = nullptr);
    ~AuthClient() override;

    // "sb-" + project ref + "-auth-token": the stored session's key, and the web cookie's name.
    QString storageKey() const;

    // Asks the server to mail a one-time code and sign-in link, creating the user if unknown.
    QCoro::Task<> signInWithOTP(QString email);
    // Signs in with a mailed code; the signed-in change is emitted before this returns.
    QCoro::Task<BackendSession> verifyOTP(QString email, QString token, EmailOTPType type);
    // Signs in with a link the mail led back to the app: sessionInLink(), then signIn().
    QCoro::Task<BackendSession> sessionFromLink(QUrl link);
    // The session a sign-in link gives, without signing in with it: a PKCE code exchanged with
    // the kept verifier (which is then removed), or with the implicit flow the tokens in the
    // fragment. The PKCE flow refuses tokens in a link: our own e-mails never carry them, so such
    // a link comes from someone else. An error_description in the link is thrown as AuthError.
    QCoro::Task<BackendSession> sessionInLink(QUrl link);
    // Makes `session` (from sessionInLink()) the signed-in one.
    QCoro::Task<> signIn(BackendSession session);
    // The stored session, refreshed first when its access token has expired; throws
    // AuthError::sessionMissing when signed out.
    QCoro::Task<BackendSession> currentSession();
    // Removes the local session and emits the signed-out change first, then asks the server
    // to end the sessions of `scope`; a server failure is thrown but leaves the client signed out.
    // A stored session that cannot be removed is thrown as AuthError::sessionNotRemoved before
    // anything changes: the client stays signed in, as the next start would be.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::global);

    // Every 30 s, refreshes a session that expires within 90 s, backing off on passing faults.
    void startAutoRefresh();
    void stopAutoRefresh();

    QCoro::Task<std::optional<QString>> currentAccessToken() override;
    QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &rejectedToken) override;

    // The longest answer kept: a session with its user record is a few KiB.
    static constexpr qint64 maxAnswerBytes = 1 << 20;
    static constexpr std::chrono::seconds autoRefreshTick{30};
    static constexpr qint64 autoRefreshThresholdSeconds = 90;
    // A token this close to its expiry is not sent any more.
    static constexpr qint64 expiryMarginSeconds = 30;

signals:
    void authStateChanged(AuthChangeEvent event, std::optional<BackendSession> session);
    // Internal: a refresh in flight has ended, for the callers that waited on it.
    void refreshSettled();

private:
    QCoro::Task<QJsonObject> call(QByteArray verb, QString path, QUrlQuery query, std::optional<QJsonObject> body,
                                  QString accessToken = {});
    QCoro::Task<> loadSession();
    QCoro::Task<BackendSession> refresh(QString refreshToken);
    QCoro::Task<> autoRefreshLoop(int generation);
    QCoro::Task<> refreshIfExpiring();
    QCoro::Task<> adopt(BackendSession session, AuthChangeEvent event);
    QCoro::Task<> forget();
    BackendSession readSession(const QJsonObject &json, int status) const;
    QString verifierKey() const;

    BackendEndpoint m_endpoint;
    QNetworkAccessManager &m_network;
    SessionStorage &m_storage;
    Clock &m_clock;
    AuthClientOptions m_options;

    std::optional<BackendSession> m_session;
    bool m_loaded = false;
    bool m_refreshing = false;
    std::exception_ptr m_refreshFailure;
    int m_autoRefreshGeneration = 0;
    bool m_autoRefreshing = false;
};
