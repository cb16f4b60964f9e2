/*
 * Runs the local store executable as a child process and gives benchmarks blocking helpers for
 * talking to it. start() launches it and reads its standard output until both the listening
 * address and the anonymous key have appeared, keeping them in base and key. The destructor stops
 * the process if it is still running. call() sends one HTTP request and waits for the reply.
 * signInMember() chains several calls: request a code, read it from the dev outbox, verify it,
 * subscribe and pay. procStatusKiB() and resetPeakMemory() read and reset memory figures under
 * /proc for a pid.
 */
#include "LocalStoreProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <cstdio>

bool LocalStoreProcess::start(const QStringList &arguments)
{
    process.setProgram(QStringLiteral(ZN_LOCALSTORE_PATH));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    QByteArray out;
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    const QRegularExpression anonKey(QStringLiteral("ZN_SUPABASE_ANON_KEY=(\\S+)"));
    // Output can arrive in pieces, so every read is appended to out and both patterns are matched
    // against the whole buffer again; a line split across two reads still matches once its second
    // half arrives.
    while (base.isEmpty() || key.isEmpty()) {
        // Seeding a large catalog the first time takes minutes.
        if (!process.waitForReadyRead(1800000)) {
            // waitForReadyRead fails on the 30 minute timeout or when the process exits or never
            // starts; base or key may already be set when this returns.
            std::fprintf(stderr, "the store did not start\n");
            return false;
        }
        out += process.readAllStandardOutput();
        if (const auto match = listening.match(QString::fromUtf8(out)); match.hasMatch())
            base = match.captured(1);
        if (const auto match = anonKey.match(QString::fromUtf8(out)); match.hasMatch())
            key = match.captured(1).toUtf8();
    }
    return true;
}

LocalStoreProcess::~LocalStoreProcess()
{
    // Nothing to stop if the process never started or has already exited.
    if (process.state() == QProcess::NotRunning)
        return;
    // There is no kill after the 10 second wait, so a store that ignores the request can outlive
    // this object.
    process.terminate();
    process.waitForFinished(10000);
}

QByteArray call(QNetworkAccessManager &network, const QByteArray &method, const QString &url, const QByteArray &body,
                const HeaderList &headers, int *status)
{
    QNetworkRequest request{QUrl(url)};
    // Redirects are not followed, so the status reported is the redirect's own status, not that of
    // its target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The nested loop blocks the caller but keeps processing events, which the network reply needs
    // in order to finish.
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    // The reply is deleted later, when control returns to an event loop, rather than while its
    // signal may still be in use.
    reply->deleteLater();
    return answer;
}

QByteArray signInMember(QNetworkAccessManager &network, const LocalStoreProcess &store, const QByteArray &email)
{
    const HeaderList keyHeader = {{"apikey", store.key}};
    // Only triggers the code; its answer is ignored.
    call(network, "POST", store.base + "/auth/v1/otp", R"({"email":")" + email + R"("})", keyHeader);
    const QJsonArray mails = QJsonDocument::fromJson(call(network, "GET", store.base + "/__dev/outbox", {}, {})).array();
    // Takes the code from the last mail the outbox lists.
    const QString code = mails.last().toObject()["code"].toString();
    const QJsonObject session = QJsonDocument::fromJson(
        call(network, "POST", store.base + "/auth/v1/verify",
             QJsonDocument(QJsonObject{{"email", QString::fromLatin1(email)}, {"token", code}, {"type", "email"}}).toJson(),
             keyHeader)).object();
    const QByteArray token = session["access_token"].toString().toUtf8();
    const HeaderList bearer = {{"Authorization", "Bearer " + token}};
    // The subscribe answer carries a payment page URL; posting to its /pay path with no headers
    // completes the membership.
    const QString page = QJsonDocument::fromJson(call(network, "POST", store.base + "/api/subscribe", R"({"plan":"monthly"})", bearer))
                             .object()["url"].toString();
    call(network, "POST", page + "/pay", {}, {});
    return token;
}

qint64 procStatusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeakMemory(qint64 pid)
{
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    // Writing "5" resets the process's peak resident size (VmHWM) to its current size; if the file
    // cannot be opened, nothing happens.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
