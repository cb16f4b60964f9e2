#include "FileSessionStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {
const QString temporaryPrefix = QStringLiteral(".session-");
}

FileSessionStorage::FileSessionStorage(QString folder) : m_folder(std::move(folder)) {}

void FileSessionStorage::removeLeftovers() const
{
    // A write killed before its rename leaves its temporary file, tokens and all; only one
    // instance of the application writes here, so any such file is an orphan.
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList({temporaryPrefix + u'*'}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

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
    removeLeftovers();
    // QTemporaryFile creates its file 0600, so the value is never readable by others, not even
    // for a moment; the rename replaces the old file in one step.
    QTemporaryFile file(QDir(m_folder).filePath(temporaryPrefix + QStringLiteral("XXXXXX")));
    if (!file.open() || file.write(value) != value.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(pathFor(key)).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

bool FileSessionStorage::removeNow(const QString &key) const
{
    const QString path = pathFor(key);
    const bool removed = QFile::remove(path) || (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    removeLeftovers();
    return removed;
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

QCoro::Task<bool> FileSessionStorage::remove(QString key)
{
    co_return removeNow(key);
}

QString FileSessionStorage::description() const
{
    return QStringLiteral("file in %1").arg(m_folder);
}
