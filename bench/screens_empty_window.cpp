// The baseline for the app's start-up and idle memory: an empty Qt Quick window of the same size,
// shown and painted once. Prints a line at its first painted frame; then idles until killed.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>

#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Empty"));
    view.resize(1100, 720);
    view.setColor(Qt::white);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        static bool reported = false;
        if (!reported) {
            reported = true;
            std::printf("first frame: %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
        }
    });
    view.show();
    return app.exec();
}
