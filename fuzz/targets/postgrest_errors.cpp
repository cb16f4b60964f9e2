// The data API's answers outside 2xx, with whatever body: each becomes a BackendError with the
// answer's status, and an expired token's refusal is retried once with a refreshed one.
#include "AccessCredentials.h"
#include "BackendError.h"
#include "CannedNetwork.h"
#include "FuzzSupport.h"
#include "PostgrestClient.h"

namespace {

// Only statuses outside 2xx. The first input byte picks one modulo the count; for example, byte 10
// gives index 1, status 401.
const int statuses[] = {400, 401, 403, 404, 406, 409, 416, 500, 503};

// Hands out fixed tokens and counts refreshes, so the check can tie the number of requests to the
// number of retries.
class FixedCredentials final : public AccessCredentials
{
public:
    QCoro::Task<std::optional<QString>> currentAccessToken() override { co_return QStringLiteral("token-1"); }
    QCoro::Task<std::optional<QString>> refreshedAccessToken(const QString &) override
    {
        ++refreshes;
        co_return QStringLiteral("token-2");
    }
    int refreshes = 0;
};

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the status and the remaining bytes are the body, which may be empty.
    const CannedAnswer answer{statuses[data[0] % std::size(statuses)], fuzzBytes(data + 1, size - 1)};
    CannedNetwork network([&](const QByteArray &, const QUrl &) { return answer; });
    FixedCredentials credentials;
    PostgrestClient client(credentials, {QUrl(QStringLiteral("https://fuzz.invalid")), QStringLiteral("key"),
                                         QStringLiteral("fuzz")},
                           network, {std::chrono::seconds(10), std::chrono::seconds(30)});
    PostgrestQuery query = client.from(QStringLiteral("wallpapers"));
    query.select(QStringLiteral("*")).limit(1);
    try {
        settle(client.execute(query));
        // The canned answers are all outside 2xx, so reaching this line means an error was turned
        // into a result.
        FUZZ_CHECK(false); // never a success outside 2xx
    } catch (const BackendError &error) {
        FUZZ_CHECK(error.status() == answer.status);
        // A refusal that comes again after a refresh must not be retried a second time. The
        // request count is one first try plus one per refresh, for example 2 requests with 1
        // refresh.
        FUZZ_CHECK(credentials.refreshes <= 1 && network.requests == 1 + credentials.refreshes);
        FUZZ_CHECK(!error.description().isEmpty());
    }
    return 0;
}
