#pragma once

#include "SessionBus.h"

#include <QThread>

#include <chrono>

// The session bus through QDBusConnection, usable from any thread. Calls block the calling thread
// (never the GUI's: desktop writes run off it) for at most their time-out, and run no event loop.
class DBusSessionBus : public SessionBus
{
public:
    static constexpr std::chrono::seconds defaultCallTimeout{10};
    // A portal may ask the user first.
    static constexpr std::chrono::seconds defaultPortalTimeout{60};

    explicit DBusSessionBus(std::chrono::milliseconds callTimeout = defaultCallTimeout,
                            std::chrono::milliseconds portalTimeout = defaultPortalTimeout);
    ~DBusSessionBus() override;

    BusReply call(const BusCall &call) override;
    BusReply callPortalRequest(const BusCall &call) override;
    bool hasService(const QString &name) override;

private:
    std::chrono::milliseconds m_callTimeout;
    std::chrono::milliseconds m_portalTimeout;
    // Where portal requests are made and answered, so the waiting thread needs no event loop.
    QThread m_portalThread;
};
