/*
 * The exam run screen. Each task shows three multiplication examples, one answer box each, for as
 * many tasks as Module1's ExamLevel. Form_Load resets the shared answer count, seeds the random
 * source and draws the first task. Each Next, from a click, a shape press or Return, Space or the
 * separator key, parses the three boxes and appends the given and expected products to the exam
 * state. It then draws the next task or turns the same form into the result view. The result view
 * hides every task control, resizes the window, saves the result and offers the way back. The
 * hover and press button set swaps with it.
 */
#include "exam/exam_run.h"

#include <optional>

#include "app/app.h"
#include "exam/save_exam_result.h"
#include "forms/accessibility.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "platform/number_text.h"
#include "practice/answer_box.h"
#include "practice/example_generator.h"
#include "shell/main_menu.h"

namespace {

// Outer window sizes; the frame allowance turns them into client sizes.
constexpr int kTasksWidth = 4650;
constexpr int kTasksHeight = 8160;
constexpr int kResultWidth = 4965;
constexpr int kResultHeight = 4800;

const QString kComic = QStringLiteral("Comic Sans MS");
const QColor kCyan{0, 255, 255};
const QColor kLightGreen{128, 255, 128};
const QColor kButtonHover{255, 128, 0};
const QColor kRed{255, 0, 0};

// Factor labels are 495 by 1110 twips. The three example rows sit 1920 twips apart, at tops 975,
// 2895 and 4815.
constexpr TwipsRect factorRect(int left, int top) {
    return {left, top, 495, 1110};
}

// The answer boxes share the left edge 3135 and differ only in top, one per example row.
constexpr TwipsRect answerRect(int top) {
    return {3135, top, 1095, 1230};
}

// Each row has two stacked red bars 120 twips apart, 1455 and 1575 in the first row.
constexpr TwipsRect barRect(int left, int top) {
    return {left, top, 420, 90};
}

// Subtracts the frame allowance before converting to pixels. So the task view's 4650 by 8160 outer
// twips give a client of 4650 minus kFrameAllowanceWidth by 8160 minus kFrameAllowanceHeight. The
// constructor makes the same subtraction for its starting size.
void setOuterSize(Form& form, int outerWidth, int outerHeight) {
    form.setClientSize({twipsToPixels(outerWidth - kFrameAllowanceWidth),
                        twipsToPixels(outerHeight - kFrameAllowanceHeight)});
}

void styleButtonCaption(Label& caption) {
    caption.setFont(kitFont(kComic, 15.75));
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void setFactor(Label& label, std::int16_t factor) {
    label.setCaption(QString::number(factor));
}

// Factors live only as caption text. QString::toInt gives 0 for text that is not a number, so an
// empty label counts as factor 0.
std::int16_t factorOf(const Label& label) {
    return static_cast<std::int16_t>(label.caption().toInt());
}

}  // namespace

startExamen::startExamen(App& app)
    : Form(app, kTasksWidth - kFrameAllowanceWidth, kTasksHeight - kFrameAllowanceHeight),
      Label7(this, QStringLiteral("Pupil:"), {195, 195, 795, 405}),
      Label8(this, QString(), {975, 195, 2550, 405}),
      Label9(this, QString(), {3705, 195, 795, 405}),
      Label1(this, QString(), factorRect(195, 975)),
      Label2(this, QString(), factorRect(1650, 975)),
      Label3(this, QString(), factorRect(255, 2895)),
      Label4(this, QString(), factorRect(1680, 2895)),
      Label5(this, QString(), factorRect(255, 4815)),
      Label6(this, QString(), factorRect(1680, 4815)),
      Image1(this, {945, 1335, 480, 480}),
      Image2(this, {975, 3255, 480, 480}),
      Image3(this, {975, 5175, 480, 480}),
      Shape1(this, Shape::Kind::Rectangle, barRect(2385, 1455)),
      Shape2(this, Shape::Kind::Rectangle, barRect(2385, 1575)),
      Shape3(this, Shape::Kind::Rectangle, barRect(2415, 3375)),
      Shape4(this, Shape::Kind::Rectangle, barRect(2415, 3495)),
      Shape5(this, Shape::Kind::Rectangle, barRect(2415, 5295)),
      Shape6(this, Shape::Kind::Rectangle, barRect(2415, 5415)),
      Text1(this, QString(), answerRect(975)),
      Text2(this, QStringLiteral("??"), answerRect(2895)),
      Text3(this, QStringLiteral("??"), answerRect(4815)),
      Line1(this, 225, 2535, 4305, 2535),
      Line2(this, 225, 4455, 4305, 4455),
      Shape7(this, Shape::Kind::RoundedRectangle, {195, 6435, 1965, 795}),
      Label10(this, QStringLiteral("Stop Exam"), {390, 6570, 1605, 435}),
      shape8(this, Shape::Kind::RoundedRectangle, {2460, 6435, 1770, 795}),
      Label11(this, QStringLiteral("Next"), {2990, 6570, 765, 435}),
      Label12(this, QStringLiteral("Congratulations!"), {420, 600, 3900, 735}),
      Label13(this, QString(), {480, 1560, 3720, 600}),
      Label14(this, QStringLiteral("Mark"), {975, 2535, 1380, 600}),
      lblMark(this, QString(), {2340, 2535, 795, 405}),
      Label16(this, QStringLiteral("(from 10)"), {3315, 2535, 1140, 405}),
      Shape9(this, Shape::Kind::RoundedRectangle, {1365, 3315, 2160, 795}),
      Label15(this, QStringLiteral("Menu"), {2070, 3450, 795, 435}),
      app_(app) {
    // Key preview lets Form_KeyDown see Return, Space and the separator key before the focused
    // answer box does.
    setKeyPreview(true);
    styleControls();
    nameUncaptionedControls();
    // Two button sets: taskButtons_ for Stop Exam and Next, resultButtons_ for Menu.
    // visibleButtons picks between them.
    taskButtons_.add(
        Shape7, kCyan, [this] { Label10_Click(); }, kButtonHover);
    taskButtons_.add(
        shape8, kLightGreen, [this] { Label11_Click(); }, kButtonHover);
    resultButtons_.add(
        Shape9, kCyan, [this] { Label15_Click(); }, kButtonHover);
    // Keyboard order: Next, then Stop Exam, then the result view's Menu.
    setKeyboardButtons({&Label11, &Label10, &Label15});
    setOpeningFocus(Label12);  // once the result has put the answer boxes away
    connectHandlers();
}

// What a screen reader calls the controls that have no caption beside them.
void startExamen::nameUncaptionedControls() {
    Label8.setAccessibleDescription(QStringLiteral("Pupil"));
    Label9.setAccessibleDescription(QStringLiteral("Task"));
    setAccessibleDescription(
        QStringLiteral("Type the products of the three examples. Enter or Space brings the next "
                       "task."));
}

void startExamen::styleControls() {
    for (Label* label : {&Label7, &Label9, &lblMark, &Label16}) {
        label->setFont(kitFont(kComic, 12));
    }
    for (Label* naming : {&Label8, &Label13}) {
        naming->setFont(nameFont(kComic, 12));
    }
    Label8.setBorder(true);
    Label8.setForeColor(QColor(128, 64, 0));
    for (Label* factor : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6}) {
        factor->setFont(kitFont(kComic, 39.75, true));
        factor->setForeColor(QColor(0, 128, 0));
        factor->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    const QPixmap cross = assetPicture(QStringLiteral("cross.png"));
    for (Image* sign : {&Image1, &Image2, &Image3}) {
        sign->setPicture(cross);
        sign->setAccessibleName(QStringLiteral("times"));
    }
    for (Shape* bar : {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6}) {
        bar->setFillColor(kRed);
        bar->setBorderColor(kRed);
    }
    for (TextBox* answer : {&Text1, &Text2, &Text3}) {
        answer->setFont(kitFont(kComic, 39.75, true));
        answer->setForeColor(QColor(0, 0, 128));
        answer->setMaxLength(2);
    }
    for (Label* caption : {&Label10, &Label11, &Label15}) {
        styleButtonCaption(*caption);
    }
    Label12.setFont(kitFont(kComic, 26.25));
    Label12.setForeColor(kRed);
    Label14.setFont(kitFont(kComic, 15.75));
    Label14.setForeColor(QColor(0, 0, 192));
    lblMark.setBorder(true);
    lblMark.setForeColor(QColor(192, 64, 0));
    for (Label* centred : {&Label12, &Label13, &Label14, &lblMark}) {
        centred->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // The result view's controls start hidden; showResultView reveals them after hiding everything
    // else.
    for (QWidget* result : std::initializer_list<QWidget*>{&Label12, &Label13, &Label14, &lblMark,
                                                           &Label16, &Shape9, &Label15}) {
        result->setVisible(false);
    }
}

void startExamen::connectHandlers() {
    Label11.onClick = [this] { Label11_Click(); };
    Label10.onClick = [this] { Label10_Click(); };
    Label15.onClick = [this] { Label15_Click(); };
    Text1.onGotFocus = [this] { Text1_GotFocus(); };
    Text2.onGotFocus = [this] { Text2_GotFocus(); };
    Text3.onGotFocus = [this] { Text3_GotFocus(); };
}

void startExamen::Form_Load() {
    const Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setCaption(menu.caption() + QStringLiteral("- Exam"));
    // The exam menu and setup share the caption; a screen reader tells the three apart.
    setAccessibleName(caption() + QStringLiteral(" tasks"));
    setPicture(menu.picture());
    setOuterSize(*this, kTasksWidth, kTasksHeight);
    // Each load starts a fresh exam: the count goes back to 0 and the task to 1. GivenAnswers and
    // ExpectedAnswers keep their old length until the first recordAnswers resizes them to 3.
    app_.module1.AnswerCount = 0;
    TaskNumber = 1;
    setMouseIcon(menu.mouseIcon());
    // Reseeded from the clock at each load, so two exams in one run draw different examples.
    app_.random.seedFromClock();
    showCounter();
    Label8.setCaption(QStringLiteral(" ") + QString::fromStdString(app_.module1.PupilName));
    drawFirstTask();
    announceTask();
}

// Return, Space and the separator act as Next only while Next is on show, in the task view. In the
// result view they pass through untouched.
void startExamen::Form_KeyDown(int& keyCode, int) {
    const bool nextKey = keyCode == kKeyReturn || keyCode == kKeySpace || keyCode == kKeySeparator;
    if (nextKey && !Label11.isHidden()) {
        keyCode = 0;  // the key did its work; it is not typed into an answer box as well
        Label11_Click();
    }
}

// When hover reports no button under the pointer, both sets rest, so a button the pointer has left
// loses its hover colour.
void startExamen::Form_MouseMove(int, int, float x, float y) {
    if (!visibleButtons().hover(*this, x, y)) {
        taskButtons_.restAll();
        resultButtons_.restAll();
    }
}

void startExamen::Form_MouseDown(int, int, float x, float y) {
    visibleButtons().press(x, y);
}

// The question is asked only in the task view. From the result view, or after a yes, the main menu
// is shown and the close goes on.
void startExamen::Form_QueryUnload(bool& cancel) {
    if (tasksOnShow() &&
        !askCloseQuestion(app_, *this, QStringLiteral("Are you sure you want exit?"))) {
        cancel = true;
        return;
    }
    app_.forms.get<Form5>().show();
}

void startExamen::Label11_Click() {
    std::array<std::int16_t, 3> given{};
    const std::string separator = app_.locale.decimalSeparator();
    const std::array<TextBox*, 3> boxes{&Text1, &Text2, &Text3};
    for (std::size_t row = 0; row < boxes.size(); ++row) {
        const std::optional<std::int16_t> answer =
            toInt16(boxes[row]->text().toStdString(), separator);
        if (!answer) {
            app_.dialogs.msgBox(QStringLiteral("Input number please!"));
            sayNotANumber(*boxes[row]);
            return;
        }
        given[row] = *answer;
    }
    recordAnswers(given);
    // With ExamLevel 10, the tenth Next makes TaskNumber 11 and shows the result instead of an
    // eleventh task.
    ++TaskNumber;
    if (TaskNumber > app_.module1.ExamLevel) {
        showResultView();
        return;
    }
    showCounter();
    // The boxes are named after the new examples, and the first takes the focus, before any
    // text changes: a screen reader hears a focus with the name the box has then, and Orca
    // would take an emptied text for the focus.
    drawNextTask();
    Text1.setFocusTo();  // a window that cannot take the focus just keeps it where it is
    Text1.clear();
    Text2.setText(QStringLiteral("??"));
    Text3.setText(QStringLiteral("??"));
    announceTask();
}

void startExamen::Label10_Click() {
    unload();
}

void startExamen::Label15_Click() {
    backToMenu();
}

void startExamen::Text1_GotFocus() {
    clearAnswer(Text1);
}

void startExamen::Text2_GotFocus() {
    clearAnswer(Text2);
}

void startExamen::Text3_GotFocus() {
    clearAnswer(Text3);
}

// The factor labels mark the task view, since showResultView hides them all.
bool startExamen::tasksOnShow() const {
    return !Label1.isHidden();
}

// Shape9 is hidden exactly in the task view, so its state decides which set gets hover and press.
LabelButtons& startExamen::visibleButtons() {
    return Shape9.isHidden() ? taskButtons_ : resultButtons_;
}

void startExamen::showCounter() {
    Label9.setCaption(QString::number(TaskNumber) + QStringLiteral("/") +
                      QString::number(app_.module1.ExamLevel));
}

// The first task never asks the same column twice.
void startExamen::drawFirstTask() {
    // Redraws all six factors until the three right-hand factors differ, compared as caption text.
    // A draw of 2, 5, 2 on the right is thrown away. Left factors are drawn first here, unlike in
    // drawNextTask, so the same seed places numbers differently.
    do {
        for (Label* factor : {&Label1, &Label3, &Label5, &Label2, &Label4, &Label6}) {
            setFactor(*factor, RandomFactor(app_.random));
        }
    } while (Label2.caption() == Label4.caption() || Label2.caption() == Label6.caption() ||
             Label4.caption() == Label6.caption());
    nameAnswerBoxes();
}

// Later tasks get no such check, so a right-hand factor may repeat within a task.
void startExamen::drawNextTask() {
    for (Label* factor : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6}) {
        setFactor(*factor, RandomFactor(app_.random));
    }
    nameAnswerBoxes();
}

// A screen reader names each box after the example it answers, "7 times 4".
void startExamen::nameAnswerBoxes() {
    Text1.setAccessibleName(Label1.caption() + QStringLiteral(" times ") + Label2.caption());
    Text2.setAccessibleName(Label3.caption() + QStringLiteral(" times ") + Label4.caption());
    Text3.setAccessibleName(Label5.caption() + QStringLiteral(" times ") + Label6.caption());
}

// Task 2 of 10 with 7 times 4, 3 times 9 and 6 times 6 is heard as "Task 2 of 10: 7 times 4, 3
// times 9, 6 times 6"; the three-argument arg fills %3 to %5.
void startExamen::announceTask() {
    announce(*this,
             QStringLiteral("Task %1 of %2: %3, %4, %5")
                 .arg(TaskNumber)
                 .arg(app_.module1.ExamLevel)
                 .arg(Text1.accessibleName(), Text2.accessibleName(), Text3.accessibleName()));
}

// Expected products come from the captions on show. Each call grows the count by 3 and both
// vectors to that length, then writes the task into the last three slots. After task 2 the count
// is 6 and slots 3 to 5 hold its rows.
void startExamen::recordAnswers(const std::array<std::int16_t, 3>& given) {
    ExamState& exam = app_.module1;
    const std::array<std::int16_t, 3> expected{
        static_cast<std::int16_t>(factorOf(Label1) * factorOf(Label2)),
        static_cast<std::int16_t>(factorOf(Label3) * factorOf(Label4)),
        static_cast<std::int16_t>(factorOf(Label5) * factorOf(Label6))};
    exam.AnswerCount = static_cast<std::int16_t>(exam.AnswerCount + 3);
    const auto count = static_cast<std::size_t>(exam.AnswerCount);
    exam.GivenAnswers.resize(count);
    exam.ExpectedAnswers.resize(count);
    for (std::size_t row = 0; row < 3; ++row) {
        exam.GivenAnswers[count - 3 + row] = given[row];
        exam.ExpectedAnswers[count - 3 + row] = expected[row];
    }
}

void startExamen::showResultView() {
    for (QWidget* control : controls()) {
        control->setVisible(false);
    }
    setOuterSize(*this, kResultWidth, kResultHeight);
    Label12.setVisible(true);
    Label13.setCaption(QString::fromStdString(app_.module1.PupilName) +
                       QStringLiteral(" passed Exam!"));
    for (QWidget* control : std::initializer_list<QWidget*>{&Label13, &Label14, &lblMark, &Shape9,
                                                            &Label15, &Label16}) {
        control->setVisible(true);
    }
    // Runs once per exam, because Next is hidden from here on and visibleButtons no longer offers
    // shape8.
    SaveExamResult(app_);
    setAccessibleDescription(QStringLiteral(
        "The exam's result. Tab reaches Menu; Escape goes back to the exam menu too."));
    // The hidden answer boxes took the focus with them; the reader starts again at the top and
    // hears the rest announced, "Congratulations!" once.
    Label12.setFocus(Qt::OtherFocusReason);
    // Heard as the pupil's name with "passed Exam!", then "Mark", the mark and "(from 10)", joined
    // by spaces.
    announce(*this,
             QStringList{Label13.caption(), Label14.caption(), lblMark.caption(), Label16.caption()}
                 .join(QLatin1Char(' ')));
}

// Shows the main menu first; from the result view no close question is asked.
void startExamen::backToMenu() {
    app_.forms.get<Form5>().show();
    unload();
}
