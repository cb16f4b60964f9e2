#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one start of the app was asked for on its command line: the links a launcher passed
// (the desktop entry's %u), one of the desktop entry's actions ("--action NAME"), a start at
// login that stays in the tray ("--background"), the headless self-test, or the help text.
struct LaunchArguments {
    QStringList links;
    // Present with "--action", empty when its name is missing.
    std::optional<QString> action;
    bool background = false;
    bool selfTest = false;
    bool help = false;

    // `arguments` as the application reports them, the program first; Qt's own options are
    // already gone. Other options are ignored.
    static LaunchArguments parse(const QStringList &arguments);
    // What "--help" prints; the manual page is made from it.
    static QString usage();
};
