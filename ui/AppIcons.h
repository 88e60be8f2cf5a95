#pragma once
// The program's two pictures, idle and counting, as icons that hold every size
// drawn, so the tray, the title bar and menus take a sharp one at any scale
// instead of a small one blown up. PNGs, not SVG: nothing to load at start but
// the resources, no image plugin.

#include <QIcon>
#include <QString>

#include <array>

namespace vel {

enum class AppPicture { Idle, Active };

// The sizes drawn, in pixels.
inline constexpr std::array<int, 6> kPictureSizes{16, 22, 24, 32, 48, 64};

// The resource holding one drawn size of a picture.
QString PicturePath(AppPicture picture, int size);

// The picture with all its drawn sizes. A size whose resource is missing is left
// out; with none at all the icon is null.
QIcon LoadPicture(AppPicture picture);

}  // namespace vel
