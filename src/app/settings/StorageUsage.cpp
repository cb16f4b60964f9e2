/*
 * Keeps a byte size read from an injected measuring task and shows it as file-size text. Purging
 * calls the injected purge function and then measures again.
 */
#include "StorageUsage.h"

#include "ByteCountFormatter.h"
#include "FileSystemError.h"
#include "Log.h"

#include <QPointer>

#include <exception>

StorageUsage::StorageUsage(Measure measure, Purge purge, QObject *parent)
    : QObject(parent), m_measure(std::move(measure)), m_purge(std::move(purge))
{
}

QString StorageUsage::sizeText() const
{
    return ByteCountFormatter::fileStyle(m_size);
}

void StorageUsage::refresh()
{
    refreshed();
}

QCoro::Task<> StorageUsage::refreshed()
{
    // Each reading takes a number, and its result is applied only if no newer reading has started
    // since, so a slow old measurement cannot overwrite a newer one. A failed measurement keeps
    // the last size.
    const quint64 reading = ++m_readings;
    QPointer<StorageUsage> self(this);
    qint64 bytes = 0;
    try {
        QCoro::Task<qint64> measuring = m_measure();
        bytes = co_await measuring;
    } catch (const std::exception &error) {
        if (self)
            qCWarning(Log::downloads, "cache size failed: %s", error.what());
        co_return;
    }
    if (!self || reading != self->m_readings || bytes == self->m_size)
        co_return;
    self->m_size = bytes;
    emit self->sizeChanged();
}

void StorageUsage::removeDownloadedOriginals()
{
    removedDownloadedOriginals();
}

QCoro::Task<> StorageUsage::removedDownloadedOriginals()
{
    try {
        m_purge();
    } catch (const FileSystemError &error) {
        qCCritical(Log::downloads, "purge failed: %s", qUtf8Printable(error.description()));
    } catch (const std::exception &error) {
        qCCritical(Log::downloads, "purge failed: %s", error.what());
    }
    // Measures again even when purging threw, so the shown size follows whatever was actually
    // removed.
    QCoro::Task<> reading = refreshed();
    co_await reading;
}
