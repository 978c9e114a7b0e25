#include "forms/resources.h"

#include <QDir>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void registerPictures() {
    Q_INIT_RESOURCE(pelorin);
}

void initResources() {
    registerPictures();
}

QPixmap assetPicture(const QString& name) {
    return QPixmap(QStringLiteral(":/assets/") + name);
}

QCursor handCursor() {
    constexpr int kHotSpotX = 12;
    constexpr int kHotSpotY = 1;
    return QCursor(assetPicture(QStringLiteral("hand.png")), kHotSpotX, kHotSpotY);
}
