/*
 * Sets and reads the wallpaper by running the gsettings tool through an injected CommandRunner.
 * The keys for each desktop come from a Keys preset. setPicture first reads every key it will
 * change, then writes them through changeAllOrNothing, which restores the read values in reverse
 * order if a write fails. Values cross the command line as GVariant text: gvariantString quotes
 * strings for writing and parseGVariantString unquotes printed values. The display argument is
 * ignored, since one picture serves every display.
 */
#include "GSettingsBackend.h"

namespace {
const QString gsettings = QStringLiteral("gsettings");
}

GSettingsBackend::Keys GSettingsBackend::gnomeKeys()
{
    // Since dark mode GNOME shows picture-uri-dark under a dark style: set both.
    return {QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
            QStringLiteral("picture-uri-dark"), Keys::Value::fileUri, QStringLiteral("picture-options")};
}

GSettingsBackend::Keys GSettingsBackend::cinnamonKeys()
{
    return {QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), {},
            Keys::Value::fileUri, QStringLiteral("picture-options")};
}

GSettingsBackend::Keys GSettingsBackend::mateKeys()
{
    return {QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), {},
            Keys::Value::plainPath, QStringLiteral("picture-options")};
}

GSettingsBackend::GSettingsBackend(QString name, Keys keys, std::shared_ptr<CommandRunner> runner)
    : m_name(std::move(name))
    , m_keys(std::move(keys))
    , m_runner(std::move(runner))
{
}

std::optional<QString> GSettingsBackend::setPicture(const Display &, const QString &imageFile)
{
    const QString value = gvariantString(m_keys.value == Keys::Value::fileUri ? fileUri(imageFile) : imageFile);
    // Writes run in this order: picture, dark picture when the preset has one, then the options
    // key. A failure at the options key puts back both pictures.
    QList<std::pair<QString, QString>> next{{m_keys.pictureKey, value}};
    if (!m_keys.darkPictureKey.isEmpty())
        next.append({m_keys.darkPictureKey, value});
    next.append({m_keys.optionsKey, gvariantString(QStringLiteral("zoom"))});

    // What the keys hold now, in GVariant text, so a failure part-way can put it back.
    QStringList previous;
    // Any failed read returns before anything is written, so previous ends with one entry per key
    // in next, in the same order.
    for (const auto &[key, text] : std::as_const(next)) {
        const CommandOutput output = m_runner->run(gsettings, {QStringLiteral("get"), m_keys.schema, key});
        if (auto error = output.failure(gsettings))
            return error;
        // Kept as gsettings printed it, which is already GVariant text, so set can write it back
        // unchanged.
        previous.append(QString::fromUtf8(output.standardOutput).trimmed());
    }
    return changeAllOrNothing(
        next.size(), [&](qsizetype i) { return set(next[i].first, next[i].second); },
        [&](qsizetype i) -> std::optional<QString> {
            // The error names the key, so the combined text shows which value stayed changed.
            if (auto failure = set(next[i].first, previous[i]))
                return QStringLiteral("could not put back %1: %2").arg(next[i].first, *failure);
            return std::nullopt;
        });
}

std::optional<QString> GSettingsBackend::picture(const Display &) const
{
    const CommandOutput output = m_runner->run(gsettings, {QStringLiteral("get"), m_keys.schema, shownPictureKey()});
    // A failed command, output that is not a quoted string, and an empty string all count as no
    // picture.
    if (output.failure(gsettings))
        return std::nullopt;
    const auto value = parseGVariantString(QString::fromUtf8(output.standardOutput).trimmed());
    if (!value || value->isEmpty())
        return std::nullopt;
    // For URI presets, a URI that is invalid or not a local file also gives no picture.
    return m_keys.value == Keys::Value::fileUri ? localFileFromUri(*value) : value;
}

QString GSettingsBackend::shownPictureKey() const
{
    if (m_keys.darkPictureKey.isEmpty())
        return m_keys.pictureKey;
    const CommandOutput style = m_runner->run(
        gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")});
    // Any failure to read or parse color-scheme falls back to the light key.
    const bool dark = !style.failure(gsettings)
                      && parseGVariantString(QString::fromUtf8(style.standardOutput).trimmed())
                             == QLatin1String("prefer-dark");
    return dark ? m_keys.darkPictureKey : m_keys.pictureKey;
}

std::optional<QString> GSettingsBackend::set(const QString &key, const QString &gvariantText)
{
    return m_runner->run(gsettings, {QStringLiteral("set"), m_keys.schema, key, gvariantText}).failure(gsettings);
}

QString GSettingsBackend::gvariantString(const QString &text)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            quoted += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c.unicode() < 0x20)
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

std::optional<QString> GSettingsBackend::parseGVariantString(const QString &printed)
{
    // Either quote style is accepted, and the same quote must close the text.
    if (printed.size() < 2)
        return std::nullopt;
    const QChar quote = printed.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || printed.back() != quote)
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < printed.size() - 1; ++i) {
        const QChar c = printed.at(i);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        // A backslash just before the closing quote has nothing to escape.
        if (++i >= printed.size() - 1)
            return std::nullopt;
        const QChar escaped = printed.at(i);
        switch (escaped.unicode()) {
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 'a': text += QChar(0x07); break;
        case 'b': text += QChar(0x08); break;
        case 'f': text += QChar(0x0c); break;
        case 'v': text += QChar(0x0b); break;
        case 'u':
        case 'U': {
            const int digits = escaped == QLatin1Char('u') ? 4 : 8;
            bool ok = false;
            const char32_t code = printed.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok || i + digits > printed.size() - 2)
                return std::nullopt;
            text += QString::fromUcs4(&code, 1);
            i += digits;
            break;
        }
        default: text += escaped;
        }
    }
    return text;
}
