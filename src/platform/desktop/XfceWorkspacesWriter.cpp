/*
 * Sets, checks, saves and restores the picture settings of the workspaces the backdrop layout
 * yields, through the channel it shares with XfceBackend. Each public call reads the layout again
 * with fresh workspace hints and builds the wanted settings with pictureSettings. It reads the
 * current values of those settings and hands both lists to the channel's change. Errors are thrown
 * as WallpaperError, except in support, which reports them, and shows, which answers false. The
 * saved record is JSON naming the kind and the channel, with each property's type and value, and
 * null for an absent property.
 */
#include "XfceWorkspacesWriter.h"

#include "WallpaperError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString recordKind = QStringLiteral("xfconf");
// Only these types may appear in a restored record; any other entry makes restore refuse the whole
// backup.
const QStringList restorableTypes{QStringLiteral("int"), QStringLiteral("string")};

QString xfconfFailure(const QString &error)
{
    return QStringLiteral("XFCE's settings: ") + error;
}

} // namespace

XfceWorkspacesWriter::XfceWorkspacesWriter(XfconfChannel &channel, const XfceBackdrop::Hints &hints)
    : m_channel(channel)
    , m_hints(hints)
{
}

XfceBackdrop XfceWorkspacesWriter::layout() const
{
    XfceBackdrop backdrop;
    if (auto error = XfceBackdrop::read(m_channel, m_hints(), &backdrop))
        throw WallpaperError::applyFailed(xfconfFailure(*error));
    return backdrop;
}

XfconfChannel::Settings XfceWorkspacesWriter::current(const XfconfChannel::Settings &properties,
                                                      const XfceBackdrop &backdrop) const
{
    XfconfChannel::Settings values;
    if (auto error = m_channel.readSettings(properties, backdrop.existing(), &values))
        throw WallpaperError::applyFailed(xfconfFailure(*error));
    return values;
}

WallpaperWriterSupport XfceWorkspacesWriter::support()
{
    XfceBackdrop backdrop;
    if (auto error = XfceBackdrop::read(m_channel, m_hints(), &backdrop))
        return WallpaperWriterSupport::unsupported(xfconfFailure(*error));
    return WallpaperWriterSupport::supported();
}

QByteArray XfceWorkspacesWriter::savedValues(const QList<Display> &displays)
{
    const XfceBackdrop backdrop = layout();
    QJsonArray settings;
    for (const XfconfChannel::Setting &setting :
         current(XfceBackdrop::pictureSettings(backdrop.everyWorkspace(displays), {}), backdrop)) {
        settings.append(QJsonObject{{QStringLiteral("property"), setting.property},
                                    {QStringLiteral("type"), setting.type},
                                    {QStringLiteral("value"), setting.value ? QJsonValue(*setting.value) : QJsonValue()}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), recordKind},
                                     {QStringLiteral("channel"), XfceBackdrop::channelName},
                                     {QStringLiteral("settings"), settings}})
        .toJson();
}

int XfceWorkspacesWriter::write(const QList<Display> &displays, const QString &imageFile)
{
    const XfceBackdrop backdrop = layout();
    const QStringList workspaces = backdrop.everyWorkspace(displays);
    // With no workspace nothing would be written, so the call fails instead of answering zero.
    if (workspaces.isEmpty())
        throw WallpaperError::applyFailed(QStringLiteral("XFCE shows no workspace to set"));
    const XfconfChannel::Settings next = XfceBackdrop::pictureSettings(workspaces, imageFile);
    if (auto error = m_channel.change(current(next, backdrop), next))
        throw WallpaperError::applyFailed(xfconfFailure(*error));
    // The count is of workspace folders, so a single shared picture counts as 1.
    return int(workspaces.size());
}

bool XfceWorkspacesWriter::shows(const QList<Display> &displays, const QString &imageFile)
{
    try {
        const XfceBackdrop backdrop = layout();
        const XfconfChannel::Settings wanted = XfceBackdrop::pictureSettings(backdrop.everyWorkspace(displays), imageFile);
        // An empty wanted list would compare equal to its empty reading, so it is refused. The
        // types are copied from wanted, so only the values can differ.
        return !wanted.isEmpty() && current(wanted, backdrop) == wanted;
    } catch (const WallpaperError &) {
        // A layout or read error counts as not shown.
        return false;
    }
}

void XfceWorkspacesWriter::restore(const QByteArray &savedValues)
{
    // Malformed JSON gives an empty object, whose missing kind fails the check below.
    const QJsonObject record = QJsonDocument::fromJson(savedValues).object();
    if (record.value(QStringLiteral("kind")).toString() != recordKind
        || record.value(QStringLiteral("channel")).toString() != XfceBackdrop::channelName)
        throw WallpaperError::applyFailed(QStringLiteral("the backup does not hold XFCE's settings"));
    XfconfChannel::Settings saved;
    for (const QJsonValue &entry : record.value(QStringLiteral("settings")).toArray()) {
        const QJsonObject setting = entry.toObject();
        const QJsonValue value = setting.value(QStringLiteral("value"));
        // A non-string value, such as the null saved for an absent property, restores as absent,
        // so that property is removed.
        saved.append({setting.value(QStringLiteral("property")).toString(),
                      setting.value(QStringLiteral("type")).toString(),
                      value.isString() ? std::optional<QString>(value.toString()) : std::nullopt});
        // Only what this writer saves is put back, whatever else a damaged file says.
        if (!saved.last().property.startsWith(QLatin1String("/backdrop/"))
            || !restorableTypes.contains(saved.last().type))
            throw WallpaperError::applyFailed(QStringLiteral("the backup does not hold XFCE's settings"));
    }
    // The current values come from a fresh layout, so each write knows whether it must create, set
    // or remove its property.
    if (auto error = m_channel.change(current(saved, layout()), saved))
        throw WallpaperError::applyFailed(xfconfFailure(*error));
}
