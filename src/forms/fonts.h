// Free stand-ins for the fonts the screens name.
#pragma once

#include <QString>
#include <QStringList>

void installFontSubstitutes();

// The family a font the screens name is drawn in: that family where the system has it, else its
// first installed stand-in.
QString drawnFamily(const QString& named);
// That family followed by the other installed stand-ins, which lend the letters it lacks.
QStringList drawnFamilies(const QString& named);
