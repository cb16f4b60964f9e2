/*
 * Formats a byte count by dividing by 1000 until the rounded value is below 1000, using each
 * unit's fixed number of decimals, then drops trailing zeros.
 */
#include "ByteCountFormatter.h"

#include <array>
#include <cmath>

namespace ByteCountFormatter {

namespace {

struct Unit {
    const char *name;
    int fractionDigits;
};

constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// `value` rounded half away from zero to `digits` decimals.
double rounded(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

QString number(double value, int digits, const QLocale &locale)
{
    QString text = locale.toString(value, 'f', digits);
    if (digits > 0) {
        // Turns "2.50" into "2.5" and "3.0" into "3"; the decimal point stops the loop, so zeros
        // in the whole part are kept.
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}

}

QString fileStyle(qint64 bytes, const QLocale &locale)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const double magnitude = std::abs(double(bytes));
    if (magnitude < 1000)
        return locale.toString(bytes) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    // For example, 1,234,567 bytes is 1234.567 KB, which rounds to 1235 and moves on; 1.234567 MB
    // rounds to one decimal as 1.2, shown as "1.2 MB".
    double value = double(bytes) / 1000;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit &unit = units[i];
        const double shown = rounded(value, unit.fractionDigits);
        // 999,999 bytes round to 1,000 KB: that is 1 MB.
        if (std::abs(shown) < 1000 || i + 1 == units.size())
            return number(shown, unit.fractionDigits, locale) + u' ' + QLatin1String(unit.name);
        value /= 1000;
    }
    // The last unit always returns, and the largest qint64 is about 9.22 EB, so the loop never
    // runs out.
    Q_UNREACHABLE();
}

}
