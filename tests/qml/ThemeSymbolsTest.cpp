#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ZarnovaPlugin)

// Every symbol name written in a view must have a glyph in the Theme's map, and every glyph
// of the map must exist in the icon font: otherwise a screen shows a blank or a wrong picture.
class ThemeSymbolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyNamedSymbolIsMapped_data();
    void everyNamedSymbolIsMapped();
    void everyGlyphIsInTheIconFont();

private:
    QVariantMap m_symbols;
    QString m_iconFont;
};

void ThemeSymbolsTest::initTestCase()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    qmlRegisterModule("Zarnova.Services", 1, 0);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Zarnova\nQtObject { property var symbols: Theme.symbols; "
                      "property string font: Theme.iconFont }",
                      QUrl());
    std::unique_ptr<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    m_symbols = probe->property("symbols").toMap();
    m_iconFont = probe->property("font").toString();
    QVERIFY(!m_symbols.isEmpty());
}

// Symbol names are string literals on lines that set a property whose name mentions a symbol,
// or arguments of Theme.symbol(), up to the end of the statement; operands of comparisons are not names.
void ThemeSymbolsTest::everyNamedSymbolIsMapped_data()
{
    QTest::addColumn<QString>("name");
    static const QRegularExpression symbolLine(QStringLiteral(R"re((?:[sS]ymbol\w*\s*:|Theme\.symbol\()([^;]*))re"));
    static const QRegularExpression literal(QStringLiteral(R"re((?<!==\s)"([a-z0-9.]+)")re"));
    QDirIterator it(QStringLiteral(":/Zarnova"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int found = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("/Theme.qml")))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        int lineNumber = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++lineNumber;
            const auto match = symbolLine.match(line);
            if (!match.hasMatch())
                continue;
            auto literals = literal.globalMatch(match.captured(1));
            while (literals.hasNext()) {
                const QString name = literals.next().captured(1);
                QTest::addRow("%s:%d %s", qPrintable(path.section(u'/', -1)), lineNumber, qPrintable(name)) << name;
                ++found;
            }
        }
    }
    QVERIFY(found > 0);
}

void ThemeSymbolsTest::everyNamedSymbolIsMapped()
{
    QFETCH(QString, name);
    QVERIFY2(m_symbols.contains(name), qPrintable(QStringLiteral("no glyph for \"%1\"").arg(name)));
}

void ThemeSymbolsTest::everyGlyphIsInTheIconFont()
{
    QFont font(m_iconFont);
    const QRawFont raw = QRawFont::fromFont(font);
    QCOMPARE(raw.familyName(), m_iconFont);
    for (auto it = m_symbols.cbegin(); it != m_symbols.cend(); ++it) {
        const QString glyph = it.value().toString();
        QCOMPARE(glyph.size(), 1);
        QVERIFY2(raw.supportsCharacter(glyph.at(0)), qPrintable(it.key()));
    }
}

QTEST_MAIN(ThemeSymbolsTest)
#include "ThemeSymbolsTest.moc"
