/*
 * Builds the main menu from labels, lines, rounded shapes and three pictures placed by fixed
 * rectangles, and sends the user on to the other screens through app_.forms. The five shapes are
 * registered with buttons_, which lights the one under the pointer and runs its action on a press;
 * each shape's action is its caption's click handler. Image1 is the Exam oval, and the hit test
 * decides whether it shows the highlight kept in Image2 or the rest picture kept in Image3.
 * Closing the window never unloads the form; it ends the program only when the user confirms.
 */
#include "shell/main_menu.h"

#include "app/app.h"
#include "exam/exam_menu.h"
#include "forms/resources.h"
#include "practice/hint_window.h"
#include "practice/start_practice.h"
#include "settings/options_screen.h"
#include "shell/about_box.h"
#include "shell/exam_oval.h"

namespace {

const QColor kLightGreen{128, 255, 128};
const QColor kLightPink{255, 192, 192};
const QString kComic = QStringLiteral("Comic Sans MS");

void styleCaption(Label& caption) {
    caption.setFont(kitFont(kComic, 15.75));
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace

Form5::Form5(App& app)
    : Form(app, 8760, 6840),
      Label5(this, QStringLiteral("Welcome to Your Personal Pelorin!  "), {120, 360, 8775, 495}),
      Label6(this, QStringLiteral("The fastest and easiest way to study Multiplication Table!  "),
             {3705, 1200, 4995, 855}),
      Line1(this, 1530, 2145, 8580, 2145),
      Line2(this, 195, 2400, 7395, 2400),
      Label7(this, QStringLiteral("Please choose the task "), {2730, 2535, 3720, 615}),
      Shape1(this, Shape::Kind::RoundedRectangle, {3570, 3195, 1575, 975}),
      Label1(this, QStringLiteral("Tests"), {3885, 3390, 855, 435}),
      Shape2(this, Shape::Kind::RoundedRectangle, {1440, 3735, 1695, 975}),
      Label2(this, QStringLiteral("Education"), {1560, 3975, 1455, 480}),
      Shape4(this, Shape::Kind::RoundedRectangle, {5550, 3735, 1695, 975}),
      Label4(this, QStringLiteral("Options"), {5640, 3975, 1455, 480}),
      Shape7(this, Shape::Kind::RoundedRectangle, {510, 5265, 1350, 675}),
      Label10(this, QStringLiteral("Help"), {855, 5400, 675, 435}),
      Shape5(this, Shape::Kind::RoundedRectangle, {6800, 5265, 1350, 675}),
      Label11(this, QStringLiteral("Exit"), {7140, 5400, 645, 435}),
      Image1(this, {3120, 4485, 2430, 1605}),
      Image2(this, {4950, 6450, 2430, 1605}),
      Image3(this, {5730, 6255, 2430, 1605}),
      app_(app) {
    setCaption(QStringLiteral("Pelorin "));
    // The prompt itself is read as it takes the focus.
    setAccessibleDescription(QStringLiteral("Tab goes from one task to the next, Enter opens it."));
    setIcon(QIcon(assetPicture(QStringLiteral("icon.png"))));
    setPicture(assetPicture(QStringLiteral("paper_light.bmp")));
    setMouseIcon(handCursor());
    setMousePointer(Pointer::Custom);
    styleControls();
    // Help and Exit light pink and the three tasks green; the lambda is what a press on that shape
    // runs.
    buttons_.add(Shape7, kLightPink, [this] { Label10_Click(); });
    buttons_.add(Shape1, kLightGreen, [this] { Label1_Click(); });
    buttons_.add(Shape2, kLightGreen, [this] { Label2_Click(); });
    buttons_.add(Shape4, kLightGreen, [this] { Label4_Click(); });
    buttons_.add(Shape5, kLightPink, [this] { Label11_Click(); });
    // Tab order: Tests, Education, Options, the Exam oval, Help, Exit, and last the welcome title
    // that opens About.
    setKeyboardButtons({&Label1, &Label2, &Label4, &Image1, &Label10, &Label11, &Label5});
    setOpeningFocus(Label7);
    connectHandlers();
}

void Form5::styleControls() {
    Label5.setFont(kitFont(QStringLiteral("Times New Roman"), 18, true, true));
    Label5.setForeColor(QColor(0, 128, 0));
    Label6.setFont(kitFont(kComic, 14.25));
    Label6.setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label7.setFont(kitFont(kComic, 15.75, true));
    Label7.setForeColor(QColor(0, 0, 128));
    for (Label* caption : {&Label1, &Label2, &Label4, &Label10, &Label11}) {
        styleCaption(*caption);
    }
    // One picture for the oval at rest and its copy, read once.
    const QPixmap violet = assetPicture(QStringLiteral("exam_violet.bmp"));
    Image1.setPicture(violet);
    Image2.setPicture(assetPicture(QStringLiteral("exam_orange.bmp")));
    Image3.setPicture(violet);
    // Image3 keeps the rest picture that restHighlights and the mouse handlers copy back into
    // Image1, and Image2 keeps the highlight; both stay hidden and serve only as stores.
    Image2.setVisible(false);
    Image3.setVisible(false);
    // The welcome title reads as it shows and says where it leads; the oval has no caption.
    Label5.setAccessibleDescription(QStringLiteral("Opens About Pelorin"));
    Image1.setAccessibleName(QStringLiteral("Exam"));
}

void Form5::connectHandlers() {
    // The x and y passed on go straight to ExamOvalHitTest, which reads them as twips from the
    // picture's top-left corner.
    Image1.onMouseMove = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };
    Image1.onMouseDown = [this](int b, int s, float x, float y) { Image1_MouseDown(b, s, x, y); };
    Label1.onClick = [this] { Label1_Click(); };
    Label2.onClick = [this] { Label2_Click(); };
    Label4.onClick = [this] { Label4_Click(); };
    Label10.onClick = [this] { Label10_Click(); };
    Label11.onClick = [this] { Label11_Click(); };
    Label5.onClick = [this] { Label5_Click(); };
    Label5.onMouseMove = [this](int b, int s, float x, float y) { Label5_MouseMove(b, s, x, y); };
}

// Run when the menu gains the focus, so a shape or the oval still lit when another screen opened
// is back at rest.
void Form5::restHighlights() {
    buttons_.restAll();
    Image1.setPicture(Image3.picture());
}

// Another instance is refused before the menu is built (see main), so loading has nothing
// left to prepare: no settings are read and no other screen is created.
void Form5::Form_Load() {}

void Form5::Form_GotFocus() {
    restHighlights();
}

// Over a shape, buttons_ lights it; anywhere else on the bare form the oval goes back to rest,
// which is how moving off the picture clears its highlight.
void Form5::Form_MouseMove(int, int, float x, float y) {
    if (!buttons_.hover(*this, x, y)) {
        Image1.setPicture(Image3.picture());
    }
}

void Form5::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

// cancel is set on every path: when askCloseQuestion returns true the program ends through
// app_.end(), otherwise the menu stays as it is.
void Form5::Form_QueryUnload(bool& cancel) {
    if (askCloseQuestion(app_, *this, QStringLiteral("Are you sure you want exit?"))) {
        app_.end();
    }
    cancel = true;
}

void Form5::Image1_MouseMove(int, int, float x, float y) {
    const bool onOval = ExamOvalHitTest(x, y);
    Image1.setPicture(onOval ? Image2.picture() : Image3.picture());
    // Custom is the hand cursor set in the constructor, so the hand shows only over the oval while
    // the cut-out corners keep the arrow.
    setMousePointer(onOval ? Pointer::Custom : Pointer::Arrow);
}

void Form5::Image1_MouseDown(int, int, float x, float y) {
    // A press in a cut-out corner does nothing.
    if (ExamOvalHitTest(x, y)) {
        openExamMenu();
    }
}

// Tests and Education both go through StartPractice, told apart only by the number passed.
void Form5::Label1_Click() {
    StartPractice(app_, 1);
}

void Form5::Label2_Click() {
    StartPractice(app_, 2);
}

void Form5::Label4_Click() {
    app_.forms.get<Options>().show();
}

void Form5::Label10_Click() {
    app_.forms.get<frmHint>().show();
}

void Form5::Label11_Click() {
    unload();
}

void Form5::Label5_Click() {
    app_.beep.beep();
    app_.forms.get<frmAbout>().show();
}

void Form5::Label5_MouseMove(int, int, float, float) {
    setMousePointer(Pointer::Custom);
}

// The exam menu is shown before the main menu hides, and the menu is only hidden, not unloaded, so
// it keeps its state for when it is shown again.
void Form5::openExamMenu() {
    app_.forms.get<frmExamen>().show();
    hide();
}
