#pragma once
// Pixel-for-pixel comparison of two drawings, for tests that check what is drawn.

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace vel::test {

// How many pixels of two images of the same size differ in colour (-1: the sizes
// differ). Only the pixels count: a pixmap for twice the scale says so, a file's
// image does not.
inline int PixelsDiffering(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    return differing;
}

// What the screen holds of a shown window now. On the offscreen platform that is
// its backing store as the last repaints left it, where a widget drawn again only
// in part shows any pixels that the part did not cover.
inline QImage OnScreen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

}  // namespace vel::test
