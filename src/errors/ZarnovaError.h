#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of our own errors: the sentence that describes the failure and its kind, so that a
// catch site decides by kind and shows description() instead of reading what().
class ZarnovaError : public std::exception
{
public:
    enum class Kind {
        transport,         // no complete answer: refused, dropped, cut short, timed out, cancelled
        server,            // an answer outside 2xx, or a refusal the server or a link spelled out
        unreadableAnswer,  // a 2xx answer without what the call needs
        notSignedIn,       // a call that needs a session, made without one
        invalidInput,      // refused before anything was sent: an identifier that cannot be one
        auth,              // a sign-in link or stored session that cannot be used
        archive,           // an original that cannot be unpacked
        fileSystem,        // a folder or file the system refused
        wallpaper,         // the wallpaper engine's own failures
    };

    Kind kind() const { return m_kind; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    ZarnovaError(Kind kind, const QString &description)
        : m_kind(kind), m_description(description), m_what(description.toUtf8())
    {
    }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_what;
};
