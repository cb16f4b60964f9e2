/*
 * Keeps sessions in the desktop's Secret Service through QtKeychain, with a FileSessionStorage in
 * the given folder as fallback. Once a keychain read or write fails for any reason other than a
 * missing entry, m_usingFallback is set and later reads and writes go to the file for the rest of
 * the object's life. A read that finds nothing in the keychain looks in the file and, while the
 * keychain still works, moves the value over and deletes the file copy.
 */
#include "SecretServiceSessionStorage.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <qt6keychain/keychain.h>

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

// Runs a keychain job to its end and gives its error.
QCoro::Task<QKeychain::Error> run(QKeychain::Job &job)
{
    // The job is a local in the caller's frame, so it must not delete itself; the co_await waits
    // on its finished signal.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never the plain-text settings file
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

}

SecretServiceSessionStorage::SecretServiceSessionStorage(QString service, FileSessionStorage fallback)
    : m_service(std::move(service)), m_fallback(std::move(fallback))
{
}

bool SecretServiceSessionStorage::secretServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface *names = bus.interface();
    // A service registered now, or one that D-Bus can start on demand, counts as answering.
    if (names->isServiceRegistered(secretServiceName).value())
        return true;
    return names->activatableServiceNames().value().contains(secretServiceName);
}

std::unique_ptr<SessionStorage> SecretServiceSessionStorage::forDesktop(const QString &service, const QString &folder)
{
    // The bus is probed once here; a service that fails later is handled by the fallback inside
    // the object.
    if (secretServiceAnswers())
        return std::make_unique<SecretServiceSessionStorage>(service, FileSessionStorage(folder));
    return std::make_unique<FileSessionStorage>(folder);
}

QCoro::Task<std::optional<QByteArray>> SecretServiceSessionStorage::read(QString key)
{
    if (!m_usingFallback) {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        const QKeychain::Error error = co_await run(job);
        if (error == QKeychain::NoError)
            co_return job.binaryData();
        // Only a real failure switches; a missing entry keeps the keychain and goes on to look for
        // an older file copy.
        if (error != QKeychain::EntryNotFound)
            m_usingFallback = true;
    }
    const std::optional<QByteArray> fromFile = m_fallback.readNow(key);
    if (fromFile && !m_usingFallback) {
        // This write may itself fail and switch to the fallback, in which case the file copy stays
        // as the only one.
        co_await write(key, *fromFile);
        if (!m_usingFallback)
            m_fallback.removeNow(key);
    }
    co_return fromFile;
}

QCoro::Task<> SecretServiceSessionStorage::write(QString key, QByteArray value)
{
    if (!m_usingFallback) {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setBinaryData(value);
        if (co_await run(job) == QKeychain::NoError)
            co_return;
        m_usingFallback = true;
    }
    m_fallback.writeNow(key, value);
}

QCoro::Task<bool> SecretServiceSessionStorage::remove(QString key)
{
    // Both places: a copy may sit in the file from before the service failed.
    const bool removedFromFile = m_fallback.removeNow(key);
    if (m_usingFallback)
        co_return removedFromFile;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    // True only when both places are clear; an entry already absent in either counts as removed.
    co_return removedFromFile && (error == QKeychain::NoError || error == QKeychain::EntryNotFound);
}

QString SecretServiceSessionStorage::description() const
{
    return m_usingFallback ? m_fallback.description() + QStringLiteral(" (the Secret Service failed)")
                           : QStringLiteral("Secret Service (%1)").arg(m_service);
}
