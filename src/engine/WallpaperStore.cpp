/*
 * Reads, edits and writes the wallpaper store index as a libplist tree. read checks the file and
 * its shape before returning a tree. rewriteAllDesktops and desktopImageURLs find Desktop nodes
 * through the same walk, so the nodes written are the nodes verified. write refuses any tree that
 * would not serialise and parse back, then replaces the file atomically through AtomicFile.
 * rootKeys, looksLikeKnownStore and keyList serve the format checks and refusal texts.
 */
#include "WallpaperStore.h"

#include "AtomicFile.h"
#include "StoreFileError.h"
#include "WallpaperConfiguration.h"
#include "WallpaperError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

WallpaperStore::WallpaperStore(const QString &indexURL)
    : m_indexURL(indexURL)
{
}

const WallpaperStore &WallpaperStore::defaultStore()
{
    // A function-local static, built on first call and initialised thread-safely by the language
    // rules; the home path is fixed from then on.
    static const WallpaperStore store(
        QDir::homePath() + QStringLiteral("/Library/Application Support/com.apple.wallpaper/Store/Index.plist"));
    return store;
}

const QSet<QString> &WallpaperStore::knownRootKeys()
{
    // A store qualifies when at least one of these appears at the top level.
    static const QSet<QString> keys{QStringLiteral("AllSpacesAndDisplays"), QStringLiteral("Displays"),
                                    QStringLiteral("Spaces"), QStringLiteral("SystemDefault")};
    return keys;
}

bool WallpaperStore::exists() const
{
    return QFileInfo::exists(m_indexURL);
}

PlistPtr WallpaperStore::read() const
{
    // Checked first so a missing index is reported as storeMissing rather than as an open failure.
    if (!exists())
        throw WallpaperError::storeMissing(m_indexURL);
    QFile file(m_indexURL);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreFileError(QStringLiteral("%1: %2").arg(m_indexURL, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreFileError(QStringLiteral("%1: %2").arg(m_indexURL, file.errorString()));
    // The checks run in order: it parses at all, the root is a dictionary, the text is writable;
    // the first that fails throws.
    PlistPtr root = Plist::fromData(bytes);
    if (!root)
        throw StoreFileError(QStringLiteral("%1: not a property list").arg(m_indexURL));
    if (!Plist::isDictionary(root.get()))
        throw WallpaperError::unexpectedStoreFormat(QStringLiteral("root is not a dictionary"));
    // Such text could neither be walked safely nor written back as it was.
    if (!Plist::holdsOnlyWritableText(root.get()))
        throw WallpaperError::unexpectedStoreFormat(QStringLiteral("text that is not UTF-8"));
    return root;
}

void WallpaperStore::write(plist_t root) const
{
    // libplist reads text that is not UTF-8, but what it writes from it is garbled (other keys,
    // or a list no reader takes back): such a tree must never replace the index.
    if (!Plist::holdsOnlyWritableText(root))
        throw StoreFileError(QStringLiteral("%1: the index holds text that cannot be written back").arg(m_indexURL));
    const QByteArray bytes = Plist::toBinary(root);
    // The serialised bytes are parsed back before the index is touched, so an empty or unreadable
    // result never replaces it.
    if (bytes.isEmpty() || !Plist::fromData(bytes))
        throw StoreFileError(QStringLiteral("%1: could not serialise the index").arg(m_indexURL));
    writeBytes(bytes);
}

void WallpaperStore::writeBytes(const QByteArray &bytes) const
{
    if (const std::optional<QString> fault = AtomicFile::write(m_indexURL, bytes))
        throw StoreFileError(*fault);
}

QStringList WallpaperStore::rootKeys(plist_t root)
{
    QStringList keys;
    // Empty for a non-dictionary root; sorted so refusal texts list keys in the same order every
    // time.
    if (Plist::isDictionary(root))
        Plist::forEachEntry(root, [&](const char *key, plist_t) { keys.append(QString::fromUtf8(key)); });
    keys.sort();
    return keys;
}

bool WallpaperStore::looksLikeKnownStore(plist_t root)
{
    const QStringList keys = rootKeys(root);
    // False for an empty root; one known key is enough, whatever else is present.
    return std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) { return knownRootKeys().contains(key); });
}

