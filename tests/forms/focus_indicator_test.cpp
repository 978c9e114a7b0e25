// Every control the keyboard reaches, on every screen, shows that it has the focus by a ring
// that stands out from what lies around it at least 3:1; a mouse user sees no ring.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "forms/keyboard_focus.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/open_message_box.h"
#include "support/open_screens.h"
#include "support/painted.h"
#include "support/platform_limits.h"
#include "support/test_app.h"

namespace {

constexpr double kLeastContrast = 3.0;

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// One side of a control's rectangle in device pixels: the positions along it and, at each,
// the pixels across the edge, two logical pixels either way.
struct Side {
    QPoint start;
    QPoint along;
    QPoint across;
    int length;
};

// What a quarter of the side reaches: at each position the strongest change across the edge
// between the unfocused and the focused picture, and of those the value a quarter of the
// positions reach. A ring of dots passes even where it runs over a colour like its own for a
// while; a change at one corner, or a text cursor by one side, does not.
double sideContrast(const QImage& unfocused, const QImage& focused, const Side& side, int band) {
    std::vector<double> strongest;
    for (int i = 0; i < side.length; ++i) {
        double best = 1.0;
        for (int j = -band; j <= band; ++j) {
            const QPoint at = side.start + side.along * i + side.across * j;
            if (unfocused.rect().contains(at)) {
                best = std::max(best, contrast(unfocused.pixel(at), focused.pixel(at)));
            }
        }
        strongest.push_back(best);
    }
    std::sort(strongest.begin(), strongest.end(), std::greater<>());
    return strongest.at(strongest.size() / 4);
}

// The contrast of the focus indicator around a control: its weakest side.
double ringContrast(const QImage& unfocused, const QImage& focused, const QRect& control) {
    const double scale = focused.devicePixelRatio();
    const QRect r(QPoint(static_cast<int>(std::floor(control.left() * scale)),
                         static_cast<int>(std::floor(control.top() * scale))),
                  QPoint(static_cast<int>(std::ceil((control.right() + 1) * scale)) - 1,
                         static_cast<int>(std::ceil((control.bottom() + 1) * scale)) - 1));
    const int band = static_cast<int>(std::ceil(2 * scale));
    const Side sides[] = {
        {r.topLeft(), {1, 0}, {0, 1}, r.width()},
        {r.bottomLeft(), {1, 0}, {0, 1}, r.width()},
        {r.topLeft(), {0, 1}, {1, 0}, r.height()},
        {r.topRight(), {0, 1}, {1, 0}, r.height()},
    };
    double weakest = 21.0;
    for (const Side& side : sides) {
        weakest = std::min(weakest, sideContrast(unfocused, focused, side, band));
    }
    return weakest;
}

// A control as a failure names it.
std::string described(const QWidget& control) {
    QString text = control.accessibleName();
    if (const auto* label = dynamic_cast<const QLabel*>(&control); label && text.isEmpty()) {
        text = label->text();
    }
    if (const auto* button = dynamic_cast<const QAbstractButton*>(&control);
        button && text.isEmpty()) {
        text = button->text();
    }
    return std::string(typeid(control).name()) + " \"" + text.toStdString() + '"';
}

class FocusIndicatorTest : public ::testing::TestWithParam<ScreenOpening> {
  protected:
    FocusIndicatorTest() : window(GetParam().open(t)) { drive::settle(); }

    // The controls Tab visits, one round from a window without focus.
    std::vector<QWidget*> keyboardStops() { return drive::tabRound(window); }

    // Tab from a window without focus until the control has it.
    void tabTo(QWidget& control) {
        unfocus();
        for (int i = 0; i < 30 && QApplication::focusWidget() != &control; ++i) {
            drive::key(window, Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), &control);
    }

    void unfocus() {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        drive::settle();
    }

    QImage look() {
        drive::settle();
        return window.grab().toImage();
    }

    // Where the control's ring lies in the window: on the control's edge or round what it
    // rings; a caption wider than the window ends at its edge, or at its scroll bar.
    QRect placeOf(const QWidget& control) const { return focusRingPlace(control) & window.view(); }

