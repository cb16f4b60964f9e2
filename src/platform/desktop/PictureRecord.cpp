/*
 * Stores picture records by section in one JSON file. Each named section holds a string-to-string
 * map of files and an optional pixmap number. update reads the whole file, lets the caller change
 * one section, and writes the whole root back through AtomicFile, so the other sections are kept.
 * One process-wide mutex serializes every read and update across all PictureRecord objects,
 * whatever file they name.
 */
#include "PictureRecord.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex recordMutex;

QJsonObject readRoot(const QString &filePath)
{
    QFile file(filePath);
    // A missing or unreadable file gives an empty root, and so does unparseable JSON, so read()
    // then returns an empty Section.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

PictureRecord::Section sectionFrom(const QJsonObject &object)
{
    PictureRecord::Section section;
    const QJsonObject files = object.value(QLatin1String("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        section.files.insert(it.key(), it.value().toString());
    // The pixmap is stored as a decimal string, because a JSON number would be a double and lose
    // 64-bit precision. A missing or non-numeric value reads as 0.
    section.pixmap = object.value(QLatin1String("pixmap")).toString().toULongLong();
    return section;
}

QJsonObject objectFrom(const PictureRecord::Section &section)
{
    QJsonObject files;
    for (auto it = section.files.begin(); it != section.files.end(); ++it)
        files.insert(it.key(), it.value());
    QJsonObject object{{QLatin1String("files"), files}};
    // 0 means no pixmap, so it is left out and reads back as 0.
    if (section.pixmap != 0)
        object.insert(QLatin1String("pixmap"), QString::number(section.pixmap));
    return object;
}

} // namespace

PictureRecord::PictureRecord(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString PictureRecord::defaultFilePath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or relative XDG_STATE_HOME is ignored, e.g. unset gives $HOME/.local/state.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/Zarnova/desktop-pictures.json");
}

PictureRecord::Section PictureRecord::read(const QString &section) const
{
    QMutexLocker lock(&recordMutex);
    return sectionFrom(readRoot(m_filePath).value(section).toObject());
}

std::optional<QString> PictureRecord::update(const QString &section, const std::function<void(Section &)> &change)
{
    QMutexLocker lock(&recordMutex);
    QJsonObject root = readRoot(m_filePath);
    Section value = sectionFrom(root.value(section).toObject());
    // change runs with the lock held; it must not call read or update, because the non-recursive
    // mutex would deadlock.
    change(value);
    root.insert(section, objectFrom(value));

    // If the folder cannot be made, nothing is written and the changed section is lost.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return QStringLiteral("cannot create the folder of ") + m_filePath;
    return AtomicFile::write(m_filePath, QJsonDocument(root).toJson());
}
