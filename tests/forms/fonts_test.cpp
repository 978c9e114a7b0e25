// The screens' fonts are drawn in the system's own family where it has it, else in the first
// installed stand-in; in a name, the other stand-ins lend the letters it lacks.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include "forms/controls.h"
#include "forms/fonts.h"

namespace {

bool sameFamily(const QString& one, const QString& other) {
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

TEST(DrawnFamilyTest, AFamilyTheSystemHasIsKept) {
    QString family = QFontDatabase::families().value(0);
    family = family.left(family.indexOf(QStringLiteral(" [")));  // without its foundry
    ASSERT_FALSE(family.isEmpty());
    EXPECT_TRUE(sameFamily(drawnFamily(family), family));
}

TEST(DrawnFamilyTest, AFamilyWithNoStandInIsAskedForAsItIs) {
    const QString family = QStringLiteral("Pelorin Face Nobody Has");
    EXPECT_EQ(drawnFamily(family), family);
}

// Nimbus Sans Narrow is listed with its foundry after it ("Nimbus Sans Narrow [urw]") where
// more than one foundry makes it: it is installed all the same.
TEST(DrawnFamilyTest, TheFirstInstalledStandInDrawsAndTheNextLendsItsLetters) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Comic Neue")) ||
        !QFontDatabase::hasFamily(QStringLiteral("Nimbus Sans Narrow"))) {
        GTEST_SKIP() << "the stand-ins are not installed here";
    }
    const QString named = QStringLiteral("Pelorin Comic Test");
    QFont::insertSubstitutions(named,
                               {QStringLiteral("Face Nobody Has"), QStringLiteral("Comic Neue"),
                                QStringLiteral("Nimbus Sans Narrow")});
    const QString drawn = drawnFamily(named);
    EXPECT_TRUE(sameFamily(drawn, QStringLiteral("Comic Neue"))) << drawn.toStdString();
    const QStringList families = drawnFamilies(named);
    ASSERT_EQ(families.size(), 2);
    EXPECT_TRUE(sameFamily(families.at(0), QStringLiteral("Comic Neue")));
    EXPECT_TRUE(sameFamily(families.at(1), QStringLiteral("Nimbus Sans Narrow")));
    EXPECT_TRUE(QFont::substitutes(drawn).isEmpty()) << "a stand-in for every text";
}

// The screens' Comic Sans MS, missing here: a Cyrillic name is as narrow as the stand-in for
// Cyrillic makes it, not as wide as fontconfig's own fallback.
TEST(DrawnFamilyTest, ALetterTheStandInLacksComesFromTheNextStandIn) {
    if (QFontDatabase::hasFamily(QStringLiteral("Comic Sans MS")) ||
        !QFontDatabase::hasFamily(QStringLiteral("Nimbus Sans Narrow"))) {
        GTEST_SKIP() << "the system has Comic Sans MS, or not the narrow stand-in";
    }
    const QString name = QString::fromUtf8("Александра");
    QFont narrow(QStringLiteral("Nimbus Sans Narrow"));
    narrow.setPixelSize(nameFont(QStringLiteral("Comic Sans MS"), 12).pixelSize());
    EXPECT_EQ(QFontMetrics(nameFont(QStringLiteral("Comic Sans MS"), 12)).horizontalAdvance(name),
              QFontMetrics(narrow).horizontalAdvance(name));
}

}  // namespace
