/*
 * Checks which URLs the navigation policy treats as a purchase confirmation, one URL per data row,
 * each compared with the expected answer from a fresh policy object.
 */
#include "CheckoutNavigationPolicy.h"

#include <QTest>

class CheckoutNavigationPolicyTest : public QObject
{
    Q_OBJECT

private slots:
    // Per the rows, the confirmation segment counts in the URL path under any host and with
    // segments before or after it. It must match case exactly. The same text in the query, the
    // fragment or the host does not count, and an empty URL is never a confirmation.
    void confirmationIsJudgedByThePathAlone_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("the store's confirmation") << "https://zarnova.app/purchase/confirmed?order=ord_1" << true;
        QTest::newRow("another host") << "https://pay.example.com/purchase/confirmed" << true;
        QTest::newRow("a prefix before it") << "https://zarnova.app/en/purchase/confirmed" << true;
        QTest::newRow("a segment after it") << "https://zarnova.app/purchase/confirmed/receipt" << true;
        QTest::newRow("other letter case") << "https://zarnova.app/Purchase/Confirmed" << false;
        QTest::newRow("only in the query") << "https://zarnova.app/checkout/c1?next=/purchase/confirmed" << false;
        QTest::newRow("only in the fragment") << "https://zarnova.app/checkout/c1#/purchase/confirmed" << false;
        QTest::newRow("only in the host") << "https://purchase.confirmed.example/" << false;
        QTest::newRow("the checkout page") << "https://zarnova.app/checkout/c1" << false;
        QTest::newRow("no URL") << "" << false;
    }
    void confirmationIsJudgedByThePathAlone()
    {
        QFETCH(QString, url);
        QFETCH(bool, confirmed);
        QCOMPARE(CheckoutNavigationPolicy().isPurchaseConfirmation(QUrl(url)), confirmed);
    }
};

QTEST_GUILESS_MAIN(CheckoutNavigationPolicyTest)
#include "CheckoutNavigationPolicyTest.moc"
