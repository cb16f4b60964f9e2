/*
 * Table tests for two initials functions and the sign-in code filter, each fed a string and
 * compared with the expected output. initials takes an optional address, skips leading @
 * characters and returns nothing when no letters remain. settingsInitials always returns text, "?"
 * when nothing usable comes before the first @.
 */
#include "Initials.h"
#include "SignInCode.h"

#include <QTest>

using OptionalText = std::optional<QString>;

// The avatar's initials and the sign-in code field's filtering.
class AccountTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initials_data();
    void initials();
    void settingsInitials_data();
    void settingsInitials();
    void code_data();
    void code();
};

void AccountTextTest::initials_data()
{
    QTest::addColumn<OptionalText>("email");
    QTest::addColumn<OptionalText>("expected");
    QTest::newRow("no address") << OptionalText() << OptionalText();
    // Worked: the local part "jane.doe" gives its first two letters, upper-cased.
    QTest::newRow("jane.doe") << OptionalText("jane.doe@example.com") << OptionalText("JA");
    QTest::newRow("digits dropped") << OptionalText("7k2m@example.com") << OptionalText("KM");
    QTest::newRow("one letter") << OptionalText("x@example.com") << OptionalText("X");
    QTest::newRow("no letters") << OptionalText("12345@example.com") << OptionalText();
    // Leading @ characters are skipped, so the letters after them count.
    QTest::newRow("leading @ dropped") << OptionalText("@@ab@example.com") << OptionalText("AB");
    // Letters outside ASCII count and are upper-cased too.
    QTest::newRow("non-ASCII letters") << OptionalText("élodie@example.fr") << OptionalText("ÉL");
    QTest::newRow("empty") << OptionalText("") << OptionalText();
}

void AccountTextTest::initials()
{
    QFETCH(OptionalText, email);
    // The global-scope qualifier is needed because the slot named initials hides the free
    // function.
    QTEST(::initials(email), "expected");
}

void AccountTextTest::settingsInitials_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("expected");
    QTest::newRow("jane.doe") << QStringLiteral("jane.doe@example.com") << QStringLiteral("JA");
    // Where initials would give nothing, the settings variant falls back to "?".
    QTest::newRow("no letters before the @") << QStringLiteral("12345@example.com") << QStringLiteral("?");
    QTest::newRow("nothing before the @") << QStringLiteral("@example.com") << QStringLiteral("?");
    QTest::newRow("one letter") << QStringLiteral("x1@example.com") << QStringLiteral("X");
    QTest::newRow("no @: the whole text") << QStringLiteral("bob") << QStringLiteral("BO");
    // Only "7", before the first @, is read; it has no letters, so the result is "?".
    QTest::newRow("up to the first @ only") << QStringLiteral("7@ab@example.com") << QStringLiteral("?");
}

void AccountTextTest::settingsInitials()
{
    QFETCH(QString, email);
    QTEST(::settingsInitials(email), "expected");
}

void AccountTextTest::code_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("canVerify");
    // Only digits are kept, at most eight; six or more can verify, five cannot.
    QTest::newRow("dashes between groups") << QStringLiteral("123-456-78") << QStringLiteral("12345678") << true;
    QTest::newRow("more than eight digits") << QStringLiteral("1234567890") << QStringLiteral("12345678") << true;
    QTest::newRow("letters and spaces") << QStringLiteral("Code: 12 34 56") << QStringLiteral("123456") << true;
    QTest::newRow("five digits") << QStringLiteral("12345") << QStringLiteral("12345") << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void AccountTextTest::code()
{
    QFETCH(QString, typed);
    // canVerify is judged on the filtered text, as the field would hold it.
    const QString kept = SignInCode::sanitized(typed);
    QTEST(kept, "kept");
    QTEST(SignInCode::canVerify(kept), "canVerify");
}

QTEST_GUILESS_MAIN(AccountTextTest)
#include "AccountTextTest.moc"
