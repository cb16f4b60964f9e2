/*
 * Checks that AppCommands builds the settings window and the panel lazily through the factories
 * handed to setScenes. Each factory is a lambda that counts its calls and keeps the window it
 * makes in a test-owned unique_ptr, so the test can check visibility and that nothing is built
 * twice. A factory that returns nullptr is not cached as a result, so the next command tries it
 * again.
 */
#include "AppCommands.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The settings window and the panel cost nothing at start-up: each is made the first time a
// command asks for it, and only then.
class AppCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsWindowIsMadeOnFirstUseOnly();
    void panelIsMadeOnceAndToggles();
    void sceneThatFailedToLoadIsTriedAgain();

private:
    // A factory that makes a window into `made` and counts its calls.
    static AppCommands::SceneFactory counting(std::unique_ptr<QQuickWindow> &made, int &calls)
    {
        // The lambda holds references to the test's locals; commands is declared after them, so it
        // is destroyed first and never calls a dangling factory.
        return [&made, &calls] {
            ++calls;
            made = std::make_unique<QQuickWindow>();
            return made.get();
        };
    }
};

void AppCommandsTest::settingsWindowIsMadeOnFirstUseOnly()
{
    QQuickWindow mainWindow;
    std::unique_ptr<QQuickWindow> settings;
    std::unique_ptr<QQuickWindow> panel;
    int settingsMade = 0;
    int panelsMade = 0;
    AppCommands commands;
    commands.setScenes(&mainWindow, counting(settings, settingsMade), counting(panel, panelsMade));
    QCOMPARE(settingsMade, 0);
    QCOMPARE(panelsMade, 0);

    commands.openSettings();
    QCOMPARE(settingsMade, 1);
    QVERIFY(settings->isVisible());
    // Hiding and then opening again reuses the existing window and shows it, without calling the
    // factory a second time.
    settings->hide();
    commands.openSettings();
    QCOMPARE(settingsMade, 1);
    QVERIFY(settings->isVisible());
    QCOMPARE(panelsMade, 0);
}

void AppCommandsTest::panelIsMadeOnceAndToggles()
{
    QQuickWindow mainWindow;
    std::unique_ptr<QQuickWindow> settings;
    std::unique_ptr<QQuickWindow> panel;
    int settingsMade = 0;
    int panelsMade = 0;
    AppCommands commands;
    commands.setScenes(&mainWindow, counting(settings, settingsMade), counting(panel, panelsMade));

    // Each toggle at the same point flips visibility, while the panel is built only on the first
    // one.
    commands.togglePanel(QPoint(100, 100));
    QCOMPARE(panelsMade, 1);
    QVERIFY(panel->isVisible());
    commands.togglePanel(QPoint(100, 100));
    QVERIFY(!panel->isVisible());
    commands.togglePanel(QPoint(100, 100));
    QVERIFY(panel->isVisible());
    QCOMPARE(panelsMade, 1);
    QCOMPARE(settingsMade, 0);
}

void AppCommandsTest::sceneThatFailedToLoadIsTriedAgain()
{
    QQuickWindow mainWindow;
    std::unique_ptr<QQuickWindow> settings;
    int attempts = 0;
    AppCommands commands;
    commands.setScenes(
        &mainWindow,
        [&]() -> QQuickWindow * {
            // The first load fails by returning nullptr; later calls succeed.
            if (++attempts == 1)
                return nullptr;
            settings = std::make_unique<QQuickWindow>();
            return settings.get();
        },
        {});
    commands.openSettings();
    QCOMPARE(attempts, 1);
    commands.togglePanel(QPoint(0, 0));
    commands.openSettings();
    // The second openSettings calls the factory again instead of remembering the failure.
    QCOMPARE(attempts, 2);
    QVERIFY(settings && settings->isVisible());
}

// QTEST_MAIN rather than the GUI-less form, because QQuickWindow needs a GUI application object.
QTEST_MAIN(AppCommandsTest)
#include "AppCommandsTest.moc"
