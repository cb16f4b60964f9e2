#include "LaunchFeedback.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The protocol's text for `startupId`, quoted where the id needs it.
QByteArray removeMessage(const QByteArray &startupId)
{
    QByteArray value = startupId;
    if (value.contains(' ') || value.contains('"') || value.contains('\\'))
        value = '"' + value.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return "remove: ID=" + value;
}

}

LaunchFeedback LaunchFeedback::fromEnvironment()
{
    return LaunchFeedback(qgetenv("DESKTOP_STARTUP_ID"));
}

void LaunchFeedback::complete()
{
    const QByteArray startupId = std::exchange(m_startupId, {});
    if (startupId.isEmpty())
        return;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // The messages name a window of their sender; an unmapped one of our own does.
    const Window sender = XCreateSimpleWindow(display, root, -100, -100, 1, 1, 0, 0, 0);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);

    // The text with its terminating NUL, twenty bytes a message.
    const QByteArray message = removeMessage(startupId);
    const qsizetype length = message.size() + 1;
    for (qsizetype offset = 0; offset < length; offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, message.constData() + offset, std::min<qsizetype>(20, length - offset));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
    XSync(display, False);
    XCloseDisplay(display);
}