QString WallpaperStore::keyList(const QStringList &keys)
{
    QStringList quoted;
    // Backslashes are escaped before quotes, so the escapes just added are not doubled: a key a"b
    // is listed as "a\"b".
    for (QString key : keys)
        quoted.append(u'"' + key.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

void WallpaperStore::walkDesktops(plist_t node, const std::function<void(plist_t)> &visit)
{
    if (Plist::isDictionary(node)) {
        // A dictionary's own Desktop is visited before its other entries are searched, which fixes
        // the walk order that desktopImageURLs reports.
        if (plist_t desktop = Plist::item(node, "Desktop", PLIST_DICT))
            visit(desktop);
        // Screen-saver entries live under "Idle"; a Desktop node is never searched inside.
        Plist::forEachEntry(node, [&](const char *key, plist_t value) {
            if (std::strcmp(key, "Desktop") != 0 && std::strcmp(key, "Idle") != 0)
                walkDesktops(value, visit);
        });
    } else if (Plist::isArray(node)) {
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            walkDesktops(plist_array_get_item(node, i), visit);
    }
}

void WallpaperStore::rewriteDesktop(plist_t desktop, const QByteArray &configData, const QDateTime &now)
{
    // Missing Content and Choices containers are created, and an empty choice list gets one empty
    // choice, so every Desktop node ends with at least one choice naming the image.
    plist_t content = Plist::item(desktop, "Content", PLIST_DICT);
    if (!content) {
        content = plist_new_dict();
        plist_dict_set_item(desktop, "Content", content);
    }
    plist_t choices = Plist::item(content, "Choices", PLIST_ARRAY);
    if (!choices) {
        choices = plist_new_array();
        plist_dict_set_item(content, "Choices", choices);
    }
    if (plist_array_get_size(choices) == 0)
        plist_array_append_item(choices, plist_new_dict());

    const uint32_t count = plist_array_get_size(choices);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t choice = plist_array_get_item(choices, i);
        // Entries that are not dictionaries are left as they are.
        if (!Plist::isDictionary(choice))
            continue;
        Plist::setItem(choice, "Configuration", Plist::newData(configData));
        Plist::setItem(choice, "Provider", Plist::newString(WallpaperConfiguration::imageFileProvider));
        // Files becomes an empty array on each choice, dropping any list the choice held.
        Plist::setItem(choice, "Files", PlistPtr(plist_new_array()));
    }
    Plist::setItem(content, "Shuffle", Plist::newString(QStringLiteral("$null")));
    Plist::setItem(desktop, "LastSet", Plist::newDate(now));
}

int WallpaperStore::rewriteAllDesktops(const QUrl &imageFileURL, plist_t root, const QDateTime &now)
{
    // Encoded once and shared by every node.
    const QByteArray configData = WallpaperConfiguration::encode(imageFileURL);
    int count = 0;
    walkDesktops(root, [&](plist_t desktop) {
        rewriteDesktop(desktop, configData, now);
        ++count;
    });
    return count;
}

QList<std::optional<QUrl>> WallpaperStore::desktopImageURLs(plist_t root)
{
    QList<std::optional<QUrl>> urls;
    walkDesktops(root, [&](plist_t desktop) {
        // Only the first choice is read, the one rewriteDesktop always fills; a node with no
        // Content, no choices or no Configuration data gets nullopt in its slot.
        plist_t choices = Plist::item(Plist::item(desktop, "Content", PLIST_DICT), "Choices", PLIST_ARRAY);
        plist_t first = choices && plist_array_get_size(choices) > 0 ? plist_array_get_item(choices, 0) : nullptr;
        const std::optional<QByteArray> blob = Plist::dataValue(Plist::item(first, "Configuration", PLIST_DATA));
        urls.append(blob ? WallpaperConfiguration::decodeImageFileURL(*blob) : std::nullopt);
    });
    return urls;
}

std::optional<QUrl> WallpaperStore::anyDesktopImageURL(plist_t root)
{
    // The first readable entry in walk order; nullopt when none decodes.
    for (const std::optional<QUrl> &url : desktopImageURLs(root)) {
        if (url)
            return url;
    }
    return std::nullopt;
}
