// The pictures, icon and cursor compiled into the program.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QString>

class QColor;
class QPainter;
class QRect;

// Registers the compiled-in pictures; call once before any screen is built.
void initResources();

// A picture of assets/, by file name ("tick.png", "paper_light.bmp"), drawn for the device pixel
// ratio of the screen the program's windows open on.
QPixmap assetPicture(const QString& name);
// The same picture for a given device pixel ratio: above 1 its twice-as-large drawing
// ("tick@2x.png", device pixel ratio 2) where it has one, else the picture itself.
QPixmap assetPicture(const QString& name, qreal devicePixelRatio);
// The pixels of a BMP of 32 bits a pixel whose rows run from the top, not compressed, where they
// lie in the file; a null image for any other file, or where the rows are not 4-byte aligned.
QImage pixelsInPlace(const uchar* file, qint64 size);
// The pointing hand, hot spot at its fingertip.
QCursor handCursor();
QCursor handCursor(qreal devicePixelRatio);

// Draws a picture at its own size from the painter's origin, resampled smoothly where its
// ratio is not the device's: a texture kept at 1x on a 2x screen, or a window moved on to a
// screen of another ratio.
void drawPicture(QPainter& painter, const QPixmap& picture);
// A one-pixel frame as four filled strips rather than a pen's line, which at 125 % or 150 % may
// fall between device pixels and vanish.
void drawFrameLines(QPainter& painter, const QRect& box, const QColor& colour);
