/*
 * Drives SignInForm through its email stage and code stage, using FakeAuth in place of the real
 * send and verify requests. Each test waits on the form's task with QCoro::waitFor, then checks
 * stage, busy, error and code once the request has settled. A failing request throws, and the form
 * is expected to show its own fixed message instead of the exception text.
 */
#include "SignInForm.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// Requests that answer when the test says so, recording what they were asked.
struct FakeAuth {
    // Every address handed to the send request, in call order.
    QStringList sentTo;
    // Every (email, code) pair handed to the verify request.
    QList<QPair<QString, QString>> verified;
    // When set, both requests record their call first and then throw, so failed attempts still
    // appear in the lists.
    bool fails = false;

    // The lambdas capture this, so the FakeAuth must outlive the form that holds them.
    SignInForm::Requests requests()
    {
        return {
            [this](QString email) -> QCoro::Task<> {
                sentTo << email;
                if (fails)
                    throw std::runtime_error("rate limited");
                co_return;
            },
            [this](QString email, QString code) -> QCoro::Task<> {
                verified << qMakePair(email, code);
                if (fails)
                    throw std::runtime_error("otp expired");
                co_return;
            },
        };
    }
};

}

class SignInFormTest : public QObject
{
    Q_OBJECT

private slots:
    void codeKeepsDigitsOnly_data();
    void codeKeepsDigitsOnly();
    void emptyAddressSendsNothing();
    void sentCodeMovesToTheCodeStage();
    void failedSendShowsTheFixedMessage();
    void failedCodeKeepsTheStageAndTheError();
    void verifiedCodeSignsIn();
    void differentEmailClearsTheError();
};

void SignInFormTest::codeKeepsDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("canVerify");
    // Non-digits are dropped: "1234-5678" keeps "12345678".
    QTest::newRow("groups with dashes") << "1234-5678" << "12345678" << true;
    // The kept code is capped at eight digits, so "1234567890" becomes "12345678".
    QTest::newRow("ten digits") << "1234567890" << "12345678" << true;
    QTest::newRow("six digits verify") << "123456" << "123456" << true;
    // Six digits are the minimum for verifying, so five leave canVerify false.
    QTest::newRow("five do not") << "12345" << "12345" << false;
}

void SignInFormTest::codeKeepsDigitsOnly()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    QFETCH(QString, typed);
    form.setCode(typed);
    // QTEST compares against the current row's column of that name.
    QTEST(form.code(), "kept");
    QTEST(form.canVerify(), "canVerify");
}

void SignInFormTest::emptyAddressSendsNothing()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    QVERIFY(!form.canSendCode());
    // With an empty email the task must finish without ever calling the send request.
    QCoro::waitFor(form.sendCodeTask());
    QVERIFY(auth.sentTo.isEmpty());
    QCOMPARE(form.stage(), SignInForm::Stage::email);
}

void SignInFormTest::sentCodeMovesToTheCodeStage()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    // The leading space and capitals must reach the request unchanged.
    form.setEmail(QStringLiteral(" Jane@Example.com"));
    QCoro::waitFor(form.sendCodeTask());
    QCOMPARE(auth.sentTo, QStringList{QStringLiteral(" Jane@Example.com")});
    QCOMPARE(form.stage(), SignInForm::Stage::code);
    QVERIFY(!form.busy());
    QCOMPARE(form.error(), std::nullopt);
}

void SignInFormTest::failedSendShowsTheFixedMessage()
{
    FakeAuth auth;
    auth.fails = true;
    SignInForm form(auth.requests());
    form.setEmail(QStringLiteral("jane@example.com"));
    QCoro::waitFor(form.sendCodeTask());
    // The error is the form's fixed message, not the thrown "rate limited" text, and the stage
    // stays at email.
    QCOMPARE(form.error(), SignInForm::sendFailedMessage);
    QCOMPARE(form.stage(), SignInForm::Stage::email);
    QVERIFY(!form.busy());
}

void SignInFormTest::failedCodeKeepsTheStageAndTheError()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    form.setEmail(QStringLiteral("jane@example.com"));
    QCoro::waitFor(form.sendCodeTask());
    // Failure is switched on only after the send, so only the verify request throws.
    auth.fails = true;
    form.setCode(QStringLiteral("12345678"));
    // The spy is attached before verifying so that a signal emitted during the task is counted.
    QSignalSpy signedIn(&form, &SignInForm::signedIn);
    QCoro::waitFor(form.verifyTask());
    QCOMPARE(form.error(), SignInForm::verifyFailedMessage);
    QCOMPARE(form.stage(), SignInForm::Stage::code);
    QCOMPARE(form.code(), QStringLiteral("12345678"));
    QCOMPARE(signedIn.count(), 0);
    // Typing does not clear the message; only the next attempt does.
    form.setCode(QStringLiteral("1234567"));
    QCOMPARE(form.error(), SignInForm::verifyFailedMessage);
}

void SignInFormTest::verifiedCodeSignsIn()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    form.setEmail(QStringLiteral("jane@example.com"));
    QCoro::waitFor(form.sendCodeTask());
    form.setCode(QStringLiteral("123456"));
    QSignalSpy signedIn(&form, &SignInForm::signedIn);
    QCoro::waitFor(form.verifyTask());
    QCOMPARE(signedIn.count(), 1);
    // The verify request receives the email as entered together with the code.
    QCOMPARE(auth.verified, (QList<QPair<QString, QString>>{{"jane@example.com", "123456"}}));
}

void SignInFormTest::differentEmailClearsTheError()
{
    FakeAuth auth;
    SignInForm form(auth.requests());
    form.setEmail(QStringLiteral("jane@example.com"));
    QCoro::waitFor(form.sendCodeTask());
    auth.fails = true;
    form.setCode(QStringLiteral("12345678"));
    QCoro::waitFor(form.verifyTask());
    // Going back must return to the email stage, clear the error and code, and keep the typed
    // email.
    form.useDifferentEmail();
    QCOMPARE(form.stage(), SignInForm::Stage::email);
    QCOMPARE(form.error(), std::nullopt);
    QCOMPARE(form.code(), QString());
    QCOMPARE(form.email(), QStringLiteral("jane@example.com"));
}

QTEST_GUILESS_MAIN(SignInFormTest)
#include "SignInFormTest.moc"
