/*
 * Runs six crash targets. Each one pairs a writer loop, which keeps rewriting one kind of
 * application file through the application's own services, with an inspector that checks the
 * folder after the writer process is killed. Before calling `ready`, a writer reads what the
 * folder already holds, so its version numbers carry on from the last surviving write. Writers
 * built on coroutines drive their loop from the Qt event loop. An inspector first compares the
 * content byte for byte with what some version would have written, then loads it again with the
 * application's code, as the next launch would. It reports absent, torn or complete, with stray
 * entries counted as leftovers. `names` and `named` map command-line names to targets.
 */
#include "CrashTargets.h"

#include "AuthClient.h"
#include "AwaitTask.h"
#include "CartService.h"
#include "Clock.h"
#include "DownloadService.h"
#include "FakeAuthorizer.h"
#include "FakeWallpaperPlatform.h"
#include "FileSessionStorage.h"
#include "IndexFixture.h"
#include "PreviewImageCache.h"
#include "RawHttpServer.h"
#include "WallpaperEngine.h"
#include "WallpaperError.h"
#include "WallpaperStore.h"
#include "WorkspacePicturesWriter.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <variant>

namespace {

// `size` bytes that start with a line naming the label and version; the rest follows from the
// version, so a complete copy can be told from a cut one.
QByteArray payload(const QByteArray &label, qint64 version, qsizetype size)
{
    // The first line carries the label and version in plain text, so `payloadVersion` can read the
    // version back without knowing the rest of the bytes.
    QByteArray bytes = label + " version " + QByteArray::number(version) + '\n';
    bytes.reserve(size);
    // The seed depends only on `version`, so `payload(label, v, size)` always yields the same
    // bytes, and an inspector can rebuild the expected content and compare it whole. Each loop
    // step appends the top byte of the next state. If `size` is smaller than the header, the
    // header is returned whole.
    quint32 state = quint32(version) * 2654435761u + 12345u;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

// The version a payload's first line names, or -1.
qint64 payloadVersion(const QByteArray &bytes, const QByteArray &label)
{
    // `indexOf` gives -1 when there is no newline, and `left(-1)` returns the whole array, so such
    // content is checked as one line. Empty content fails the prefix test and gives -1.
    const QByteArray line = bytes.left(bytes.indexOf('\n'));
    const QByteArray prefix = label + " version ";
    if (!line.startsWith(prefix))
        return -1;
    bool ok = false;
    // With label "w1.jpg" and the line "w1.jpg version 7", this gives 7. Trailing text or an empty
    // number fails the conversion and gives -1.
    const qint64 version = line.mid(prefix.size()).toLongLong(&ok);
    return ok ? version : -1;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unopenable file reads as empty bytes, which no inspector accepts as a written
    // version.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first. When the file cannot be opened, nothing is written and no
    // error is reported.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Entries of `folder` other than `expected`, hidden ones included.
int otherEntries(const QString &folder, const QStringList &expected)
{
    // Hidden and System are included so dot-named temporary files are counted too. A folder that
    // does not exist yields 0.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeIf([&](const QString &name) { return expected.contains(name); });
    return int(names.size());
}

Inspection torn(const QString &problem)
{
    return {Inspection::State::torn, QString(), problem};
}

Inspection complete(const QString &version, int leftovers = 0)
{
    return {Inspection::State::complete, version, QString(), leftovers};
}

// --- The cart file: lines added one by one, the oldest removed beyond twelve.

class CartTarget final : public CrashTarget
{
public:
    // Line n is fully determined by n. For n = 5 it has id "w5", price 104 and a false flag. The
    // 400 tildes make every rewrite of the file sizeable.
    static CartItem line(qint64 number)
    {
        const QString id = QStringLiteral("w%1").arg(number);
        return {PurchaseKind::wallpaper, id, id + QStringLiteral("-slug"),
                QStringLiteral("Wallpaper %1 ").arg(number) + QString(400, u'~'), 99 + number % 900, number % 2 == 0,
                id + QStringLiteral("/landscape.jpg")};
    }
    // Drops the leading "w". An id that is not a number gives 0.
    static qint64 number(const QString &id) { return id.mid(1).toLongLong(); }

    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        CartService cart(folder + QStringLiteral("/cart.json"));
        // Numbering resumes after the newest surviving line, so every line ever written stays
        // unique across kills. An empty cart starts again at 0.
        qint64 next = cart.items().isEmpty() ? 0 : number(cart.items().last().id) + 1;
        ready();
        for (;;) {
            cart.add(line(next++));
            // After the 13th add, the oldest line goes. The file therefore always holds a run of
            // consecutive numbers, which `inspect` relies on.
            if (cart.items().size() > 12)
                cart.remove(cart.items().first());
        }
    }

    Inspection inspect(const QString &folder) override
    {
        const QString path = folder + QStringLiteral("/cart.json");
        // Counted before the existence check, so leftovers are reported even when `cart.json` is
        // absent.
        const int leftovers = otherEntries(folder, {QStringLiteral("cart.json")});
        if (!QFile::exists(path))
            return {Inspection::State::absent, QString(), QString(), leftovers};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readAll(path), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return torn(QStringLiteral("cart.json is no JSON array: ") + error.errorString());
        const QJsonArray lines = document.array();
        if (lines.isEmpty())
            return torn(QStringLiteral("cart.json is empty"));
        // Because the lines are consecutive, the first id fixes all of them: with a first id of
        // w40, index 3 must equal `line(43)` serialized, field for field.
        const qint64 first = number(lines.first().toObject().value(QStringLiteral("id")).toString());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].toObject() != line(first + i).toJson())
                return torn(QStringLiteral("line %1 of cart.json is not what was written").arg(i));
        }
        // The next launch: the service loads the file, or deletes it as unreadable.
        CartService cart(path);
        // Both the item count and the file's survival are checked, since a refused load deletes
        // the file.
        if (cart.items().size() != lines.size() || !QFile::exists(path))
            return torn(QStringLiteral("the cart service could not load cart.json"));
        // Reports the range, for example "w40…w51" for a full cart of twelve lines.
        return complete(QStringLiteral("w%1…w%2").arg(first).arg(first + lines.size() - 1), leftovers);
    }
};

