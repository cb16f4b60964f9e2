/*
 * Keeps the signed-in session and its e-mail in step with the auth client, and drives sign-in by
 * one-time code or by link, sign-out, account switches and the claim of guest purchases. The
 * constructor's signal connection and observeAuthState race to set the first session; a counter of
 * state changes lets a reported change win over the stored session read at start. Every coroutine
 * holds a QPointer to the service and stops after any await the service did not outlive. Each
 * setter emits its notify signal only when the value really changes, and the sign-in paths end in
 * claimGuestPurchasesReporting, which turns a failed claim into claimError.
 */
#include "AuthService.h"

#include "AppConfig.h"
#include "AuthClient.h"
#include "AuthError.h"
#include "ClaimPurchasesError.h"
#include "Clock.h"
#include "Log.h"
#include "SupabaseSessionCookie.h"

#include <QCoroSignal>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUuid>

#include <cmath>

namespace {

// Canonical lower-case UUID text; other identifiers only lower-cased.
QString canonicalUserId(const QString &userId)
{
    // QUuid::fromString yields a null UUID for text that is no UUID; a valid one is written back
    // without braces, so braced and unbraced spellings of one id give the same text.
    const QUuid uuid = QUuid::fromString(userId);
    return uuid.isNull() ? userId.toLower() : uuid.toString(QUuid::WithoutBraces);
}

// A body that is not valid UTF-8 becomes an empty string, so ClaimPurchasesError never carries
// garbled text.
QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

}

AuthService::AuthService(AuthClient &client, QNetworkAccessManager &network, Clock &clock, HttpTimeouts claimTimeouts,
                         QObject *parent)
    : QObject(parent), m_client(client), m_network(network), m_clock(clock), m_claimTimeouts(claimTimeouts)
{
    // Subscribed before the stored session is asked for, so no change slips between the two.
    connect(&m_client, &AuthClient::authStateChanged, this,
            [this](AuthChangeEvent, const std::optional<BackendSession> &session) {
                // Counted before setSession, so that observeAuthState can tell a change arrived
                // while it was awaiting the stored session.
                ++m_stateChanges;
                setSession(session);
            });
    observeAuthState();
}

QCoro::Task<> AuthService::observeAuthState()
{
    QPointer self(this);
    // Snapshot of the change count: if a sign-in event raises it from 0 to 1 during the await, the
    // stored session read at start is older and is dropped.
    const quint64 changesBefore = m_stateChanges;
    std::optional<BackendSession> stored;
    try {
        stored = co_await m_client.currentSession();
    } catch (...) {
        // No stored session, or one that cannot be refreshed now: signed out, nothing to say.
    }
    // The QPointer is null when the service was deleted during the await; then no member may be
    // touched.
    if (!self)
        co_return;
    if (m_stateChanges == changesBefore)
        setSession(stored);
    // Set and announced even when the read failed, so that handleSignInLink, waiting for
    // storedSessionRead, is always released.
    m_storedSessionRead = true;
    emit storedSessionRead();
}

void AuthService::setSession(std::optional<BackendSession> session)
{
    // Sessions compare whole, so a refreshed token emits sessionChanged; the e-mail is compared on
    // its own, so emailChanged fires only when the address differs.
    if (session != m_session) {
        m_session = std::move(session);
        emit sessionChanged();
    }
    const std::optional<QString> email = m_session ? m_session->email : std::nullopt;
    if (email != m_email) {
        m_email = email;
        emit emailChanged();
    }
}

void AuthService::setClaimError(std::optional<QString> message)
{
    if (message == m_claimError)
        return;
    m_claimError = std::move(message);
    emit claimErrorChanged();
}

void AuthService::clearClaimError()
{
    setClaimError(std::nullopt);
}

void AuthService::setSignOutError(std::optional<QString> message)
{
    if (message == m_signOutError)
        return;
    m_signOutError = std::move(message);
    emit signOutErrorChanged();
}

void AuthService::clearSignOutError()
{
    setSignOutError(std::nullopt);
}

void AuthService::setPendingSwitch(std::optional<BackendSession> session)
{
    if (session == m_pendingSwitch)
        return;
    m_pendingSwitch = std::move(session);
    emit accountSwitchChanged();
}

QString AuthService::accountSwitchQuestion() const
{
    if (!m_pendingSwitch)
        return {};
    const QString current = m_email.value_or(QStringLiteral("another account"));
    const QString next = m_pendingSwitch->email.value_or(QStringLiteral("the account of the link"));
    return QStringLiteral("You're signed in as %1. Sign out and sign in as %2 with this link?").arg(current, next);
}

void AuthService::attachAuth(QNetworkRequest &request) const
{
    if (!m_session)
        return;
    // The cookie gets the expiry truncated to whole seconds and the user id in canonical form;
    // both headers replace earlier values.
    request.setRawHeader("Authorization", "Bearer " + m_session->accessToken.toUtf8());
    const QString cookie = SupabaseSessionCookie::header(
        m_session->accessToken, m_session->refreshToken, qint64(std::trunc(m_session->expiresAt)),
        m_session->tokenType, canonicalUserId(m_session->userId), m_session->email, m_clock.now());
    request.setRawHeader("Cookie", cookie.toUtf8());
}

