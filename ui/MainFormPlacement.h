#pragma once
// Centring the main window on the screen. Before the first show the window
// manager has not framed the window yet (X11), so its outer size is short of the
// title bar and borders; once the frame is known the window is centred again,
// unless it has been moved meanwhile.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace vel {

// Top left of a window of outer size outer centred on screen; the halves
// truncate toward zero, also for a window larger than the screen.
QPoint CentredOn(const QRect& screen, const QSize& outer);

class CentringAfterShow {
public:
    // The window was centred at place on screen, with its size (frame not
    // included) at that moment; a later widening does not move its left edge.
    void Centred(const QRect& screen, const QPoint& place, const QSize& size);
    // Nothing more to do: the stored place was used, or the window moved.
    void Cancel() { pending_ = false; }
    bool Pending() const { return pending_; }

    // Called with the window's frame place and frame margins as they are now.
    // While the frame is unknown (no margins) nothing is decided. Then, once:
    // the place centred with the frame when the window is still where it was
    // put, or nothing when it has moved.
    std::optional<QPoint> FrameKnown(const QPoint& place, const QMargins& frame);

private:
    bool pending_ = false;
    QRect screen_;
    QPoint place_;
    QSize size_;
};

}  // namespace vel
