/*
 * The exam menu screen, with three rounded buttons leading to the exam setup, the results screen
 * and the main menu. Each button answers a press on its shape through buttons_, a click on its
 * word label, and the keyboard. For the menu button, the shape press hides the screen at once
 * while the word click unloads it. Any close passes through Form_QueryUnload, which asks first
 * and, on yes, shows the main menu again.
 */
#include "exam/exam_menu.h"

#include "app/app.h"
#include "exam/exam_setup.h"
#include "exam/results_screen.h"
#include "shell/main_menu.h"

namespace {

// The buttons' colours: pink for the two that lead on, green for the way back, and orange as the
// last argument to add for the menu button only.
const QColor kLightPink{255, 192, 192};
const QColor kLightGreen{192, 255, 192};
const QColor kOrange{255, 128, 0};

}  // namespace

// Control positions and sizes are in twips, as left, top, width, height.
frmExamen::frmExamen(App& app)
    : Form(app, 6255, 4695),
      Label1(this,
             QStringLiteral("If you want to take an exam of knowledge of the multiplication "
                            "table, press Exam"),
             {195, 195, 5865, 795}),
      Line1(this, 195, 1170, 6045, 1170),
      Label5(this,
             QStringLiteral("If you want to see the results of the previous exams, press Results."),
             {195, 1365, 5865, 795}),
      Shape3(this, Shape::Kind::RoundedRectangle, {1230, 2550, 1725, 735}),
      Label3(this, QStringLiteral("Exam"), {1830, 2745, 570, 345}),
      Shape2(this, Shape::Kind::RoundedRectangle, {3375, 2550, 1725, 735}),
      Label4(this, QStringLiteral("Results"), {3825, 2745, 825, 345}),
      Shape1(this, Shape::Kind::RoundedRectangle, {2400, 3525, 1530, 735}),
      Label2(this, QStringLiteral("Menu"), {2715, 3720, 870, 405}),
      app_(app) {
    placeAt(4680, 2355);
    styleControls();
    setAccessibleDescription(Label5.caption());  // Label1 is read as it takes the focus
    buttons_.add(Shape3, kLightPink, [this] { openExamSetup(); });
    buttons_.add(Shape2, kLightPink, [this] { openResults(); });
    // A press beside the word goes straight back; a click on the word asks first.
    buttons_.add(
        Shape1, kLightGreen, [this] { backToMenu(); }, kOrange);
    // Keyboard order of the words: Exam, Results, Menu.
    setKeyboardButtons({&Label3, &Label4, &Label2});
    setOpeningFocus(Label1);
    connectHandlers();
}

void frmExamen::styleControls() {
    for (Label* label : {&Label1, &Label5, &Label3, &Label4, &Label2}) {
        label->setFont(kitFont(QStringLiteral("Comic Sans MS"), 12));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

void frmExamen::connectHandlers() {
    Label3.onClick = [this] { Label3_Click(); };
    Label4.onClick = [this] { Label4_Click(); };
    Label2.onClick = [this] { Label2_Click(); };
}

// The mouse icon is left to the first hover, which takes it afresh every time.
void frmExamen::Form_Load() {
    Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    // The caption is the main menu's with a suffix, so it follows whatever caption the menu has at
    // load.
    setCaption(menu.caption() + QStringLiteral("- Exam"));
    // The exam setup and run share the caption; a screen reader tells the three apart.
    setAccessibleName(caption() + QStringLiteral(" menu"));
    setPicture(menu.picture());
}

void frmExamen::Form_MouseMove(int, int, float x, float y) {
    // Only when hover reports a button under the pointer is the main menu's mouse icon fetched
    // again.
    if (buttons_.hover(*this, x, y)) {
        setMouseIcon(app_.forms.get<Form5>().mouseIcon());
    }
}

void frmExamen::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

// Yes shows the main menu and lets the close go on; anything else sets cancel and the screen
// stays.
void frmExamen::Form_QueryUnload(bool& cancel) {
    if (askCloseQuestion(app_, *this, QStringLiteral("Are you sure you want exit to menu?"))) {
        app_.forms.get<Form5>().show();
    } else {
        cancel = true;
    }
}

void frmExamen::Label3_Click() {
    openExamSetup();
}

void frmExamen::Label4_Click() {
    openResults();
}

void frmExamen::Label2_Click() {
    unload();
}

// The next screen is shown before this one hides, so there is no moment with neither on screen.
void frmExamen::openExamSetup() {
    app_.forms.get<Form4>().show();
    hide();
}

void frmExamen::openResults() {
    app_.forms.get<frmResults>().show();
    hide();
}

// The shape's way back hides the screen without the close question, unlike the word's unload.
void frmExamen::backToMenu() {
    app_.forms.get<Form5>().show();
    hide();
}
