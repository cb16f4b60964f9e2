/*
 * Tests PreviewURLProvider, which turns preview paths into signed URLs. It runs against a
 * FakeSigner driven by a FakeClock, so every wait is stepped by hand. Requests made with url() are
 * gathered over an 80 ms window into one batch. The batch is sent in chunks of at most 50 paths,
 * one after another, and the results are cached for less than 3300 s; a path gets nothing when its
 * batch fails or the answer leaves it out. prefetch() skips empty, repeated and cached paths,
 * starts all its chunks at once and also answers any url() waiter for the same paths.
 */
#include "Await.h"
#include "FakeClock.h"
#include "LogCapture.h"
#include "PreviewURLProvider.h"

#include <QTest>

#include <stdexcept>

namespace {

// Gives each path a fixed URL, so a test can predict the exact answer for any path.
QUrl signedURL(const QString &path)
{
    return QUrl(QStringLiteral("https://signed.example/") + path);
}

QStringList pathsNamed(const QString &prefix, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("%1/%2.jpg").arg(prefix).arg(i, 3, 10, QLatin1Char('0')));
    return paths;
}

// A signing call that takes 10 ms of the fake clock and records what it was asked.
struct FakeSigner {
    // The clock must outlive the signer; init() creates it first.
    FakeClock &clock;
    QList<QStringList> calls;
    // inFlight counts calls between their start and the end of their 10 ms sleep. maxInFlight
    // keeps the peak, which tells sequential chunks (peak 1) from concurrent ones (peak 3).
    int inFlight = 0;
    int maxInFlight = 0;
    QSet<int> failingCalls;   // by call number, from 0
    QSet<QString> leftOut;    // paths the server does not sign

    // The lambda captures this, so the signer must keep one address for as long as the provider
    // holds the call; init() keeps it on the heap for that reason.
    PreviewURLProvider::Signing signing()
    {
        return [this](QStringList paths) -> QCoro::Task<QHash<QString, QUrl>> {
            // Taken before the append, so the first call is number 0, matching the numbering of
            // failingCalls.
            const int number = int(calls.size());
            calls.append(paths);
            // Recorded before the first suspension: the call runs up to its sleep as soon as it
            // starts, so it shows in calls and inFlight with no time passed.
            maxInFlight = std::max(maxInFlight, ++inFlight);
            co_await clock.sleep(std::chrono::milliseconds(10));
            --inFlight;
            // Fails only after the sleep and the decrement, so a refused call still takes 10 ms
            // and leaves inFlight balanced.
            if (failingCalls.contains(number))
                throw std::runtime_error("signing refused");
            QHash<QString, QUrl> urls;
            for (const QString &path : paths) {
                // Paths in leftOut are missing from the answer; this is not an error.
                if (!leftOut.contains(path))
                    urls.insert(path, signedURL(path));
            }
            co_return urls;
        };
    }
};

}

class PreviewURLProviderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeSigner> m_signer;
    // The provider refers to both the signer's call and the clock, so it is created last in init()
    // and destroyed first in cleanup().
    std::unique_ptr<PreviewURLProvider> m_provider;

    // Lets every sleeper due within `span` wake, and the answers reach their callers.
    void pass(std::chrono::milliseconds span)
    {
        m_clock->advance(span);
        QCoreApplication::processEvents();
    }

    // Consumes the task: each task can be awaited only once, and afterwards the caller's variable
    // is moved-from.
    std::optional<QUrl> awaitURL(QCoro::Task<std::optional<QUrl>> &task) { return awaitTask(std::move(task)); }

