/*
 * Signs a user in by emailed code or link, keeps the one current session in memory and in
 * SessionStorage, and refreshes it before it expires. Every request goes through call, which adds
 * the endpoint's auth path and keys and turns a refused answer into a BackendError; readSession
 * turns answers into a BackendSession. adopt and forget are the only steps that replace the
 * session: they set m_session and the stored copy and then emit authStateChanged. loadSession
 * reads the stored copy lazily and only once. refresh lets a single request run at a time, and
 * callers that arrive meanwhile wait for refreshSettled. Each coroutine checks its QPointer after
 * every co_await, because the client may be destroyed while it waits.
 */
#include "AuthClient.h"

#include "AuthError.h"
#include "BackendError.h"
#include "Clock.h"
#include "SessionStorage.h"
#include "TransportError.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRandomGenerator>

#include <array>

namespace {

using namespace std::chrono_literals;

const QByteArray apiVersion = "2024-01-01";
const QByteArray clientInfo = "zarnova-desktop/1";
const QString unreadableAnswer = QStringLiteral("The auth server's answer could not be read.");

// A type missing from this table yields an empty name through value().
const QHash<EmailOTPType, QString> otpTypeNames = {
    {EmailOTPType::email, QStringLiteral("email")},
    {EmailOTPType::signup, QStringLiteral("signup")},
};
const QHash<SignOutScope, QString> scopeNames = {
    {SignOutScope::global, QStringLiteral("global")},
    {SignOutScope::local, QStringLiteral("local")},
    {SignOutScope::others, QStringLiteral("others")},
};

// Refusals after which the stored refresh token will never work again.
const QStringList sessionEndingCodes = {
    QStringLiteral("session_not_found"),
    QStringLiteral("session_expired"),
    QStringLiteral("refresh_token_not_found"),
    QStringLiteral("refresh_token_already_used"),
};
// Sign-out answers meaning the server no longer knows the session: nothing left to end.
const QList<int> signOutIgnoredStatuses = {401, 403, 404};
// Waits before each further refresh attempt of one auto-refresh tick.
constexpr std::array autoRefreshBackOff = {200ms, 400ms, 800ms};

// Missing, non-string and empty values all give nullopt, so the value_or chains in errorFrom fall
// through to the next key.
std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    return value.isString() && !value.toString().isEmpty() ? std::optional(value.toString()) : std::nullopt;
}

// The error code and message in any of the server's error forms.
BackendError errorFrom(const HttpAnswer &answer)
{
    // A body that is not a JSON object gives an empty object, so code and message both end up
    // empty.
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    // The order of preference decides which key wins. For example,
    // {"error":"invalid_grant","error_description":"bad"} gives code "invalid_grant" and message
    // "bad". A lone "error" serves as both code and message.
    const QString code = text(body, "error_code").value_or(text(body, "code").value_or(text(body, "error").value_or(QString())));
    const QString message = text(body, "msg").value_or(
        text(body, "message").value_or(text(body, "error_description").value_or(text(body, "error").value_or(QString()))));
    return BackendError(answer.status, code, message);
}

// Faults that may pass on their own are transport failures and 5xx answers. Only these lead
// refreshIfExpiring to retry; 4xx answers and any other exception do not.
bool isPassingFault(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError &) {
        return true;
    } catch (const BackendError &error) {
        return error.status() >= 500;
    } catch (...) {
        return false;
    }
}

// Only a BackendError whose code is in sessionEndingCodes counts; transport faults and 5xx answers
// keep the session.
bool endsSession(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return sessionEndingCodes.contains(error.code());
    } catch (...) {
        return false;
    }
}

// A link's parameters: fragment and query merged (the query wins), form-decoded.
QHash<QString, QString> linkParameters(const QUrl &link)
{
    // The fragment is read first, so a key in the query later overwrites it. For example,
    // "?a=2#a=1&b=x+y" gives a="2" and b="x y". A pair without '=' has equals -1: left(-1) keeps
    // the whole pair as the key, and its value is empty.
    QHash<QString, QString> parameters;
    for (const QString &part : {link.fragment(QUrl::FullyEncoded), link.query(QUrl::FullyEncoded)}) {
        for (const QString &pair : part.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            // '+' becomes a space before percent-decoding, so an encoded "%2B" still decodes to a
            // literal plus.
            auto decode = [](QString value) {
                return QUrl::fromPercentEncoding(value.replace(u'+', u' ').toUtf8());
            };
            parameters.insert(decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1)));
        }
    }
    return parameters;
}

