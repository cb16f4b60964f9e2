#pragma once

#include <QQuickAsyncImageProvider>

class PreviewImageCache;
class PreviewURLProvider;

// Serves "image://preview/<storage path>" through the preview cache, signing through the
// provider. The Image's sourceSize sets the decoded size; a load whose Image goes away is
// dropped without touching the freed response.
class PreviewImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr char providerId[] = "preview";
    // Used when the Image sets no sourceSize.
    static constexpr int defaultPixels = 512;

    PreviewImageProvider(PreviewURLProvider &previews, PreviewImageCache &cache);

    // Called on Qt Quick's image loading thread; the load itself runs on the main thread.
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    PreviewURLProvider &m_previews;
    PreviewImageCache &m_cache;
};
