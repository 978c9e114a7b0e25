#include "forms/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <algorithm>

void installFontSubstitutes() {
    // Comic Neue has Latin letters only. A narrow sans serif with Cyrillic and Greek, chosen here
    // rather than left to fontconfig's wide fallback, keeps an 18-letter name on one line in
    // every field made for it (nameFont).
    QFont::insertSubstitutions(
        QStringLiteral("Comic Sans MS"),
        QStringList{QStringLiteral("Comic Neue"), QStringLiteral("Nimbus Sans Narrow")});
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

namespace {

// Whether the system has the family, under its own name or with its foundry after it, as
// "Nimbus Sans Narrow [urw]". Read from the list rather than asked of the font database, which
// would ask fontconfig for the name's aliases on each call.
bool installed(const QStringList& families, const QString& family) {
    const QString withFoundry = family + QStringLiteral(" [");
    return std::any_of(families.cbegin(), families.cend(), [&](const QString& name) {
        return name.compare(family, Qt::CaseInsensitive) == 0 ||
               name.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

struct Drawn {
    QString family;
    QStringList standIns;  // the installed stand-ins after it
};

// Looked up once per family: a font asked for by a family the system lacks makes fontconfig sort
// every installed font to find what else might do, once per style and size class.
Drawn drawn(const QString& named) {
    static QHash<QString, Drawn> known;
    if (const auto found = known.constFind(named); found != known.cend()) {
        return *found;
    }
    const QStringList families = QFontDatabase::families();
    QStringList standIns;
    if (!installed(families, named)) {
        for (const QString& standIn : QFont::substitutes(named)) {
            if (installed(families, standIn)) {
                standIns.append(standIn);
            }
        }
    }
    const QString family = standIns.isEmpty() ? named : standIns.takeFirst();
    return *known.insert(named, Drawn{family, standIns});
}

}  // namespace

QString drawnFamily(const QString& named) {
    return drawn(named).family;
}

QStringList drawnFamilies(const QString& named) {
    const Drawn found = drawn(named);
    return QStringList{found.family} + found.standIns;
}