// --- The session file fallback: a new session (refresh token "r<n>") written again and again.

class SessionTarget final : public CrashTarget
{
public:
    // The single storage key under which every session is written and read back.
    static inline const QString key = QStringLiteral("sb-crashcrashcrashcrash-auth-token");

    // Session n is compact JSON determined entirely by n. Its access token is the base64 of a
    // 1200-byte payload for n, and its refresh token is "r<n>", so comparing the stored bytes with
    // `session(n)` exposes any cut.
    static QByteArray session(qint64 number)
    {
        const QJsonObject user{{QStringLiteral("id"), QStringLiteral("5b0c1f0e-8d3a-4c59-9a6e-2f1d7e4b9c01")},
                               {QStringLiteral("email"), QStringLiteral("crash@example.com")}};
        return QJsonDocument(QJsonObject{{QStringLiteral("access_token"),
                                          QString::fromLatin1(payload("eyJ", number, 1200).toBase64())},
                                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                         {QStringLiteral("expires_in"), 3600},
                                         {QStringLiteral("expires_at"), 4102444800.0},
                                         {QStringLiteral("refresh_token"), QStringLiteral("r%1").arg(number)},
                                         {QStringLiteral("user"), user}})
            .toJson(QJsonDocument::Compact);
    }
    static qint64 number(const QByteArray &stored)
    {
        // Parses the refresh token minus its first character. Damaged JSON or a missing token
        // gives 0.
        return QJsonDocument::fromJson(stored).object().value(QStringLiteral("refresh_token")).toString().mid(1).toLongLong();
    }

    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        FileSessionStorage storage(folder);
        const std::optional<QByteArray> stored = storage.readNow(key);
        // Continues from the stored number plus one, or starts at 0 when nothing is stored.
        qint64 next = stored ? number(*stored) + 1 : 0;
        ready();
        for (;;)
            storage.writeNow(key, session(next++));
    }

    Inspection inspect(const QString &folder) override
    {
        FileSessionStorage storage(folder);
        // Every entry in the folder except the file `pathFor(key)` names counts as a leftover.
        const int leftovers = otherEntries(folder, {QFileInfo(storage.pathFor(key)).fileName()});
        const std::optional<QByteArray> stored = storage.readNow(key);
        if (!stored)
            return {Inspection::State::absent, QString(), QString(), leftovers};
        const qint64 n = number(*stored);
        // n comes from the stored text itself. If that text is damaged, n falls to 0 and the
        // comparison with `session(0)` fails unless the content really is session 0.
        if (*stored != session(n))
            return torn(QStringLiteral("the session file is not a session that was written"));
        // The next launch: the auth client reads the stored session (still valid: no network).
        const BackendEndpoint endpoint{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key"),
                                       QStringLiteral("crashcrashcrashcrash")};
        QNetworkAccessManager network;
        AuthClient client(endpoint, network, storage, SystemClock::shared());
        // `await` runs the coroutine to its end. Any exception from reading the session makes the
        // result torn rather than failing the test run.
        try {
            if (await(client.currentSession()).refreshToken != QStringLiteral("r%1").arg(n))
                return torn(QStringLiteral("the auth client read another session"));
        } catch (const std::exception &error) {
            return torn(QStringLiteral("the auth client could not read the session: ") + QString::fromUtf8(error.what()));
        }
        // The version is the refresh token, for example "r17".
        return complete(QStringLiteral("r%1").arg(n), leftovers);
    }
};

