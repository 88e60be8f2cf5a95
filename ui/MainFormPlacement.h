#pragma once
// Centring the main window on the screen. Before the first show the window
// manager has not framed the window yet (X11), so its outer size is short of the
// title bar and borders; once the frame is known the window is centred again,
// unless it has been moved meanwhile.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace vel {

// Whether the title bar of a frame with its top left at place, outerWidth wide and
// titleHeight high, lies whole on one of the screens. Exact for any stored value,
// however far out (no overflow).
bool TitleBarOnAScreen(const QPoint& place, int outerWidth, int titleHeight,
                       const QList<QRect>& screens);

// The same for window with its frame put at place and widened by extraWidth, on the
// screens there are now. Before the window manager has framed it (X11, before the first
// show) the title bar is taken as the style's title bar height.
bool ShowsTitleBarAt(const QWidget& window, const QPoint& place, int extraWidth);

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
