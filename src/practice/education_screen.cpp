/*
 * Runs the education screen, with three multiplication examples whose products appear one by one
 * before a fresh set is drawn. Form_Load reads the pace in seconds from the options screen into
 * app_.module1.PaceSeconds and starts four timers at one, two, three and four times that pace.
 * Each of the first three reveals one product and stops itself. The fourth blanks the products,
 * draws new examples for app_.module1.CurrentFigure and starts the first three again. The Pause
 * caption and the P key invert all four timers together, and leaving asks first and then shows the
 * menu screen.
 */
#include "practice/education_screen.h"

#include <array>
#include <utility>

#include "app/app.h"
#include "forms/accessibility.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "platform/number_text.h"
#include "practice/example_generator.h"
#include "practice/tests_screen.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"

namespace {

const QColor kCyan{0, 255, 255};
const QString kComic = QStringLiteral("Comic Sans MS");
constexpr int kKeyP = 80;

void styleFactor(Label& factor) {
    factor.setFont(kitFont(kComic, 39.75, true));
    factor.setForeColor(QColor(0, 128, 0));
    factor.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void styleProduct(Label& product) {
    product.setFont(kitFont(kComic, 39.75, true));
    product.setForeColor(QColor(0, 0, 128));
}

void styleEqualsBar(Shape& bar) {
    bar.setFillTransparent();
    bar.setBorderColor(QColor(255, 0, 0));
}

void styleHotArea(Shape& hotArea) {
    hotArea.setBorderWidth(3);
}

void styleCaption(Label& caption) {
    caption.setFont(kitFont(kComic, 15.75));
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// Multiplies the captions as whole numbers, so "7" and "8" give "56"; a caption that reads as no
// number counts as 0 through toInt.
QString productText(const Label& first, const Label& second) {
    return QString::number(second.caption().toInt() * first.caption().toInt());
}

}  // namespace

Form2::Form2(App& app)
    : Form(app, 4245, 6435),
      Label1(this, QStringLiteral("5"), {195, 240, 495, 1110}),
      Image1(this, {915, 600, 480, 480}),
      Label2(this, QStringLiteral("5"), {1620, 240, 495, 1110}),
      Shape1(this, Shape::Kind::Rectangle, {2355, 720, 420, 90}),
      Shape2(this, Shape::Kind::Rectangle, {2355, 840, 420, 90}),
      Label7(this, QString(), {3045, 240, 975, 1110}),
      Label3(this, QStringLiteral("6"), {225, 2160, 495, 1110}),
      Image2(this, {945, 2520, 480, 480}),
      Label4(this, QStringLiteral("2"), {1650, 2160, 495, 1110}),
      Shape4(this, Shape::Kind::Rectangle, {2385, 2640, 420, 90}),
      Shape3(this, Shape::Kind::Rectangle, {2385, 2760, 420, 90}),
      Label8(this, QString(), {3045, 2160, 975, 1110}),
      Label5(this, QStringLiteral("8"), {225, 4080, 495, 1110}),
      Image3(this, {945, 4440, 480, 480}),
      Label6(this, QStringLiteral("7"), {1650, 4080, 495, 1110}),
      Shape6(this, Shape::Kind::Rectangle, {2385, 4560, 420, 90}),
      Shape5(this, Shape::Kind::Rectangle, {2385, 4680, 420, 90}),
      Label9(this, QString(), {3045, 4080, 975, 1110}),
      Line1(this, 195, 1800, 3900, 1800),
      Line2(this, 195, 3720, 3900, 3720),
      Label12(this, QStringLiteral("PAUSE"), {585, 1560, 2940, 795}),
      Shape7(this, Shape::Kind::RoundedRectangle, {195, 5460, 1575, 795}),
      Label10(this, QStringLiteral("Menu"), {600, 5595, 795, 435}),
      Shape8(this, Shape::Kind::RoundedRectangle, {2535, 5460, 1575, 795}),
      Label11(this, QStringLiteral("Pause"), {2925, 5595, 825, 435}),
      Timer1(*this, 3000, false),
      Timer2(*this, 6000, false),
      Timer3(*this, 9000, false),
      Timer4(*this, 12000, false),
      app_(app) {
    setKeyPreview(true);
    styleControls();
    setAccessibleDescription(
        QStringLiteral("The products appear one after another, then new examples. P pauses."));
    // Shape7 and Shape8 are the drawn buttons behind the Menu and Pause captions. Presses and
    // hovers over them reach buttons_ through Form_MouseDown and Form_MouseMove, and clicks on the
    // captions do the same work.
    buttons_.add(Shape7, kCyan, [this] { Label10_Click(); });
    buttons_.add(Shape8, kCyan, [this] { Label11_Click(); });
    setKeyboardButtons({&Label11, &Label10});
    // Names the first figure from the laid-out captions ("5 times 5"), so it still reads sensibly
    // when Form_Load finds no usable pace.
    nameFirstExample();
    setOpeningFocus(Label1);
    connectHandlers();
}

void Form2::styleControls() {
    for (Label* factor : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6}) {
        styleFactor(*factor);
    }
    for (Label* product : {&Label7, &Label8, &Label9}) {
        styleProduct(*product);
    }
    for (Image* cross : {&Image1, &Image2, &Image3}) {
        cross->setPicture(assetPicture(QStringLiteral("cross.png")));
        cross->setAccessibleName(QStringLiteral("times"));
    }
    for (Shape* bar : {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6}) {
        styleEqualsBar(*bar);
    }
    Label12.setBackColor(QColor(255, 255, 255));
    Label12.setForeColor(QColor(192, 64, 0));
    Label12.setFont(kitFont(kComic, 26.25));
    Label12.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label12.setVisible(false);
    styleHotArea(Shape7);
    styleHotArea(Shape8);
    styleCaption(Label10);
    styleCaption(Label11);
    Label11.setForeColor(QColor(0, 0, 0));
}

void Form2::connectHandlers() {
    Timer1.onTimer = [this] { Timer1_Timer(); };
    Timer2.onTimer = [this] { Timer2_Timer(); };
    Timer3.onTimer = [this] { Timer3_Timer(); };
    Timer4.onTimer = [this] { Timer4_Timer(); };
    Label11.onClick = [this] { Label11_Click(); };
    Label10.onClick = [this] { Label10_Click(); };
}

void Form2::Form_Load() {
    Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setMouseIcon(menu.mouseIcon());
    setCaption(menu.caption() + QStringLiteral("- Education"));
    setPicture(app_.forms.get<Form1>().picture());
    // The pace is parsed from the options screen's text with the locale's decimal separator; text
    // that does not parse as a 16-bit whole number leaves pace empty.
    const auto pace = toInt16(app_.forms.get<Options>().Text3.text().toStdString(),
                              app_.locale.decimalSeparator());
    if (!pace) {
        return;  // the window keeps the examples it was laid out with, and nothing runs
    }
    app_.module1.PaceSeconds = *pace;
    app_.random.seedFromClock();
    // With a pace of 3 seconds the intervals are 3000, 6000, 9000 and 12000 ms, so the first
    // cycle's products appear at 3, 6 and 9 seconds and the examples change at 12.
    const int paceMs = int{app_.module1.PaceSeconds} * 1000;
    Timer1.setInterval(paceMs);
    Timer2.setInterval(paceMs * 2);
    Timer3.setInterval(paceMs * 3);
    Timer4.setInterval(paceMs * 4);
    for (Timer* timer : {&Timer1, &Timer2, &Timer3, &Timer4}) {
        timer->setEnabled(true);
    }
    fillExamples();
}

void Form2::fillExamples() {
    // Each row takes one pair of the drawn set, first factor on the left, and the spoken list
    // reads, for example, "New examples: 7 times 8, 6 times 2, 8 times 7".
    const ExampleSet set = DrawExampleSet(app_.random, app_.module1.CurrentFigure, true);
    const std::array<std::pair<Label*, Label*>, 3> rows{
        {{&Label1, &Label2}, {&Label3, &Label4}, {&Label5, &Label6}}};
    QStringList examples;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row].first->setCaption(QString::number(set[row].first));
        rows[row].second->setCaption(QString::number(set[row].second));
        examples << rows[row].first->caption() + QStringLiteral(" times ") +
                        rows[row].second->caption();
    }
    // Label1's accessible name is built from the captions, so it has to be rebuilt after they
    // change.
    nameFirstExample();
    announce(*this, QStringLiteral("New examples: ") + examples.join(QStringLiteral(", ")));
}

