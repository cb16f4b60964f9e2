// The session cookie the checkout page is opened with: built from any session fields, then read
// back the way the web site's server reads it (whole or joined from its chunks, "base64-"
// stripped, base64url decoded, parsed), it gives back every field.
#include "FuzzSupport.h"
#include "SessionCookieReader.h"
#include "SupabaseSessionCookie.h"

#include <QTimeZone>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    qputenv("ZN_SUPABASE_REF", "zarnovalocalstoredev");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // Four bytes of expiry (real ones fit 32 bits), then the texts separated by NUL bytes.
    const qint64 expiresAt = qint32(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    const QList<QByteArray> parts = fuzzBytes(data + 4, size - 4).split('\0');
    auto part = [&](qsizetype index) { return index < parts.size() ? QString::fromUtf8(parts[index]) : QString(); };
    const QString accessToken = part(0), refreshToken = part(1), tokenType = part(2), userId = part(3);
    const std::optional<QString> email = parts.size() > 4 ? std::optional(part(4)) : std::nullopt;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());

    const QString header =
        SupabaseSessionCookie::header(accessToken, refreshToken, expiresAt, tokenType, userId, email, now);
    for (const QString &cookie : header.split(QStringLiteral("; ")))
        FUZZ_CHECK(cookie.size() <= SupabaseSessionCookie::chunkSize + 64);

    const QJsonObject session = readCookie(header);
    FUZZ_CHECK(session.value(QStringLiteral("access_token")).toString() == accessToken);
    FUZZ_CHECK(session.value(QStringLiteral("refresh_token")).toString() == refreshToken);
    FUZZ_CHECK(session.value(QStringLiteral("token_type")).toString()
               == (tokenType.isEmpty() ? QStringLiteral("bearer") : tokenType));
    FUZZ_CHECK(session.value(QStringLiteral("expires_at")).toInteger() == expiresAt);
    FUZZ_CHECK(session.value(QStringLiteral("expires_in")).toInteger() == qMax<qint64>(0, expiresAt - now.toSecsSinceEpoch()));
    const QJsonObject user = session.value(QStringLiteral("user")).toObject();
    FUZZ_CHECK(user.value(QStringLiteral("id")).toString() == userId);
    FUZZ_CHECK(user.value(QStringLiteral("email")).toString() == email.value_or(QString()));
    return 0;
}
