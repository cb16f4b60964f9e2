#pragma once

#include "ZarnovaError.h"

#include <QString>

// A file-system or parser failure around the wallpaper store, passed on with the system's wording.
class StoreFileError : public ZarnovaError
{
public:
    explicit StoreFileError(const QString &description) : ZarnovaError(Kind::fileSystem, description) {}
};
