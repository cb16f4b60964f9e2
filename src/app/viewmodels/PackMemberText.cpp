/*
 * Turns a pack's member count into card and sheet text, giving no subtitle when no count is known.
 */
#include "PackMemberText.h"

QString packMemberText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 wallpaper") : QString::number(count) + QStringLiteral(" wallpapers");
}

std::optional<QString> packMemberSubtitle(std::optional<qsizetype> memberCount)
{
    if (!memberCount)
        return std::nullopt;
    return packMemberText(*memberCount);
}
