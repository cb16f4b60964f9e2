#include "LaunchArguments.h"

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    static const QString actionOption = QStringLiteral("--action");
    static const QString actionPrefix = actionOption + u'=';
    LaunchArguments parsed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--self-test"))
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
