#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <optional>

// A file replaced as a whole or not at all: written to a temporary file beside it that is renamed
// over it only when every byte reached the disk. Writes go straight to the system, unbuffered, so
// that a full disk or a quota fails the write that met it; a buffered QSaveFile in Qt 6.4 commits
// a file whose last flush failed, leaving it empty.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);

    // Each step gives the system's wording of its fault ("No space left on device"), or nothing.
    // Creates the temporary file, in the file's folder, which must exist.
    std::optional<QString> open();
    // Appends `bytes`. After a fault the file is never committed.
    std::optional<QString> write(const QByteArray &bytes);
    // Replaces the file with what was written. Without a commit the temporary file is removed
    // and the file keeps its previous content.
    std::optional<QString> commit();

    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const { return m_file.size(); }

    // open(), write() and commit() in one; the fault's text names the file.
    static std::optional<QString> write(const QString &path, const QByteArray &bytes);

private:
    QSaveFile m_file;
    bool m_failed = false;
};
