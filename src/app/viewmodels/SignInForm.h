#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The sign-in sheet's state and its two requests: an e-mail address that asks for a code, then
// the code that signs in. The requests are the auth service's, handed in so tests can fake them.
class SignInForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // Kept to digits only, at most eight.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    // Empty when no message is shown.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY canSendCodeChanged)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY canVerifyChanged)
    Q_PROPERTY(int codeLength READ codeLength CONSTANT)

public:
    enum class Stage { email, code };
    Q_ENUM(Stage)

    struct Requests {
        std::function<QCoro::Task<>(QString email)> sendOTP;
        std::function<QCoro::Task<>(QString email, QString code)> verifyOTP;
    };

    static inline const QString sendFailedMessage =
        QStringLiteral("Couldn't send the code. Check the address and try again.");
    static inline const QString verifyFailedMessage = QStringLiteral("That code didn't work. Try again.");

    explicit SignInForm(Requests requests, QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString code() const { return m_code; }
    void setCode(const QString &typed);
    Stage stage() const { return m_stage; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool busy() const { return m_busy; }
    bool canSendCode() const { return !m_email.isEmpty() && !m_busy; }
    bool canVerify() const;
    int codeLength() const;

    // Each does nothing while its button would be disabled. The underlying error is never shown.
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void verify();
    // Back to the address, which stays; the code and the message go.
    Q_INVOKABLE void useDifferentEmail();

    QCoro::Task<> sendCodeTask();
    QCoro::Task<> verifyTask();

signals:
    void emailChanged();
    void codeChanged();
    void stageChanged();
    void errorChanged();
    void busyChanged();
    void canSendCodeChanged();
    void canVerifyChanged();
    // The session exists: the sheet closes.
    void signedIn();

private:
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setStage(Stage stage);

    Requests m_requests;
    QString m_email;
    QString m_code;
    Stage m_stage = Stage::email;
    std::optional<QString> m_error;
    bool m_busy = false;
};
