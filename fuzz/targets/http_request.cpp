// Request heads as the local store's connections read them: any bytes are refused with a
// client error or give a request whose path is absolute and whose header names are lower case.
#include "FuzzSupport.h"
#include "HttpMessage.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto parsed = parseRequestHead(fuzzBytes(data, size));
    if (const auto *refusal = std::get_if<HeadRefusal>(&parsed)) {
        FUZZ_CHECK(refusal->status >= 400 && refusal->status <= 499 && !refusal->message.isEmpty());
        return 0;
    }
    const RequestHead &head = std::get<RequestHead>(parsed);
    FUZZ_CHECK(head.request.path.startsWith(u'/'));
    FUZZ_CHECK(head.bodyLength >= 0);
    for (const auto &[name, value] : head.request.headers)
        FUZZ_CHECK(name == name.toLower() && !name.isEmpty());
    head.request.queryItems();
    return 0;
}
