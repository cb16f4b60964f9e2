/*
 * Parses one start's command line into LaunchArguments in a single pass and supplies the help
 * text. Flags set booleans, "--action" takes its name either as "--action=NAME" or from the
 * following argument, any argument not starting with "-" is kept as a link, and other dash
 * arguments are dropped.
 */
#include "LaunchArguments.h"

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    static const QString actionOption = QStringLiteral("--action");
    static const QString actionPrefix = actionOption + u'=';
    LaunchArguments parsed;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            parsed.help = true;
        else if (argument == QLatin1String("--self-test"))
            parsed.selfTest = true;
        else if (argument == QLatin1String("--background"))
            parsed.background = true;
        else if (argument == actionOption)
            // The name is the next argument, never a link.
            parsed.action = i + 1 < arguments.size() ? arguments.at(++i) : QString();
        else if (argument.startsWith(actionPrefix))
            parsed.action = argument.mid(actionPrefix.size());
        else if (!argument.startsWith(u'-'))
            parsed.links << argument;
    }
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
        "  -h, --help      Show this text.\n");
}
