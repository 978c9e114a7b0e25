#include "exam/exam_setup.h"

#include <limits>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "exam/exam_menu.h"
#include "exam/exam_run.h"
#include "forms/accessibility.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "platform/number_text.h"
#include "settings/options_screen.h"
#include "shell/main_menu.h"

namespace {

const QColor kLightPink{255, 192, 192};
const QColor kBlue{0, 0, 192};
const QColor kDarkRed{192, 0, 0};
const QString kComic = QStringLiteral("Comic Sans MS");
constexpr std::string_view kQuestion = "What is your name?";
constexpr int kHighestLevel = 500;

void styleText(Label& label, double points, const QColor& color) {
    label.setFont(kitFont(kComic, points));
    label.setForeColor(color);
}

void showTick(CommandButton& button) {
    const QPixmap tick = assetPicture(QStringLiteral("tick.png"));
    const QSize room = button.size() - QSize(8, 6);
    button.setIcon(QIcon(tick));
    button.setIconSize(tick.size().scaled(room, Qt::KeepAspectRatio));
}

// The lowest level offered: the live setting as it reads, even a negative one left in the box
// while Options is open; 1 when it is no number at all.
int examMinimum(App& app) {
    const std::string text = app.forms.get<Options>().Text2.text().toStdString();
    return toInt16(text, app.locale.decimalSeparator()).value_or(1);
}

// The level typed, or nothing when it is refused. There is no lower limit.
std::optional<std::int16_t> readLevel(const QString& typed, const std::string& separator) {
    const std::string text = typed.toStdString();
    const std::optional<double> number = readNumber(text, separator);
    if (!number || text.find(',') != std::string::npos) {
        return std::nullopt;
    }
    const double level = roundHalfEven(*number);
    if (level > kHighestLevel) {
        return std::int16_t{kHighestLevel};
    }
    if (level < std::numeric_limits<std::int16_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(level);
}

}  // namespace

Form4::Form4(App& app)
    : Form(app, 7590, 6375),
      Label1(this, QStringLiteral("Let's start the Exam! But first of all let's get acquainted!"),
             {195, 390, 7230, 405}),
      Label2(this, QString(), {195, 1365, 2445, 405}),
      Text1(this, QStringLiteral("Pupil"), {2700, 1365, 3555, 405}),
      Command1(this, QString(), {6435, 1365, 600, 405}),
      Label3(this,
             QStringLiteral("Determine the level of complexity (the higher the level is the "
                            "more tasks it has):"),
             {195, 2535, 4500, 795}),
      Text2(this, QStringLiteral("1"), {5070, 2600, 795, 600}),
      HScroll1(this, 1, kHighestLevel, 1, {5850, 2600, 405, 600}),
      Command2(this, QString(), {6435, 2700, 600, 405}),
      Label4(this,
             QStringLiteral("    Note. Level of complexity determines the amount of tasks in "
                            "the Exam. To check knowledge of the multiplication table completely "
                            "it is recommended to install the level of complexity not lower "
                            "than 50."),
             {195, 3510, 6840, 1380}),
      Shape3(this, Shape::Kind::RoundedRectangle, {1755, 5460, 4065, 540}),
      Label6(this, QStringLiteral("Back"), {2520, 5520, 2520, 405}),
      Label7(this, QStringLiteral("Good Luck!"), {2520, 5265, 3915, 1185}),
      Timer1(*this, 100, false),
      Timer2(*this, 1000, true),
      Timer3(*this, 1000, false),
      app_(app) {
    styleControls();
    nameUncaptionedControls();
    // A press in the Back area closes the screen even while the area is hidden.
    buttons_.add(Shape3, kLightPink, [this] { unload(); });
    setKeyboardButtons({&Label6});
    setOpeningFocus(Label1);  // while the question is typed, before the name box shows
    // Enter in a box does what its tick does; the arrows beside the level step by Up and Down.
    setKeyPreview(true);
    Text2.stepWith(HScroll1);
    connectHandlers();
}

void Form4::styleControls() {
    Label1.setFont(kitFont(kComic, 12));
    Label1.setForeColor(QColor(192, 64, 0));
    Label1.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    styleText(Label2, 12, kBlue);
    styleText(Label3, 12, kBlue);
    styleText(Label4, 12, Qt::black);
    styleText(Label7, 26.25, kDarkRed);
    Label6.setFont(kitFont(kComic, 15.75));
    Label6.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Text1.setFont(nameFont(kComic, 12));
    Text1.setMaxLength(18);
    Text2.setFont(kitFont(kComic, 18));
    Text2.setForeColor(kDarkRed);
    Text2.setAlignment(Qt::AlignCenter);
    Text2.setMaxLength(3);
    // The name and the level shown beforehand are there to be replaced, not added to.
    Text1.setReplacedWhole(true);
    Text2.setReplacedWhole(true);
    showTick(Command1);
    showTick(Command2);
    for (QWidget* control : std::initializer_list<QWidget*>{
             &Label2, &Text1, &Command1, &Label3, &Text2, &HScroll1, &Command2, &Label4, &Label7}) {
        control->setVisible(false);
    }
}

// What a screen reader calls the controls that have no caption of their own.
void Form4::nameUncaptionedControls() {
    // Label1 is read as it takes the focus.
    setAccessibleDescription(
        QStringLiteral("Type your name, then the level of complexity; Enter confirms each."));
    Text1.setAccessibleName(QStringLiteral("Name"));
    Text1.setAccessibleDescription(QString::fromUtf8(kQuestion.data(), kQuestion.size()));
    Command1.setAccessibleName(QStringLiteral("Confirm the name"));
    Text2.setAccessibleName(QStringLiteral("Level of complexity"));
    Command2.setAccessibleName(QStringLiteral("Confirm the level"));
}

void Form4::connectHandlers() {
    Timer2.onTimer = [this] { Timer2_Timer(); };
    Timer1.onTimer = [this] { Timer1_Timer(); };
    Command1.onClick = [this] { Command1_Click(); };
    HScroll1.onChange = [this] { HScroll1_Change(); };
    HScroll1.onGotFocus = [this] { HScroll1_GotFocus(); };
    Command2.onClick = [this] { Command2_Click(); };
    Timer3.onTimer = [this] { Timer3_Timer(); };
    Label6.onClick = [this] { Label6_Click(); };
}

void Form4::Form_Load() {
    Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setCaption(menu.caption() + QStringLiteral("- Exam"));
    // The exam menu and run share the caption; a screen reader tells the three apart.
    setAccessibleName(caption() + QStringLiteral(" setup"));
    setPicture(menu.picture());
    const int minimum = examMinimum(app_);
    HScroll1.setMinimum(minimum);
    HScroll1.setValue(minimum);
    Text2.setText(QString::number(minimum));
    if (app_.module1.AnimationOff == 1) {
        Timer1.setEnabled(false);
        Timer2.setEnabled(false);
        Label2.setText(QString::fromUtf8(kQuestion.data(), kQuestion.size()));
        showEverything();
    }
    setMouseIcon(menu.mouseIcon());
    TypingPos = 0;
    ExamStarting = false;
}

void Form4::showEverything() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             &Label2, &Text1, &Command1, &Label3, &Text2, &Command2, &HScroll1, &Label4}) {
        control->setVisible(true);
    }
}

