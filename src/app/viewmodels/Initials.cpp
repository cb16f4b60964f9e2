/*
 * Derives avatar initials from the part of an email address before "@". There are two variants,
 * which differ in how they treat missing letters.
 */
#include "Initials.h"

#include <QStringList>

namespace {

// The first two letters of `text`, upper-cased; empty when it has none.
QString firstTwoLetters(const QString &text)
{
    QString letters;
    for (const QChar c : text) {
        // Non-letters such as digits and dots are skipped, so "j.doe" gives "JD".
        if (c.isLetter())
            letters.append(c);
        if (letters.size() == 2)
            break;
    }
    return letters.toUpper();
}

}

std::optional<QString> initials(const std::optional<QString> &email)
{
    if (!email)
        return std::nullopt;
    // An empty address, or one made only of "@", gives no pieces and so no initials.
    const QStringList pieces = email->split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString letters = firstTwoLetters(pieces.first());
    if (letters.isEmpty())
        return std::nullopt;
    return letters;
}

QString settingsInitials(const QString &email)
{
    // section takes the text before the first "@" even when it is empty, so "@example.com" gives
    // "?".
    const QString letters = firstTwoLetters(email.section(u'@', 0, 0));
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}
