#pragma once

#include "WorkspacePicturesWriter.h"
#include "XfceBackdrop.h"
#include "XfconfChannel.h"

// All Spaces on XFCE: the picture on every workspace of every monitor xfdesktop knows, or, where
// its workspaces share one picture, on the workspace that picture comes from.
class XfceWorkspacesWriter : public WorkspacePicturesWriter
{
public:
    XfceWorkspacesWriter(XfconfChannel &channel, const XfceBackdrop::Hints &hints);

    WallpaperWriterSupport support() override;
    QByteArray savedValues(const QList<Display> &displays) override;
    int write(const QList<Display> &displays, const QString &imageFile) override;
    bool shows(const QList<Display> &displays, const QString &imageFile) override;
    void restore(const QByteArray &savedValues) override;

private:
    XfceBackdrop layout() const;
    XfconfChannel::Settings current(const XfconfChannel::Settings &properties, const XfceBackdrop &layout) const;

    XfconfChannel &m_channel;
    const XfceBackdrop::Hints &m_hints;
};
