#include "LaunchFeedback.h"

#include <QDeadlineTimer>
#include <QTest>

#include <X11/Xlib.h>

#include <cstring>
#include <utility>

// Listens on the X display as a desktop's launch feedback does: the startup messages sent to
// the root window, put back together from their twenty-byte pieces.
class LaunchFeedbackTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void completeSendsRemove_data();
    void completeSendsRemove();
    void sendsOnceAndNothingWithoutAnId();
    void idComesFromTheEnvironment();

private:
    // Every message until one equal to `last` has arrived (or five seconds have gone).
    QList<QByteArray> messagesUntil(const QByteArray &last);

    Display *m_display = nullptr;
};

// One connection for the whole run: a display server that resets when its last client leaves
// would refuse the next one for a moment.
void LaunchFeedbackTest::initTestCase()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        QSKIP("needs an X display");
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
}

void LaunchFeedbackTest::init()
{
    // Whatever an earlier case left unread.
    XSync(m_display, True);
}

void LaunchFeedbackTest::cleanupTestCase()
{
    if (m_display)
        XCloseDisplay(std::exchange(m_display, nullptr));
}

QList<QByteArray> LaunchFeedbackTest::messagesUntil(const QByteArray &last)
{
    const Atom begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
    QList<QByteArray> messages;
    QByteArray current;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && (messages.isEmpty() || messages.constLast() != last)) {
        if (!XPending(m_display)) {
            QTest::qWait(10);
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8)
            continue;
        if (event.xclient.message_type == begin)
            current.clear();
        else if (event.xclient.message_type != more)
            continue;
        const char *bytes = event.xclient.data.b;
        const auto length = qsizetype(strnlen(bytes, 20));
        current.append(bytes, length);
        if (length < 20)
            messages << std::exchange(current, {});
    }
    return messages;
}

void LaunchFeedbackTest::completeSendsRemove_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("one piece") << QByteArray("id_TIME1") << QByteArray("remove: ID=id_TIME1");
    QTest::newRow("exactly two pieces with the NUL")
        << QByteArray("0123456789ABCDEFGHIJKLMNOPQRS") << QByteArray("remove: ID=0123456789ABCDEFGHIJKLMNOPQRS");
    QTest::newRow("many pieces") << QByteArray("xfce4-panel-1234-host-zarnova-action-lucky_TIME987654321")
                                 << QByteArray("remove: ID=xfce4-panel-1234-host-zarnova-action-lucky_TIME987654321");
    QTest::newRow("space and quote are quoted") << QByteArray(R"(a b"c\d)") << QByteArray(R"(remove: ID="a b\"c\\d")");
}

void LaunchFeedbackTest::completeSendsRemove()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, message);
    LaunchFeedback(startupId).complete();
    QCOMPARE(messagesUntil(message), QList<QByteArray>{message});
}

void LaunchFeedbackTest::sendsOnceAndNothingWithoutAnId()
{
    LaunchFeedback none;
    none.complete();
    LaunchFeedback feedback("twice");
    feedback.complete();
    feedback.complete();
    QCOMPARE(feedback.startupId(), QByteArray());
    // A last message of its own shows that nothing else was sent before it.
    LaunchFeedback("marker").complete();
    const QList<QByteArray> expected{"remove: ID=twice", "remove: ID=marker"};
    QCOMPARE(messagesUntil("remove: ID=marker"), expected);
}

void LaunchFeedbackTest::idComesFromTheEnvironment()
{
    qputenv("DESKTOP_STARTUP_ID", "from-launcher_TIME5");
    QCOMPARE(LaunchFeedback::fromEnvironment().startupId(), QByteArray("from-launcher_TIME5"));
    qunsetenv("DESKTOP_STARTUP_ID");
    QCOMPARE(LaunchFeedback::fromEnvironment().startupId(), QByteArray());
}

QTEST_GUILESS_MAIN(LaunchFeedbackTest)
#include "LaunchFeedbackTest.moc"
