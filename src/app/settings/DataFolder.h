#pragma once

#include <QObject>
#include <QString>

// The folder that keeps the cart, the stored session and the originals. When it cannot be made
// (an unusable home, a read-only disk) the app keeps working in memory; the start says so once in
// the log, and the account tab shows `notice` for as long as the app runs.
class DataFolder : public QObject
{
    Q_OBJECT
    // Empty when the folder is usable.
    Q_PROPERTY(QString notice READ notice CONSTANT)

public:
    // Makes the folder at once, or logs why it cannot.
    explicit DataFolder(const QString &path, QObject *parent = nullptr);

    bool isUsable() const { return m_notice.isEmpty(); }
    QString notice() const { return m_notice; }

    static inline const QString noticeText = QStringLiteral(
        "Nothing can be saved on this computer: the folder %1 cannot be created (%2). Your cart and "
        "sign-in last only until you quit.");

private:
    QString m_notice;
};
