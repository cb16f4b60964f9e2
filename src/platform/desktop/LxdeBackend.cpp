#include "LxdeBackend.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const QString pcmanfm = QStringLiteral("pcmanfm");

// A key of a GLib key file's group, with the key file's escapes undone.
std::optional<QString> keyFileValue(const QString &path, const QString &group, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup || line.section(QLatin1Char('='), 0, 0).trimmed() != key)
            continue;
        const QString raw = line.section(QLatin1Char('='), 1).trimmed();
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar escaped = raw[++i];
            value += escaped == QLatin1Char('s') ? QChar(u' ')
                     : escaped == QLatin1Char('n') ? QChar(u'\n')
                     : escaped == QLatin1Char('t') ? QChar(u'\t')
                     : escaped == QLatin1Char('r') ? QChar(u'\r')
                                                   : escaped;
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

LxdeBackend::LxdeBackend(std::shared_ptr<CommandRunner> runner, QString configHome)
    : m_runner(std::move(runner))
    , m_configHome(std::move(configHome))
{
}

QString LxdeBackend::settingsFile() const
{
    const QString lxde = m_configHome + QStringLiteral("/pcmanfm/LXDE/desktop-items-0.conf");
    const QString fallback = m_configHome + QStringLiteral("/pcmanfm/default/desktop-items-0.conf");
    return !QFileInfo::exists(lxde) && QFileInfo::exists(fallback) ? fallback : lxde;
}

std::optional<QString> LxdeBackend::setPicture(const Display &display, const QString &imageFile)
{
    // "crop" fills the screen and cuts what overflows. One word per option: a file name starting
    // with a dash cannot be read as another option.
    const CommandOutput output = m_runner->run(
        pcmanfm, {QStringLiteral("--set-wallpaper=") + imageFile, QStringLiteral("--wallpaper-mode=crop")});
    // Without a running desktop, pcmanfm starts one of its own that never exits: the time-out ends it.
    if (auto error = output.failure(pcmanfm))
        return QStringLiteral("LXDE's desktop (pcmanfm) did not answer: ") + *error;
    // The running pcmanfm takes the picture and saves its settings a moment after the command
    // returns.
    const QDeadlineTimer saved(std::chrono::seconds(3));
    while (picture(display) != imageFile && !saved.hasExpired())
        QThread::msleep(50);
    if (picture(display) != imageFile)
        return QStringLiteral("LXDE's desktop did not take the picture (%1 names another)").arg(settingsFile());
    return std::nullopt;
}

std::optional<QString> LxdeBackend::picture(const Display &) const
{
    const std::optional<QString> file = keyFileValue(settingsFile(), QStringLiteral("*"), QStringLiteral("wallpaper"));
    if (!file || file->isEmpty())
        return std::nullopt;
    return file;
}
