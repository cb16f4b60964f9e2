#!/usr/bin/python3
"""Listens on the accessibility bus the way a screen reader does, until it is terminated: registers
for the events a screen reader asks for (focus, state, children, text, selection, windows) and
reads a little of each event's source, as a screen reader reads what it announces. Once a client
has registered, the app sends these events for the rest of its life."""

import signal
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed",
    "object:children-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:visible-data-changed",
    "window:activate",
    "window:deactivate",
    "window:create",
    "window:destroy",
]


def announce(event):
    # The source may be gone by the time the event is read: a screen reader meets that too.
    try:
        source = event.source
        if source is not None:
            source.name
            source.getRole()
    except Exception:
        pass


def main():
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    pyatspi.Registry.registerEventListener(announce, *EVENTS)
    print("screen reader: listening", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
