#pragma once

#include "ZarnovaError.h"

#include <QString>

// A folder that could not be made or a file that could not be written or moved, with the
// system's own wording.
class FileSystemError : public ZarnovaError
{
public:
    explicit FileSystemError(const QString &description) : ZarnovaError(Kind::fileSystem, description) {}
};
