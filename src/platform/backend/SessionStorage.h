#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Where the auth client keeps the session and the sign-in link's code verifier between runs.
// Failures are absorbed: a value that cannot be read is absent, a write that fails is lost
// (the session then lasts only as long as the process).
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;

    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // Where values go, for the start-up log: never a value.
    virtual QString description() const = 0;
};
