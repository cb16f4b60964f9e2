#pragma once

#include <QLocale>
#include <QString>

// Byte counts as a file manager shows file sizes: decimal units (1 KB = 1000 bytes), whole
// kilobytes, one decimal for megabytes and two above, trailing zeros dropped; nothing reads
// "Zero KB".
namespace ByteCountFormatter {

QString fileStyle(qint64 bytes, const QLocale &locale = QLocale());

}
