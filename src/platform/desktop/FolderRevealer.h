#pragma once

#include "SessionBus.h"

#include <QString>
#include <QUrl>

#include <functional>

// How a folder was shown.
enum class RevealMethod { fileManager, parentFolder, failed };

// Shows a folder selected in the desktop's file manager (org.freedesktop.FileManager1 ShowItems);
// where no file manager answers, opens the folder's parent instead.
class FolderRevealer
{
public:
    // Opens a folder the way the desktop opens links; false when nothing handled it.
    using OpenURL = std::function<bool(const QUrl &)>;

    FolderRevealer(SessionBus &bus, OpenURL openURL);

    RevealMethod reveal(const QString &folder);

private:
    SessionBus &m_bus;
    OpenURL m_openURL;
};
