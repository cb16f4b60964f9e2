#pragma once

#include "CommandRunner.h"
#include "DesktopBackend.h"
#include "XfceBackdrop.h"
#include "XfceWorkspacesWriter.h"
#include "XfconfChannel.h"

#include <memory>

// XFCE: xfdesktop's pictures in xfconf, per monitor and workspace. This Space is the workspace
// xfdesktop shows on the display; All Spaces goes through the workspaces writer.
class XfceBackend : public DesktopBackend
{
public:
    XfceBackend(std::shared_ptr<CommandRunner> runner, XfceBackdrop::Hints hints);

    QString name() const override { return QStringLiteral("XFCE"); }
    WorkspacePictures workspacePictures() const override { return WorkspacePictures::onePerWorkspace; }
    // Sets image style and picture together: when one write fails the other is put back.
    std::optional<QString> setPicture(const Display &display, const QString &imageFile) override;
    std::optional<QString> picture(const Display &display) const override;
    WorkspacePicturesWriter *workspacePicturesWriter() override { return &m_writer; }

private:
    // The layout and the shown workspace's folder, or the reason neither can be had.
    std::optional<QString> shownWorkspace(const Display &display, XfceBackdrop *layout, QString *workspace) const;

    XfconfChannel m_channel;
    XfceBackdrop::Hints m_hints;
    XfceWorkspacesWriter m_writer;
};
