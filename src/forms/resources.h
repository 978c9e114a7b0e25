// The pictures, icon and cursor compiled into the program.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

// Registers the compiled-in pictures; call once before any screen is built.
void initResources();

// A picture of assets/, by file name ("paper_light.png").
QPixmap assetPicture(const QString& name);
// The pointing hand, hot spot at its fingertip.
QCursor handCursor();
