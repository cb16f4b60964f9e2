#include "PreviewImageProvider.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QUrl>

namespace {

// Lives on the main thread, where the loader's coroutines run; the image reader deletes it there too.
class PreviewImageResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override { return m_image.isNull() ? QStringLiteral("no preview") : QString(); }

    static QCoro::Task<> load(QPointer<PreviewImageResponse> response, PreviewImageProvider::Loader loader,
                              QString path, double maxPixel)
    {
        const std::optional<QImage> image = co_await loader(path, maxPixel);
        if (!response)
            co_return;
        if (image)
            response->m_image = *image;
        emit response->finished();
    }

private:
    QImage m_image;
};

}

PreviewImageProvider::PreviewImageProvider(Loader loader)
    : m_loader(std::move(loader))
{
}

QQuickImageResponse *PreviewImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new PreviewImageResponse;
    response->moveToThread(QCoreApplication::instance()->thread());
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    const double maxPixel = std::max(requestedSize.width(), requestedSize.height());
    QMetaObject::invokeMethod(QCoreApplication::instance(), [response = QPointer(response), loader = m_loader, path, maxPixel] {
        PreviewImageResponse::load(response, loader, path, maxPixel);
    }, Qt::QueuedConnection);
    return response;
}
