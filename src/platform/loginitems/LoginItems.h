#pragma once

// The user's login items: the programs the desktop starts when the user logs in.
class LoginItems
{
public:
    virtual ~LoginItems() = default;

    // Each answers whether the change was made; false leaves things as they were.
    [[nodiscard]] virtual bool registerMainApp() = 0;
    [[nodiscard]] virtual bool unregisterMainApp() = 0;
};
