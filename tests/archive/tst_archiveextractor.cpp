/*
 * Each test writes an archive with writeZip into a fresh sandbox that is also the working
 * directory. It runs ArchiveExtractor with wall as the target and compares the whole sandbox
 * listing against what is expected. wall holds old.jpg before every test, so each row also shows
 * whether existing files survive. Accepted archives add their files under wall. Refused ones must
 * throw ArchiveError with the expected reason and leave the listing untouched. The umask rows read
 * back permission bits with stat.
 */
#include "ArchiveError.h"
#include "ArchiveExtractor.h"
#include "ZipWriter.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Unpacks hand-made archives, hostile ones included, into a folder inside a sandbox and checks
// what lands where: inside the folder only the expected files, outside it nothing at all.
class ArchiveExtractorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unpacks_data();
    void unpacks();
    void refuses_data();
    void refuses();
    void picturesTakeTheUmaskNotTheArchiveMode_data();
    void picturesTakeTheUmaskNotTheArchiveMode();
    void replacesSameNamedFiles();
    void removesStagingLeftOverByAnInterruptedRun();

private:
    QString archivePath() const { return m_sandbox->filePath(QStringLiteral("download.zip")); }
    QString folder() const { return m_sandbox->filePath(QStringLiteral("wall")); }
    // Every path below the sandbox, relative to it, folders marked with a trailing slash.
    QStringList sandboxContent() const;

    std::unique_ptr<QTemporaryDir> m_sandbox;
};

Q_DECLARE_METATYPE(QList<ZipEntry>)
Q_DECLARE_METATYPE(ArchiveError::Reason)

namespace {
// The fixed seed 7 gives the same bytes on every run, and random bytes barely compress.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}
}

void ArchiveExtractorTest::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sandbox->isValid());
    // Anything made relative to the working directory shows in the sandbox's content.
    QVERIFY(QDir::setCurrent(m_sandbox->path()));
    QVERIFY(QDir().mkpath(folder()));
    // A file already in the target, to show whether it is kept or replaced.
    QFile old(folder() + QStringLiteral("/old.jpg"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
}

QStringList ArchiveExtractorTest::sandboxContent() const
{
    QStringList paths;
    QDirIterator it(m_sandbox->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Relative paths with a slash marking folders, so anything created outside wall also shows
        // up by name.
        paths << QDir(m_sandbox->path()).relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
    }
    // The archive itself is left out of the comparison.
    paths.removeAll(QStringLiteral("download.zip"));
    // Sorted so directory iteration order does not matter; the expected lists below are written in
    // the same order.
    paths.sort();
    return paths;
}

void ArchiveExtractorTest::unpacks_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<QStringList>("expected");

    using T = ZipEntry::Type;
    QTest::newRow("landscape and portrait")
        << QList<ZipEntry>{{"a.jpg", "land"}, {"a-2.jpg", "port"}}
        << QStringList{"wall/", "wall/a-2.jpg", "wall/a.jpg", "wall/old.jpg"};
    QTest::newRow("no image") << QList<ZipEntry>{{"readme.txt", "hi"}}
                              << QStringList{"wall/", "wall/old.jpg", "wall/readme.txt"};
    QTest::newRow("subfolder and dot parts")
        << QList<ZipEntry>{{"sub/", {}, T::folder}, {"./sub//b.jpg", "b"}}
        << QStringList{"wall/", "wall/old.jpg", "wall/sub/", "wall/sub/b.jpg"};
    QTest::newRow("symlink to a file is skipped")
        << QList<ZipEntry>{{"link.jpg", "/etc/passwd", T::symlink}, {"a.jpg", "land"}}
        << QStringList{"wall/", "wall/a.jpg", "wall/old.jpg"};
    QTest::newRow("file behind a skipped folder symlink stays inside")
        << QList<ZipEntry>{{"dir", "..", T::symlink}, {"dir/a.jpg", "land"}}
        << QStringList{"wall/", "wall/dir/", "wall/dir/a.jpg", "wall/old.jpg"};
    QTest::newRow("names starting with a colon")
        << QList<ZipEntry>{{":pics/", {}, T::folder}, {":pics/a.jpg", "a"}, {":b/c.jpg", "c"}}
        << QStringList{"wall/", "wall/:b/", "wall/:b/c.jpg", "wall/:pics/", "wall/:pics/a.jpg", "wall/old.jpg"};
    QTest::newRow("UTF-8 name") << QList<ZipEntry>{{QStringLiteral("Été.jpg"), "e"}}
                                << QStringList{"wall/", "wall/old.jpg", QStringLiteral("wall/Été.jpg")};
    QTest::newRow("compressible file within the allowance")
        << QList<ZipEntry>{{"flat.png", QByteArray(512 * 1024, '\0')}}
        << QStringList{"wall/", "wall/flat.png", "wall/old.jpg"};
}

