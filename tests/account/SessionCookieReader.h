#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The session as the web site's reader sees it: the whole cookie or its numbered chunks joined,
// "base64-" stripped, base64url decoded, parsed.
inline QJsonObject readCookie(const QString &header)
{
    const QString cookieName = QStringLiteral("sb-zarnovalocalstoredev-auth-token");
    QHash<QString, QString> cookies;
    for (const QString &pair : header.split(QStringLiteral("; "))) {
        const qsizetype equals = pair.indexOf(u'=');
        cookies.insert(pair.left(equals), pair.mid(equals + 1));
    }
    QString value = cookies.value(cookieName);
    if (value.isEmpty()) {
        for (int i = 0; cookies.contains(cookieName + u'.' + QString::number(i)); ++i)
            value += cookies.value(cookieName + u'.' + QString::number(i));
    }
    if (!value.startsWith(QStringLiteral("base64-")))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(7).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QJsonDocument::fromJson(*decoded).object() : QJsonObject();
}

