#include "LaunchArguments.h"

#include <QCommandLineParser>

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    const QCommandLineOption actionOption(QStringLiteral("action"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption backgroundOption(QStringLiteral("background"));
    const QCommandLineOption selfTestOption(QStringLiteral("self-test"));
    QCommandLineParser parser;
    parser.addOptions({helpOption, versionOption, actionOption, backgroundOption, selfTestOption});

    LaunchArguments parsed;
    if (!parser.parse(arguments))
        parsed.error = parser.errorText();
    parsed.help = parser.isSet(helpOption);
    parsed.version = parser.isSet(versionOption);
    parsed.background = parser.isSet(backgroundOption);
    parsed.selfTest = parser.isSet(selfTestOption);
    if (parser.isSet(actionOption))
        parsed.action = parser.value(actionOption);
    parsed.links = parser.positionalArguments();
    return parsed;
}

QString LaunchArguments::usage()
{
    // Laid out as help2man reads it: the manual page is made from this text.
    return QStringLiteral(
        "Usage: zarnova [OPTION]... [LINK]...\n"
        "Browse and buy wallpapers from the Zarnova store, and set the ones you own as the desktop picture.\n"
        "One instance runs in a session: a later start hands its links and actions to it and exits.\n"
        "\n"
        "  LINK            A zarnova:// link to open, such as the sign-in e-mail's.\n"
        "\n"
        "Options:\n"
        "  --action NAME   Run a quick action in the running app, or without a window when none runs,\n"
        "                  and tell its outcome in a notification: \"lucky\" sets a random wallpaper\n"
        "                  you own, \"previous\" puts back the desktop pictures from before the last\n"
        "                  change to every workspace.\n"
        "  --background    Start in the tray without the main window, as at login.\n"
        "  -h, --help      Show this text.\n"
        "  --version       Show the version.\n"
        "\n"
        "Exit status: 0 when done, 1 when the app could not start, 2 on wrong usage.\n");
}
