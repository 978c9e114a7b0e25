#include "forms/resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QScreen>
#include <QtEndian>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void registerPictures() {
    Q_INIT_RESOURCE(pelorin);
    Q_INIT_RESOURCE(textures);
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

// Read as PNG without asking every image plugin first whether it knows the file better: that
// loads them all, and the pictures here are Qt's own format.
QPixmap pngPicture(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap storedPicture(const QString& path, qreal ratio) {
    const QResource stored(path);
    if (stored.compressionAlgorithm() == QResource::NoCompression) {
        QImage pixels = pixelsInPlace(stored.data(), stored.size());
        if (!pixels.isNull()) {
            pixels.setDevicePixelRatio(ratio);
            return QPixmap::fromImage(pixels, Qt::NoFormatConversion);
        }
    }
    return pngPicture(path);  // the reader takes the ratio 2 from the "@2x" in the name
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
            return storedPicture(twice, 2.0);
        }
    }
    return storedPicture(assetPath(name), 1.0);
}

// The file of a texture or an Exam oval: the program draws its rows from where they lie,
// sparing the decoding that was a quarter of the start's work and a second copy of the pixels.
QImage pixelsInPlace(const uchar* file, qint64 size) {
    constexpr qint64 kHeaders = 54;
    if (file == nullptr || size < kHeaders || file[0] != 'B' || file[1] != 'M') {
        return {};
    }
    const auto number = [file](int at) { return qFromLittleEndian<qint32>(file + at); };
    const qint32 pixelsAt = number(10);
    const qint32 width = number(18);
    const qint32 height = -number(22);  // stored negative: the rows run from the top
    const bool plain = qFromLittleEndian<quint16>(file + 28) == 32 && number(30) == 0;
    if (!plain || width <= 0 || height <= 0 || pixelsAt < kHeaders ||
        (size - pixelsAt) / 4 / width < height) {
        return {};
    }
    const uchar* rows = file + pixelsAt;
    if (reinterpret_cast<quintptr>(rows) % alignof(quint32) != 0) {
        return {};
    }
    return QImage(rows, width, height, qsizetype(width) * 4, QImage::Format_RGB32);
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
