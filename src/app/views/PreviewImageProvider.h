#pragma once

#include <QCoroTask>
#include <QImage>
#include <QQuickAsyncImageProvider>

#include <functional>
#include <optional>

// "image://preview/<storage path>": catalog previews for Image elements, decoded to the pixel budget
// the element asks for through its sourceSize. A preview that cannot be had ends the request with an
// error, which the preview element answers with its retries.
class PreviewImageProvider : public QQuickAsyncImageProvider
{
public:
    // Signs, fetches, caches and downsamples one preview; none when any of that fails.
    using Loader = std::function<QCoro::Task<std::optional<QImage>>(QString path, double maxPixel)>;

    explicit PreviewImageProvider(Loader loader);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    Loader m_loader;
};
