#pragma once

#include <QDateTime>
#include <QSettings>

#include <memory>

// The updater's two remembered values, in the app's user-defaults store.
class UpdateSettings
{
public:
    explicit UpdateSettings(std::unique_ptr<QSettings> store) : m_store(std::move(store)) {}

    // On until the user turns it off.
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    // Invalid when no check has ever completed.
    QDateTime lastCheckDate() const;
    void setLastCheckDate(const QDateTime &date);

private:
    std::unique_ptr<QSettings> m_store;
};
