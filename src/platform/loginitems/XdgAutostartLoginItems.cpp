/*
 * Turns an application entry into the text of a freedesktop.org autostart desktop file, and writes
 * or removes that file under a given folder. entryText builds the file from the Entry. Name, Icon
 * and TryExec pass through escapedValue, and the command passes through execValue, which applies
 * Exec-argument quoting, then percent doubling, then value escaping. registerMainApp creates the
 * folder first and then writes that text with one AtomicFile::write call. unregisterMainApp
 * deletes the same entryPath.
 */
#include "XdgAutostartLoginItems.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it stays one empty argument instead of vanishing when
    // the Exec line is split.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoted(const QString &argument)
{
    if (!needsQuotes(argument))
        return argument;
    QString text = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside double quotes only these four characters keep a meaning, so only they get a
        // backslash; e.g. a$b becomes "a\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            text += u'\\';
        text += c;
    }
    return text + u'"';
}

// The escapes of a desktop entry's string values, applied after the Exec quoting.
QString escapedValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

}

XdgAutostartLoginItems::XdgAutostartLoginItems(QString autostartDirectory, Entry entry)
    : m_directory(std::move(autostartDirectory)), m_entry(std::move(entry))
{
}

QString XdgAutostartLoginItems::userAutostartDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItems::entryPath() const
{
    return m_directory + u'/' + m_entry.id + QStringLiteral(".desktop");
}

QString XdgAutostartLoginItems::execValue(const QStringList &command)
{
    QStringList arguments;
    for (const QString &argument : command)
        arguments << quoted(argument).replace(u'%', QStringLiteral("%%"));
    // Escaping comes last, over the whole joined line, so the backslashes added by quoting are
    // doubled as well: the argument a\b is quoted to "a\\b" and written to the file as "a\\\\b".
    return escapedValue(arguments.join(u' '));
}

QString XdgAutostartLoginItems::entryText() const
{
    // TryExec makes the session skip the entry once the program is gone, e.g. uninstalled.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Icon=%2\n"
                          "TryExec=%3\n"
                          "Exec=%4\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(escapedValue(m_entry.name), escapedValue(m_entry.icon), escapedValue(m_entry.command.value(0)),
             execValue(m_entry.command));
}

bool XdgAutostartLoginItems::registerMainApp()
{
    // mkpath also succeeds when the folder already exists, so the first registration creates a
    // missing autostart folder.
    if (!QDir().mkpath(m_directory))
        return false;
    return !AtomicFile::write(entryPath(), entryText().toUtf8());
}

bool XdgAutostartLoginItems::unregisterMainApp()
{
    QFile file(entryPath());
    // Nothing to remove is what unregistering asks for; a folder in its place is not.
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink())
        return true;
    return file.remove();
}
