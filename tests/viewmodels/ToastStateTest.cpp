/*
 * Tests ToastState against a FakeClock, so hiding happens only when the test advances time in
 * milliseconds. Each flash sets the text and emits textChanged, and hiding clears the text. A
 * toast destroyed before its time runs out must leave nothing pending on the clock.
 */
#include "FakeClock.h"
#include "ToastState.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The toast hides 2.6 s after its own flash; an older flash's timer never hides a newer one.
class ToastStateTest : public QObject
{
    Q_OBJECT

private slots:
    void hidesAfterItsDuration();
    void newerToastOutlivesTheOlderTimer();
    void sameTextAgainRestartsItsTime();
    void destroyedToastIgnoresItsTimer();
};

void ToastStateTest::hidesAfterItsDuration()
{
    FakeClock clock;
    ToastState toast(clock);
    QSignalSpy changes(&toast, &ToastState::textChanged);
    toast.flash(QStringLiteral("Set for This Space."));
    QCOMPARE(toast.text(), QStringLiteral("Set for This Space."));
    clock.advance(2599ms);
    QCOMPARE(toast.text(), QStringLiteral("Set for This Space."));
    clock.advance(1ms);
    QCOMPARE(toast.text(), QString());
    // One change comes from the flash and one from the hide.
    QCOMPARE(changes.count(), 2);
}

void ToastStateTest::newerToastOutlivesTheOlderTimer()
{
    FakeClock clock;
    ToastState toast(clock);
    toast.flash(QStringLiteral("first"));
    clock.advance(1000ms);
    toast.flash(QStringLiteral("second"));
    // 1000 + 1600 = 2600 ms is the first flash's deadline; the second flash runs until 1000 + 2600
    // = 3600 ms.
    clock.advance(1600ms);  // the first one's time is up
    QCOMPARE(toast.text(), QStringLiteral("second"));
    clock.advance(999ms);
    QCOMPARE(toast.text(), QStringLiteral("second"));
    clock.advance(1ms);
    QCOMPARE(toast.text(), QString());
}

void ToastStateTest::sameTextAgainRestartsItsTime()
{
    FakeClock clock;
    ToastState toast(clock);
    toast.flash(QStringLiteral("Set for All Spaces."));
    clock.advance(2000ms);
    // Flashing the same text at 2000 ms moves the deadline to 4600 ms, so the text is still shown
    // at 2600 ms.
    toast.flash(QStringLiteral("Set for All Spaces."));
    clock.advance(600ms);
    QCOMPARE(toast.text(), QStringLiteral("Set for All Spaces."));
    clock.advance(2000ms);
    QCOMPARE(toast.text(), QString());
}

void ToastStateTest::destroyedToastIgnoresItsTimer()
{
    FakeClock clock;
    {
        ToastState toast(clock);
        toast.flash(QStringLiteral("gone"));
    }
    // 3000 ms passes the toast's 2600 ms deadline after the toast is gone, and the clock must end
    // with no pending sleep.
    clock.advance(3000ms);
    QCOMPARE(clock.pendingSleeps(), 0);
}

QTEST_GUILESS_MAIN(ToastStateTest)
#include "ToastStateTest.moc"