QCoro::Task<> AuthService::refreshIfExpired() const
{
    // Asking the client for its current session refreshes an expired token; the result is
    // discarded because the new session arrives through authStateChanged, and any failure is
    // swallowed.
    if (!isSignedIn())
        co_return;
    try {
        // Named: GCC 12 destroys the temporaries of a co_await expression twice.
        QCoro::Task<BackendSession> asking = m_client.currentSession();
        const BackendSession session = co_await std::move(asking);
    } catch (...) {
    }
}

QCoro::Task<> AuthService::sendOTP(QString email)
{
    co_await m_client.signInWithOTP(email);
}

QCoro::Task<> AuthService::verifyOTP(QString email, QString code)
{
    QPointer self(this);
    // Any failure of the "email" attempt falls through to one "signup" attempt, whose exception
    // reaches the caller and skips the claim.
    bool verified = false;
    try {
        co_await m_client.verifyOTP(email, code, EmailOTPType::email);
        verified = true;
    } catch (...) {
        // A first code of a new user may only pass as "signup".
    }
    if (!self)
        co_return;
    if (!verified)
        co_await m_client.verifyOTP(email, code, EmailOTPType::signup);
    // The claim runs after either kind of verification, as long as the service still exists.
    if (self)
        co_await claimGuestPurchasesReporting();
}

QCoro::Task<> AuthService::handleSignInLink(QUrl link)
{
    QPointer self(this);
    // linkFailure keeps a failure that a session already present can excuse; only an invalidLink
    // refusal is rethrown at once.
    std::optional<BackendSession> linked;
    std::exception_ptr linkFailure;
    try {
        linked = co_await m_client.sessionInLink(link);
    } catch (const AuthError &error) {
        // A link that is not ours must not pass for one opened again.
        if (error.reason() == AuthError::Reason::invalidLink)
            throw;
        linkFailure = std::current_exception();
    } catch (...) {
        linkFailure = std::current_exception();
    }
    if (!self)
        co_return;
    // A link that started the app may arrive before the stored session has been read.
    if (linked && !m_storedSessionRead) {
        co_await qCoro(this, &AuthService::storedSessionRead);
        if (!self)
            co_return;
    }
    if (linked) {
        // Someone else's link never replaces the signed-in account without asking.
        if (m_session && m_session->userId != linked->userId)
            setPendingSwitch(linked);
        else
            co_await switchAccount(*linked);
        co_return;
    }

    // A link opened again after it signed us in: the session it made is already here.
    std::optional<BackendSession> current;
    try {
        current = co_await m_client.currentSession();
    } catch (...) {
    }
    // With no current session either, the link's own failure is rethrown to the caller.
    if (!current)
        std::rethrow_exception(linkFailure);
    if (self)
        setSession(current);
}

QCoro::Task<> AuthService::switchAccount(BackendSession session)
{
    QPointer self(this);
    // The client is signed in first; the local session is set and the claim run only once that
    // succeeds, so a failed sign-in throws and leaves the current account as it was.
    co_await m_client.signIn(session);
    if (!self)
        co_return;
    setSession(session);
    co_await claimGuestPurchasesReporting();
}

void AuthService::confirmAccountSwitch()
{
    // std::exchange clears the pending switch before the sign-in starts, so a second confirm does
    // nothing.
    if (const std::optional<BackendSession> session = std::exchange(m_pendingSwitch, std::nullopt)) {
        emit accountSwitchChanged();
        switchAccount(*session);
    }
}

void AuthService::declineAccountSwitch()
{
    setPendingSwitch(std::nullopt);
}

QCoro::Task<> AuthService::signOut()
{
    QPointer self(this);
    // Only sessionNotRemoved leaves the user signed in, so only it sets signOutError; any other
    // failure is logged and clears it.
    bool notRemoved = false;
    try {
        co_await m_client.signOut(SignOutScope::global);
    } catch (const AuthError &error) {
        qCCritical(Log::auth, "sign-out failed: %s", error.what());
        if (error.reason() == AuthError::Reason::sessionNotRemoved)
            notRemoved = true;
    } catch (const std::exception &error) {
        qCCritical(Log::auth, "sign-out failed: %s", error.what());
    }
    if (self)
        setSignOutError(notRemoved ? std::optional(signOutErrorMessage) : std::nullopt);
}

QCoro::Task<> AuthService::claimGuestPurchases()
{
    if (!isSignedIn())
        co_return;
    QPointer self(this);
    // The token is refreshed before it is attached, so a session that expired during a sleep is
    // not sent stale.
    co_await refreshIfExpired();
    if (!self)
        co_return;
    QNetworkRequest request(AppConfig::API::url(QStringLiteral("api/claim-purchases")));
    // The cookie is ours to set, never a cookie jar's.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    attachAuth(request);
    // The request has an empty body; the headers set by attachAuth are all it carries besides its
    // path, and the answer is read up to claimAnswerBytes.
    const HttpAnswer answer = co_await exchange(m_network, request, "POST", QByteArray(), m_claimTimeouts, claimAnswerBytes);
    // Any status outside success throws, with the body text when it decodes as UTF-8.
    if (!answer.isSuccess())
        throw ClaimPurchasesError(answer.status, utf8OrEmpty(answer.body));
}

QCoro::Task<> AuthService::claimGuestPurchasesReporting()
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await claimGuestPurchases();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        qCCritical(Log::auth, "claim-purchases failed: %s", qUtf8Printable(*failure));
        // The fixed user-facing text goes to claimError; the detailed reason goes only to the log.
        setClaimError(claimErrorMessage);
    } else {
        // A successful or skipped claim clears an earlier claim error.
        setClaimError(std::nullopt);
    }
}
