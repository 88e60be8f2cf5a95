/*
 * Works out where a window may go: whether a remembered place still shows its title bar, and where
 * centring puts it. Nothing here moves a window; the answers are only returned. CentringAfterShow
 * is armed by Centred and disarmed by the first FrameKnown call with real margins, so one arming
 * yields at most one new place.
 */
#include "ui/MainFormPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace vel {

bool TitleBarOnAScreen(const QPoint& place, int outerWidth, int titleHeight,
                       const QList<QRect>& screens) {
    // In 64 bits: a damaged record may hold any 32-bit place.
    const long long left = place.x(), top = place.y();
    const long long right = left + outerWidth, bottom = top + titleHeight;
    for (const QRect& screen : screens) {
        const long long sLeft = screen.x(), sTop = screen.y();
        // Right and bottom are exclusive edges, so a bar 1920 wide at x 0 fits a 1920 wide screen
        // exactly. A bar lying across two screens fails on both.
        if (left >= sLeft && top >= sTop && right <= sLeft + screen.width() &&
            bottom <= sTop + screen.height()) {
            return true;
        }
    }
    return false;
}

bool ShowsTitleBarAt(const QWidget& window, const QPoint& place, int extraWidth) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    int titleHeight = inner.top() - outer.top();
    if (titleHeight <= 0) {
        titleHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
    return TitleBarOnAScreen(place, outer.width() + extraWidth, titleHeight, screens);
}

QPoint CentredOn(const QRect& screen, const QSize& outer) {
    // C++ division truncates toward zero.
    return QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                  screen.y() + (screen.height() - outer.height()) / 2);
}

void CentringAfterShow::Centred(const QRect& screen, const QPoint& place, const QSize& size) {
    pending_ = true;
    screen_ = screen;
    place_ = place;
    size_ = size;
}

std::optional<QPoint> CentringAfterShow::FrameKnown(const QPoint& place, const QMargins& frame) {
    if (!pending_ || frame.isNull()) return std::nullopt;
    pending_ = false;
    if (place != place_) return std::nullopt;
    // The frame shifts the centre: 800x600 with margins 1, 30, 1, 1 becomes 802x631, placed at
    // 559, 224 on a 1920x1080 screen at the origin.
    const QSize outer = size_ + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    return CentredOn(screen_, outer);
}

}  // namespace vel
