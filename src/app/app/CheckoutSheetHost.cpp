/*
 * Runs the checkout sheet in a separate helper process and talks to it over its standard streams,
 * one compact JSON object per line each way. A queued pendingChanged from CheckoutService calls
 * present, which starts the helper when needed and sends it show or close. readEvents reads
 * finished events back, clears the pending request and calls the confirmation callback on a
 * success. setShowing tracks which request id is on screen and arms the linger timer whenever
 * nothing shows while the helper runs, so endHelper stops it only after that idle interval;
 * helperEnded turns an exit during a showing sheet into a reported failure.
 */
#include "CheckoutSheetHost.h"

#include "CheckoutService.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// How long an ended helper may take to leave before it is killed.
constexpr int exitGraceMs = 3000;
}

CheckoutSheetHost::Helper CheckoutSheetHost::installedHelper()
{
    // Beside the app in a build folder; in the private program folder once installed.
    const QDir appFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral("zarnova-checkout");
    const QString beside = appFolder.filePath(name);
    if (QFileInfo::exists(beside))
        return {beside, {}};
    // This second path is returned without checking that it exists; a missing program then
    // surfaces as FailedToStart. cleanPath resolves any ".." in the configured folder.
    return {QDir::cleanPath(appFolder.filePath(QStringLiteral(ZN_CHECKOUT_HELPER_FOLDER "/") + name)), {}};
}

CheckoutSheetHost::CheckoutSheetHost(CheckoutService &checkout, std::function<void()> confirmed, Helper helper,
                                     std::chrono::milliseconds linger, QObject *parent)
    : QObject(parent), m_checkout(checkout), m_confirmed(std::move(confirmed)), m_helper(std::move(helper))
{
    m_process.setProgram(m_helper.program);
    m_process.setArguments(m_helper.arguments);
    // Its log lines join the app's.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CheckoutSheetHost::readEvents);
    connect(&m_process, &QProcess::finished, this, &CheckoutSheetHost::helperEnded);
    // Only a failed start is handled here: a helper that crashes or exits after starting also
    // emits finished, which already reaches helperEnded.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qCCritical(Log::app, "checkout helper %s did not start: %s", qUtf8Printable(m_helper.program),
                   qUtf8Printable(m_process.errorString()));
        helperEnded();
    });
    m_linger.setSingleShot(true);
    m_linger.setInterval(linger);
    connect(&m_linger, &QTimer::timeout, this, &CheckoutSheetHost::endHelper);
    // Not from inside the service's own signal: a sheet's end clears the request it announces.
    connect(&checkout, &CheckoutService::pendingChanged, this, &CheckoutSheetHost::present, Qt::QueuedConnection);
}

CheckoutSheetHost::~CheckoutSheetHost()
{
    // Disconnected first so that the finished signal from ending the helper here does not run
    // helperEnded and report a failure to the service during destruction.
    m_process.disconnect(this);
    endHelper();
}

void CheckoutSheetHost::present()
{
    const std::optional<CheckoutRequest> request = m_checkout.pending();
    // With no pending request, a showing sheet is told to close and the helper is left to linger.
    if (!request) {
        if (m_showing) {
            send({{QStringLiteral("close"), QJsonObject()}});
            setShowing(std::nullopt);
        }
        return;
    }
    // A repeated signal for the request already on screen does nothing, so the sheet is not shown
    // twice.
    if (m_showing == request->id)
        return;
    // Showing before the start: a helper that cannot start is then a failed load too.
    setShowing(request->id);
    startHelper();
    // The parent goes as its native window id in decimal; 0 when no parent is set or the QPointer
    // has gone null because the window was destroyed.
    const WId parent = m_parentWindow ? m_parentWindow->winId() : 0;
    send({{QStringLiteral("show"),
           QJsonObject{{QStringLiteral("id"), request->id.toString(QUuid::WithoutBraces)},
                       {QStringLiteral("url"), request->url.toString(QUrl::FullyEncoded)},
                       {QStringLiteral("isPurchase"), request->isPurchase},
                       {QStringLiteral("parentWindow"), QString::number(quint64(parent))}}}});
}

void CheckoutSheetHost::startHelper()
{
    // Any request cancels a pending linger shutdown; a helper still running is reused as it is.
    m_linger.stop();
    if (m_process.state() != QProcess::NotRunning)
        return;
    // Only a fresh process gets an empty buffer, so no partial line left by an earlier helper
    // prefixes its first event.
    m_buffer.clear();
    m_process.start();
}

void CheckoutSheetHost::endHelper()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its input ends it; a helper that does not leave in time is killed.
    m_process.closeWriteChannel();
    // Blocks the calling thread for up to exitGraceMs waiting for the exit, and for up to that
    // again after the kill.
    if (!m_process.waitForFinished(exitGraceMs)) {
        m_process.kill();
        m_process.waitForFinished(exitGraceMs);
    }
}

void CheckoutSheetHost::send(const QJsonObject &command)
{
    // Commands for a helper that is not running are dropped, for example a close after it died.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void CheckoutSheetHost::readEvents()
{
    m_buffer.append(m_process.readAllStandardOutput());
    qsizetype end;
    // Handles every complete line in the buffer and keeps a trailing partial line for the next
    // read: with "A\nB" buffered, A is parsed and B stays.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject event = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        const QJsonObject finished = event.value(QStringLiteral("finished")).toObject();
        // A line that is not JSON, has no finished object or carries an unparsable id yields a
        // null QUuid and is skipped.
        const QUuid id(finished.value(QStringLiteral("id")).toString());
        // Only the showing sheet's first word counts: a replaced sheet's is stale.
        if (id.isNull() || m_showing != id)
            continue;
        // Showing is cleared before the request so that a later present finding no request sends
        // no close to a sheet that already ended.
        setShowing(std::nullopt);
        m_checkout.clearPending();
        // Runs only for a success event of the request on screen, and only if a callback was
        // given.
        if (finished.value(QStringLiteral("success")).toBool() && m_confirmed)
            m_confirmed();
    }
}

void CheckoutSheetHost::helperEnded()
{
    // Only an end while a sheet shows is a failure; an exit while idle, including the linger
    // shutdown, reports nothing.
    if (m_showing) {
        setShowing(std::nullopt);
        m_checkout.clearPending();
        m_checkout.reportSheetFailure(QStringLiteral("The checkout window closed unexpectedly."));
    }
}

void CheckoutSheetHost::setShowing(std::optional<QUuid> request)
{
    const bool wasShowing = isShowing();
    m_showing = request;
    // Each change to nothing showing restarts the linger timer while the helper runs; its timeout
    // calls endHelper.
    if (!m_showing && m_process.state() != QProcess::NotRunning)
        m_linger.start();
    // Fires only when showing turns on or off, not when one request id replaces another.
    if (wasShowing != isShowing())
        emit isShowingChanged();
}
