#include "ProcessCommandRunner.h"

#include <QProcess>

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace {

// The locale that decides a program's character set: LC_ALL, then LC_CTYPE, then LANG, as the C
// library reads them (an empty value counts as unset).
QString characterLocale(const QProcessEnvironment &environment)
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString value = environment.value(QLatin1String(variable));
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

// Asks the C library, so a UTF-8 name the system has no data for counts as what it falls back to.
bool isUtf8Locale(const QString &name)
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, name.toLocal8Bit().constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

} // namespace

ProcessCommandRunner::ProcessCommandRunner(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

QProcessEnvironment ProcessCommandRunner::childEnvironment(QProcessEnvironment session)
{
    if (!isUtf8Locale(characterLocale(session)))
        session.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return session;
}

CommandOutput ProcessCommandRunner::run(const QString &program, const QStringList &arguments)
{
    CommandOutput output;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(childEnvironment(QProcessEnvironment::systemEnvironment()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        output.launchError = process.errorString();
        return output;
    }
    output.launched = true;
    // A desktop service that hangs must not hang a wallpaper apply forever.
    if (!process.waitForFinished(int(m_timeout.count()))) {
        process.kill();
        process.waitForFinished();
        output.standardError = program.toUtf8() + " did not finish within "
                               + QByteArray::number(qlonglong(m_timeout.count() / 1000)) + " s";
        return output;
    }
    output.standardOutput = process.readAllStandardOutput();
    output.standardError = process.readAllStandardError();
    if (process.exitStatus() == QProcess::CrashExit) {
        if (output.standardError.trimmed().isEmpty())
            output.standardError = program.toUtf8() + " crashed";
        return output;
    }
    output.exitStatus = process.exitCode();
    return output;
}
