#pragma once

#include <QCoroTask>
#include <QObject>

#include <array>
#include <chrono>
#include <functional>

class AuthService;
class Clock;

// What the main window does after the checkout sheet reports a confirmed purchase: attach
// guest purchases to the account, then refresh the library a few times while the store's
// payment processing catches up. Main thread only.
class PurchaseCompletion : public QObject
{
    Q_OBJECT
public:
    using LibrarySync = std::function<QCoro::Task<>()>;

    // Waits before each library refresh.
    static constexpr std::array<std::chrono::seconds, 3> syncDelays{std::chrono::seconds(0), std::chrono::seconds(2),
                                                                    std::chrono::seconds(3)};

    PurchaseCompletion(AuthService &auth, LibrarySync library, Clock &clock, QObject *parent = nullptr);

    QCoro::Task<> finishPurchase();
    // For QML: runs finishPurchase in a task of its own.
    Q_INVOKABLE void startFinishPurchase();

private:
    AuthService &m_auth;
    LibrarySync m_library;
    Clock &m_clock;
};
