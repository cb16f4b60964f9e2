#pragma once

#include <QString>

#include <optional>

// The account avatar's letters: the first two letters of the address's local part, upper-cased;
// none without an address or when the local part has no letter.
std::optional<QString> initials(const std::optional<QString> &email);

// The settings window's account avatar: the first two letters of the text before the first "@"
// (all of it without one), upper-cased; "?" when that part has no letter.
QString settingsInitials(const QString &email);
