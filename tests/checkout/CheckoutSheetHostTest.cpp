/*
 * Tests the process host behind the checkout sheet. The host watches the checkout service's
 * pending request, starts a helper program, writes it one JSON command per line, and reads the
 * helper's answers. Each test builds a host with a scenario name and its own log file; the helper
 * appends every line it receives to that log, so `logged` shows exactly what was sent. Setting or
 * clearing the service's pending request is the only way the tests drive the host. Confirmations
 * are counted through the callback the host is given, and failures appear as the service's
 * `lastError`.
 */
#include "CheckoutService.h"
#include "CheckoutSheetHost.h"
#include "NotificationCenter.h"
#include "StoreAccount.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

// The app's side of the checkout sheet's process, against a scripted stand-in for the helper
// (fake-checkout-helper.py) that logs what it is sent and answers as each test asks.
class CheckoutSheetHostTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void howTheSheetEnds_data();
    void howTheSheetEnds();
    void missingHelperIsAFailedLoad();
    void showNamesTheRequestAndTheParentWindow();
    void closedSheetEndsTheHelperAfterItsLinger();
    void requestWithinTheLingerReusesTheHelper();
    void newerRequestReplacesTheSheet();

private:
    // Builds the host with the helper program, the scenario and this test's log as arguments. A
    // payment counts into `m_confirmed`, and the helper may keep running for `linger` after its
    // sheet closes.
    std::unique_ptr<CheckoutSheetHost> host(const QString &scenario, std::chrono::milliseconds linger = 10s);
    QStringList logged() const;
    static CheckoutRequest request(const QString &page);

    StoreFixture m_store;
    StoreAccount m_account{m_store};
    NotificationCenter m_notifications;
    std::unique_ptr<CheckoutService> m_checkout;
    QTemporaryDir m_folder;
    QString m_log;
    int m_confirmed = 0;
};

