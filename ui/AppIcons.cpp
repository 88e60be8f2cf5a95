#include "ui/AppIcons.h"

#include <QFile>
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
        const QString path = PicturePath(picture, size);
        // addFile takes a missing file without a word and reports the size anyway.
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace vel