// --- The wallpaper store index during all-Spaces applies, with the backup before each.

QString picture(const QString &folder, int index)
{
    // The folder's pictures are cycled through by index, one per apply.
    return folder + QStringLiteral("/Pictures/picture-%1.jpg").arg(index);
}

// Applies cycle through indices 0 to 3.
constexpr int pictureCount = 4;

class WallpaperStoreTarget final : public CrashTarget
{
public:
    static QString indexPath(const QString &folder) { return folder + QStringLiteral("/Store/Index.plist"); }

    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        // The picture files only need to exist; their content is a placeholder.
        for (int i = 0; i < pictureCount; ++i)
            if (!QFile::exists(picture(folder, i)))
                writeAll(picture(folder, i), "jpeg");
        FakeWallpaperPlatform platform;
        // The engine rewrites the index at `indexPath` and keeps its backups in the Backups
        // folder.
        WallpaperEngine engine(WallpaperStore(indexPath(folder)), platform, folder + QStringLiteral("/Backups"));
        int next = 0;
        if (engine.store().exists()) {
            const PlistPtr root = engine.store().read();
            const std::optional<QUrl> shown = WallpaperStore::anyDesktopImageURL(root.get());
            // Recovers the next index from the picture shown. For "picture-2.jpg", the text after
            // '-' is "2.jpg" and the text before '.' is "2", so `next` becomes 3. With no URL
            // shown, it starts at 0.
            next = shown ? shown->fileName().section(u'-', 1).section(u'.', 0, 0).toInt() + 1 : 0;
        } else {
            QDir().mkpath(QFileInfo(indexPath(folder)).path());
            // Two displays and eight Spaces, with opaque data in each entry: a store of some size.
            const PlistPtr root = IndexFixture::makeIndex(2, 8, QUrl::fromLocalFile(picture(folder, 0)), 4096);
            // The fixture is written only when no index exists, so an index left by an earlier run
            // is kept.
            engine.store().write(root.get());
        }
        ready();
        for (;;)
            engine.setAllSpaces(QUrl::fromLocalFile(picture(folder, next++ % pictureCount)));
    }

    // The picture every Desktop node of the index at `path` names, or why there is none.
    static std::variant<QString, Inspection> consistentPicture(const QString &path)
    {
        try {
            // Reading can throw; the catch below turns that into a torn result.
            const PlistPtr root = WallpaperStore(path).read();
            if (!WallpaperStore::looksLikeKnownStore(root.get()))
                return torn(QFileInfo(path).fileName() + QStringLiteral(" does not look like a store"));
            QSet<QString> pictures;
            for (const std::optional<QUrl> &url : WallpaperStore::desktopImageURLs(root.get()))
                pictures.insert(url ? url->fileName() : QString());
            // The check also fails when there are no Desktop nodes at all, since the set then has
            // size 0.
            if (pictures.size() != 1 || pictures.contains(QString()))
                return torn(QFileInfo(path).fileName() + QStringLiteral(" names several pictures"));
            return *pictures.begin();
        } catch (const std::exception &error) {
            return torn(QFileInfo(path).fileName() + QStringLiteral(" does not read: ") + QString::fromUtf8(error.what()));
        }
    }

    Inspection inspect(const QString &folder) override
    {
        const QString backups = folder + QStringLiteral("/Backups");
        // Leftovers are the stray entries in the Store folder, plus any Backups file not named
        // "Index-….plist.bak".
        int leftovers = otherEntries(QFileInfo(indexPath(folder)).path(), {QStringLiteral("Index.plist")});
        // Every backup must itself be a consistent index. The first one that is not makes the
        // whole result torn, even when the index itself is whole.
        for (const QString &name : QDir(backups).entryList(QDir::Files | QDir::Hidden)) {
            if (!name.startsWith(QStringLiteral("Index-")) || !name.endsWith(QStringLiteral(".plist.bak"))) {
                ++leftovers;
                continue;
            }
            const auto backup = consistentPicture(backups + u'/' + name);
            if (const auto *problem = std::get_if<Inspection>(&backup))
                return *problem;
        }
        // Backups are checked before this point, so torn backups are reported even when the index
        // is absent.
        if (!QFile::exists(indexPath(folder)))
            return {Inspection::State::absent, QString(), QString(), leftovers};
        const auto index = consistentPicture(indexPath(folder));
        if (const auto *problem = std::get_if<Inspection>(&index))
            return *problem;
        // The version is the picture's file name, for example "picture-1.jpg".
        return complete(std::get<QString>(index), leftovers);
    }
};

