// Free stand-ins for the fonts the screens name.
#pragma once

#include <QString>

void installFontSubstitutes();

// The family a font the screens name is drawn in: that family where the system has it, else its
// first installed stand-in, which then stands in with the others' letters where it lacks one.
QString drawnFamily(const QString& named);
