#include "AwaitTask.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// The one way tests wait for a coroutine: its value comes back, and what it throws after
// suspending reaches the test as that exception instead of leaving the test waiting.
class AwaitTaskTest : public QObject
{
    Q_OBJECT

private slots:
    void givesTheValue();
    void rethrowsWhatTheTaskThrew();
};

namespace {

QCoro::Task<int> afterATurn(int value, bool fail)
{
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    if (fail)
        throw std::runtime_error("refused");
    co_return value;
}

}

void AwaitTaskTest::givesTheValue()
{
    QCOMPARE(await(afterATurn(7, false)), 7);
}

void AwaitTaskTest::rethrowsWhatTheTaskThrew()
{
    const std::optional<std::runtime_error> failure = failureOf<std::runtime_error>(afterATurn(7, true));
    QVERIFY(failure);
    QCOMPARE(failure->what(), "refused");
}

QTEST_GUILESS_MAIN(AwaitTaskTest)
#include "AwaitTaskTest.moc"
