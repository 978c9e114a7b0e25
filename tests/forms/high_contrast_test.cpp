// High contrast: every text of every screen and message box at least 7:1 against the ground
// painted under it (WCAG 1.4.6), measured on the screen's picture; the colours that carry a
// meaning still told apart.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "exam/results_file.h"
#include "forms/look.h"
#include "forms/resources.h"
#include "support/case_name.h"
#include "support/open_message_box.h"
#include "support/open_screens.h"
#include "support/platform_limits.h"

namespace {

// Colours whose ratios WCAG's own examples and common tools give.
struct RatioCase {
    const char* name;
    QRgb a;
    QRgb b;
    double ratio;
};

const RatioCase kRatios[] = {
    {"BlackOnWhite", 0xffffffff, 0xff000000, 21.0},
    {"WhiteOnWhite", 0xffffffff, 0xffffffff, 1.0},
    {"Grey767676OnWhite", 0xff767676, 0xffffffff, 4.54},
    {"Grey595959OnWhite", 0xff595959, 0xffffffff, 7.0},
    {"RedOnWhite", 0xffff0000, 0xffffffff, 4.0},
    {"GreenOnBlack", 0xff00ff00, 0xff000000, 15.3},
    {"BlueOnWhite", 0xff0000ff, 0xffffffff, 8.59},
    {"LightGreyOnWhite", 0xffc0c0c0, 0xffffffff, 1.82},
};

class ContrastRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ContrastRatioTest, MatchesTheKnownRatioEitherWayRound) {
    const QColor a = QColor::fromRgb(GetParam().a);
    const QColor b = QColor::fromRgb(GetParam().b);
    EXPECT_NEAR(contrastRatio(a, b), GetParam().ratio, 0.01);
    EXPECT_NEAR(contrastRatio(b, a), GetParam().ratio, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Colours, ContrastRatioTest, ::testing::ValuesIn(kRatios), CaseName());

// Pairs the screens tell apart by colour: both sides as the look paints them stay different
// enough to see, and each reaches 7:1 where it is used.
struct MeaningCase {
    const char* name;
    QRgb first;
    QRgb second;
    bool fills;  // hot areas under black captions, else texts and lines on white
};

const MeaningCase kMeanings[] = {
    {"WrongAnswerGreyAndRightAnswerBlue", 0xffc0c0c0, 0xff000080, false},
    {"ProductRedAndFactorGreen", 0xffc00000, 0xff008000, false},
    {"CrossLineRedAndEqualBarGreen", 0xffff0000, 0xff008000, false},
    {"DisabledGreyAndEnabledOrange", 0xff808080, 0xffc04000, false},
    {"PinkButtonAtRestAndLit", 0xffffc0c0, 0xffff8080, true},
    {"GreenButtonAtRestAndLitOrange", 0xff80ff80, 0xffff8000, true},
    {"CyanButtonAtRestAndLitOrange", 0xff00ffff, 0xffff8000, true},
    {"PinkAndGreenButtons", 0xffffc0c0, 0xff80ff80, true},
};

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

class LookMeaningTest : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(LookMeaningTest, HighContrastKeepsThePairApartAndReadable) {
    const Look high(true);
    const auto paint = [&](QRgb rgb) {
        const QColor colour = QColor::fromRgb(rgb);
        return GetParam().fills ? high.fill(colour) : high.ink(colour);
    };
    const QColor first = paint(GetParam().first);
    const QColor second = paint(GetParam().second);
    EXPECT_GE(distance(first, second), 60)
        << first.name().toStdString() << " against " << second.name().toStdString();
    for (const QColor& colour : {first, second}) {
        const QColor ground = GetParam().fills ? QColor(Qt::black) : QColor(Qt::white);
        EXPECT_GE(contrastRatio(colour, ground), 7.0) << colour.name().toStdString();
    }
}

TEST_P(LookMeaningTest, TheDefaultLookPaintsTheScreensOwnColours) {
    const Look classic;
    for (const QRgb rgb : {GetParam().first, GetParam().second}) {
        const QColor colour = QColor::fromRgb(rgb);
        EXPECT_EQ(classic.ink(colour), colour);
        EXPECT_EQ(classic.fill(colour), colour);
        EXPECT_EQ(classic.ground(colour), colour);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, LookMeaningTest, ::testing::ValuesIn(kMeanings), CaseName());

// One text as measured: the fewest pixels it changes, and the lowest ratio among them of its
// colour against the ground painted there without it.
struct TextMeasure {
    std::string name;
    int pixels = 0;
    double lowest = 21.0;
};

std::string nameOf(const QWidget& widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* box = qobject_cast<const QLineEdit*>(&widget)) {
        text = box->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
        text = frame->title();
    }
    return std::string(widget.metaObject()->className()) + " \"" + text.trimmed().toStdString() +
           "\"";
}

bool showsText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return !label->text().trimmed().isEmpty();
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(&widget)) {
        return !box->text().trimmed().isEmpty();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return !button->text().trimmed().isEmpty();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
        return !frame->title().trimmed().isEmpty();
    }
    return false;
}

