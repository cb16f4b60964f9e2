// The local store's data API query grammar (select, filters, order, limit, offset, in-lists):
// any query string parses or is refused in the API's error form.
#include "FuzzSupport.h"
#include "HttpMessage.h"
#include "RestQuery.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray query = fuzzBytes(data, size);
    const auto parsed = RestQuery::parse(formDecodeItems(query));
    if (const auto *error = std::get_if<RestError>(&parsed)) {
        FUZZ_CHECK(error->status >= 400 && !error->code.isEmpty());
        error->body();
    } else {
        const RestQuery &rest = std::get<RestQuery>(parsed);
        FUZZ_CHECK(!rest.limit || *rest.limit >= 0);
        FUZZ_CHECK(!rest.offset || *rest.offset >= 0);
    }
    if (const std::optional<QStringList> members = parseInList(QString::fromUtf8(query)))
        FUZZ_CHECK(members->size() >= 0);
    return 0;
}
