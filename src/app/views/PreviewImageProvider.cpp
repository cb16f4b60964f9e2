/*
 * Serves preview images to Qt Quick asynchronously. requestImageResponse runs on the loader
 * thread: it creates a response and a shared Handover, then queues load on the main thread. load
 * asks the preview cache for the image and passes it a resolver that signs the path through the
 * URL provider. It then hands the result to the response under the handover mutex. The response
 * clears the handover's pointer when it is destroyed, so a load that finishes after Qt Quick
 * dropped the response delivers nothing.
 */
#include "PreviewImageProvider.h"

#include "PreviewImageCache.h"
#include "PreviewURLProvider.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRecursiveMutex>
#include <QQuickTextureFactory>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

class PreviewImageResponse;

// What the main-thread load and the response, owned by Qt Quick's loader thread, share: the
// load hands its image over only while the response still exists.
struct Handover {
    // Recursive: a direct receiver of finished() reads the image while deliver() holds it.
    QRecursiveMutex mutex;
    PreviewImageResponse *response = nullptr;
};

class PreviewImageResponse final : public QQuickImageResponse
{
public:
    explicit PreviewImageResponse(std::shared_ptr<Handover> handover)
        : m_handover(std::move(handover))
    {
        // Set before the response is returned, so a queued load finds it unless it has already
        // been destroyed.
        m_handover->response = this;
    }

    ~PreviewImageResponse() override
    {
        // Taking the lock waits for any deliver() in progress to finish before the pointer is
        // cleared.
        QMutexLocker lock(&m_handover->mutex);
        m_handover->response = nullptr;
    }

    // Runs with the handover's mutex held.
    void deliver(const std::optional<QImage> &image)
    {
        if (image)
            m_image = *image;
        else
            m_error = QStringLiteral("No preview.");
        emit finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_handover->mutex);
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&m_handover->mutex);
        return m_error;
    }

private:
    std::shared_ptr<Handover> m_handover;
    QImage m_image;
    QString m_error;
};

QCoro::Task<> load(PreviewURLProvider &previews, PreviewImageCache &cache, QString path, double maxPixel,
                   std::shared_ptr<Handover> handover)
{
    {
        QMutexLocker lock(&handover->mutex);
        // Skips the cache request entirely when the Image went away before the main thread ran the
        // load.
        if (!handover->response)
            co_return;
    }
    PreviewImageCache::URLResolver resolve = [&previews, path] { return previews.url(path); };
    QCoro::Task<std::optional<QImage>> loading = cache.image(path, maxPixel, resolve);
    const std::optional<QImage> image = co_await std::move(loading);
    // Checked again after the await, because the response may have been destroyed while the image
    // loaded.
    QMutexLocker lock(&handover->mutex);
    if (handover->response)
        handover->response->deliver(image);
}

}

PreviewImageProvider::PreviewImageProvider(PreviewURLProvider &previews, PreviewImageCache &cache)
    : m_previews(previews), m_cache(cache)
{
}

QQuickImageResponse *PreviewImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto handover = std::make_shared<Handover>();
    auto *response = new PreviewImageResponse(handover);
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    const int longer = std::max(requestedSize.width(), requestedSize.height());
    // Example: a sourceSize of 300x800 gives maxPixel 800, while an unset sourceSize (-1 or 0 on
    // both sides) uses defaultPixels.
    const double maxPixel = longer > 0 ? longer : defaultPixels;
    // The services live on the main thread: the load starts there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&previews = m_previews, &cache = m_cache, path, maxPixel, handover] { load(previews, cache, path, maxPixel, handover); },
        Qt::QueuedConnection);
    return response;
}
