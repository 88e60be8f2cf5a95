// The yardstick for the program's start: a bare Qt window of a given size that
// shows one label, so that it loads fonts as the program does, and nothing else.
// Usage: vel_bare_window WIDTH HEIGHT

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 245;
    const int height = argc > 2 ? std::atoi(argv[2]) : 333;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QLabel label(QStringLiteral("Project total work time:"), &window);
    label.move(4, 4);
    window.setFixedSize(width, height);
    window.show();
    return app.exec();
}