    TestApp t;
    Form& window;
};

TEST_P(FocusIndicatorTest, EveryKeyboardStopShowsARingOfAtLeastThreeToOne) {
    const std::vector<QWidget*> stops = keyboardStops();
    ASSERT_FALSE(stops.empty()) << "Tab reaches nothing";
    for (QWidget* control : stops) {
        tabTo(*control);
        const QImage focused = look();
        unfocus();
        const double figure = ringContrast(look(), focused, placeOf(*control));
        EXPECT_GE(figure, kLeastContrast) << described(*control);
    }
}

// A click gives the focus without a ring: what a mouse user sees stays as it was.
TEST_P(FocusIndicatorTest, FocusFromTheMouseShowsNoRing) {
    for (QWidget* control : keyboardStops()) {
        if (!(control->focusPolicy() & Qt::ClickFocus)) {
            continue;  // the label buttons never take the focus from the mouse
        }
        tabTo(*control);  // into sight, as a click finds it
        unfocus();
        const QImage unfocused = look();
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const double figure = ringContrast(unfocused, look(), placeOf(*control));
        EXPECT_LT(figure, kLeastContrast) << described(*control);
    }
}

// Two pixels each side are all a ring on a caption's edge needs to stay off its letters.
bool fillsItsBox(const QLabel& label) {
    return label.fontMetrics().horizontalAdvance(label.text()) + 4 >= label.width();
}

QRect inPixels(const QRect& r, double scale) {
    return QRect(QPoint(static_cast<int>(std::floor(r.left() * scale)),
                        static_cast<int>(std::floor(r.top() * scale))),
                 QPoint(static_cast<int>(std::ceil((r.right() + 1) * scale)) - 1,
                        static_cast<int>(std::ceil((r.bottom() + 1) * scale)) - 1));
}

// A ring on the edge of a caption that fills its box would cross its letters: not a pixel of
// such a caption's box changes as it takes the focus.
TEST_P(FocusIndicatorTest, TheRingKeepsOffACaptionThatFillsItsBox) {
    for (QWidget* control : keyboardStops()) {
        const auto* label = dynamic_cast<const QLabel*>(control);
        if (label == nullptr || !fillsItsBox(*label)) {
            continue;
        }
        tabTo(*control);
        const QImage focused = look();
        unfocus();
        const QImage unfocused = look();
        const QRect own =
            inPixels(QRect(control->mapTo(&window, QPoint(0, 0)), control->size()) & window.view(),
                     focused.devicePixelRatio());
        EXPECT_EQ(focused.copy(own), unfocused.copy(own)) << described(*control);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FocusIndicatorTest, ::testing::ValuesIn(kKeyboardScreens),
                         CaseName());

// One control of every kind on a window of one colour.
class PlainForm : public Form {
  public:
    explicit PlainForm(App& app)
        : Form(app, 6000, 3000),
          box(this, QStringLiteral("5"), {300, 300, 1500, 450}),
          tick(this, QStringLiteral("Tick"), {300, 1050, 1500, 450}),
          option(this, QStringLiteral("Option"), {300, 1800, 1500, 450}),
          bar(this, 1, 9, 5, {2100, 300, 405, 450}),
          push(this, QStringLiteral("Push"), {2100, 1050, 1200, 450}),
          caption(this, QStringLiteral("Go"), {3600, 300, 900, 450}),
          picture(this, {3600, 1050, 1200, 900}) {
        bar.setFocusPolicy(Qt::StrongFocus);
        caption.onClick = [] {};
        picture.setAccessibleName(QStringLiteral("Picture"));
        picture.onMouseDown = [](int, int, float, float) {};
        setKeyboardButtons({&caption, &picture});
    }

    TextBox box;
    CheckBox tick;
    OptionButton option;
    HScrollBar bar;
    CommandButton push;
    Label caption;
    Image picture;
};

struct BackgroundCase {
    const char* name;
    QColor colour;
};

class RingOnAnyColourTest : public ::testing::TestWithParam<BackgroundCase> {};

// Black dots show on light colours, white ones on dark: the ring never depends on what lies
// under it.
TEST_P(RingOnAnyColourTest, StandsOutThreeToOne) {
    TestApp t;
    PlainForm& form = t->forms.get<PlainForm>();
    form.setBackColor(GetParam().colour);
    form.show();
    drive::settle();
    for (QWidget* control :
         std::initializer_list<QWidget*>{&form.box, &form.tick, &form.option, &form.bar, &form.push,
                                         &form.caption, &form.picture}) {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();  // the window gave its first control the focus when shown
        }
        for (int i = 0; i < 10 && QApplication::focusWidget() != control; ++i) {
            drive::key(form, Qt::Key_Tab);
        }
        drive::settle();
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage focused = form.grab().toImage();
        control->clearFocus();
        drive::settle();
        const QRect place(control->mapTo(&form, QPoint(0, 0)), control->size());
        EXPECT_GE(ringContrast(form.grab().toImage(), focused, place), kLeastContrast)
            << described(*control);
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, RingOnAnyColourTest,
                         ::testing::Values(BackgroundCase{"White", Qt::white},
                                           BackgroundCase{"LightGrey", QColor(192, 192, 192)},
                                           BackgroundCase{"MiddleGrey", QColor(118, 118, 118)},
                                           BackgroundCase{"Black", Qt::black}),
                         CaseName());

QImage look(QWidget& window) {
    drive::settle();
    return window.grab().toImage();
}

QImage onScreen(QWidget& window) {
    drive::settle();
    return paintedPicture(window);
}

// A caption and a picture that press something, on a window small enough for any screen: it
// is never scrolled, so what it painted lies where its controls do.
class LabelButtonForm : public Form {
  public:
    explicit LabelButtonForm(App& app)
        : Form(app, 3000, 1800),
          caption(this, QStringLiteral("Go"), {300, 300, 900, 450}),
          picture(this, {1500, 300, 1200, 900}) {
        caption.onClick = [] {};
        picture.setAccessibleName(QStringLiteral("Picture"));
        picture.onMouseDown = [](int, int, float, float) {};
        setKeyboardButtons({&caption, &picture});
    }

    Label caption;
    Image picture;
};

class LabelButtonFocusTest : public ::testing::TestWithParam<const char*> {
  protected:
    LabelButtonFocusTest() : form(t->forms.get<LabelButtonForm>()) {}
    void SetUp() override {
        if (!platformPaintsWindows()) {
            GTEST_SKIP() << kNoPaintedWindows;
        }
        form.show();
        drive::settle();
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        drive::settle();
    }
    QWidget& control() {
        return std::string(GetParam()) == "Caption" ? static_cast<QWidget&>(form.caption)
                                                    : form.picture;
    }
    QRect place() { return QRect(control().mapTo(&form, QPoint(0, 0)), control().size()); }

    TestApp t;
    LabelButtonForm& form;
};

// A caption or picture is drawn again as its ring comes and goes: on the screen, not only in a
// fresh picture of the window.
TEST_P(LabelButtonFocusTest, TheRingComesAndGoesOnTheScreen) {
    const QImage before = onScreen(form);
    for (int i = 0; i < 10 && QApplication::focusWidget() != &control(); ++i) {
        drive::key(form, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &control());
    EXPECT_GE(ringContrast(before, onScreen(form), place()), kLeastContrast);
    control().clearFocus();
    const QRect around = inPixels(place().adjusted(-4, -4, 4, 4), before.devicePixelRatio());
    EXPECT_EQ(onScreen(form).copy(around), before.copy(around));
}

// Without a ring it looks as it did, so nothing of it is drawn again; a caption builds no text
// document to take the focus with.
TEST_P(LabelButtonFocusTest, TheFocusWithoutARingDrawsNothing) {
    const PaintCount count(control());
    control().setFocus(Qt::OtherFocusReason);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), &control());
    control().clearFocus();
    drive::settle();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(control().findChild<QTextDocument*>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LabelButtonFocusTest, ::testing::Values("Caption", "Picture"));

// The screens' ring, black dots on white along the button's top edge, black at its corners.
bool ringedAlongTheTop(QWidget& button) {
    const QImage image = button.grab().toImage();
    for (int x = 0; x + 1 < image.width(); ++x) {
        const QRgb expected = x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        if ((image.pixel(x, 0) & 0xFFFFFF) != (expected & 0xFFFFFF)) {
            return false;
        }
    }
    return true;
}

// The program's message boxes ring a button as the screens do, once Tab moved the focus to it;
// the button a box opens on has the focus without a ring.
TEST(MessageBoxRingTest, TabRingsTheButtonAsTheScreensDo) {
    const auto tabToCancel = [](QMessageBox& box) {
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QAbstractButton* cancel = box.button(QMessageBox::Cancel);
        EXPECT_TRUE(QTest::qWaitFor([ok] { return ok->hasFocus(); })) << "no focus on OK";
        EXPECT_FALSE(ringedAlongTheTop(*ok)) << "a ring without a key";
        QTest::keyClick(&box, Qt::Key_Tab);
        EXPECT_TRUE(cancel->hasFocus());
        EXPECT_TRUE(ringedAlongTheTop(*cancel)) << "no ring after Tab";
        EXPECT_FALSE(ringedAlongTheTop(*ok));
    };
    EXPECT_TRUE(whileMessageBoxOpen(Look(), QStringLiteral("Are you sure you want exit?"),
                                    MsgButtons::OkCancel, tabToCancel));
}

// A reader reads the whole row where its name cell has the focus: the ring goes round the row.
TEST(ResultsRowRingTest, TheRingGoesRoundTheWholeRow) {
    TestApp t;
    auto& results = static_cast<frmResults&>(open_screen::resultsWithRows(t));
    drive::settle();
    const QImage unfocused = results.grab().toImage();
    for (int i = 0; i < 5 && QApplication::focusWidget() != &results.UName(1); ++i) {
        drive::key(results, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &results.UName(1));
    QRect row;
    for (QWidget* cell : std::initializer_list<QWidget*>{&results.UName(1), &results.Mark(1),
                                                         &results.Level(1), &results.Udate(1)}) {
        row |= QRect(cell->mapTo(&results, QPoint(0, 0)), cell->size());
    }
    const QRect ring = row.adjusted(-2, -2, 2, 2);
    if (!results.view().contains(ring) || results.scrolled() != QPoint(0, 0)) {
        GTEST_SKIP() << "the row does not show whole on this screen";
    }
    EXPECT_GE(ringContrast(unfocused, look(results), ring), kLeastContrast);
}

}  // namespace
