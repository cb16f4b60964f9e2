#pragma once

#include "StoreFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSqlDatabase>

// A JPEG of one colour, with an EXIF orientation when asked.
inline QByteArray jpeg(QSize size, QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(transformation);
    writer.write(image);
    return buffer.data();
}

// The fixture catalog, with real 800×450 images as the previews of w1 and w4 (w2's stays text).
inline bool seedWithImages(QSqlDatabase &db, const QString &storageRoot)
{
    if (!seedTestCatalog(db, storageRoot))
        return false;
    for (const char *id : {"w1", "w4"}) {
        QFile file(QDir(storageRoot).filePath(QStringLiteral("previews/%1/landscape.jpg").arg(QLatin1String(id))));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg(QSize(800, 450))) <= 0)
            return false;
    }
    return true;
}
