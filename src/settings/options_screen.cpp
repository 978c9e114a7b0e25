#include "settings/options_screen.h"

#include <vector>

#include "app/app.h"
#include "platform/number_text.h"
#include "settings/settings_store.h"
#include "shell/main_menu.h"

namespace {

const QColor kLightGrey{192, 192, 192};
const QColor kLightGreen{128, 255, 128};
const QColor kDarkBlue{0, 0, 128};
const QColor kDarkOrange{192, 64, 0};
const QString kComic = QStringLiteral("Comic Sans MS");
const QString kEnterNumber = QStringLiteral("Enter number from 1 to 500");
constexpr int kMaxExamMinimum = 500;

// A disabled control shows its text in the system's grey text colour, whatever colour it was
// given; the style's own disabled grey vanishes on the light grey window.
void greyWhenDisabled(QWidget& control, QPalette::ColorRole role) {
    QPalette shades = control.palette();
    shades.setColor(QPalette::Disabled, role, lookOf(control).ink(QColor(128, 128, 128)));
    control.setPalette(shades);
}

void styleNumberBox(TextBox& box) {
    box.setFont(kitFont(kComic, 18));
    box.setAlignment(Qt::AlignCenter);
    box.setForeColor(kDarkBlue);
    greyWhenDisabled(box, QPalette::Text);
}

// False when the scroll bar refuses the value.
bool trySetValue(HScrollBar& bar, int value) {
    try {
        bar.setValueChecked(value);
        return true;
    } catch (const InvalidPropertyValue&) {
        return false;
    }
}

void styleCaption(Label& caption) {
    caption.setFont(kitFont(kComic, 15.75));
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace

Options::Options(App& app)
    : Form(app, 9000, 5850),
      Frame1(this, QStringLiteral("Education regime"), {195, 270, 3720, 1305}),
      Label1(&Frame1, QStringLiteral("The time of appearance of the next sum (sec)"),
             {195, 240, 2160, 825}),
      Text3(&Frame1, QStringLiteral("3"), {2340, 390, 795, 600}),
      HScroll1(&Frame1, 1, 10, 3, {3120, 390, 405, 600}),
      Frame2(this, QStringLiteral("Tests/Education regime"), {195, 1755, 3720, 2940}),
      Option1(&Frame2, QStringLiteral("Work with all table"), {195, 195, 3330, 600}),
      Option2(&Frame2, QStringLiteral("Work with a certain figure"), {195, 780, 3330, 600}),
      Label4(&Frame2, QStringLiteral("Choose a figure"), {585, 1560, 1500, 285}),
      Text1(&Frame2, QStringLiteral("2"), {2340, 1365, 795, 600}),
      HScroll2(&Frame2, 2, 9, 2, {3120, 1365, 405, 600}),
      Check1(&Frame2, QStringLiteral("Don't ask about the choice of a figure."),
             {195, 2145, 3330, 600}),
      Frame3(this, QStringLiteral("Exam"), {4290, 270, 4500, 2865}),
      Label3(&Frame3,
             QStringLiteral("The minimum level of a complexity(recommended not lower than 50)"),
             {195, 390, 2745, 1185}),
      Text2(&Frame3, QStringLiteral("1"), {3120, 585, 795, 600}),
      HScroll3(&Frame3, 1, kMaxExamMinimum, 1, {3900, 585, 405, 600}),
      Label6(&Frame3, QStringLiteral("Note. This is the minimum you can choose at the exam."),
             {195, 1680, 4110, 600}),
      Frame4(this, QStringLiteral("Animation"), {4290, 3315, 4500, 1380}),
      Check2(&Frame4, QStringLiteral("Switch off all the animation in the program      "),
             {195, 390, 3330, 600}),
      Shape4(this, Shape::Kind::RoundedRectangle, {2145, 4875, 1695, 780}),
      Label2(this, QStringLiteral("OK"), {2580, 5070, 750, 405}),
      Shape1(this, Shape::Kind::RoundedRectangle, {4290, 4875, 1695, 780}),
      Label5(this, QStringLiteral("Cancel"), {4680, 5070, 945, 405}),
      app_(app) {
    setBackColor(kLightGrey);
    styleControls();
    Option1.setValue(true);
    enableFigure(false);
    setTabOrder();
    nameBoxesByTheirLabels();
    buttons_.add(Shape4, kLightGreen, [this] { Label2_Click(); });
    buttons_.add(Shape1, kLightGreen, [this] { Label5_Click(); });
    setKeyboardButtons({&Label2, &Label5});
    connectHandlers();
}

void Options::styleControls() {
    // The frames' captions keep the window's own font.
    setFont(kitFont(QStringLiteral("MS Sans Serif"), 8.25));
    for (QWidget* caption : std::initializer_list<QWidget*>{&Label1, &Option1, &Option2, &Label4,
                                                            &Check1, &Label3, &Check2}) {
        caption->setFont(kitFont(kComic, 9.75, true));
    }
    Label4.setForeColor(kDarkOrange);
    greyWhenDisabled(Label4, QPalette::WindowText);
    for (TextBox* box : {&Text3, &Text1, &Text2}) {
        styleNumberBox(*box);
    }
    Text3.setLocked(true);
    Text1.setLocked(true);
    Text2.setMaxLength(3);
    Text2.setReplacedWhole(true);  // the lowest level is typed anew, not added to
    Label6.setFont(kitFont(QStringLiteral("MS Sans Serif"), 9.75));
    styleCaption(Label2);
    styleCaption(Label5);
}

// Tab passes the arrows by: each would only hand the focus back to its box, a trap for the
// keyboard. Up and Down in a box step its arrows instead.
void Options::setTabOrder() {
    Text3.stepWith(HScroll1);
    Text1.stepWith(HScroll2);
    Text2.stepWith(HScroll3);
    const std::vector<QWidget*> order{&Text3,  &HScroll1, &Option1, &Option2,  &HScroll2,
                                      &Check1, &Check2,   &Text1,   &HScroll3, &Text2};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// A box and its arrows read as the label beside them, not as the frame around them.
void Options::nameBoxesByTheirLabels() {
    for (QWidget* control : std::initializer_list<QWidget*>{&Text3, &HScroll1}) {
        control->setAccessibleName(Label1.caption());
    }
    for (QWidget* control : std::initializer_list<QWidget*>{&Text1, &HScroll2}) {
        control->setAccessibleName(Label4.caption());
    }
    for (QWidget* control : std::initializer_list<QWidget*>{&Text2, &HScroll3}) {
        control->setAccessibleName(Label3.caption());
    }
}

void Options::connectHandlers() {
    HScroll1.onChange = [this] { HScroll1_Change(); };
    HScroll2.onChange = [this] { HScroll2_Change(); };
    HScroll3.onChange = [this] { HScroll3_Change(); };
    HScroll1.onGotFocus = [this] { HScroll1_GotFocus(); };
    HScroll2.onGotFocus = [this] { HScroll2_GotFocus(); };
    HScroll3.onGotFocus = [this] { HScroll3_GotFocus(); };
    Option1.onClick = [this] { Option1_Click(); };
    Option2.onClick = [this] { Option2_Click(); };
    Text2.onChange = [this] { Text2_Change(); };
    Label2.onClick = [this] { Label2_Click(); };
    Label5.onClick = [this] { Label5_Click(); };
}

// A reader says a box's name and drops its last character, so a one-digit value would go
// unheard: the window's description, read as it opens, gives each value whole.
void Options::describeSettings() {
    const QString figure =
        Option1.value() ? Option1.text() : Option2.text() + QStringLiteral(", ") + Text1.text();
    setAccessibleDescription(
        QStringLiteral("Time for next sum, %1 seconds. %2. Minimum level, %3. Up and Down change a "
                       "number. OK keeps the settings, Cancel leaves them.")
            .arg(Text3.text(), figure, Text2.text()));
}

void Options::enableFigure(bool on) {
    Label4.setEnabled(on);
    Text1.setEnabled(on);
    HScroll2.setEnabled(on);
}

void Options::Form_Load() {
    Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setCaption(menu.caption() + QStringLiteral("- Options"));
    setMouseIcon(menu.mouseIcon());
    LoadSettings(app_);
    describeSettings();
}

void Options::Form_MouseMove(int, int, float x, float y) {
    buttons_.hover(*this, x, y);
}

void Options::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

void Options::HScroll1_Change() {
    Text3.setText(QString::number(HScroll1.value()));
    describeSettings();
}

void Options::HScroll2_Change() {
    Text1.setText(QString::number(HScroll2.value()));
    Text1.setFocusTo();
    describeSettings();
}

// Focus fails while the screen is loaded hidden; the text is set all the same.
void Options::HScroll3_Change() {
    Text2.setFocusTo();
    Text2.setText(QString::number(HScroll3.value()));
    describeSettings();
}

// The arrows never keep the focus: the box beside them takes it.
void Options::HScroll1_GotFocus() {
    Text3.setFocusTo();
}

void Options::HScroll2_GotFocus() {
    Text1.setFocusTo();
}

void Options::HScroll3_GotFocus() {
    Text2.setFocusTo();
}

void Options::Option1_Click() {
    if (Option1.value()) {
        enableFigure(false);
    }
    describeSettings();
}

void Options::Option2_Click() {
    if (Option2.value()) {
        enableFigure(true);
    }
    describeSettings();
}

// Setting the text from here runs this rule again from inside itself, so every step reads the
// text afresh: the outer run goes on with what the inner one left.
void Options::Text2_Change() {
    if (Text2.text().isEmpty()) {
        Text2.setText(QStringLiteral("1"));
    }
    if (Text2.text().contains(QLatin1Char(','))) {
        refuseExamMinimum();
        return;
    }
    const std::string separator = app_.locale.decimalSeparator();
    const auto typed = toInt16(Text2.text().toStdString(), separator);
    if (!typed) {
        refuseExamMinimum();
        return;
    }
    if (*typed > kMaxExamMinimum) {
        Text2.setText(QString::number(kMaxExamMinimum));
        app_.dialogs.msgBox(QStringLiteral("Maximum is 500!"));
    }
    const auto level = toInt16(Text2.text().toStdString(), separator);
    if (!level || !trySetValue(HScroll3, *level)) {
        refuseExamMinimum();
    }
}

void Options::refuseExamMinimum() {
    app_.dialogs.msgBox(kEnterNumber);
    Text2.setFocusTo();
}

void Options::Label2_Click() {
    if (SaveSettings(app_, *this)) {
        unload();
    }
}

void Options::Label5_Click() {
    unload();
}
