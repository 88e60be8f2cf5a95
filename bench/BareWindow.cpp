// The yardstick for the program's start: a bare Qt window of a given size that
// shows one label, so that it loads fonts as the program does, and nothing else.
// With a third word it is the yardstick for counting instead, Qt's own floor for
// a one-second tick:
//   tick-hidden  wakes for a one-second timer and does nothing, its window hidden;
//   tick-shown   sets the label's text once a second, its window shown.
// Usage: vel_bare_window WIDTH HEIGHT [tick-hidden|tick-shown]

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* tick = argc > 3 ? argv[3] : "";
    const bool hidden = std::strcmp(tick, "tick-hidden") == 0;
    const bool shown = std::strcmp(tick, "tick-shown") == 0;
    // The program draws without shared memory, which wakes it less for a repaint:
    // the floor is taken the same way.
    if (hidden || shown) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 245;
    const int height = argc > 2 ? std::atoi(argv[2]) : 333;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QLabel label(QStringLiteral("Project total work time:"), &window);
    label.move(4, 4);
    window.setFixedSize(width, height);
    window.show();

    QTimer timer;
    timer.setInterval(1000);
    timer.setTimerType(Qt::PreciseTimer);
    int seconds = 0;
    QObject::connect(&timer, &QTimer::timeout, &label, [&] {
        ++seconds;
        if (shown)
            label.setText(QStringLiteral("Current session length: 0h 0m %1s").arg(seconds % 60));
    });
    if (shown) label.resize(width - 8, label.height());  // room for the longer text
    if (hidden || shown) {
        // Shown first, as the program is before it goes to the tray.
        QTimer::singleShot(500, &window, [&] {
            if (hidden) window.hide();
            timer.start();
        });
    }
    return app.exec();
}