// --- The backups a desktop with per-workspace pictures gets before every all-Spaces apply.

class FakeWorkspaces final : public WorkspacePicturesWriter
{
public:
    // The image the fake desktop shows. `write` sets it, `restore` sets it back, and `shows`
    // compares against it.
    QString shown;

    WallpaperWriterSupport support() override { return WallpaperWriterSupport::supported(); }
    // A record of some size, as a desktop with many workspaces and monitors gives.
    QByteArray savedValues(const QList<Display> &) override
    {
        QJsonObject values;
        // 400 keys: monitors 0 to 9, each with workspaces 0 to 39. For i = 41 the key is
        // monitor1/workspace1. Every key holds `shown`.
        for (int i = 0; i < 400; ++i)
            values.insert(QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image").arg(i / 40).arg(i % 40), shown);
        return QJsonDocument(values).toJson(QJsonDocument::Compact);
    }
    int write(const QList<Display> &, const QString &imageFile) override
    {
        shown = imageFile;
        // Reports 400 properties written, the same count as a saved record holds.
        return 400;
    }
    bool shows(const QList<Display> &, const QString &imageFile) override { return shown == imageFile; }
    void restore(const QByteArray &savedValues) override
    {
        // Since every key in a record holds the same image, the first value stands for all of
        // them.
        shown = QJsonDocument::fromJson(savedValues).object().begin().value().toString();
    }
};

class WorkspaceBackupTarget final : public CrashTarget
{
public:
    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        for (int i = 0; i < pictureCount; ++i)
            if (!QFile::exists(picture(folder, i)))
                writeAll(picture(folder, i), "jpeg");
        FakeWorkspaces workspaces;
        FakeWallpaperPlatform platform;
        // The platform reports no wallpaper store and hands out `workspaces` as its writer, so
        // applies go through `FakeWorkspaces`.
        platform.support = WallpaperWriterSupport::unsupported(QStringLiteral("no wallpaper store here"));
        platform.writer = &workspaces;
        WallpaperEngine engine(WallpaperStore(folder + QStringLiteral("/Store/Index.plist")), platform,
                               folder + QStringLiteral("/Backups"));
        ready();
        // Unlike the store target, this one always starts at picture 0; its version is the name of
        // a backup, not a picture.
        for (int next = 0;; ++next)
            engine.setAllSpaces(QUrl::fromLocalFile(picture(folder, next % pictureCount)));
    }

