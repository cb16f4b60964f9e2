/*
 * Wraps QSaveFile so a failed write blocks the commit: m_failed records any short write, and
 * commit refuses while it is set. The static write runs open, write and commit, stops at the first
 * fault and prefixes the path.
 */
#include "AtomicFile.h"

AtomicFile::AtomicFile(const QString &path) : m_file(path) {}

std::optional<QString> AtomicFile::open()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return m_file.errorString();
    return std::nullopt;
}

std::optional<QString> AtomicFile::write(const QByteArray &bytes)
{
    // A short count, not only -1, counts as a fault.
    if (m_file.write(bytes) == bytes.size())
        return std::nullopt;
    m_failed = true;
    return m_file.errorString();
}

std::optional<QString> AtomicFile::commit()
{
    if (m_failed)
        return QStringLiteral("an earlier write failed");
    if (!m_file.commit())
        return m_file.errorString();
    return std::nullopt;
}

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    std::optional<QString> fault = file.open();
    if (!fault)
        fault = file.write(bytes);
    if (!fault)
        fault = file.commit();
    if (fault)
        return path + QStringLiteral(": ") + *fault;
    return std::nullopt;
}
