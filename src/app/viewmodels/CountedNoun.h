#pragma once

#include <QString>

// "1 wallpaper", "0 wallpapers", "3 packs": the count with its noun in agreement. The nouns the
// screens count all take a plain "s".
QString countedNoun(qint64 count, const QString &singularNoun);
