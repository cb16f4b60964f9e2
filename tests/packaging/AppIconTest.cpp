#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTest>

// The icon built into the app, where windows and views find it, and drawable at the sizes the
// desktop asks for.
class AppIconTest : public QObject
{
    Q_OBJECT

private slots:
    void iconIsBuiltIn();
    void iconDraws_data();
    void iconDraws();
};

static const QString iconPath = QStringLiteral(":/icons/com.quenby.zarnova.svg");

void AppIconTest::iconIsBuiltIn()
{
    QVERIFY(QFile::exists(iconPath));
}

void AppIconTest::iconDraws_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("tray") << 22;
    QTest::newRow("about tab") << 128;
    QTest::newRow("large") << 512;
}

void AppIconTest::iconDraws()
{
    QFETCH(int, size);
    const QImage image = QIcon(iconPath).pixmap(size, size).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // The rounded square's colour at the centre's left edge, transparent in the corner.
    QCOMPARE(image.pixelColor(size / 8, size / 2).name(), QStringLiteral("#6b4eff"));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

QTEST_MAIN(AppIconTest)
#include "AppIconTest.moc"
