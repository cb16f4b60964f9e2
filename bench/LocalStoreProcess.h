#pragma once

// The local store as a child process for the benchmarks, and the few blocking calls they make to
// it. The including target defines ZN_LOCALSTORE_PATH (the zn-localstore executable).

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// A field of /proc/<pid>/status in KiB ("VmHWM" the peak resident set, "VmRSS" the current one);
// -1 when unreadable. `pid` 0 is this process.
inline qint64 procStatusKiB(qint64 pid, const QByteArray &field)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// One request, waited for; the body, and the status through `status`. Redirects are not followed.
inline QByteArray call(QNetworkAccessManager &network, const QByteArray &method, const QString &url,
                       const QByteArray &body, const Headers &headers, int *status = nullptr)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

// zn-localstore on a free port; stopped when this goes away.
class LocalStoreProcess
{
public:
    ~LocalStoreProcess()
    {
        process.terminate();
        process.waitForFinished(10000);
    }

    // Starts it with `arguments` (besides the port) and reads its address and publishable key from
    // what it prints; false when it did not start (a first start seeds its catalog, which takes a
    // while for a large one).
    bool start(const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(ZN_LOCALSTORE_PATH));
        process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        QByteArray out;
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        const QRegularExpression anonKey(QStringLiteral("ZN_SUPABASE_ANON_KEY=(\\S+)"));
        while (base.isEmpty() || key.isEmpty()) {
            if (!process.waitForReadyRead(1800000)) {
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

    // Signs `email` in through the outbox (needs --dev-controls) and pays a monthly membership,
    // so every original may be downloaded; the bearer header of the session.
    Headers signInAsMember(QNetworkAccessManager &network, const QString &email) const
    {
        const Headers keyHeader = {{"apikey", key}};
        call(network, "POST", base + "/auth/v1/otp", QJsonDocument(QJsonObject{{"email", email}}).toJson(), keyHeader);
        const QJsonArray mails =
            QJsonDocument::fromJson(call(network, "GET", base + "/__dev/outbox?email=" + email, {}, {})).array();
        const QString code = mails.last().toObject()["code"].toString();
        const QJsonObject session = QJsonDocument::fromJson(
            call(network, "POST", base + "/auth/v1/verify",
                 QJsonDocument(QJsonObject{{"email", email}, {"token", code}, {"type", "email"}}).toJson(), keyHeader))
                                        .object();
        const Headers bearer = {{"Authorization", "Bearer " + session["access_token"].toString().toUtf8()}};
        const QString page =
            QJsonDocument::fromJson(call(network, "POST", base + "/api/subscribe", R"({"plan":"monthly"})", bearer))
                .object()["url"]
                .toString();
        call(network, "POST", page + "/pay", {}, {});
        return bearer;
    }

    QProcess process;
    QString base;
    QByteArray key;
};