    Inspection inspect(const QString &folder) override
    {
        const QString backups = folder + QStringLiteral("/Backups");
        QStringList names;
        int leftovers = 0;
        // The names are sorted, and the last one in sorted order is reported as the version below.
        for (const QString &name : QDir(backups).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (name.startsWith(QStringLiteral("Workspaces-")) && name.endsWith(QStringLiteral(".bak")))
                names << name;
            else
                ++leftovers;
        }
        for (const QString &name : std::as_const(names)) {
            QJsonParseError error;
            const QJsonDocument record = QJsonDocument::fromJson(readAll(backups + u'/' + name), &error);
            // A cut backup either fails to parse or holds fewer than 400 keys. When the JSON
            // parses but the count is wrong, `errorString` names no parse error.
            if (error.error != QJsonParseError::NoError || record.object().size() != 400)
                return torn(name + QStringLiteral(" is not a whole record: ") + error.errorString());
        }
        if (names.isEmpty())
            return {Inspection::State::absent, QString(), QString(), leftovers};
        // The next launch's undo restores the newest backup.
        FakeWorkspaces workspaces;
        FakeWallpaperPlatform platform;
        platform.writer = &workspaces;
        WallpaperEngine engine(WallpaperStore(folder + QStringLiteral("/Store/Index.plist")), platform, backups);
        try {
            // The undo reads the backups with the application's own code; any exception makes the
            // result torn.
            engine.restorePreviousAllSpaces();
        } catch (const std::exception &error) {
            return torn(QStringLiteral("undo failed: ") + QString::fromUtf8(error.what()));
        }
        // The version is the last backup name in sorted order.
        return complete(names.last(), leftovers);
    }
};

// --- An original: downloaded as a zip and unpacked into its folder, again and again.

const QString slug = QStringLiteral("w1-slug");
// Each image is 600 KiB, so one archive holds over a megabyte and a kill can fall in the middle of
// an unpack.
constexpr qsizetype imageSize = 600 * 1024;

