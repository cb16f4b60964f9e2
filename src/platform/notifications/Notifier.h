#pragma once

#include <QString>

// Shows a notification to the user outside the application's windows. Never fails toward the
// caller: where nothing can show it, it is dropped.
class Notifier
{
public:
    virtual ~Notifier() = default;

    virtual void post(const QString &title, const QString &body) = 0;
};
