#include "ui/WindowStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace vel {

QFont FormFont() {
    static const QFont font = [] {
        QFont f = QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))
                      ? QFont(QStringLiteral("MS Sans Serif"))
                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(11);
        return f;
    }();
    return font;
}

void ApplyFormStyle(QWidget* window) {
    window->setFont(FormFont());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - frame.width()) / 2,
                 area.y() + (area.height() - frame.height()) / 2);
}

}  // namespace vel