void ArchiveExtractorTest::unpacks()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QStringList, expected);
    QVERIFY(writeZip(archivePath(), entries));

    // The same limits as in refuses, so accepted and refused sizes can be compared directly.
    ArchiveExtractor(ExtractionLimits{1 << 20, 10, 1 << 20}).extract(archivePath(), folder());

    QCOMPARE(sandboxContent(), expected);
    // Each file entry is read back where it landed; cleanPath turns ./sub//b.jpg into sub/b.jpg.
    // Entries that did not land fail to open and are skipped.
    for (const ZipEntry &entry : entries) {
        QFile file(folder() + u'/' + QDir::cleanPath(entry.path));
        if (entry.type == ZipEntry::Type::file && file.open(QIODevice::ReadOnly))
            QCOMPARE(file.readAll(), entry.content);
    }
}

void ArchiveExtractorTest::refuses_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<QByteArray>("rawArchive");  // replaces the archive when set
    QTest::addColumn<ArchiveError::Reason>("reason");

    using R = ArchiveError::Reason;
    const QByteArray none;
    // The valid a.jpg ahead of the bad entry shows that refusal leaves nothing behind, even from
    // entries already read.
    QTest::newRow("zip-slip") << QList<ZipEntry>{{"a.jpg", "land"}, {"../evil.jpg", "x"}} << none << R::unsafeEntry;
    QTest::newRow("zip-slip inside a path") << QList<ZipEntry>{{"pics/../../evil.jpg", "x"}} << none << R::unsafeEntry;
    QTest::newRow("absolute path") << QList<ZipEntry>{{"a.jpg", "land"}, {"/tmp/zn-evil.jpg", "x"}} << none
                                   << R::unsafeEntry;
    // A repeated name is refused rather than letting the second entry overwrite the first.
    QTest::newRow("duplicate name") << QList<ZipEntry>{{"a.jpg", "one"}, {"a.jpg", "two"}} << none << R::unsafeEntry;
    // 8 << 20 is 8,388,608 zero bytes in a single entry.
    QTest::newRow("bomb: ratio") << QList<ZipEntry>{{"a.jpg", QByteArray(8 << 20, '\0')}} << none << R::tooLarge;
    // 600 << 10 is 614,400 random bytes per entry, 1,228,800 together. Each entry alone is under 1
    // << 20 = 1,048,576.
    QTest::newRow("bomb: total") << QList<ZipEntry>{{"a.jpg", randomBytes(600 << 10)}, {"b.jpg", randomBytes(600 << 10)}}
                                 << none << R::tooLarge;
    QTest::newRow("not a zip") << QList<ZipEntry>{} << QByteArray("<html>Not here</html>") << R::unreadable;
    QTest::newRow("truncated") << QList<ZipEntry>{{"a.jpg", randomBytes(200 << 10)}} << QByteArray("half")
                               << R::unreadable;
}

