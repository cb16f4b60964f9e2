/*
 * Sets and reads the picture of the workspace xfdesktop shows on one display. Both paths first
 * read the backdrop layout through shownWorkspace. setPicture then reads the current values of the
 * same properties and hands old and new to the channel's change. picture reads only that
 * workspace's last-image.
 */
#include "XfceBackend.h"

XfceBackend::XfceBackend(std::shared_ptr<CommandRunner> runner, XfceBackdrop::Hints hints)
    : m_channel(std::move(runner), XfceBackdrop::channelName)
    , m_hints(std::move(hints))
    , m_writer(m_channel, m_hints)
{
}

std::optional<QString> XfceBackend::shownWorkspace(const Display &display, XfceBackdrop *layout,
                                                   QString *workspace) const
{
    if (auto error = XfceBackdrop::read(m_channel, m_hints(), layout))
        return error;
    const std::optional<QString> shown = layout->shownWorkspace(display.name);
    if (!shown)
        return QStringLiteral("cannot tell which XFCE workspace is showing");
    *workspace = *shown;
    return std::nullopt;
}

std::optional<QString> XfceBackend::setPicture(const Display &display, const QString &imageFile)
{
    XfceBackdrop layout;
    QString workspace;
    if (auto error = shownWorkspace(display, &layout, &workspace))
        return error;
    const XfconfChannel::Settings next = XfceBackdrop::pictureSettings({workspace}, imageFile);
    XfconfChannel::Settings previous;
    if (auto error = m_channel.readSettings(next, layout.existing(), &previous))
        return error;
    return m_channel.change(previous, next);
}

std::optional<QString> XfceBackend::picture(const Display &display) const
{
    XfceBackdrop layout;
    QString workspace;
    // Any failure to read the layout or find the workspace reads as no known picture, not as an
    // error.
    if (shownWorkspace(display, &layout, &workspace))
        return std::nullopt;
    QString image;
    const QString property = workspace + QStringLiteral("/last-image");
    if (!layout.existing().contains(property) || m_channel.read(property, &image) || image.isEmpty())
        return std::nullopt;
    return image;
}
