#pragma once

#include <QString>

#include <optional>

// "1 wallpaper", otherwise the count and " wallpapers" ("0 wallpapers" included).
QString packMemberText(qsizetype count);

// A pack card's subtitle: none when the pack has no membership entry at all.
std::optional<QString> packMemberSubtitle(std::optional<qsizetype> memberCount);