QImage picture(QWidget& window) {
    drive::settle();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A group box's title is drawn in the colour its style names, over its frame's top line.
QColor textColourOf(const QWidget& widget, QPalette::ColorGroup group) {
    if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        return QColor::fromRgba(static_cast<QRgb>(
            frame->style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, frame)));
    }
    return widget.palette().color(group, widget.foregroundRole());
}

// Where the text lies: a group box's title only, not the controls inside it.
QRect textArea(const QWidget& widget) {
    if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxLabel, frame);
    }
    return widget.rect();
}

// The text is made invisible for a second picture: what differs is the text, and the second
// picture holds the ground under it, whatever painted it (the window, a lit button, a box).
TextMeasure measure(QWidget& window, QWidget& widget, const QImage& withText) {
    TextMeasure result{nameOf(widget)};
    const QPalette::ColorGroup group = widget.isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor text = textColourOf(widget, group);
    const QPalette before = widget.palette();
    QPalette hidden = before;
    // Either group a window may paint in, active or not.
    for (const QPalette::ColorGroup painted :
         {group, group == QPalette::Disabled ? group : QPalette::Inactive}) {
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            hidden.setColor(painted, role, Qt::transparent);
        }
    }
    widget.setPalette(hidden);
    const QImage ground = picture(window);
    widget.setPalette(before);
    const qreal ratio = withText.devicePixelRatio();
    const QRect local = textArea(widget);
    const QRect area(QRectF(QPointF(widget.mapTo(&window, local.topLeft())) * ratio,
                            QSizeF(local.size()) * ratio)
                         .toRect());
    const QRect inside = area.intersected(withText.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (withText.pixel(x, y) == ground.pixel(x, y)) {
                continue;
            }
            ++result.pixels;
            result.lowest =
                std::min(result.lowest, contrastRatio(text, QColor::fromRgb(ground.pixel(x, y))));
        }
    }
    return result;
}

// Every visible text of the window; nothing focused, so no caret or selection shows.
std::vector<TextMeasure> measureTexts(QWidget& window) {
    drive::settle();
    if (QWidget* focused = window.focusWidget()) {
        focused->clearFocus();
    }
    const QImage withText = picture(window);
    std::vector<TextMeasure> measures;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window) && showsText(*widget)) {
            measures.push_back(measure(window, *widget, withText));
        }
    }
    return measures;
}

void expectReadable(QWidget& window) {
    const std::vector<TextMeasure> measures = measureTexts(window);
    ASSERT_FALSE(measures.empty()) << "no text found to measure";
    for (const TextMeasure& text : measures) {
        EXPECT_GT(text.pixels, 0) << text.name << " shows nothing";
        EXPECT_GE(text.lowest, 7.0) << text.name;
    }
}