void ArchiveExtractorTest::refuses()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QByteArray, rawArchive);
    QFETCH(ArchiveError::Reason, reason);

    QVERIFY(writeZip(archivePath(), entries));
    // "half" is a marker, not content: the real archive is cut to half its length instead.
    if (rawArchive == "half") {
        QFile file(archivePath());
        QVERIFY(file.resize(file.size() / 2));
    } else if (!rawArchive.isEmpty()) {
        QFile file(archivePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rawArchive);
    }

    try {
        ArchiveExtractor(ExtractionLimits{1 << 20, 10, 1 << 20}).extract(archivePath(), folder());
        // Reached only if extract returned normally.
        QFAIL("the archive was accepted");
    } catch (const ArchiveError &error) {
        QCOMPARE(error.reason(), reason);
        QCOMPARE(ArchiveError::domain, QStringLiteral("zn.download"));
        QVERIFY(error.code() != 0);
        // Whatever the reason, the message is the same fixed text.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Failed to expand download"));
    }
    // After any refusal the sandbox holds exactly what init made.
    QCOMPARE(sandboxContent(), (QStringList{"wall/", "wall/old.jpg"}));
    // The absolute-path row must not have written to that path either.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/zn-evil.jpg")));
}

void ArchiveExtractorTest::picturesTakeTheUmaskNotTheArchiveMode_data()
{
    QTest::addColumn<int>("entryMode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("expected");
    // Whatever mode the entry carries, the file gets 0666 less the umask: 022 gives 0644 and 077
    // gives 0600.
    QTest::newRow("set-uid, everyone writes and runs") << 04777 << 022 << 0644;
    QTest::newRow("set-uid and set-gid") << 06755 << 022 << 0644;
    QTest::newRow("no bits at all") << 0 << 022 << 0644;
    QTest::newRow("read-only for the owner") << 0400 << 022 << 0644;
    QTest::newRow("private umask") << 0777 << 077 << 0600;
}

void ArchiveExtractorTest::picturesTakeTheUmaskNotTheArchiveMode()
{
    QFETCH(int, entryMode);
    QFETCH(int, umask);
    QFETCH(int, expected);
    QVERIFY(writeZip(archivePath(), {{"a.jpg", "land", ZipEntry::Type::file, entryMode}}));
    // umask is process-wide, so it is set just around extract and restored right after.
    const mode_t previous = ::umask(mode_t(umask));
    ArchiveExtractor().extract(archivePath(), folder());
    ::umask(previous);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder() + "/a.jpg").constData(), &info), 0);
    // The 07777 mask keeps set-uid, set-gid and sticky bits in the comparison, so any that
    // survived would show.
    QCOMPARE(int(info.st_mode & 07777), expected);
}

void ArchiveExtractorTest::replacesSameNamedFiles()
{
    // The archive's old.jpg must replace the one init wrote.
    QVERIFY(writeZip(archivePath(), {{"old.jpg", "new"}}));
    ArchiveExtractor().extract(archivePath(), folder());
    QFile file(folder() + QStringLiteral("/old.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
}

void ArchiveExtractorTest::removesStagingLeftOverByAnInterruptedRun()
{
    // A folder beside wall holding a partial a.jpg, which the extractor must treat as leftover
    // staging.
    const QString leftover = m_sandbox->filePath(QStringLiteral(".wall.unpacking-abc123"));
    QVERIFY(QDir().mkpath(leftover));
    QFile half(leftover + QStringLiteral("/a.jpg"));
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.close();
    QVERIFY(writeZip(archivePath(), {{"a.jpg", "land"}}));

    ArchiveExtractor().extract(archivePath(), folder());

    // The leftover folder is gone, and only the new a.jpg has joined old.jpg.
    QCOMPARE(sandboxContent(), (QStringList{"wall/", "wall/a.jpg", "wall/old.jpg"}));
}

QTEST_GUILESS_MAIN(ArchiveExtractorTest)
#include "tst_archiveextractor.moc"
