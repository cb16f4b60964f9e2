#pragma once

#include "BackendSession.h"
#include "HttpExchange.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <optional>

class AuthClient;
class Clock;
class QNetworkAccessManager;
class QNetworkRequest;

// The user's signed-in state for every screen: the session as the auth client last reported
// it, the e-mail, and the claim of guest purchases after each sign-in. Main thread only.
class AuthService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY sessionChanged)
    // Empty when signed out or when the user record has none.
    Q_PROPERTY(QString email READ emailText NOTIFY emailChanged)
    // Empty when the last claim succeeded or was skipped.
    Q_PROPERTY(QString claimError READ claimErrorText NOTIFY claimErrorChanged)
    // Empty unless the last sign-out failed and left the user signed in.
    Q_PROPERTY(QString signOutError READ signOutErrorText NOTIFY signOutErrorChanged)
    // The question to ask when a sign-in link of another account arrived while signed in;
    // empty when there is none.
    Q_PROPERTY(QString accountSwitchQuestion READ accountSwitchQuestion NOTIFY accountSwitchChanged)

public:
    // The claim request's limits: 15 s without progress, 60 s in all.
    static constexpr HttpTimeouts defaultClaimTimeouts{std::chrono::seconds(15), std::chrono::seconds(60)};
    // The claim's answer is a short confirmation, only its status is read.
    static constexpr qint64 claimAnswerBytes = 64 << 10;

    // Starts observing the client's auth state at once; the stored session arrives shortly after.
    AuthService(AuthClient &client, QNetworkAccessManager &network, Clock &clock,
                HttpTimeouts claimTimeouts = defaultClaimTimeouts, QObject *parent = nullptr);

    bool isSignedIn() const { return m_session.has_value(); }
    // False until the session kept from an earlier run has been read, or found missing: until
    // then a signed-out state may only mean "not known yet".
    bool hasReadStoredSession() const { return m_storedSessionRead; }
    std::optional<BackendSession> session() const { return m_session; }
    std::optional<QString> email() const { return m_email; }
    std::optional<QString> claimError() const { return m_claimError; }
    QString emailText() const { return m_email.value_or(QString()); }
    QString claimErrorText() const { return m_claimError.value_or(QString()); }
    QString signOutErrorText() const { return m_signOutError.value_or(QString()); }
    QString accountSwitchQuestion() const;

    // Puts the session's bearer token and web session cookie on `request`, replacing earlier
    // values; leaves it alone when signed out.
    void attachAuth(QNetworkRequest &request) const;
    // Refreshes an access token that has expired (after a sleep, say) before a request to the web
    // site carries it; the refreshed session arrives as a state change. A failure leaves the
    // session as it is: the server's refusal then speaks for it.
    QCoro::Task<> refreshIfExpired() const;

    QCoro::Task<> sendOTP(QString email);
    // Verifies as "email", then once as "signup"; the second failure is thrown. Claims guest
    // purchases after either succeeds.
    QCoro::Task<> verifyOTP(QString email, QString code);
    // Signs in with the link; when that fails but a session exists, keeps it without error
    // (a link opened again), unless the link was refused as not ours. When the link is of another
    // account than the signed-in one, nothing changes until confirmAccountSwitch().
    QCoro::Task<> handleSignInLink(QUrl link);
    // Answers accountSwitchQuestion: signs in with the link's account, or forgets it.
    Q_INVOKABLE void confirmAccountSwitch();
    Q_INVOKABLE void declineAccountSwitch();
    // Never fails: a failure is logged. The client is signed out either way, unless the stored
    // session could not be removed: then it stays signed in and signOutError says so.
    QCoro::Task<> signOut();
    // Asks the web site to attach guest purchases of this e-mail; skipped when signed out.
    QCoro::Task<> claimGuestPurchases();
    // The same, never failing: a failure sets claimError and writes one log line.
    QCoro::Task<> claimGuestPurchasesReporting();

    // Dismissing the alert that shows claimError clears it.
    Q_INVOKABLE void clearClaimError();
    Q_INVOKABLE void clearSignOutError();

    static inline const QString claimErrorMessage = QStringLiteral(
        "We couldn't attach your previous purchases to this account, so some items may be missing from your library.");
    static inline const QString signOutErrorMessage = QStringLiteral(
        "You're still signed in: the saved sign-in could not be removed from this computer. "
        "Check that your data folder can be written to, then sign out again.");

signals:
    void sessionChanged();
    void storedSessionRead();
    void emailChanged();
    void claimErrorChanged();
    void signOutErrorChanged();
    void accountSwitchChanged();

private:
    QCoro::Task<> observeAuthState();
    QCoro::Task<> switchAccount(BackendSession session);
    void setSession(std::optional<BackendSession> session);
    void setClaimError(std::optional<QString> message);
    void setSignOutError(std::optional<QString> message);
    void setPendingSwitch(std::optional<BackendSession> session);

    AuthClient &m_client;
    QNetworkAccessManager &m_network;
    Clock &m_clock;
    HttpTimeouts m_claimTimeouts;
    std::optional<BackendSession> m_session;
    std::optional<QString> m_email;
    std::optional<QString> m_claimError;
    std::optional<QString> m_signOutError;
    // A link's session of another account, waiting for the user's answer.
    std::optional<BackendSession> m_pendingSwitch;
    // Counts state changes, so the stored session read at start never overwrites a newer one.
    quint64 m_stateChanges = 0;
    bool m_storedSessionRead = false;
};
