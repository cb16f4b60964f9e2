// The cart file as the cart reads it at start: a file it cannot read is removed and the cart
// starts empty; one it reads comes back the same after the cart writes it again.
#include "CartService.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cart.json"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(fuzzBytes(data, size)) == qint64(size));
    }

    CartService cart(path);
    const QList<CartItem> loaded = cart.items();
    if (loaded.isEmpty() && !QFile::exists(path))
        return 0; // refused and reset
    FUZZ_CHECK(QFile::exists(path));

    // A line no cart holds yet, so the cart writes the file back.
    CartItem extra{.kind = PurchaseKind::pack, .id = QStringLiteral("fuzz-extra-line"), .title = QStringLiteral("x")};
    while (cart.contains(extra.kind, extra.id))
        extra.id += u'+';
    cart.add(extra);
    CartService reread(path);
    FUZZ_CHECK(reread.items() == loaded + QList<CartItem>{extra});
    return 0;
}
