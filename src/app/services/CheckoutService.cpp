/*
 * Each money flow clears the last error and shows progress through startFlow, asks WebAPIClient
 * for a page address, then hands that pending task to present. present waits for the address and
 * publishes it as a CheckoutRequest in pending, or hands the failure to publishFailure, which
 * picks a sentence with friendly and posts a library resync for a 409. isWorking stays true from
 * startFlow until a page or a failure is published. The Q_INVOKABLE start functions drop the
 * returned task, so results reach the screens only through the properties.
 */
#include "CheckoutService.h"

#include "APIError.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "WebAPIClient.h"

#include <QJsonValue>
#include <QPointer>

#include <stdexcept>

namespace {

// One entry of the ordered rule table: a test on the error and the sentence shown when it passes.
struct FriendlyRule
{
    std::function<bool(const APIError &)> matches;
    QString sentence;
};

bool bodyContains(const APIError &error, const char *text)
{
    // Case-sensitive, so a body saying "Already own" does not match the lowercase text.
    return error.body().contains(QLatin1String(text), Qt::CaseSensitive);
}

// In order; the first match wins. Errors that are not APIError are handled before these.
const QList<FriendlyRule> &friendlyRules()
{
    // Built once on first use. Body rules come before the status rules they overlap: a 409 whose
    // body holds "already own" yields the ownership sentence, not the subscription one, and a 401
    // naming email_required asks for an email.
    static const QList<FriendlyRule> rules{
        {[](const APIError &e) { return bodyContains(e, "email_required"); },
         QStringLiteral("Add an email (or sign in) to check out.")},
        {[](const APIError &e) { return e.status() == 401; }, QStringLiteral("Please sign in to continue.")},
        {[](const APIError &e) { return bodyContains(e, "\"owned\"") || bodyContains(e, "already own"); },
         QStringLiteral("You already own one of these items.")},
        {[](const APIError &e) { return bodyContains(e, "subscriber_only"); },
         QStringLiteral("That item is for subscribers this month.")},
        {[](const APIError &e) { return e.status() == 409; }, QStringLiteral("You already have an active subscription.")},
    };
    return rules;
}

}

CheckoutService::CheckoutService(WebAPIClient &web, NotificationCenter &notifications, QObject *parent)
    : QObject(parent)
    , m_web(web)
    , m_notifications(notifications)
{
}

QString CheckoutService::friendly(const std::exception &error)
{
    const auto *apiError = dynamic_cast<const APIError *>(&error);
    // Anything that is not an APIError, including the runtime_error publishFailure makes for a
    // non-standard exception, gets the connection sentence.
    if (!apiError)
        return QStringLiteral("Couldn't reach checkout. Check your connection and try again.");
    for (const FriendlyRule &rule : friendlyRules()) {
        if (rule.matches(*apiError))
            return rule.sentence;
    }
    // No rule matched, so the status is shown, e.g. "Checkout failed (500). Please try again."
    return QStringLiteral("Checkout failed (%1). Please try again.").arg(apiError->status());
}

QCoro::Task<> CheckoutService::checkout(QList<CartItem> items, std::optional<QString> email)
{
    startFlow();
    QCoro::Task<QUrl> page = m_web.checkout(std::move(items), std::move(email));
    co_await present(CheckoutRequest::Kind::purchase, std::move(page));
}

QCoro::Task<> CheckoutService::subscribe(SubscriptionPlan plan)
{
    startFlow();
    QCoro::Task<QUrl> page = m_web.subscribe(plan);
    co_await present(CheckoutRequest::Kind::purchase, std::move(page));
}

void CheckoutService::startCheckout(QVariantList lines, QString email)
{
    QList<CartItem> items;
    for (const QVariant &line : lines) {
        // Lines that do not decode are dropped; if none decode, the flow still starts with an
        // empty list.
        if (std::optional<CartItem> item = CartItem::fromJson(QJsonValue::fromVariant(line)))
            items.append(*item);
    }
    checkout(std::move(items), email.isEmpty() ? std::nullopt : std::optional<QString>(email));
}

void CheckoutService::startSubscribe(QString plan)
{
    // An unknown plan text returns before startFlow, so lastError and isWorking stay as they were.
    if (const std::optional<SubscriptionPlan> chosen = fromRaw<SubscriptionPlan>(plan))
        subscribe(*chosen);
}

void CheckoutService::startManageSubscription()
{
    manageSubscription();
}

QCoro::Task<> CheckoutService::manageSubscription()
{
    startFlow();
    QCoro::Task<QUrl> page = m_web.billingPortal();
    co_await present(CheckoutRequest::Kind::billingPortal, std::move(page));
}

void CheckoutService::startFlow()
{
    setLastError(std::nullopt);
    setWorking(true);
}

QCoro::Task<> CheckoutService::present(CheckoutRequest::Kind kind, QCoro::Task<QUrl> page)
{
    // Detects that the service was destroyed while the page request was suspended.
    QPointer<CheckoutService> self(this);
    QUrl url;
    try {
        url = co_await std::move(page);
    } catch (...) {
        if (self)
            publishFailure(std::current_exception());
        // The sentence is published first, then the failure continues to whoever awaits this task.
        throw;
    }
    if (!self)
        co_return;
    // Set before isWorking drops so the address is there when progress ends; each make gets a new
    // id, so asking for the same address again still changes pending.
    setPending(CheckoutRequest::make(url, kind));
    setWorking(false);
}

void CheckoutService::publishFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        // A conflict usually means the library is behind the store (already bought, already a member).
        if (const auto *apiError = dynamic_cast<const APIError *>(&error); apiError && apiError->status() == 409)
            m_notifications.post(znShouldResyncLibrary);
        setLastError(friendly(error));
    } catch (...) {
        // A thrown value that is no std::exception also gets the connection sentence.
        setLastError(friendly(std::runtime_error("unknown failure")));
    }
    setWorking(false);
}

void CheckoutService::setPending(std::optional<CheckoutRequest> request)
{
    // Keeps clearPending from signalling when nothing is pending.
    if (m_pending == request)
        return;
    m_pending = std::move(request);
    emit pendingChanged();
}

QVariant CheckoutService::pendingValue() const
{
    return m_pending ? QVariant::fromValue(*m_pending) : QVariant();
}

void CheckoutService::reportSheetFailure(const QString &description)
{
    qCCritical(Log::app, "checkout sheet failed: %s", qUtf8Printable(description));
    // isWorking is left as it is; e.g. description "crashed" gives "Check your connection and try
    // again. (crashed)".
    setLastError(QStringLiteral("Check your connection and try again. (") + description + u')');
}

void CheckoutService::setLastError(std::optional<QString> message)
{
    if (m_lastError == message)
        return;
    m_lastError = std::move(message);
    emit lastErrorChanged();
}

void CheckoutService::setWorking(bool working)
{
    if (m_isWorking == working)
        return;
    m_isWorking = working;
    emit isWorkingChanged();
}
