#include "forms/resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void registerPictures() {
    Q_INIT_RESOURCE(pelorin);
}

namespace {

QString assetPath(const QString& name) {
    return QStringLiteral(":/assets/") + name;
}

// "tick.png" -> "tick@2x.png"
QString twiceName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype end = dot < 0 ? name.size() : dot;
    return name.left(end) + QStringLiteral("@2x") + name.mid(end);
}

// Pelorin's windows open on the primary screen, so that screen's ratio is the one their
// pictures are needed at. A screen loads only its own pictures, at this one scale.
qreal windowPixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

void initResources() {
    registerPictures();
}

QPixmap assetPicture(const QString& name) {
    return assetPicture(name, windowPixelRatio());
}

QPixmap assetPicture(const QString& name, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        const QString twice = assetPath(twiceName(name));
        if (QFile::exists(twice)) {
            return QPixmap(twice);  // the reader takes the ratio 2 from the "@2x" in the name
        }
    }
    // Left to the reader to recognise: it first asks every image plugin, once in the program's
    // life. A reader told the format would skip that here, but the style's own pictures (the
    // frames of Options) would then pay for it on that screen's first show instead.
    return QPixmap(assetPath(name));
}

QCursor handCursor() {
    return handCursor(windowPixelRatio());
}

// The window system places the hot spot in the picture's own pixels, whatever its ratio.
QCursor handCursor(qreal devicePixelRatio) {
    constexpr int kHotSpotX = 12;
    constexpr int kHotSpotY = 1;
    const QPixmap hand = assetPicture(QStringLiteral("hand.png"), devicePixelRatio);
    const qreal ratio = hand.devicePixelRatio();
    return QCursor(hand, qRound(kHotSpotX * ratio), qRound(kHotSpotY * ratio));
}

void drawPicture(QPainter& painter, const QPixmap& picture) {
    if (!qFuzzyCompare(picture.devicePixelRatio(), painter.device()->devicePixelRatioF())) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawPixmap(0, 0, picture);
}

void drawFrameLines(QPainter& painter, const QRect& box, const QColor& colour) {
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), colour);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), colour);
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), colour);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), colour);
}