class DownloadTarget final : public CrashTarget
{
public:
    static QString wallpapers(const QString &folder) { return folder + QStringLiteral("/Wallpapers"); }

    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        RawHttpServer server;
        // Points the application's site URL at the local server through the environment before the
        // download service is created.
        qputenv("ZN_SITE_URL", server.url(QString()).toString(QUrl::StripTrailingSlash).toUtf8());
        FakeAuthorizer auth;
        QNetworkAccessManager network;
        DownloadService downloads(auth, network, wallpapers(folder));
        const QString zip = folder + QStringLiteral("/w1.zip");
        qint64 next = 0;
        if (const std::optional<QUrl> landscape = downloads.cachedImage(slug, Orientation::landscape))
            next = payloadVersion(readAll(landscape->toLocalFile()), "w1.jpg") + 1;
        ready();
        // The coroutine captures the locals by reference. It runs on the event loop that `exec`
        // starts below, which never returns while the loop lasts.
        auto loop = [&]() -> QCoro::Task<> {
            for (;; ++next) {
                writeZip(zip, {{QStringLiteral("w1.jpg"), payload("w1.jpg", next, imageSize)},
                               {QStringLiteral("w1-2.jpg"), payload("w1-2.jpg", next, imageSize)}});
                // Each cycle serves the fresh archive, with its length, at the same path the
                // download asks for.
                server.answer(QStringLiteral("/api/download/w1"), {RawHttpServer::withLength(200, readAll(zip))});
                try {
                    auto downloading = downloads.downloadWallpaper(QStringLiteral("w1"), slug);
                    co_await downloading;
                } catch (const std::exception &error) {
                    qCritical("download failed: %s", error.what());
                }
            }
        };
        // The task is kept in a local so it stays alive while `exec` runs.
        auto running = loop();
        return QCoreApplication::exec();
    }

    // A cycle builds a new archive, downloads and unpacks it: some 150 ms.
    std::chrono::milliseconds killWindow() const override { return std::chrono::milliseconds(600); }

    Inspection inspect(const QString &folder) override
    {
        const QString own = wallpapers(folder) + u'/' + slug;
        // Leftovers are counted both inside the slug's folder and beside it in Wallpapers.
        int leftovers = otherEntries(own, {QStringLiteral("w1.jpg"), QStringLiteral("w1-2.jpg")})
            + otherEntries(wallpapers(folder), {slug});
        // The next launch asks the download service which image to use.
        FakeAuthorizer auth;
        QNetworkAccessManager network;
        DownloadService downloads(auth, network, wallpapers(folder));
        QStringList versions;
        for (const Orientation orientation : {Orientation::landscape, Orientation::portrait}) {
            // Only images the service itself would pick are checked. An orientation with none is
            // skipped.
            const std::optional<QUrl> image = downloads.cachedImage(slug, orientation);
            if (!image)
                continue;
            const QByteArray bytes = readAll(image->toLocalFile());
            const QByteArray label = image->fileName().toUtf8();
            const qint64 version = payloadVersion(bytes, label);
            // The label comes from the file name and the version from the first line, so
            // rebuilding the full payload shows any cut. A bad header gives -1, and
            // `payload(label, -1, …)` will not match.
            if (bytes != payload(label, version, imageSize))
                return torn(QStringLiteral("%1 is cut short or mixed (%2 bytes)").arg(image->fileName()).arg(bytes.size()));
            versions << QStringLiteral("%1 v%2").arg(image->fileName()).arg(version);
        }
        if (versions.isEmpty())
            return {Inspection::State::absent, QString(), QString(), leftovers};
        Inspection found = complete(versions.join(QStringLiteral(", ")), leftovers);
        // Each entry reads like "w1.jpg v7", and the text after the space is compared: "v7"
        // against "v6" marks the two images as coming from different downloads.
        found.mixed = versions.size() == 2 && versions[0].section(u' ', 1) != versions[1].section(u' ', 1);
        return found;
    }
};

// --- A preview image, fetched and written to the cache folder for the first time, again and again.

const QString previewPath = QStringLiteral("w1/landscape.jpg");
// Three distinct sources, so consecutive fetches write different bytes.
constexpr int sourceCount = 3;

QString source(const QString &folder, int index)
{
    return folder + QStringLiteral("/Sources/preview-%1.jpg").arg(index);
}

class PreviewCacheTarget final : public CrashTarget
{
public:
    static QString previews(const QString &folder) { return folder + QStringLiteral("/Previews"); }

