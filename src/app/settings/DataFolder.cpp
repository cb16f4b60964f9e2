/*
 * Creates the data folder and any missing parents, then checks that files can be written and
 * opened in it. On failure it logs once and stores a notice naming the path and the system's
 * reason; a usable folder leaves the notice empty.
 */
#include "DataFolder.h"

#include "Log.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

DataFolder::DataFolder(const QString &path, QObject *parent) : QObject(parent)
{
    const QByteArray local = QFile::encodeName(path);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(local.toStdString()), error);
    // A folder that exists but takes no files (a read-only disk, another owner) is as unusable.
    if (!error && ::access(local.constData(), W_OK | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error)
        return;
    const QString reason = QString::fromLocal8Bit(error.message());
    m_notice = noticeText.arg(path, reason);
    qCCritical(Log::app, "data folder unusable, keeping everything in memory: %s: %s", qUtf8Printable(path),
               qUtf8Printable(reason));
}
