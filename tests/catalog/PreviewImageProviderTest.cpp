/*
 * Exercises PreviewImageProvider the way QML would, through requestImageResponse. A real
 * PreviewURLProvider signs against the fixture store, and a PreviewImageCache writes to a folder
 * of the test's own. The URL provider gathers requests into batches and waits on FakeClock, so
 * each test advances that clock past the coalescing window before a response can finish. The tests
 * check delivery at the requested size, an error string for a missing preview, and that cancelling
 * one response leaves another for the same image intact.
 */
#include "FakeClock.h"
#include "PreviewFixtures.h"
#include "PreviewImageCache.h"
#include "PreviewImageProvider.h"
#include "PreviewURLProvider.h"
#include "StoreSigning.h"

#include <QCoroTask>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PreviewImageProviderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    QNetworkAccessManager m_network;
    QTemporaryDir m_folder;
    FakeClock m_clock;
    std::unique_ptr<PreviewURLProvider> m_previews;
    std::unique_ptr<PreviewImageCache> m_cache;
    std::unique_ptr<PreviewImageProvider> m_provider;

    // Lets the provider's 80 ms batch go out, once the load (after its disk look-up) asked for a URL.
    void passWindow()
    {
        // The sleep is registered only after the disk look-up misses, so this waits until one is
        // pending before moving the clock.
        QTRY_VERIFY(m_clock.pendingSleeps() > 0);
        m_clock.advance(PreviewURLProvider::coalescingWindow);
    }

private slots:
    void init()
    {
        StoreOptions options;
        options.seedCatalog = seedWithImages;
        m_store = std::make_unique<StoreFixture>(options);
        m_previews = std::make_unique<PreviewURLProvider>(storeSigning(m_network, m_store->url(QString())), m_clock);
        // The folder name holds the test function, so no test finds preview files another test
        // wrote.
        m_cache = std::make_unique<PreviewImageCache>(m_folder.filePath(QStringLiteral("Previews%1").arg(QTest::currentTestFunction())));
        m_provider = std::make_unique<PreviewImageProvider>(*m_previews, *m_cache);
    }

    void deliversTheImageAtTheSourceSize()
    {
        // A height of 0 leaves only the width to fit: 800×450 gives 240×135.
        std::unique_ptr<QQuickImageResponse> response(m_provider->requestImageResponse(QStringLiteral("w1/landscape.jpg"), QSize(240, 0)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        passWindow();
        QVERIFY(finished.wait());
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY(texture);
        QCOMPARE(texture->image().size(), QSize(240, 135));
        QVERIFY(response->errorString().isEmpty());
    }

    void missingPreviewEndsInAnError()
    {
        // This path is not in storage: finished still fires, with no texture and an error string
        // set.
        std::unique_ptr<QQuickImageResponse> response(m_provider->requestImageResponse(QStringLiteral("w1/missing.jpg"), QSize(240, 240)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        passWindow();
        QVERIFY(finished.wait());
        QVERIFY(!response->textureFactory());
        QVERIFY(!response->errorString().isEmpty());
    }

    void responseGoneBeforeTheLoadEndsIsLeftAlone()
    {
        // Two requests for one image: the first response goes away, the second still gets it.
        std::unique_ptr<QQuickImageResponse> dropped(m_provider->requestImageResponse(QStringLiteral("w4/landscape.jpg"), QSize(100, 100)));
        std::unique_ptr<QQuickImageResponse> kept(m_provider->requestImageResponse(QStringLiteral("w4/landscape.jpg"), QSize(100, 100)));
        QSignalSpy finished(kept.get(), &QQuickImageResponse::finished);
        passWindow();
        // The window has passed, so the shared load is running when the first response is
        // cancelled and destroyed.
        dropped->cancel();
        dropped.reset();
        QVERIFY(finished.wait());
        std::unique_ptr<QQuickTextureFactory> texture(kept->textureFactory());
        QVERIFY(texture);
        // Fitting 800×450 into 100×100 gives 100×56, the shorter side truncated from 56.25.
        QCOMPARE(texture->image().size(), QSize(100, 56));
    }
};

// A full application object, where the other test files here use the GUI-less main.
QTEST_MAIN(PreviewImageProviderTest)
#include "PreviewImageProviderTest.moc"