// Each test gets a new service and a log path named after the test function. Any old log is
// removed, so the line counts start from zero.
void CheckoutSheetHostTest::init()
{
    m_checkout = std::make_unique<CheckoutService>(*m_account.web, m_notifications);
    m_log = m_folder.filePath(QStringLiteral("%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(m_log);
    m_confirmed = 0;
}

std::unique_ptr<CheckoutSheetHost> CheckoutSheetHostTest::host(const QString &scenario, std::chrono::milliseconds linger)
{
    return std::make_unique<CheckoutSheetHost>(*m_checkout, [this] { ++m_confirmed; },
                                               CheckoutSheetHost::Helper{QStringLiteral(FAKE_HELPER), {scenario, m_log}},
                                               linger);
}

// A log that does not exist yet reads as no lines, which lets `QTRY` macros poll it before the
// helper has written anything.
QStringList CheckoutSheetHostTest::logged() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

CheckoutRequest CheckoutSheetHostTest::request(const QString &page)
{
    return CheckoutRequest::make(QUrl(QStringLiteral("http://127.0.0.1:9/checkout/") + page), CheckoutRequest::Kind::purchase);
}

void CheckoutSheetHostTest::howTheSheetEnds_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("confirmed");
    QTest::addColumn<bool>("failed");
    // Reading each row: a payment reported twice is confirmed once, and a line that is not JSON is
    // skipped before the payment. An answer for a different sheet id is ignored, so that sheet
    // stays open. A helper that exits or is killed ends the sheet and counts as a failure.
    QTest::newRow("paid, said twice") << "pays-twice" << true << 1 << false;
    QTest::newRow("closed with Done") << "closes" << true << 0 << false;
    QTest::newRow("helper exits") << "exits" << true << 0 << true;
    QTest::newRow("helper killed") << "is-killed" << true << 0 << true;
    QTest::newRow("a line that is no JSON, then paid") << "garbles-then-pays" << true << 1 << false;
    QTest::newRow("another sheet's word") << "answers-another-sheet" << false << 0 << false;
}

void CheckoutSheetHostTest::howTheSheetEnds()
{
    QFETCH(QString, scenario);
    QFETCH(bool, ends);
    QFETCH(int, confirmed);
    QFETCH(bool, failed);
    auto sheet = host(scenario);
    m_checkout->setPending(request(QStringLiteral("a")));
    QTRY_VERIFY(sheet->isShowing());
    QTRY_VERIFY(!logged().isEmpty());
    // The extra wait gives the scenario time to play out its answers after the first command
    // arrives.
    QTest::qWait(300);
    QCOMPARE(!sheet->isShowing(), ends);
    // The sheet ending and the pending request being cleared go together in every row.
    QCOMPARE(!m_checkout->pending().has_value(), ends);
    QCOMPARE(m_confirmed, confirmed);
    // A helper gone while its sheet shows is a failed load, in the sheet's own words.
    QCOMPARE(m_checkout->lastError().has_value(), failed);
    if (failed)
        QVERIFY(m_checkout->lastError()->startsWith(QStringLiteral("Check your connection and try again. (")));
}

void CheckoutSheetHostTest::missingHelperIsAFailedLoad()
{
    // No linger is given, so the host's default applies. A program that cannot start clears the
    // request and reports a failure without ever showing the sheet.
    CheckoutSheetHost sheet(*m_checkout, [this] { ++m_confirmed; },
                            CheckoutSheetHost::Helper{m_folder.filePath(QStringLiteral("no-such-helper")), {}});
    m_checkout->setPending(request(QStringLiteral("a")));
    QTRY_VERIFY(m_checkout->lastError().has_value());
    QVERIFY(!m_checkout->pending());
    QVERIFY(!sheet.isShowing());
    QCOMPARE(m_confirmed, 0);
}

void CheckoutSheetHostTest::showNamesTheRequestAndTheParentWindow()
{
    QWindow mainWindow;
    auto sheet = host(QStringLiteral("stays"));
    sheet->setParentWindow(&mainWindow);
    // The space in the query checks that the URL comes back intact through the JSON line.
    const CheckoutRequest page = CheckoutRequest::make(QUrl(QStringLiteral("http://127.0.0.1:9/portal?a=b c")),
                                                       CheckoutRequest::Kind::billingPortal);
    m_checkout->setPending(page);
    QTRY_COMPARE(logged().size(), 1);
    const QJsonObject show = QJsonDocument::fromJson(logged().first().toUtf8()).object().value(QStringLiteral("show")).toObject();
    QCOMPARE(show.value(QStringLiteral("id")).toString(), page.id.toString(QUuid::WithoutBraces));
    QCOMPARE(QUrl(show.value(QStringLiteral("url")).toString()), page.url);
    QCOMPARE(show.value(QStringLiteral("isPurchase")).toBool(), false);
    // The parent is sent as the window's native id, written as a decimal string.
    QCOMPARE(show.value(QStringLiteral("parentWindow")).toString(), QString::number(quint64(mainWindow.winId())));
}

void CheckoutSheetHostTest::closedSheetEndsTheHelperAfterItsLinger()
{
    // A 200 ms linger keeps the wait for the helper to exit short.
    auto sheet = host(QStringLiteral("stays"), 200ms);
    m_checkout->setPending(request(QStringLiteral("a")));
    QTRY_COMPARE(logged().size(), 1);
    QVERIFY(sheet->isHelperRunning());
    m_checkout->clearPending();
    QTRY_VERIFY(!sheet->isShowing());
    // The helper stops only after it has been told to close and its input has ended, so the wait
    // is longer than the linger.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->isHelperRunning(), 5000);
    // Asked to close the sheet, then to leave: the end of its input, not a kill.
    QCOMPARE(logged().mid(1), (QStringList{QStringLiteral(R"({"close":{}})"), QStringLiteral("EOF")}));
    QCOMPARE(m_confirmed, 0);
    QVERIFY(!m_checkout->lastError());
}

void CheckoutSheetHostTest::requestWithinTheLingerReusesTheHelper()
{
    // This scenario closes the sheet by itself. Under the 10 s default linger the helper is still
    // running when the second request comes.
    auto sheet = host(QStringLiteral("closes"));
    m_checkout->setPending(request(QStringLiteral("a")));
    QTRY_VERIFY(!m_checkout->pending() && !sheet->isShowing());
    QVERIFY(sheet->isHelperRunning());
    m_checkout->setPending(request(QStringLiteral("b")));
    // Both show commands land in the same log, so the second request went to the helper that was
    // already running.
    QTRY_COMPARE(logged().size(), 2);
    QVERIFY(logged().at(1).contains(QStringLiteral("/checkout/b")));
}

void CheckoutSheetHostTest::newerRequestReplacesTheSheet()
{
    auto sheet = host(QStringLiteral("stays"));
    m_checkout->setPending(request(QStringLiteral("a")));
    const CheckoutRequest newer = request(QStringLiteral("b"));
    QTRY_COMPARE(logged().size(), 1);
    m_checkout->setPending(newer);
    QTRY_COMPARE(logged().size(), 2);
    // The second command carries the newer request's id, and the sheet stays showing rather than
    // closing and reopening.
    QCOMPARE(QJsonDocument::fromJson(logged().at(1).toUtf8()).object()[QStringLiteral("show")][QStringLiteral("id")].toString(),
             newer.id.toString(QUuid::WithoutBraces));
    QVERIFY(sheet->isShowing());
}

// `QTEST_MAIN` is used here, not the GUI-less form, because one test creates a `QWindow` to get a
// native id.
QTEST_MAIN(CheckoutSheetHostTest)
#include "CheckoutSheetHostTest.moc"
