#pragma once

#include "CommandRunner.h"
#include "DesktopBackend.h"

#include <memory>

// LXDE: pcmanfm draws the desktop; "pcmanfm --set-wallpaper" hands the picture to the running
// one, which keeps it in its profile's desktop-items-0.conf. The file is read back: a picture the
// desktop did not take is never reported as set.
class LxdeBackend : public DesktopBackend
{
public:
    // configHome: where pcmanfm's profiles live ("$XDG_CONFIG_HOME").
    LxdeBackend(std::shared_ptr<CommandRunner> runner, QString configHome);

    QString name() const override { return QStringLiteral("LXDE"); }
    WorkspacePictures workspacePictures() const override { return WorkspacePictures::oneForEveryWorkspace; }
    std::optional<QString> setPicture(const Display &display, const QString &imageFile) override;
    std::optional<QString> picture(const Display &display) const override;

    // The settings of the profile LXDE's session starts the desktop with ("LXDE"), or of the
    // default profile where only that one exists.
    QString settingsFile() const;

private:
    std::shared_ptr<CommandRunner> m_runner;
    QString m_configHome;
};
