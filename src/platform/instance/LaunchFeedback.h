#pragma once

#include <QByteArray>

#include <utility>

// The desktop's feedback for one start from a launcher (a busy cursor, a spinning task-bar
// entry), which the X11 startup-notification protocol ties to an id handed over in
// DESKTOP_STARTUP_ID. Mapping a window ends it, and Qt does that for the windows it shows; a
// start that shows none (a desktop action run in the background, a start handed to the running
// instance) must end it here, or it lasts until the desktop gives up on it.
class LaunchFeedback
{
public:
    explicit LaunchFeedback(QByteArray startupId = {}) : m_startupId(std::move(startupId)) {}

    // This start's id. Read it before the GUI application object exists: on X11 Qt takes the
    // variable out of the environment.
    static LaunchFeedback fromEnvironment();

    QByteArray startupId() const { return m_startupId; }

    // Tells the desktop this start is done ("remove: ID=…" on the root window). Nothing happens
    // without an id or an X display; a second call sends nothing more.
    void complete();

private:
    QByteArray m_startupId;
};
