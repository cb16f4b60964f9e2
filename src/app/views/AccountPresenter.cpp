#include "AccountPresenter.h"

#include "Initials.h"
#include "SignInCode.h"

QString AccountPresenter::initials(const QString &email) const
{
    return ::initials(email.isEmpty() ? std::nullopt : std::optional<QString>(email)).value_or(QString());
}

QString AccountPresenter::sanitizedCode(const QString &typed) const
{
    return SignInCode::sanitized(typed);
}

bool AccountPresenter::canVerify(const QString &code) const
{
    return SignInCode::canVerify(code);
}

int AccountPresenter::codeLength() const
{
    return int(SignInCode::length);
}