void Form4::Timer2_Timer() {
    Label2.setVisible(true);
    Timer1.setEnabled(true);
    Timer2.setEnabled(false);
}

// One letter a tick; one idle tick after the last letter, then the name box.
void Form4::Timer1_Timer() {
    if (TypingPos > kQuestion.size()) {
        Text1.setVisible(true);
        Command1.setVisible(true);
        Timer1.setEnabled(false);
        Text1.setFocusTo();  // as without animation, where the name box is first to show
        return;
    }
    ++TypingPos;
    if (TypingPos <= kQuestion.size()) {
        Label2.setText(Label2.text() + QLatin1Char(kQuestion[TypingPos - 1U]));
    }
}

void Form4::Command1_Click() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{&Label3, &Text2, &HScroll1, &Command2, &Label4}) {
        control->setVisible(true);
    }
    announce(*this, Label3.caption() + QLatin1Char(' ') + Label4.caption().trimmed());
}

// Typing in the box leaves the spin alone, so the next arrow overwrites what was typed.
void Form4::HScroll1_Change() {
    Text2.setText(QString::number(HScroll1.value()));
    if (!Text2.isHidden()) {
        Text2.setFocusTo();
    }
}

void Form4::HScroll1_GotFocus() {
    Text2.setFocusTo();
}

void Form4::Command2_Click() {
    const std::optional<std::int16_t> level =
        readLevel(Text2.text(), app_.locale.decimalSeparator());
    if (!level) {
        refuseLevel();
        return;
    }
    app_.module1.ExamLevel = *level;
    app_.module1.PupilName = Text1.text().toStdString();
    ExamStarting = true;
    Label6.setVisible(false);
    Shape3.setVisible(false);
    Label7.setVisible(true);
    announce(*this, Label7.caption());
    Timer3.setEnabled(true);
}

void Form4::refuseLevel() {
    app_.dialogs.msgBox(QStringLiteral("Enter number from 1 to 500"));
    Text2.setFocusTo();
}

void Form4::Timer3_Timer() {
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    Timer3.setEnabled(false);
    app_.forms.get<startExamen>().show();
    unload();
}

void Form4::Label6_Click() {
    app_.forms.get<frmExamen>().show();
    unload();
}

void Form4::Form_KeyDown(int& keyCode, int) {
    if (keyCode != kKeyReturn) {
        return;
    }
    if (Text1.hasFocus()) {
        keyCode = 0;
        Command1_Click();
        Text2.setFocusTo();
    } else if (Text2.hasFocus()) {
        keyCode = 0;
        Command2_Click();
    }
}

void Form4::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

void Form4::Form_MouseMove(int, int, float x, float y) {
    buttons_.hover(*this, x, y);
}

// Every way out lands on the exam run once a level was accepted, else on the exam menu.
void Form4::Form_QueryUnload(bool&) {
    if (ExamStarting) {
        app_.forms.get<startExamen>().show();
    } else {
        app_.forms.get<frmExamen>().show();
    }
}
