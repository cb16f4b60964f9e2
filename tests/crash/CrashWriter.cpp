#include "CrashTargets.h"

#include <QCoreApplication>

#include <cstdio>

// Writes one target's files over and over until it is killed:
//   CrashWriter <target> <folder>
// and says "ready" on its standard output once it has loaded what the folder held.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const std::unique_ptr<CrashTarget> target = arguments.size() == 3 ? CrashTarget::named(arguments[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: CrashWriter <%s> <folder>\n", qPrintable(CrashTarget::names().join(u'|')));
        return 2;
    }
    return target->writeUntilKilled(arguments[2], [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
}
