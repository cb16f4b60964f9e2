#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An archive that could not be unpacked. Shown to the user as the one fixed sentence of the
// "zn.download" domain, or, when the disk refused, as the system's own reason; the detail, with
// its own code, is for the log.
class ArchiveError : public std::exception
{
public:
    // Never 0: the codes say which rule the archive broke.
    enum class Reason {
        unreadable = 1,   // not a zip, truncated or damaged
        unsafeEntry = 2,  // an absolute path, "..", an unreadable or duplicate name
        tooLarge = 3,     // over the size or compression-ratio bound
        writeFailed = 4,  // the disk refused (full, read-only, ...)
    };

    static inline const QString domain = QStringLiteral("zn.download");
    static inline const QString expandFailed = QStringLiteral("Failed to expand download");

    ArchiveError(Reason reason, const QString &detail, const QString &systemReason = {})
        : m_reason(reason), m_detail(detail), m_systemReason(systemReason), m_what(expandFailed.toUtf8())
    {
    }

    Reason reason() const { return m_reason; }
    int code() const { return int(m_reason); }
    QString description() const { return expandFailed; }
    QString detail() const { return m_detail; }
    // How the system refused a write ("No space left on device"); empty for other reasons.
    QString systemReason() const { return m_systemReason; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Reason m_reason;
    QString m_detail;
    QString m_systemReason;
    QByteArray m_what;
};
