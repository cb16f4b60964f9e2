// Backend row bodies for every record type. The fast reader must agree with QJsonDocument's
// reading wherever the latter accepts the body, and every record it keeps must survive its own
// JSON form.
// (Pack memberships are only ever read, so they have no JSON form to check.)
#include "AppSettings.h"
#include "CartItem.h"
#include "FuzzSupport.h"
#include "LossyDecode.h"
#include "OwnedRef.h"
#include "Pack.h"
#include "PackWallpaper.h"
#include "Subscription.h"
#include "Wallpaper.h"

namespace {

template <typename T>
void decodeAs(const QByteArray &body, const std::optional<QJsonDocument> &reference)
{
    const LossyArray<T> decoded = decodeLossyArray<T>(body);
    if (reference) {
        const std::optional<LossyArray<T>> expected = LossyArray<T>::fromJson(reference->array());
        FUZZ_CHECK(expected && decoded == *expected);
    } else {
        FUZZ_CHECK(decoded.elements.isEmpty() && decoded.failures == 0);
    }
    if constexpr (requires(const T &record) { record.toJson(); }) {
        for (const T &record : decoded.elements)
            FUZZ_CHECK(T::fromJson(QJsonValue(record.toJson())) == record);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzzBytes(data, size);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const std::optional<QJsonDocument> reference =
        error.error == QJsonParseError::NoError && document.isArray() ? std::optional(document) : std::nullopt;
    decodeAs<Wallpaper>(body, reference);
    decodeAs<Pack>(body, reference);
    decodeAs<PackWallpaper>(body, reference);
    decodeAs<AppSettings>(body, reference);
    decodeAs<Subscription>(body, reference);
    decodeAs<OwnedRef>(body, reference);
    decodeAs<CartItem>(body, reference);
    return 0;
}