// A code verifier of 64 unreserved characters and its S256 challenge.
QString newCodeVerifier()
{
    // The alphabet has 66 characters, and bounded() picks each index uniformly from the system
    // generator.
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString verifier;
    for (int i = 0; i < 64; ++i)
        verifier += QLatin1Char(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return verifier;
}

QString codeChallenge(const QString &verifier)
{
    // The challenge is base64url of the 32-byte SHA-256 digest without padding, which always comes
    // to 43 characters.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}

AuthClient::AuthClient(BackendEndpoint endpoint, QNetworkAccessManager &network, SessionStorage &storage, Clock &clock,
                       AuthClientOptions options, QObject *parent)
    : QObject(parent),
      m_endpoint(std::move(endpoint)),
      m_network(network),
      m_storage(storage),
      m_clock(clock),
      m_options(options)
{
    // These types are registered so that authStateChanged's arguments can travel through queued
    // connections.
    qRegisterMetaType<AuthChangeEvent>();
    qRegisterMetaType<std::optional<BackendSession>>();
}

AuthClient::~AuthClient() = default;

QString AuthClient::storageKey() const
{
    // verifierKey extends this key, so both stored entries are tied to the same project.
    return QStringLiteral("sb-") + m_endpoint.projectRef + QStringLiteral("-auth-token");
}

QString AuthClient::verifierKey() const
{
    return storageKey() + QStringLiteral("-code-verifier");
}

QCoro::Task<QJsonObject> AuthClient::call(QByteArray verb, QString path, QUrlQuery query,
                                          std::optional<QJsonObject> body, QString accessToken)
{
    QUrl url = m_endpoint.projectURL;
    QString base = url.path();
    // Trailing slashes are cut so the joined path has no double slash: "/base//" becomes
    // "/base/auth/v1/token".
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + QStringLiteral("/auth/v1/") + path);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader("apikey", m_endpoint.publishableKey.toUtf8());
    // Without a user token the publishable key goes in both headers, so requests made while signed
    // out still identify the app.
    request.setRawHeader("Authorization",
                         "Bearer " + (accessToken.isEmpty() ? m_endpoint.publishableKey : accessToken).toUtf8());
    request.setRawHeader("X-Supabase-Api-Version", apiVersion);
    request.setRawHeader("X-Client-Info", clientInfo);
    QByteArray bytes;
    // Only requests with a body get a Content-Type; GET and the logout call send none.
    if (body) {
        request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    const HttpAnswer answer = co_await exchange(m_network, request, verb, bytes, m_options.timeouts, maxAnswerBytes);
    if (!answer.isSuccess())
        throw errorFrom(answer);
    // Some answers, such as a logout answer, may have an empty body; these give an empty object
    // rather than a parse failure.
    if (answer.body.trimmed().isEmpty())
        co_return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    // Valid JSON that is not an object, such as an array, is treated as unreadable just like
    // broken JSON, and the answer's status is kept.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw BackendError(answer.status, QString(), unreadableAnswer);
    co_return document.object();
}

BackendSession AuthClient::readSession(const QJsonObject &json, int status) const
{
    // The clock's current time goes into parsing; a session the answer does not fully describe
    // becomes an unreadable-answer error.
    const std::optional<BackendSession> session = BackendSession::fromJson(json, m_clock.now());
    if (!session)
        throw BackendError(status, QString(), unreadableAnswer);
    return *session;
}

QCoro::Task<> AuthClient::loadSession()
{
    if (m_loaded)
        co_return;
    QPointer self(this);
    const std::optional<QByteArray> stored = co_await m_storage.read(storageKey());
    if (!self || m_loaded) // a sign-in while reading decided already
        co_return;
    m_loaded = true;
    if (!stored)
        co_return;
    // m_loaded is already true here, so a sign-in that happens during the removal below is not
    // overwritten by this read.
    m_session = BackendSession::fromJson(QJsonDocument::fromJson(*stored).object(), m_clock.now());
    if (!m_session) // unreadable: as good as none, and not worth keeping
        co_await m_storage.remove(storageKey());
}

QCoro::Task<> AuthClient::adopt(BackendSession session, AuthChangeEvent event)
{
    QPointer self(this);
    // Memory is updated before the storage write, so callers see the new session at once. m_loaded
    // keeps a later loadSession from replacing it with the older stored copy.
    m_loaded = true;
    m_session = session;
    co_await m_storage.write(storageKey(), QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    if (self)
        emit authStateChanged(event, session);
}

QCoro::Task<> AuthClient::forget()
{
    QPointer self(this);
    m_loaded = true;
    m_session.reset();
    co_await m_storage.remove(storageKey());
    if (self)
        emit authStateChanged(AuthChangeEvent::signedOut, std::nullopt);
}

QCoro::Task<> AuthClient::signInWithOTP(QString email)
{
    QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("data"), QJsonObject()},
        {QStringLiteral("create_user"), true},
        {QStringLiteral("gotrue_meta_security"), QJsonObject()},
    };
    // The verifier is stored before the request, so a link opened later in this app can exchange
    // its code with sessionInLink.
    if (m_options.flow == AuthFlow::pkce) {
        const QString verifier = newCodeVerifier();
        co_await m_storage.write(verifierKey(), verifier.toUtf8());
        body.insert(QStringLiteral("code_challenge"), codeChallenge(verifier));
        body.insert(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    }
    co_await call("POST", QStringLiteral("otp"), {}, body);
}

QCoro::Task<BackendSession> AuthClient::verifyOTP(QString email, QString token, EmailOTPType type)
{
    QPointer self(this);
    // Bodies are built before the co_await: GCC 12 miscompiles brace-built temporaries in it.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("type"), otpTypeNames.value(type)},
                           {QStringLiteral("gotrue_meta_security"), QJsonObject()}};
    const QJsonObject answer = co_await call("POST", QStringLiteral("verify"), {}, body);
    if (!self)
        throw AuthError::sessionMissing();
    // call returns only for a successful answer; 200 only labels any parse failure.
    const BackendSession session = readSession(answer, 200);
    co_await adopt(session, AuthChangeEvent::signedIn);
    // Signed in by code: the link's verifier has no use any more.
    if (self)
        co_await m_storage.remove(verifierKey());
    co_return session;
}

QCoro::Task<BackendSession> AuthClient::sessionFromLink(QUrl link)
{
    QPointer self(this);
    // The link is turned into a session first and adopted only afterwards, so a refused link
    // leaves the current session untouched.
    const BackendSession session = co_await sessionInLink(link);
    if (!self)
        throw AuthError::sessionMissing();
    co_await signIn(session);
    co_return session;
}

QCoro::Task<> AuthClient::signIn(BackendSession session)
{
    co_await adopt(session, AuthChangeEvent::signedIn);
}

QCoro::Task<BackendSession> AuthClient::sessionInLink(QUrl link)
{
    QPointer self(this);
    const QHash<QString, QString> parameters = linkParameters(link);
    // Error parameters take precedence over anything else in the link. The description is
    // preferred as the message, with the bare error as the fallback.
    if (parameters.contains(QStringLiteral("error_description")) || parameters.contains(QStringLiteral("error"))) {
        const QString description = parameters.value(QStringLiteral("error_description"));
        throw AuthError(AuthError::Reason::linkRefused,
                        description.isEmpty() ? parameters.value(QStringLiteral("error")) : description,
                        parameters.value(QStringLiteral("error_code")));
    }

    QJsonObject sessionJson;
    // A code in the link means the PKCE flow: it can only be exchanged with the verifier that
    // signInWithOTP stored on this computer.
    if (parameters.contains(QStringLiteral("code"))) {
        const std::optional<QByteArray> verifier = co_await m_storage.read(verifierKey());
        if (!self)
            throw AuthError::sessionMissing();
        if (!verifier || verifier->isEmpty())
            throw AuthError(AuthError::Reason::codeVerifierMissing,
                            QStringLiteral("This sign-in link was not asked for from this app."));
        const QJsonObject exchangeBody{{QStringLiteral("auth_code"), parameters.value(QStringLiteral("code"))},
                                       {QStringLiteral("code_verifier"), QString::fromUtf8(*verifier)}};
        sessionJson = co_await call("POST", QStringLiteral("token"), QUrlQuery(QStringLiteral("grant_type=pkce")),
                                    exchangeBody);
        if (!self)
            throw AuthError::sessionMissing();
        // The verifier is removed only after a successful exchange; a failed exchange throws first
        // and leaves it for another try.
        co_await m_storage.remove(verifierKey());
    } else if (m_options.flow == AuthFlow::pkce) {
        const bool carriesTokens = parameters.contains(QStringLiteral("access_token"))
            || parameters.contains(QStringLiteral("refresh_token"));
        throw AuthError(AuthError::Reason::invalidLink,
                        carriesTokens ? QStringLiteral("This sign-in link carries its tokens, which links from this app never do.")
                                      : QStringLiteral("The sign-in link holds no session."));
    } else {
        // For links that carry their tokens directly, expires_in must be a number, while
        // expires_at is optional.
        bool expiresInIsNumber = false;
        const double expiresIn = parameters.value(QStringLiteral("expires_in")).toDouble(&expiresInIsNumber);
        bool expiresAtIsNumber = false;
        const double expiresAt = parameters.value(QStringLiteral("expires_at")).toDouble(&expiresAtIsNumber);
        const QString accessToken = parameters.value(QStringLiteral("access_token"));
        const QString refreshToken = parameters.value(QStringLiteral("refresh_token"));
        const QString tokenType = parameters.value(QStringLiteral("token_type"));
        // An expiry no date can hold ("1e300") is as garbled as one that is no number.
        const bool expiryUsable = expiresInIsNumber && BackendSession::isUsableExpiry(expiresIn)
            && (!expiresAtIsNumber || BackendSession::isUsableExpiry(expiresAt));
        if (accessToken.isEmpty() || refreshToken.isEmpty() || tokenType.isEmpty() || !expiryUsable)
            throw AuthError(AuthError::Reason::invalidLink, QStringLiteral("The sign-in link holds no session."));
        // The access token is checked by the server while fetching the user, whose object also
        // goes into the session.
        const QJsonObject user = co_await call("GET", QStringLiteral("user"), {}, std::nullopt, accessToken);
        if (!self)
            throw AuthError::sessionMissing();
        sessionJson = QJsonObject{
            {QStringLiteral("access_token"), accessToken},
            {QStringLiteral("refresh_token"), refreshToken},
            {QStringLiteral("token_type"), tokenType},
            {QStringLiteral("expires_at"),
             expiresAtIsNumber ? expiresAt : double(m_clock.now().toSecsSinceEpoch()) + expiresIn},
            {QStringLiteral("user"), user},
        };
    }
    co_return readSession(sessionJson, 200);
}

QCoro::Task<BackendSession> AuthClient::currentSession()
{
    QPointer self(this);
    co_await loadSession();
    if (!self || !m_session)
        throw AuthError::sessionMissing();
    // Copies: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty
    // the stored session.
    if (!m_session->expiresWithin(m_clock.now(), expiryMarginSeconds))
        co_return BackendSession(*m_session);
    co_return co_await refresh(m_session->refreshToken);
}

QCoro::Task<BackendSession> AuthClient::refresh(QString refreshToken)
{
    QPointer self(this);
    // A caller that arrives during a refresh gets the leader's failure only if the session still
    // holds the same refresh token. Otherwise it gets whatever session is current once the refresh
    // settles.
    if (m_refreshing) {
        // One refresh at a time: a second use of a rotated refresh token would end the session.
        co_await qCoro(this, &AuthClient::refreshSettled);
        if (!self || !m_session)
            throw AuthError::sessionMissing();
        if (m_session->refreshToken == refreshToken && m_refreshFailure)
            std::rethrow_exception(m_refreshFailure);
        co_return BackendSession(*m_session);
    }

    m_refreshing = true;
    // A failure left over from an earlier refresh must not be reported for this one.
    m_refreshFailure = nullptr;
    std::optional<BackendSession> refreshed;
    try {
        const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
        const QJsonObject answer = co_await call("POST", QStringLiteral("token"),
                                                 QUrlQuery(QStringLiteral("grant_type=refresh_token")), body);
        refreshed = readSession(answer, 200);
    } catch (...) {
        if (self)
            m_refreshFailure = std::current_exception();
        else
            throw;
    }
    if (!self)
        throw AuthError::sessionMissing();

    // A sign-out or a new sign-in while the answer was on its way decides: keep theirs.
    const bool superseded = !m_session || m_session->refreshToken != refreshToken;
    if (refreshed && !superseded)
        co_await adopt(*refreshed, AuthChangeEvent::tokenRefreshed);
    else if (m_refreshFailure && !superseded && endsSession(m_refreshFailure))
        co_await forget();
    if (!self)
        throw AuthError::sessionMissing();

    // The flag is cleared before the emit, so a waiter that starts the next refresh does not wait
    // on itself. The failure is copied first because that next refresh clears m_refreshFailure.
    m_refreshing = false;
    const std::exception_ptr failure = m_refreshFailure;
    emit refreshSettled();
    if (failure)
        std::rethrow_exception(failure);
    // After a sign-out during the refresh there is no session to return; after a new sign-in, that
    // newer session is returned.
    if (superseded && !m_session)
        throw AuthError::sessionMissing();
    co_return BackendSession(superseded ? *m_session : *refreshed);
}

QCoro::Task<> AuthClient::signOut(SignOutScope scope)
{
    QPointer self(this);
    co_await loadSession();
    if (!self || !m_session)
        co_return;
    // A fresh access token, so that the server accepts the sign-out and ends the refresh token.
    BackendSession ending = *m_session;
    try {
        // A failed refresh is ignored here, and the session as loaded is used for the logout call.
        ending = co_await currentSession();
    } catch (...) {
    }
    if (!self)
        co_return;
    // The stored session goes first: one left behind would sign in again at the next start.
    const bool removed = co_await m_storage.remove(storageKey());
    if (!self)
        co_return;
    if (!removed)
        throw AuthError(AuthError::Reason::sessionNotRemoved,
                        QStringLiteral("The saved sign-in could not be removed from this computer."));
    // forget runs after the removal above, so memory is cleared as well and signedOut is emitted.
    co_await forget();
    co_await m_storage.remove(verifierKey());
    if (!self)
        co_return;
    // The logout request is sent after local state is already gone. 401, 403 and 404 are
    // swallowed; other refusals still reach the caller, even though the user is signed out
    // locally.
    try {
        const QUrlQuery query{{QStringLiteral("scope"), scopeNames.value(scope)}};
        co_await call("POST", QStringLiteral("logout"), query, std::nullopt, ending.accessToken);
    } catch (const BackendError &error) {
        if (!signOutIgnoredStatuses.contains(error.status()))
            throw;
    }
}

void AuthClient::startAutoRefresh()
{
    // A second start while a loop is running has no effect.
    if (m_autoRefreshing)
        return;
    m_autoRefreshing = true;
    // The loop is started without being awaited and runs on its own; the new generation number
    // stops any earlier loop still sleeping.
    autoRefreshLoop(++m_autoRefreshGeneration);
}

void AuthClient::stopAutoRefresh()
{
    m_autoRefreshing = false;
    // The running loop sees the changed generation after its current sleep and ends.
    ++m_autoRefreshGeneration;
}

QCoro::Task<> AuthClient::autoRefreshLoop(int generation)
{
    QPointer self(this);
    Clock &clock = m_clock;
    // The loop ends when the client is destroyed or when a stop or restart has changed the
    // generation.
    while (self && self->m_autoRefreshGeneration == generation) {
        co_await self->refreshIfExpiring();
        if (!self)
            co_return;
        co_await clock.sleep(autoRefreshTick);
    }
}

QCoro::Task<> AuthClient::refreshIfExpiring()
{
    QPointer self(this);
    Clock &clock = m_clock;
    co_await loadSession();
    // One tick makes up to four attempts: after failures 0, 1 and 2 it waits 200, 400 and 800 ms;
    // after the fourth failure attempt is 3, which is the array's size, so it stops.
    for (std::size_t attempt = 0;; ++attempt) {
        // The expiry is checked again on each attempt, since another caller may have refreshed
        // meanwhile.
        if (!self || !m_session || !m_session->expiresWithin(clock.now(), autoRefreshThresholdSeconds))
            co_return;
        std::exception_ptr failure;
        try {
            co_await refresh(m_session->refreshToken);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= autoRefreshBackOff.size() || !isPassingFault(failure))
            co_return; // the next tick tries again, or the session has ended
        co_await clock.sleep(autoRefreshBackOff[attempt]);
    }
}

QCoro::Task<std::optional<QString>> AuthClient::currentAccessToken()
{
    QPointer self(this);
    // Every failure is caught here, so callers never see an exception; the fallbacks below decide
    // what they get.
    try {
        const BackendSession session = co_await currentSession();
        co_return session.accessToken;
    } catch (...) {
    }
    // A refresh that failed for now leaves the old token: the server's refusal then tells the
    // caller more than an anonymous answer would.
    if (self && m_session)
        co_return QString(m_session->accessToken);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthClient::refreshedAccessToken(const QString &rejectedToken)
{
    QPointer self(this);
    co_await loadSession();
    if (!self || !m_session)
        co_return std::nullopt;
    // A token different from the rejected one means another call has already refreshed, so that
    // token is returned without a new request.
    if (m_session->accessToken != rejectedToken)
        co_return QString(m_session->accessToken);
    try {
        const BackendSession session = co_await refresh(m_session->refreshToken);
        co_return session.accessToken;
    } catch (...) {
    }
    // After a failed refresh the held token is returned even if it is the one just rejected;
    // nullopt means only that no session is left.
    if (self && m_session)
        co_return QString(m_session->accessToken);
    co_return std::nullopt;
}
