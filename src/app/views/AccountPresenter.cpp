/*
 * Forwards account texts to the sign-in code and initials helpers and builds site page URLs.
 */
#include "AccountPresenter.h"

#include "AppConfig.h"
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

QUrl AccountPresenter::sitePage(const QString &page) const
{
    QUrl url = AppConfig::siteURL();
    QString path = url.path();
    // The slash is added only when missing: base path "/shop" with "terms" gives "/shop/terms", an
    // empty path gives "/terms".
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + page);
    return url;
}
