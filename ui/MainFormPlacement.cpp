#include "ui/MainFormPlacement.h"

namespace vel {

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
    const QSize outer = size_ + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    return CentredOn(screen_, outer);
}

}  // namespace vel