    int writeUntilKilled(const QString &folder, const std::function<void()> &ready) override
    {
        RawHttpServer server;
        for (int i = 0; i < sourceCount; ++i) {
            if (!QFile::exists(source(folder, i))) {
                // Noise, so that the JPEG is of a real preview's size.
                QImage image(1200, 675, QImage::Format_RGB32);
                // The seed depends on the index, so the three sources differ from one another.
                quint32 state = 7u + quint32(i);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                QImageWriter(&buffer, "jpeg").write(image);
                writeAll(source(folder, i), buffer.data());
            }
            // Source i is served at "/preview-i".
            server.answer(QStringLiteral("/preview-%1").arg(i), {RawHttpServer::withLength(200, readAll(source(folder, i)))});
        }
        // The cache's file name for `previewPath` is worked out once and removed before every
        // cycle.
        const QString file = previews(folder) + u'/' + PreviewImageCache::fileName(previewPath);
        ready();
        auto loop = [&]() -> QCoro::Task<> {
            for (int next = 0;; ++next) {
                // A first fetch each time: no copy in memory, none on disk.
                QFile::remove(file);
                PreviewImageCache cache(previews(folder));
                const QUrl url = server.url(QStringLiteral("/preview-%1").arg(next % sourceCount));
                // The resolver only hands back the URL of this cycle's source. The cache fetches
                // it and writes the file.
                auto fetching = cache.image(previewPath, 240, [url]() -> QCoro::Task<std::optional<QUrl>> {
                    std::optional<QUrl> resolved = url; // a copy: QCoro 0.8 moves from what co_return names
                    co_return resolved;
                });
                co_await fetching;
                // The preview stays a moment, as it would on a screen, before the next first fetch.
                QCoro::Task<> pausing = SystemClock::shared().sleep(std::chrono::milliseconds(20));
                co_await pausing;
            }
        };
        auto running = loop();
        return QCoreApplication::exec();
    }

    // A cycle fetches, decodes and writes a preview of half a megabyte.
    std::chrono::milliseconds killWindow() const override { return std::chrono::milliseconds(200); }

    Inspection inspect(const QString &folder) override
    {
        const QString name = PreviewImageCache::fileName(previewPath);
        const int leftovers = otherEntries(previews(folder), {name});
        const QString file = previews(folder) + u'/' + name;
        if (!QFile::exists(file))
            return {Inspection::State::absent, QString(), QString(), leftovers};
        const QByteArray bytes = readAll(file);
        int version = -1;
        // The cached file must equal one source byte for byte. A partly written file matches none.
        for (int i = 0; i < sourceCount; ++i)
            if (bytes == readAll(source(folder, i)))
                version = i;
        if (version < 0)
            return torn(QStringLiteral("the cached preview is no whole download (%1 bytes)").arg(bytes.size()));
        // The next launch finds it on disk and never asks for an address.
        bool asked = false;
        PreviewImageCache cache(previews(folder));
        // `asked` records whether the cache called the resolver. If it did, the copy on disk was
        // not used.
        const std::optional<QImage> image = await(cache.image(previewPath, 240, [&asked]() -> QCoro::Task<std::optional<QUrl>> {
            asked = true;
            co_return std::nullopt;
        }));
        // Fails both when no image comes back and when the resolver was called.
        if (!image || asked)
            return torn(QStringLiteral("the cached preview did not load from disk"));
        // The version names which source the cached file matches, for example "preview-2".
        return complete(QStringLiteral("preview-%1").arg(version), leftovers);
    }
};

}

QStringList CrashTarget::names()
{
    // The spellings here must match the ones `named` tests for.
    return {QStringLiteral("cart"), QStringLiteral("session"), QStringLiteral("wallpaper store"),
            QStringLiteral("workspace backups"), QStringLiteral("download"), QStringLiteral("preview cache")};
}

// Builds a fresh target for a command-line name.
std::unique_ptr<CrashTarget> CrashTarget::named(const QString &name)
{
    if (name == QStringLiteral("cart"))
        return std::make_unique<CartTarget>();
    if (name == QStringLiteral("session"))
        return std::make_unique<SessionTarget>();
    if (name == QStringLiteral("wallpaper store"))
        return std::make_unique<WallpaperStoreTarget>();
    if (name == QStringLiteral("workspace backups"))
        return std::make_unique<WorkspaceBackupTarget>();
    if (name == QStringLiteral("download"))
        return std::make_unique<DownloadTarget>();
    if (name == QStringLiteral("preview cache"))
        return std::make_unique<PreviewCacheTarget>();
    // An unknown name gives nullptr, which CrashWriter answers with its usage line and exit status
    // 2.
    return nullptr;
}
