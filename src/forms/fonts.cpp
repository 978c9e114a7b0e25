#include "forms/fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes() {
    // Comic Neue has Latin letters only. A narrow sans serif with Cyrillic and Greek, chosen here
    // rather than left to fontconfig's wide fallback, keeps an 18-letter name on one line in
    // every field made for it.
    QFont::insertSubstitutions(
        QStringLiteral("Comic Sans MS"),
        QStringList{QStringLiteral("Comic Neue"), QStringLiteral("Nimbus Sans Narrow")});
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}
