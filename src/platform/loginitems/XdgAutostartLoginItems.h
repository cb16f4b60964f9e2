#pragma once

#include "LoginItems.h"

#include <QString>
#include <QStringList>

// Login items as freedesktop.org autostart entries: registering writes "<id>.desktop" into the
// user's autostart folder, unregistering removes it.
class XdgAutostartLoginItems : public LoginItems
{
public:
    struct Entry {
        QString id;       // the desktop file name, without ".desktop"
        QString name;
        QString icon;
        QStringList command; // the program and its arguments
    };

    XdgAutostartLoginItems(QString autostartDirectory, Entry entry);

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart by default).
    static QString userAutostartDirectory();

    bool registerMainApp() override;
    bool unregisterMainApp() override;

    QString entryPath() const;
    // The entry's text, as written.
    QString entryText() const;
    // `command` as the value of an Exec key: arguments quoted where they must be, "%" doubled,
    // and the value's own backslash escapes applied.
    static QString execValue(const QStringList &command);

private:
    QString m_directory;
    Entry m_entry;
};
