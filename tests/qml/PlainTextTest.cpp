#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Every Text and Label of the app's QML says textFormat: Text.PlainText. Left to guess, Qt takes
// text with tags for rich text: a wallpaper title from the store would render bold and red
// and fetch the images it names. Our own texts are plain too, so the rule has no exceptions.
class PlainTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsPlain_data();
    void everyTextIsPlain();

private:
    // The part of a block that is its own, nested blocks and strings left out.
    static QString ownPart(const QString &source, qsizetype open);
};

QString PlainTextTest::ownPart(const QString &source, qsizetype open)
{
    QString own;
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'"') {
            for (++i; i < source.size() && source.at(i) != u'"'; ++i)
                i += source.at(i) == u'\\' ? 1 : 0;
            continue;
        }
        if (c == u'/' && source.mid(i, 2) == QStringLiteral("//")) {
            i = source.indexOf(u'\n', i) - 1;
            continue;
        }
        if (c == u'{' && ++depth)
            continue;
        if (c == u'}' && --depth == 0)
            break;
        if (depth == 1)
            own.append(c);
    }
    return own;
}

void PlainTextTest::everyTextIsPlain_data()
{
    QTest::addColumn<QString>("block");
    const QRegularExpression opener(QStringLiteral(R"(\b(Text|Label)\s*\{)"));
    QDirIterator files(QStringLiteral(ZN_QML_DIR), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    int blocks = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = opener.globalMatch(source); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const int line = int(source.left(found.capturedStart()).count(u'\n')) + 1;
            const QString name = QStringLiteral("%1:%2").arg(path.mid(QStringLiteral(ZN_QML_DIR).size() + 1)).arg(line);
            QTest::newRow(qPrintable(name)) << ownPart(source, found.capturedEnd() - 1);
            ++blocks;
        }
    }
    QVERIFY(blocks > 50);
}

void PlainTextTest::everyTextIsPlain()
{
    QFETCH(QString, block);
    QVERIFY2(block.contains(QRegularExpression(QStringLiteral(R"(\btextFormat\s*:\s*Text\.PlainText\b)"))),
             "this Text or Label does not set textFormat: Text.PlainText");
}

QTEST_GUILESS_MAIN(PlainTextTest)
#include "PlainTextTest.moc"
