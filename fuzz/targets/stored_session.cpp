// The session as stored between runs: the file fallback gives back exactly what it was given,
// readable by the user only, and the client either reads a session from it (refreshing it when
// expired) or drops it as unreadable.
#include "AuthError.h"
#include "CannedAccount.h"
#include "FileSessionStorage.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored = fuzzBytes(data, size);

    static QTemporaryDir folder;
    const FileSessionStorage files(folder.path());
    const QString fileKey = QStringLiteral("sb-fuzz-auth-token");
    FUZZ_CHECK(files.writeNow(fileKey, stored));
    FUZZ_CHECK(files.readNow(fileKey) == stored);
    struct stat status {};
    FUZZ_CHECK(::stat(QFile::encodeName(files.pathFor(fileKey)).constData(), &status) == 0);
    FUZZ_CHECK((status.st_mode & 0777) == 0600);

    FakeClock clock;
    const QByteArray refreshed = cannedSessionBody(clock.now());
    const QString key = CannedAccount::sessionKey;
    CannedAccount account([&](const QByteArray &, const QUrl &) { return CannedAnswer{200, refreshed}; },
                          {{key, stored}});
    try {
        const BackendSession session = settle(account.client->currentSession());
        FUZZ_CHECK(!session.accessToken.isEmpty() && !session.refreshToken.isEmpty() && !session.userId.isEmpty());
        FUZZ_CHECK(!session.expiresWithin(account.clock.now(), AuthClient::expiryMarginSeconds));
        const QByteArray kept = account.storage.values.value(key);
        FUZZ_CHECK(BackendSession::fromJson(QJsonDocument::fromJson(kept).object(), account.clock.now()) == session);
    } catch (const AuthError &error) {
        FUZZ_CHECK(error.reason() == AuthError::Reason::sessionMissing);
        FUZZ_CHECK(!account.storage.values.contains(key));
    }
    return 0;
}
