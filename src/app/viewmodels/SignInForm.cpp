/*
 * Holds the sign-in sheet's state and runs its two requests as coroutines: the address stage sends
 * a code, and on success the code stage verifies it and emits signedIn. Each request sets busy,
 * which disables both actions, and clears the message before awaiting; a failure sets a fixed
 * message. Setters emit only on change, plus the signals of canSendCode and canVerify, which read
 * the changed field.
 */
#include "SignInForm.h"

#include "SignInCode.h"

#include <QPointer>

SignInForm::SignInForm(Requests requests, QObject *parent)
    : QObject(parent)
    , m_requests(std::move(requests))
{
}

void SignInForm::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
    emit canSendCodeChanged();
}

void SignInForm::setCode(const QString &typed)
{
    // Sanitising first means m_code only ever holds up to eight digits, whatever is pasted.
    const QString kept = SignInCode::sanitized(typed);
    if (kept == m_code) {
        // The field still shows what was typed: tell it the kept value again.
        if (kept != typed)
            emit codeChanged();
        return;
    }
    m_code = kept;
    emit codeChanged();
    emit canVerifyChanged();
}

bool SignInForm::canVerify() const
{
    return SignInCode::canVerify(m_code) && !m_busy;
}

int SignInForm::codeLength() const
{
    return int(SignInCode::length);
}

void SignInForm::sendCode()
{
    // Starts the coroutine without awaiting it; QML gets no task back.
    sendCodeTask();
}

void SignInForm::verify()
{
    verifyTask();
}

QCoro::Task<> SignInForm::sendCodeTask()
{
    if (!canSendCode())
        co_return;
    setBusy(true);
    setError(std::nullopt);
    // The form can be deleted while the request is awaited, so members are touched afterwards only
    // while self is still set.
    QPointer<SignInForm> self(this);
    bool sent = true;
    try {
        co_await m_requests.sendOTP(m_email);
    } catch (const std::exception &) {
        sent = false;
    }
    if (!self)
        co_return;
    if (sent)
        setStage(Stage::code);
    else
        setError(sendFailedMessage);
    setBusy(false);
}

QCoro::Task<> SignInForm::verifyTask()
{
    if (!canVerify())
        co_return;
    setBusy(true);
    setError(std::nullopt);
    QPointer<SignInForm> self(this);
    bool verified = true;
    try {
        co_await m_requests.verifyOTP(m_email, m_code);
    } catch (const std::exception &) {
        verified = false;
    }
    if (!self)
        co_return;
    if (verified)
        emit signedIn();
    else
        setError(verifyFailedMessage);
    setBusy(false);
}

void SignInForm::useDifferentEmail()
{
    // Clearing through setCode emits codeChanged and canVerifyChanged only when a code was held.
    setCode(QString());
    setError(std::nullopt);
    setStage(Stage::email);
}

void SignInForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canSendCodeChanged();
    emit canVerifyChanged();
}

void SignInForm::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void SignInForm::setStage(Stage stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged();
}
