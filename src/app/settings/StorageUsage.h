#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

// The storage tab's figures: the bytes the downloaded originals take, and removing them all.
// `size` is 0 until the first reading.
class StorageUsage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY sizeChanged)

public:
    using Measure = std::function<QCoro::Task<qint64>()>;
    using Purge = std::function<void()>;

    // `purge` throws on failure (FileSystemError or any std::exception).
    StorageUsage(Measure measure, Purge purge, QObject *parent = nullptr);

    qint64 size() const { return m_size; }
    QString sizeText() const;
    bool canRemove() const { return m_size != 0; }

    // Reads the size again; a reading started later always wins over an earlier one still running.
    Q_INVOKABLE void refresh();
    QCoro::Task<> refreshed();
    // Removes every original, logs a failure, then reads the size again either way.
    Q_INVOKABLE void removeDownloadedOriginals();
    QCoro::Task<> removedDownloadedOriginals();

signals:
    void sizeChanged();

private:
    Measure m_measure;
    Purge m_purge;
    qint64 m_size = 0;
    quint64 m_readings = 0;
};
