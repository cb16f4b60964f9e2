/*
 * Adds "s" for any count except exactly 1, negatives included.
 */
#include "CountedNoun.h"

QString countedNoun(qint64 count, const QString &singularNoun)
{
    return QString::number(count) + QLatin1Char(' ') + singularNoun + (count == 1 ? QString() : QStringLiteral("s"));
}
