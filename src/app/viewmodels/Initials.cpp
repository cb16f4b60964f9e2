#include "Initials.h"

#include <QStringList>

std::optional<QString> initials(const std::optional<QString> &email)
{
    if (!email)
        return std::nullopt;
    const QStringList pieces = email->split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString letters;
    for (const QChar c : pieces.first()) {
        if (c.isLetter())
            letters.append(c);
        if (letters.size() == 2)
            break;
    }
    if (letters.isEmpty())
        return std::nullopt;
    return letters.toUpper();
}