// The screen has no prompt to open on: its first figure, which it opens on, reads as the whole
// first example, "7 times 8".
void Form2::nameFirstExample() {
    Label1.setAccessibleName(Label1.caption() + QStringLiteral(" times ") + Label2.caption());
}

// A product that appears is spoken with its example, "7 times 8 equals 56"; one written again
// while the cycle is paused is not.
void Form2::revealProduct(Label& product, const Label& first, const Label& second) {
    const QString text = productText(first, second);
    // Timer4 blanks every product before new examples come, so each new product is spoken, even
    // one that repeats the last cycle's number.
    if (product.caption() != text) {
        announce(*this, first.caption() + QStringLiteral(" times ") + second.caption() +
                            QStringLiteral(" equals ") + text);
    }
    product.setCaption(text);
}

void Form2::Timer1_Timer() {
    revealProduct(Label7, Label1, Label2);
    // Each of the first three timers stops after its one reveal. Only Timer4 keeps running, and it
    // restarts them for the next set.
    Timer1.setEnabled(false);
}

void Form2::Timer2_Timer() {
    revealProduct(Label8, Label3, Label4);
    Timer2.setEnabled(false);
}

void Form2::Timer3_Timer() {
    revealProduct(Label9, Label5, Label6);
    Timer3.setEnabled(false);
}

