#pragma once

#include "CartItem.h"
#include "CheckoutRequest.h"
#include "SubscriptionPlan.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <optional>

class NotificationCenter;
class WebAPIClient;

// Starts every money flow: asks the store's web API for the page to show (item checkout,
// membership checkout, billing portal) and publishes it as `pending` for the main window's
// sheet. Every failure becomes one sentence in `lastError` and is re-thrown. Main thread only.
class CheckoutService : public QObject
{
    Q_OBJECT
    // The request to show (a CheckoutRequest), or null.
    Q_PROPERTY(QVariant pending READ pendingValue NOTIFY pendingChanged)
    // Empty when there is none.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
public:
    CheckoutService(WebAPIClient &web, NotificationCenter &notifications, QObject *parent = nullptr);

    std::optional<CheckoutRequest> pending() const { return m_pending; }
    // The main window clears it when the sheet closes; a checkout link clears it too.
    void setPending(std::optional<CheckoutRequest> request);
    Q_INVOKABLE void clearPending() { setPending(std::nullopt); }

    std::optional<QString> lastError() const { return m_lastError; }
    // The sheet could not show its page (its process ended while it showed): the same sentence
    // as the sheet's own failure panel, with `description` in brackets.
    void reportSheetFailure(const QString &description);
    // Dismissing an alert clears the sentence, so the same one does not show twice.
    Q_INVOKABLE void clearLastError() { setLastError(std::nullopt); }

    bool isWorking() const { return m_isWorking; }

    QCoro::Task<> checkout(QList<CartItem> items, std::optional<QString> email);
    QCoro::Task<> subscribe(SubscriptionPlan plan);
    QCoro::Task<> manageSubscription();

    // The flows as the screens start them, without awaiting (QML cannot hold a coroutine's task):
    // `lines` have the cart file's keys (an undecodable line is left out), an empty `email` is
    // none, `plan` is a plan's raw value (any other text starts nothing).
    Q_INVOKABLE void startCheckout(QVariantList lines, QString email);
    Q_INVOKABLE void startSubscribe(QString plan);
    Q_INVOKABLE void startManageSubscription();

    // The sentence for a failure of any flow; the first matching rule wins.
    static QString friendly(const std::exception &error);

signals:
    void pendingChanged();
    void lastErrorChanged();
    void isWorkingChanged();

private:
    // Clears the last sentence and shows progress; every flow starts with it, before its request.
    void startFlow();
    // Publishes the page `page` yields, or the failure's sentence.
    QCoro::Task<> present(CheckoutRequest::Kind kind, QCoro::Task<QUrl> page);
    // Publishes the sentence for a failed flow (and the resync request of a conflict).
    void publishFailure(const std::exception_ptr &failure);
    QVariant pendingValue() const;
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    void setLastError(std::optional<QString> message);
    void setWorking(bool working);

    WebAPIClient &m_web;
    NotificationCenter &m_notifications;
    std::optional<CheckoutRequest> m_pending;
    std::optional<QString> m_lastError;
    bool m_isWorking = false;
};
