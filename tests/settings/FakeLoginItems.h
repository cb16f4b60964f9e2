#pragma once

#include "LoginItems.h"

#include <QStringList>

// Login items that record each request and refuse them while `refuses` is set.
class FakeLoginItems : public LoginItems
{
public:
    bool registerMainApp() override
    {
        calls << QStringLiteral("register");
        return !refuses;
    }
    bool unregisterMainApp() override
    {
        calls << QStringLiteral("unregister");
        return !refuses;
    }

    bool refuses = false;
    QStringList calls;
};
