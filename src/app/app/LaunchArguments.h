#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one start of the app was asked for on its command line: the links a launcher passed
// (the desktop entry's %u), one of the desktop entry's actions ("--action NAME"), a start at
// login that stays in the tray ("--background"), the headless self-test, the help text or the
// version.
struct LaunchArguments {
    QStringList links;
    std::optional<QString> action;
    bool background = false;
    bool selfTest = false;
    bool help = false;
    bool version = false;
    // Why the command line cannot be followed (an unknown option, "--action" without a name);
    // the app then says so and exits with status 2.
    std::optional<QString> error;

    // `arguments` as the application reports them, the program first. Before the application
    // object exists Qt's own options (-platform, -style, …) are still among them and count as
    // unknown here: only help and version are to be trusted then.
    static LaunchArguments parse(const QStringList &arguments);
    // What "--help" prints; the manual page is made from it.
    static QString usage();
};
