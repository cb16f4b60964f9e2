#include "FileSessionStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

FileSessionStorage::FileSessionStorage(QString folder) : m_folder(std::move(folder)) {}

QString FileSessionStorage::pathFor(const QString &key) const
{
    return QDir(m_folder).filePath(key + QStringLiteral(".json"));
}

std::optional<QByteArray> FileSessionStorage::readNow(const QString &key) const
{
    QFile file(pathFor(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool FileSessionStorage::writeNow(const QString &key, const QByteArray &value) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    // QTemporaryFile creates its file 0600, so the value is never readable by others, not even
    // for a moment; the rename replaces the old file in one step.
    QTemporaryFile file(QDir(m_folder).filePath(QStringLiteral(".session-XXXXXX")));
    if (!file.open() || file.write(value) != value.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(pathFor(key)).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

void FileSessionStorage::removeNow(const QString &key) const
{
    QFile::remove(pathFor(key));
}

QCoro::Task<std::optional<QByteArray>> FileSessionStorage::read(QString key)
{
    co_return readNow(key);
}

QCoro::Task<> FileSessionStorage::write(QString key, QByteArray value)
{
    writeNow(key, value);
    co_return;
}

QCoro::Task<> FileSessionStorage::remove(QString key)
{
    removeNow(key);
    co_return;
}

QString FileSessionStorage::description() const
{
    return QStringLiteral("file in %1").arg(m_folder);
}
