/*
 * Reads the desktop entry template at DESKTOP_ENTRY_TEMPLATE into groups of keys and checks it
 * against DesktopActions. The Actions key must list the action names, and each name needs a
 * "Desktop Action" group whose Name is the action's title and whose Exec passes that name to
 * --action. It also checks that fromName rejects an empty name, a case variant and a title.
 */
#include "DesktopActions.h"

#include <QFile>
#include <QHash>
#include <QTest>

// The desktop entry declares exactly the actions the app runs, with the panel's titles and a
// command that names them.
class DesktopActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void entryDeclaresTheAppsActions();
    void unknownNamesAreNoActions_data();
    void unknownNamesAreNoActions();
};

namespace {

// "[group]" → key → value, as written (no locale keys in this entry).
using EntryGroups = QHash<QString, QHash<QString, QString>>;

// Keys before any group header go under the empty group name. Lines starting with '#' are skipped,
// as are lines whose '=' comes first. A later duplicate key overwrites the earlier one. An
// unreadable file yields an empty map, which the first check reports.
EntryGroups readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    EntryGroups groups;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(u'='); equals > 0 && !line.startsWith(u'#'))
            groups[group].insert(line.left(equals), line.mid(equals + 1));
    }
    return groups;
}

}

void DesktopActionsTest::entryDeclaresTheAppsActions()
{
    const EntryGroups entry = readEntry(QStringLiteral(DESKTOP_ENTRY_TEMPLATE));
    QVERIFY2(!entry.isEmpty(), DESKTOP_ENTRY_TEMPLATE);
    // The names are joined with ';' and end with a trailing ';': names a and b give "a;b;".
    QCOMPARE(entry.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Actions")),
             DesktopActions::names().join(u';') + u';');
    for (const QString &name : DesktopActions::names()) {
        const auto action = DesktopActions::fromName(name);
        QVERIFY(action);
        const auto group = entry.value(QStringLiteral("Desktop Action ") + name);
        QCOMPARE(group.value(QStringLiteral("Name")), DesktopActions::title(*action));
        // @ZN_EXEC@ stays unexpanded because the template is read, not an installed entry.
        QCOMPARE(group.value(QStringLiteral("Exec")), QStringLiteral("@ZN_EXEC@ --action ") + name);
    }
}

void DesktopActionsTest::unknownNamesAreNoActions_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("other case") << QStringLiteral("Lucky");
    QTest::newRow("title") << QStringLiteral("I’m Feeling Lucky");
}

void DesktopActionsTest::unknownNamesAreNoActions()
{
    QFETCH(QString, name);
    QVERIFY(!DesktopActions::fromName(name));
}

QTEST_GUILESS_MAIN(DesktopActionsTest)
#include "DesktopActionsTest.moc"
