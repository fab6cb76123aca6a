// The yardstick for the tray application's start: an empty Qt Widgets program that shows one
// window and quits. Once its event loop has run with the window shown it appends "shown" to the
// file named by EMPTY_QT_WINDOW_LOG (as keyvane appends "initialised" to its automation log), so
// both starts are timed up to the same kind of point.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 240);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        if (const char* path = std::getenv("EMPTY_QT_WINDOW_LOG")) {
            if (FILE* f = std::fopen(path, "a")) {
                std::fputs("shown\n", f);
                std::fclose(f);
            }
        }
        app.quit();
    });
    return QApplication::exec();
}
