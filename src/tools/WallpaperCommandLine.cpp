/*
 * Parses the wallpaper tool's command line and runs one of three commands against the wallpaper
 * engine and platform, writing results to the out stream and problems to the err stream. run()
 * dispatches to set, undo or current, and each of these flushes what it wrote and returns the exit
 * status. Every wrong usage goes through usageFailure, which prints the problem followed by the
 * full usage text. Engine failures reach the user through failureOf, which turns the engine's two
 * error types into their descriptions.
 */
#include "WallpaperCommandLine.h"

#include "StoreFileError.h"
#include "WallpaperError.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The engine's failures in the words shown to the user.
template<typename Action>
std::optional<QString> failureOf(Action &&action)
{
    try {
        // Only WallpaperError and StoreFileError are caught; any other exception passes on to the
        // caller, and nullopt means the action finished.
        action();
    } catch (const WallpaperError &error) {
        return error.description();
    } catch (const StoreFileError &error) {
        return error.description();
    }
    return std::nullopt;
}

} // namespace

WallpaperCommandLine::WallpaperCommandLine(WallpaperEngine &engine, WallpaperPlatform &platform, QTextStream &out,
                                           QTextStream &err)
    : m_engine(engine)
    , m_platform(platform)
    , m_out(out)
    , m_err(err)
{
}

QString WallpaperCommandLine::usage()
{
    // Laid out as help2man reads it: the manual page is made from this text.
    return QStringLiteral(
        "Usage: zarnova-wallpaper set [--all-spaces] FILE\n"
        "  or:  zarnova-wallpaper undo\n"
        "  or:  zarnova-wallpaper current\n"
        "Set the desktop picture of every display, put back the one from before, or show it.\n"
        "\n"
        "Commands:\n"
        "  set FILE       Set the picture on the workspace each display shows now.\n"
        "  undo           Restore the desktops as they were before the last --all-spaces change.\n"
        "  current        Show the picture of each display.\n"
        "\n"
        "Options:\n"
        "  --all-spaces   With set: set it on every workspace of every display, with a backup to undo.\n"
        "  -h, --help     Show this text.\n"
        "\n"
        "Exit status:\n"
        "  0 when done, 1 when the desktop was not (or only partly) changed, 2 on wrong usage.\n");
}

WallpaperCommandLine::ExitStatus WallpaperCommandLine::run(const QStringList &arguments)
{
    // The first argument is the program's own name.
    QStringList words = arguments.mid(1);
    // Help is searched for among all the words, so it wins even after a command, an unknown option
    // or "--".
    if (words.contains(QLatin1String("--help")) || words.contains(QLatin1String("-h"))) {
        m_out << usage();
        m_out.flush();
        return succeeded;
    }
    if (words.isEmpty())
        return usageFailure(QStringLiteral("no command given"));

    const QString command = words.takeFirst();
    if (command == QLatin1String("set")) {
        bool allSpaces = false;
        bool optionsEnded = false;  // after "--" a file may be called "--all-spaces"
        QStringList files;
        for (const QString &word : std::as_const(words)) {
            // Only the first "--" ends the options; a second "--" after it is taken as a file
            // name.
            if (!optionsEnded && word == QLatin1String("--"))
                optionsEnded = true;
            else if (!optionsEnded && word == QLatin1String("--all-spaces"))
                allSpaces = true;
            else if (!optionsEnded && word.startsWith(QLatin1Char('-')))
                return usageFailure(QStringLiteral("unknown option ") + word);
            else
                files.append(word);
        }
        // Zero files and several files are both usage errors; e.g. set a.png b.png exits with
        // status 2.
        if (files.size() != 1)
            return usageFailure(QStringLiteral("set takes one picture file"));
        return set(files.first(), allSpaces);
    }
    // Extra words are checked before the command name, so "frob x" reports that frob takes no
    // arguments instead of reporting an unknown command.
    if (!words.isEmpty())
        return usageFailure(command + QStringLiteral(" takes no arguments"));
    if (command == QLatin1String("undo"))
        return undo();
    if (command == QLatin1String("current"))
        return current();
    return usageFailure(QStringLiteral("unknown command ") + command);
}

WallpaperCommandLine::ExitStatus WallpaperCommandLine::usageFailure(const QString &problem)
{
    m_err << "zarnova-wallpaper: " << problem << "\n\n" << usage();
    m_err.flush();
    return usageError;
}

WallpaperCommandLine::ExitStatus WallpaperCommandLine::set(const QString &file, bool allSpaces)
{
    // A relative path is resolved against the working directory before it becomes a file URL, so
    // the engine is always given an absolute location.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (allSpaces) {
        const AllSpacesOutcome outcome = m_engine.setAllSpaces(url);
        (outcome.didApply() ? m_out : m_err) << outcome.description() << '\n';
        m_out.flush();
        m_err.flush();
        return outcome.didApply() ? succeeded : failed;
    }

    ThisSpaceResult result;
    if (const auto failure = failureOf([&] { result = m_engine.setThisSpace(url); })) {
        m_err << "Couldn't set wallpaper: " << *failure << '\n';
        m_err.flush();
        return failed;
    }
    // A partial result still exits with 1, as the usage text says for a desktop that was only
    // partly changed.
    if (!result.isPartial()) {
        m_out << "Set for This Space.\n";
        m_out.flush();
        return succeeded;
    }
    m_err << "Set for This Space on " << result.appliedDisplays << " display(s); " << result.failures.size()
          << " display(s) failed.\n";
    for (const QString &failure : result.failures)
        m_err << "  " << failure << '\n';
    m_err.flush();
    return failed;
}

WallpaperCommandLine::ExitStatus WallpaperCommandLine::undo()
{
    if (const auto failure = failureOf([&] { m_engine.restorePreviousAllSpaces(); })) {
        m_err << "Couldn't undo: " << *failure << '\n';
        m_err.flush();
        return failed;
    }
    m_out << "Restored the previous wallpaper.\n";
    m_out.flush();
    return succeeded;
}

WallpaperCommandLine::ExitStatus WallpaperCommandLine::current()
{
    const QList<Display> displays = m_platform.displays();
    // An empty list is reported as having no connection to the window server.
    if (displays.isEmpty()) {
        m_err << "no displays (not connected to the window server)\n";
        m_err.flush();
        return failed;
    }
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const std::optional<QString> picture = m_platform.desktopImage(displays[i]);
        // Displays are numbered from 1 in the order the platform lists them, and a display whose
        // picture cannot be read shows "unknown".
        m_out << "display " << i + 1 << " (" << displays[i].name << "): "
              << picture.value_or(QStringLiteral("unknown")) << '\n';
    }
    m_out.flush();
    return succeeded;
}