private slots:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        // Aggregate initialization binds the clock reference; all other fields start empty or
        // zero.
        m_signer = std::make_unique<FakeSigner>(FakeSigner{*m_clock});
        m_provider = std::make_unique<PreviewURLProvider>(m_signer->signing(), *m_clock);
    }

    void cleanup()
    {
        m_provider.reset();
        m_clock->advance(std::chrono::seconds(1)); // lets abandoned sleepers finish
    }

    void samePathTwiceMakesOneCall()
    {
        const QString path = QStringLiteral("w1/landscape.jpg");
        auto first = m_provider->url(path);
        auto second = m_provider->url(path);
        // 100 ms covers the 80 ms batching window plus the 10 ms signing call. The expected call
        // list shows that both requests shared one call holding a single path.
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(first), signedURL(path));
        QCOMPARE(awaitURL(second), signedURL(path));
        QCOMPARE(m_signer->calls, QList<QStringList>{{path}});
    }

    void callsWithinTheWindowShareOneBatch()
    {
        auto a = m_provider->url(QStringLiteral("a"));
        // The window runs from the first request. At 79 ms nothing has been sent, so b joins a's
        // batch, and the 80th ms starts the call.
        pass(std::chrono::milliseconds(79));
        QVERIFY(m_signer->calls.isEmpty());
        auto b = m_provider->url(QStringLiteral("b"));
        pass(std::chrono::milliseconds(1));
        QCOMPARE(m_signer->calls.size(), 1);
        QStringList batch = m_signer->calls.first();
        // The order inside a batch is not fixed, so the batch is sorted before the comparison.
        batch.sort();
        QCOMPARE(batch, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The call still needs its 10 ms of signing before the answers arrive.
        pass(std::chrono::milliseconds(10));
        QCOMPARE(awaitURL(a), signedURL(QStringLiteral("a")));
        QCOMPARE(awaitURL(b), signedURL(QStringLiteral("b")));
    }

    void aBigBatchIsSentInSequentialChunks()
    {
        std::vector<QCoro::Task<std::optional<QUrl>>> tasks;
        const QStringList paths = pathsNamed(QStringLiteral("p"), 120);
        for (const QString &path : paths)
            tasks.push_back(m_provider->url(path));
        // 200 ms covers the 80 ms window plus three sequential 10 ms calls, 110 ms in all.
        pass(std::chrono::milliseconds(200));
        QList<qsizetype> sizes;
        for (const QStringList &call : std::as_const(m_signer->calls))
            sizes.append(call.size());
        // 120 paths split into chunks of at most 50: 50, 50 and the remaining 20.
        QCOMPARE(sizes, (QList<qsizetype>{50, 50, 20}));
        // A peak of 1 means each chunk started only after the one before it had finished.
        QCOMPARE(m_signer->maxInFlight, 1);
        for (qsizetype i = 0; i < paths.size(); ++i)
            QCOMPARE(awaitURL(tasks[i]), signedURL(paths[i]));
    }

    // The age is added after signing has finished, so it counts from when the URL was cached. 3299
    // s is still served; 3300 s is the first age at which the entry is gone.
    void cachedUntilTheLifetimeEnds_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("signedAgain");
        QTest::newRow("3299 s") << 3299 << false;
        QTest::newRow("3300 s") << 3300 << true;
        QTest::newRow("4000 s") << 4000 << true;
    }

    void cachedUntilTheLifetimeEnds()
    {
        QFETCH(int, age);
        QFETCH(bool, signedAgain);
        const QString path = QStringLiteral("w1/landscape.jpg");
        auto prefetch = m_provider->prefetch({path});
        // A prefetch sends without the batching window, so the 10 ms of signing is enough.
        pass(std::chrono::milliseconds(10));
        awaitTask(std::move(prefetch));
        QCOMPARE(m_signer->calls.size(), 1);

        m_clock->setNow(m_clock->now().addSecs(age));
        // cached() applies the same expiry as url(): after the lifetime it gives nothing and url()
        // waits out a new window and signs again.
        QCOMPARE(m_provider->cached(path).has_value(), !signedAgain);
        auto again = m_provider->url(path);
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(again), signedURL(path));
        QCOMPARE(m_signer->calls.size(), signedAgain ? 2 : 1);
    }

    void failedBatchAnswersNoneAndCachesNothing()
    {
        // Call 0 is the first batch, and it holds both a and b.
        m_signer->failingCalls = {0};
        LogCapture log;
        auto a = m_provider->url(QStringLiteral("a"));
        auto b = m_provider->url(QStringLiteral("b"));
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(a), std::nullopt);
        QCOMPARE(awaitURL(b), std::nullopt);
        // A failed path leaves no entry, so the retry below makes call 1, which is not in
        // failingCalls and succeeds.
        QVERIFY(!m_provider->cached(QStringLiteral("a")));
        // The failure is logged once for the whole batch, with its path count, not once per path.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.images [error] batch sign (2 paths) failed: signing refused")});
        // Nothing remembered: the next request tries again.
        auto retry = m_provider->url(QStringLiteral("a"));
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(retry), signedURL(QStringLiteral("a")));
    }

    void pathLeftOutOfTheAnswerGetsNone()
    {
        // The signer's answer omits gone, but kept, in the same batch, must still resolve.
        m_signer->leftOut = {QStringLiteral("gone")};
        auto gone = m_provider->url(QStringLiteral("gone"));
        auto kept = m_provider->url(QStringLiteral("kept"));
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(gone), std::nullopt);
        QCOMPARE(awaitURL(kept), signedURL(QStringLiteral("kept")));
    }

    void prefetchWithNothingToSignMakesNoCall()
    {
        // An empty list completes at once, with no call and no time passed.
        awaitTask(m_provider->prefetch({}));
        // The duplicate collapses into a single path, as the recorded call shows.
        auto first = m_provider->prefetch({QStringLiteral("a"), QStringLiteral("a")});
        pass(std::chrono::milliseconds(10));
        awaitTask(std::move(first));
        QCOMPARE(m_signer->calls, QList<QStringList>{{QStringLiteral("a")}});
        // a is cached now, so this prefetch finishes without any time passing and with no new
        // call.
        awaitTask(m_provider->prefetch({QStringLiteral("a")}));
        QCOMPARE(m_signer->calls.size(), 1);
    }

    void prefetchSendsItsChunksConcurrently()
    {
        // Call 1 is the second chunk, paths 50 to 99.
        m_signer->failingCalls = {1};
        LogCapture log;
        const QStringList paths = pathsNamed(QStringLiteral("p"), 101);
        auto prefetch = m_provider->prefetch(paths);
        // All three chunks have started before any time passes, and they are in flight together.
        QCOMPARE(m_signer->calls.size(), 3);
        QCOMPARE(m_signer->maxInFlight, 3);
        // A single 10 ms step finishes all three, since they sleep side by side.
        pass(std::chrono::milliseconds(10));
        awaitTask(std::move(prefetch));
        QList<qsizetype> sizes;
        for (const QStringList &call : std::as_const(m_signer->calls))
            sizes.append(call.size());
        // 101 paths give chunks of 50, 50 and a last chunk of 1.
        QCOMPARE(sizes, (QList<qsizetype>{50, 50, 1}));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("com.quenby.zarnova.images [error] prefetch chunk (50 paths) failed: signing refused")});
        // The failed chunk leaves only its own paths uncached. The prefetch itself completes
        // without throwing.
        QVERIFY(m_provider->cached(paths[0]));
        QVERIFY(!m_provider->cached(paths[50]));
        QVERIFY(m_provider->cached(paths[100]));
    }

    void prefetchAnswersWaitersAndEmptiesTheNextBatch()
    {
        // a is still waiting in the open window when prefetch signs it directly.
        auto waiting = m_provider->url(QStringLiteral("a"));
        auto prefetch = m_provider->prefetch({QStringLiteral("a")});
        pass(std::chrono::milliseconds(10));
        awaitTask(std::move(prefetch));
        QCOMPARE(awaitURL(waiting), signedURL(QStringLiteral("a")));
        // Passing the rest of the window shows that the prefetch also took a out of the pending
        // batch, since no second call follows.
        pass(std::chrono::milliseconds(100));
        QCOMPARE(m_signer->calls.size(), 1);
    }

    void waiterWhoseCallerWentAwayIsStillResolved()
    {
        {
            // The task is destroyed here, before its answer exists.
            auto abandoned = m_provider->url(QStringLiteral("a"));
        }
        // A second request for the same path must be answered even though the first caller is
        // gone.
        auto kept = m_provider->url(QStringLiteral("a"));
        pass(std::chrono::milliseconds(100));
        QCOMPARE(awaitURL(kept), signedURL(QStringLiteral("a")));
    }

    void destroyedProviderAnswersItsWaitersWithNone()
    {
        auto waiting = m_provider->url(QStringLiteral("a"));
        // Destroyed inside the window, before any call has begun.
        m_provider.reset();
        // The waiter completes with nothing at once, with no time passed.
        QCOMPARE(awaitURL(waiting), std::nullopt);
        pass(std::chrono::milliseconds(100));
        // Advancing past the window shows that the pending batch ended with the provider.
        QVERIFY(m_signer->calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PreviewURLProviderTest)
#include "PreviewURLProviderTest.moc"
