// The web API's answers: the page address of a checkout ("url") and signed preview addresses
// ("urls"). The first byte picks the status; the rest is the body. Every answer ends in an
// address or in one of the client's typed errors.
#include "APIError.h"
#include "CannedAccount.h"
#include "DecodingError.h"
#include "FuzzSupport.h"
#include "TransportError.h"

namespace {

const int statuses[] = {200, 201, 204, 299, 400, 401, 403, 404, 409, 500, 502};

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
    const CannedAnswer answer{statuses[data[0] % std::size(statuses)], fuzzBytes(data + 1, size - 1)};
    CannedAccount account([&](const QByteArray &, const QUrl &) { return answer; });

    const CartItem line{.kind = PurchaseKind::wallpaper, .id = QStringLiteral("w1"), .title = QStringLiteral("W")};
    try {
        const QUrl page = settle(account.web->checkout({line}, QStringLiteral("fuzz@example.com")));
        FUZZ_CHECK(page.isValid() && !page.isEmpty());
    } catch (const APIError &) {
    } catch (const DecodingError &) {
    }

    try {
        const QHash<QString, QUrl> urls =
            settle(account.web->previewURLs({QStringLiteral("a/1.jpg"), QStringLiteral("b/2.jpg")}));
        for (const QUrl &url : urls)
            FUZZ_CHECK(url.isValid() && !url.isRelative());
    } catch (const APIError &) {
    } catch (const DecodingError &) {
    }
    return 0;
}
