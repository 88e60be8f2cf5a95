#include "ui/AppIcons.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSize>

// The pictures live in a static library: its resources must be registered by hand,
// and Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace vel {

QString PicturePath(AppPicture picture, int size) {
    const QString name =
        picture == AppPicture::Idle ? QStringLiteral("idle") : QStringLiteral("active");
    return QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size);
}

QIcon LoadPicture(AppPicture picture) {
    InitIconResources();
    QIcon icon;
    for (int size : kPictureSizes) {
        // Read as PNG and nothing else: a reader that guesses the format (as
        // QIcon::addFile's does) first loads every image format plug-in and the
        // libraries they need, a few milliseconds of the start.
        QImageReader reader(PicturePath(picture, size), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        // A missing or unreadable picture leaves its size out.
        if (reader.read(&image) && image.size() == QSize(size, size))
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace vel
