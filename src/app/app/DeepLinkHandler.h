#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class AuthService;
class CheckoutService;
class NotificationCenter;

// Turns the links that reach the app ("zarnova://auth…" from the sign-in e-mail,
// "zarnova://checkout…" after a purchase on the web site) into actions. Main thread only.
class DeepLinkHandler : public QObject
{
    Q_OBJECT
    // Empty when there is none; shown by the main window's "Sign-In Link" alert.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    // The library's sync (LibraryService::sync of the composition root).
    using LibrarySync = std::function<QCoro::Task<>()>;

    static inline const QString signInLinkFailed =
        QStringLiteral("Couldn't finish signing you in from that link — it may have expired. Sign in with your email instead.");

    DeepLinkHandler(AuthService &auth, CheckoutService &checkout, LibrarySync library,
                    NotificationCenter &notifications, QObject *parent = nullptr);

    // Takes a link as it was delivered: the scheme is compared as written, before URL parsing
    // lowers its case. Returns at once; the slow work continues in tasks of its own. Never throws.
    void handle(const QString &link);

    std::optional<QString> lastError() const { return m_lastError; }
    // The alert clears it when dismissed; this class never does.
    Q_INVOKABLE void clearLastError();

signals:
    void lastErrorChanged();

private:
    QCoro::Task<> claimAndSync();
    QCoro::Task<> signIn(QUrl url);
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    void setLastError(std::optional<QString> message);

    AuthService &m_auth;
    CheckoutService &m_checkout;
    LibrarySync m_library;
    NotificationCenter &m_notifications;
    std::optional<QString> m_lastError;
};