Form& testsScreenMarked(TestApp& t) {
    Form1& screen = static_cast<Form1&>(open_screen::tests(t));
    screen.Text1.setText(QStringLiteral("56"));
    screen.Text2.setText(QStringLiteral("20"));
    screen.Text3.setText(QStringLiteral("14"));
    t->dispatch([&screen] { screen.CheckOrNext(); });  // a tick, a red product, a grey answer
    return screen;
}

Form& resultsWithRecords(TestApp& t) {
    const ExamResultRecord record =
        makeExamResultRecord("Anna", "8", 50, "11.12.2023", t->codePage);
    t.folder().write(std::string(kResultsFileName),
                     std::string(reinterpret_cast<const char*>(&record), sizeof record));
    return open_screen::shown<frmResults>(t);
}

// A label button lit under the pointer: its caption lies on the lit colour.
Form& mainMenuLit(TestApp& t) {
    Form5& menu = static_cast<Form5&>(open_screen::shown<Form5>(t));
    drive::move(menu, static_cast<float>(menu.Shape1.left() + menu.Shape1.widthTwips() / 2),
                static_cast<float>(menu.Shape1.top() + menu.Shape1.heightTwips() / 2));
    return menu;
}

std::vector<ScreenOpening> highContrastScreens() {
    std::vector<ScreenOpening> screens(std::begin(kKeyboardScreens), std::end(kKeyboardScreens));
    screens.push_back({"TestsMarked", testsScreenMarked});
    screens.push_back({"ResultsWithRecords", resultsWithRecords});
    screens.push_back({"About", open_screen::about});
    screens.push_back({"MainMenuLit", mainMenuLit});
    return screens;
}

// Measured on the whole window: on a screen smaller than the window (Windows' test platform)
// part of it is scrolled out of sight and the picture of the rest shows nothing to measure.
class HighContrastScreenTest : public ::testing::TestWithParam<ScreenOpening> {
  protected:
    Form* openWhole() {
        Form& screen = GetParam().open(t);
        drive::settle();
        if (screen.size() != screen.clientSize()) {
            return nullptr;
        }
        return &screen;
    }

    TestApp t{{.highContrast = true}};
};

TEST_P(HighContrastScreenTest, EveryTextReachesSevenToOneOnItsGround) {
    Form* screen = openWhole();
    if (screen == nullptr) {
        GTEST_SKIP() << kScreenTooSmall;
    }
    expectReadable(*screen);
}

// The outline a control's edge is drawn on: a box's, a button's or a scroll bar's rectangle,
// a check box's square; empty for controls without one.
QRect edgeOf(const QWidget& widget) {
    if (qobject_cast<const QLineEdit*>(&widget) != nullptr ||
        qobject_cast<const QPushButton*>(&widget) != nullptr ||
        qobject_cast<const QScrollBar*>(&widget) != nullptr) {
        return widget.rect();
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        return check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    }
    return {};
}

// The lowest ratio along a control's edge against the window's white ground; 21 without one.
double lowestEdgeRatio(QWidget& window, const QWidget& widget, const QImage& seen) {
    const QRect edge = edgeOf(widget);
    double lowest = 21.0;
    if (edge.isEmpty()) {
        return lowest;
    }
    const QRect box(widget.mapTo(&window, edge.topLeft()), edge.size());
    const auto at = [&](int x, int y) {
        if (seen.rect().contains(x, y)) {
            lowest = std::min(lowest, contrastRatio(QColor::fromRgb(seen.pixel(x, y)), Qt::white));
        }
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        at(x, box.top());
        at(x, box.bottom());
    }
    for (int y = box.top(); y <= box.bottom(); ++y) {
        at(box.left(), y);
        at(box.right(), y);
    }
    return lowest;
}

std::vector<std::pair<std::string, double>> measureEdges(QWidget& window) {
    drive::settle();
    if (QWidget* focused = window.focusWidget()) {
        focused->clearFocus();
    }
    const QImage seen = picture(window);
    std::vector<std::pair<std::string, double>> edges;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window) && !edgeOf(*widget).isEmpty()) {
            edges.emplace_back(nameOf(*widget), lowestEdgeRatio(window, *widget, seen));
        }
    }
    return edges;
}

