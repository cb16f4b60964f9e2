#pragma once

#include "DesktopBackend.h"
#include "SessionBus.h"

#include <memory>

// LXQt: pcmanfm-qt draws the desktop and keeps its picture in its profile's settings.conf. The
// running desktop is handed the picture over the session bus (it saves its settings then), and
// the file is read back: a picture it did not take is never reported as set.
class LxqtBackend : public DesktopBackend
{
public:
    // configHome: where pcmanfm-qt's profiles live ("$XDG_CONFIG_HOME").
    LxqtBackend(std::shared_ptr<SessionBus> bus, QString configHome);

    QString name() const override { return QStringLiteral("LXQt"); }
    WorkspacePictures workspacePictures() const override { return WorkspacePictures::oneForEveryWorkspace; }
    std::optional<QString> setPicture(const Display &display, const QString &imageFile) override;
    std::optional<QString> picture(const Display &display) const override;

    // The settings of the profile LXQt's session starts the desktop with ("lxqt"), or of the
    // default profile where only that one exists.
    QString settingsFile() const;

private:
    std::shared_ptr<SessionBus> m_bus;
    QString m_configHome;
};
