/*
 * Builds zip files for tests with libarchive, taking each entry's path, type, content and
 * permission bits exactly as given. Archives an extractor must refuse are made as easily as
 * ordinary ones. writeZip returns false if opening, any header or data write, or closing failed.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

// One entry of a hand-made test archive.
struct ZipEntry {
    enum class Type { file, folder, symlink };
    QString path;
    QByteArray content;  // for a symlink: its target
    Type type = Type::file;
    // Written into the entry as is, including set-uid bits, so tests can check the extractor
    // ignores them.
    int mode = 0644;
};

// Writes a deflated zip holding exactly the given entries, whatever their paths say.
inline bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // Deflate keeps highly compressible content small inside the archive.
    archive_write_set_options(writer, "zip:compression=deflate");
    bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ZipEntry &item : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.path.toUtf8().constData());
        switch (item.type) {
        case ZipEntry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case ZipEntry::Type::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ZipEntry::Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.constData());
            break;
        }
        archive_entry_set_perm(entry, item.mode);
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        // Folders, symlinks and empty files get a header only.
        if (item.type == ZipEntry::Type::file && !item.content.isEmpty())
            ok = ok && archive_write_data(writer, item.content.constData(), item.content.size()) == item.content.size();
        archive_entry_free(entry);
    }
    // Close runs even after a failure, so the handle is always released; its result still counts
    // toward ok.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}