TEST_P(HighContrastScreenTest, EveryBoxButtonAndScrollBarEdgeReachesSevenToOne) {
    Form* screen = openWhole();
    if (screen == nullptr) {
        GTEST_SKIP() << kScreenTooSmall;
    }
    for (const auto& [name, lowest] : measureEdges(*screen)) {
        EXPECT_GE(lowest, 7.0) << name;
    }
}

// Pictures with dark drawing on a colour (the EXAM on its oval, a figure on its disc): no
// opaque colour of theirs lies between a dark drawing's and a fill's luminance, so black on
// any of them reaches 7:1.
TEST_P(HighContrastScreenTest, PicturesHoldNoMidToneUnderTheirDarkDrawing) {
    Form& screen = GetParam().open(t);
    for (const QWidget* control : screen.findChildren<QWidget*>()) {
        const auto* image = dynamic_cast<const Image*>(control);
        if (image == nullptr) {
            continue;  // Image has no meta-object of its own: findChildren<Image*> would take any
        }
        const QImage seen = image->picture().toImage().convertToFormat(QImage::Format_ARGB32);
        int midTones = 0;
        for (int y = 0; y < seen.height(); ++y) {
            for (int x = 0; x < seen.width(); ++x) {
                const QColor colour = QColor::fromRgba(seen.pixel(x, y));
                const double luminance = relativeLuminance(colour);
                midTones += colour.alpha() == 255 && luminance > Look::kInkLuminance &&
                            luminance < Look::kFillLuminance;
            }
        }
        EXPECT_EQ(midTones, 0) << image->accessibleName().toStdString();
    }
}

// The EXAM oval is violet under black, 5.7:1: only high contrast lightens it.
TEST(HighContrastScreenTest, TheDefaultLookKeepsThePicturesAsDrawn) {
    TestApp t;
    Form5& menu = static_cast<Form5&>(open_screen::shown<Form5>(t));
    EXPECT_EQ(menu.Image1.picture().toImage(),
              assetPicture(QStringLiteral("exam_violet.bmp")).toImage());
    EXPECT_NE(Look(true).picture(menu.Image1.picture()).toImage(), menu.Image1.picture().toImage());
}

// The style's own edges are light: the edges are measured, and black only in high contrast.
TEST(HighContrastScreenTest, TheDefaultLookKeepsTheStylesLightEdges) {
    TestApp t;
    const auto edges = measureEdges(open_screen::shown<Options>(t));
    ASSERT_FALSE(edges.empty());
    EXPECT_TRUE(std::any_of(edges.begin(), edges.end(),
                            [](const auto& edge) { return edge.second < 7.0; }));
}

INSTANTIATE_TEST_SUITE_P(Screens, HighContrastScreenTest,
                         ::testing::ValuesIn(highContrastScreens()), CaseName());

// The same measure fails on the screens' own colours, so it does measure: the default look
// has texts below 7:1 (grey answers, the mark on paper).
TEST(HighContrastScreenTest, TheDefaultLookHasTextsBelowSevenToOne) {
    TestApp t;
    const std::vector<TextMeasure> measures = measureTexts(testsScreenMarked(t));
    const auto low = std::find_if(measures.begin(), measures.end(),
                                  [](const TextMeasure& text) { return text.lowest < 7.0; });
    EXPECT_NE(low, measures.end());
}

// The program's own message boxes, as the composition root makes them in high contrast.
TEST(HighContrastMessageBoxTest, TextAndButtonsReachSevenToOne) {
    for (const MsgButtons buttons : {MsgButtons::Ok, MsgButtons::OkCancel}) {
        EXPECT_TRUE(whileMessageBoxOpen(Look(true), QStringLiteral("Enter number please"), buttons,
                                        [](QMessageBox& box) { expectReadable(box); }));
    }
}

}  // namespace
