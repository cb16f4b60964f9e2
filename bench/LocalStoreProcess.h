#pragma once

// What the benchmarks share: the local store as a child process, blocking HTTP calls, a signed-in
// member, and the kernel's memory figures.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

class QNetworkAccessManager;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// zn-localstore started with `arguments`; `base` and `key` once it listens.
struct LocalStoreProcess
{
    QProcess process;
    QString base;
    QByteArray key;

    bool start(const QStringList &arguments);
    ~LocalStoreProcess();
};

// One request, answered when it finishes; redirects are not followed.
QByteArray call(QNetworkAccessManager &network, const QByteArray &method, const QString &url, const QByteArray &body,
                const HeaderList &headers, int *status = nullptr);

// Signs `email` in through the store's outbox and pays for a monthly membership, so any original
// may be downloaded; the session's access token.
QByteArray signInMember(QNetworkAccessManager &network, const LocalStoreProcess &store, const QByteArray &email);

// A figure of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when unreadable.
qint64 procStatusKiB(qint64 pid, const char *field);
// Starts peak (VmHWM) tracking afresh for the process, so a later peak belongs to what follows.
void resetPeakMemory(qint64 pid);
