#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Where the auth client keeps the session and the sign-in link's code verifier between runs.
// Read and write failures are absorbed: a value that cannot be read is absent, a write that fails
// is lost (the session then lasts only as long as the process). A removal says whether it worked:
// a session left behind would sign the user in again at the next start.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;

    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
    // True when no value is stored under `key` any more.
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // Where values go, for the start-up log: never a value.
    virtual QString description() const = 0;
};