void Form2::Timer4_Timer() {
    // Products are blanked before the new factors show, so no old product stands beside a new
    // example.
    for (Label* product : {&Label7, &Label8, &Label9}) {
        product->setCaption(QString());
    }
    fillExamples();
    for (Timer* timer : {&Timer1, &Timer2, &Timer3}) {
        timer->setEnabled(true);
    }
}

void Form2::Label11_Click() {
    togglePause();
}

void Form2::Form_KeyDown(int& keyCode, int) {
    if (keyCode == kKeyP) {
        togglePause();
    }
}

void Form2::Label10_Click() {
    unload();
}

void Form2::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

void Form2::Form_MouseMove(int, int, float x, float y) {
    buttons_.hover(*this, x, y);
}

void Form2::Form_QueryUnload(bool& cancel) {
    // Answering no cancels the unload and the screen stays; answering yes shows the menu screen as
    // this one closes.
    if (askCloseQuestion(app_, *this, QStringLiteral("Are you sure you want exit to menu?"))) {
        app_.forms.get<Form5>().show();
    } else {
        cancel = true;
    }
}

void Form2::Form_Unload() {
    // Stops every timer so that no reveal or new set runs once the screen is gone.
    for (Timer* timer : {&Timer1, &Timer2, &Timer3, &Timer4}) {
        timer->setEnabled(false);
    }
}

// Each timer is inverted rather than frozen, so a paused cycle rewrites the products it has
// shown and a resumed one times its rest from the moment of resuming.
void Form2::togglePause() {
    // After the first product has appeared, pausing stops Timer2 to Timer4, including the change
    // of examples, and restarts Timer1, which then silently rewrites the first product once.
    for (Timer* timer : {&Timer1, &Timer2, &Timer3, &Timer4}) {
        timer->setEnabled(!timer->enabled());
    }
    // The label is read after its visibility flips, so pausing speaks its caption, PAUSE, and
    // resuming speaks "Pause over".
    Label12.setVisible(Label12.isHidden());
    announce(*this, Label12.isHidden() ? QStringLiteral("Pause over") : Label12.caption());
}
