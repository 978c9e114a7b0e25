/*
 * Runs the Tests screen, where three rows each hold two factor labels, an answer box, a tick and a
 * hidden product. rows_ binds these controls so that every step loops over the rows. One button
 * switches on its own caption: check() judges every answer before anything changes, then widens
 * the window to show the marks, locks the boxes and shows Next. next() narrows the window, draws
 * new examples, unlocks and resets the boxes and shows Check again. Enter and Space are caught at
 * form level. The spoken names and the products are both read from the factor captions, so each
 * caption change is followed by nameAnswerBoxes.
 */
#include "practice/tests_screen.h"

#include "app/app.h"
#include "forms/accessibility.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "platform/number_text.h"
#include "practice/answer_box.h"
#include "practice/example_generator.h"
#include "shell/main_menu.h"

namespace {

const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};
const QColor kDarkBlue{0, 0, 128};
const QColor kDarkRed{192, 0, 0};
const QColor kLightGrey{192, 192, 192};
const QColor kCyan{0, 255, 255};
const QString kComic = QStringLiteral("Comic Sans MS");
// CheckOrNext tells the two states apart by comparing Label11's caption with this text, so the
// caption check() sets must be exactly this string.
const QString kNext = QStringLiteral("Next");

// Outer widths: narrow leaves the column of marks outside the window, wide shows it.
constexpr int kNarrowWidth = 4485;
// Ticks and products start at 4680 twips or beyond, past the narrow width, so narrowing hides them
// without changing their visibility.
constexpr int kWideWidth = 6090;

void styleFactor(Label& factor) {
    factor.setFont(kitFont(kComic, 39.75, true));
    factor.setForeColor(kGreen);
    factor.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void styleEqualsBar(Shape& bar) {
    bar.setFillTransparent();
    bar.setBorderColor(kRed);
}

void styleAnswer(TextBox& answer) {
    answer.setFont(kitFont(kComic, 39.75, true));
    answer.setForeColor(kDarkBlue);
    // Two characters are enough, as the largest product of two factors from 2 to 9 is 81.
    answer.setMaxLength(2);
}

void styleProduct(Label& product) {
    product.setFont(kitFont(kComic, 39.75, true));
    product.setForeColor(kDarkRed);
    product.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Stays hidden until markRow shows it for a wrong answer.
    product.setVisible(false);
}

void styleButton(Shape& hotArea, Label& caption) {
    hotArea.setBorderWidth(3);
    caption.setFont(kitFont(kComic, 15.75));
    caption.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace

// The factor captions 5/5, 6/2 and 8/7 are replaced by Form_Load's first draw, and rows_ refers to
// controls built earlier in this list.
Form1::Form1(App& app)
    : Form(app, 4410, 6855),
      Label1(this, QStringLiteral("5"), {165, 240, 495, 1110}),
      Image1(this, {915, 600, 480, 480}),
      Label2(this, QStringLiteral("5"), {1620, 240, 495, 1110}),
      Shape1(this, Shape::Kind::Rectangle, {2355, 720, 420, 90}),
      Shape2(this, Shape::Kind::Rectangle, {2355, 840, 420, 90}),
      Text1(this, QString(), {3105, 240, 1095, 1230}),
      Image4(this, {4680, 480, 1125, 1065}),
      Label7(this, QString(), {4800, 360, 1005, 1110}),
      Label3(this, QStringLiteral("6"), {225, 2160, 495, 1110}),
      Image2(this, {945, 2520, 480, 480}),
      Label4(this, QStringLiteral("2"), {1650, 2160, 495, 1110}),
      Shape4(this, Shape::Kind::Rectangle, {2385, 2640, 420, 90}),
      Shape3(this, Shape::Kind::Rectangle, {2385, 2760, 420, 90}),
      Text2(this, QStringLiteral("??"), {3105, 2160, 1095, 1230}),
      Image5(this, {4680, 2400, 1125, 1065}),
      Label8(this, QString(), {4740, 2160, 1000, 1110}),
      Label5(this, QStringLiteral("8"), {225, 4080, 495, 1110}),
      Image3(this, {945, 4440, 480, 480}),
      Label6(this, QStringLiteral("7"), {1650, 4080, 495, 1110}),
      Shape6(this, Shape::Kind::Rectangle, {2385, 4560, 420, 90}),
      Shape5(this, Shape::Kind::Rectangle, {2385, 4680, 420, 90}),
      Text3(this, QStringLiteral("??"), {3105, 4080, 1095, 1230}),
      Image6(this, {4680, 4320, 1125, 1065}),
      Label9(this, QString(), {4740, 4080, 1000, 1110}),
      Line1(this, 195, 1800, 4275, 1800),
      Line2(this, 195, 3720, 4275, 3720),
      Shape7(this, Shape::Kind::RoundedRectangle, {195, 5655, 1575, 795}),
      Label10(this, QStringLiteral("Menu"), {600, 5790, 795, 435}),
      Command1(this, Shape::Kind::RoundedRectangle, {2650, 5655, 1575, 795}),
      Label11(this, QStringLiteral("Check"), {2955, 5790, 885, 435}),
      app_(app),
      rows_{{{Label1, Label2, Text1, Image4, Label7},
             {Label3, Label4, Text2, Image5, Label8},
             {Label5, Label6, Text3, Image6, Label9}}} {
    setPicture(assetPicture(QStringLiteral("paper_grey.bmp")));
    // Key preview lets Form_KeyDown see Enter and Space before the focused answer box does.
    setKeyPreview(true);
    styleControls();
    nameAnswerBoxes();
    setTabOrder();
    setAccessibleDescription(
        QStringLiteral("Type the product of each example. Enter checks them, then brings new "
                       "examples. Space goes on to the next box."));
    // The shape and its caption label both lead to the same handler, so a click on either one acts
    // as the button.
    buttons_.add(Shape7, kCyan, [this] { Label10_Click(); });
    buttons_.add(Command1, kCyan, [this] { CheckOrNext(); });
    setKeyboardButtons({&Label11, &Label10});
    connectHandlers();
}

void Form1::styleControls() {
    const QPixmap cross = assetPicture(QStringLiteral("cross.png"));
    const QPixmap tick = assetPicture(QStringLiteral("tick.png"));
    for (Image* sign : {&Image1, &Image2, &Image3}) {
        sign->setPicture(cross);
        sign->setAccessibleName(QStringLiteral("times"));
    }
    for (Shape* bar : {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6}) {
        styleEqualsBar(*bar);
    }
    for (const Row& row : rows_) {
        styleFactor(row.first);
        styleFactor(row.second);
        styleAnswer(row.answer);
        row.tick.setPicture(tick);
        row.tick.setAccessibleName(QStringLiteral("right"));
        // Ticks start hidden, and markRow shows them only for right rows.
        row.tick.setVisible(false);
        styleProduct(row.product);
    }
    styleButton(Shape7, Label10);
    styleButton(Command1, Label11);
}

// A screen reader names each box after the example it answers, "7 times 4".
void Form1::nameAnswerBoxes() {
    for (const Row& row : rows_) {
        // Reads the current captions, so it must follow every change to the factors, as
        // fillExamples does.
        row.answer.setAccessibleName(row.first.caption() + QStringLiteral(" times ") +
                                     row.second.caption());
    }
}

void Form1::setTabOrder() {
    // Tab steps from Text1 to Text2 to Text3.
    QWidget::setTabOrder(&Text1, &Text2);
    QWidget::setTabOrder(&Text2, &Text3);
}

void Form1::connectHandlers() {
    Text1.onGotFocus = [this] { Text1_GotFocus(); };
    Text2.onGotFocus = [this] { Text2_GotFocus(); };
    Text3.onGotFocus = [this] { Text3_GotFocus(); };
    Label11.onClick = [this] { Label11_Click(); };
    Label10.onClick = [this] { Label10_Click(); };
}

void Form1::Form_Load() {
    const Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setMouseIcon(menu.mouseIcon());
    setCaption(menu.caption() + QStringLiteral("- Tests"));
    // Reseeded on every load, before the first draw.
    app_.random.seedFromClock();
    // The first set never repeats an example, whatever the figure.
    fillExamples(true);
}

void Form1::Form_KeyDown(int& keyCode, int) {
    if (keyCode == kKeyReturn) {
        // Swallowed: after a message box the focus may be gone, and a passed-on Enter would
        // reach the window and check a second time.
        keyCode = 0;
        CheckOrNext();
    } else if (keyCode == kKeySpace) {
        // The blank stays out of the box the focus leaves.
        keyCode = 0;
        focusNextAnswer();
    }
}

void Form1::Form_MouseDown(int, int, float x, float y) {
    // A press inside a drawn button's area runs its action through buttons_.
    buttons_.press(x, y);
}

void Form1::Form_MouseMove(int, int, float x, float y) {
    buttons_.hover(*this, x, y);
}

void Form1::Form_QueryUnload(bool& cancel) {
    // Confirming returns to the main menu. Declining sets cancel, and the form stays open.
    if (askCloseQuestion(app_, *this, QStringLiteral("Are you sure you want exit to menu?"))) {
        app_.forms.get<Form5>().show();
    } else {
        cancel = true;
    }
}

void Form1::Text1_GotFocus() {
    clearUnlocked(Text1);
}

void Form1::Text2_GotFocus() {
    clearUnlocked(Text2);
}

void Form1::Text3_GotFocus() {
    clearUnlocked(Text3);
}

void Form1::Label11_Click() {
    CheckOrNext();
}

void Form1::Label10_Click() {
    unload();
}

void Form1::CheckOrNext() {
    if (Label11.caption() == kNext) {
        next();
    } else {
        check();
    }
}

// Every answer is judged before anything visible changes, so a bad one leaves the screen exactly
// as typed.
void Form1::check() {
    // Pointers into the form's RowRight fields, so the results outlast the call.
    std::array<std::int16_t*, 3> rights{&RowRight1, &RowRight2, &RowRight3};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::int16_t product = productOf(rows_.at(i));
        const std::optional<std::int16_t> answer = answerOf(rows_.at(i));
        // The first row without a number stops the check with a message, rows after it are not
        // judged, and nothing on screen changes.
        if (!answer) {
            app_.dialogs.msgBox(QStringLiteral("Enter number please"), MsgButtons::Ok,
                                MsgIcon::None, QStringLiteral("Error"));
            sayNotANumber(rows_.at(i).answer);
            return;
        }
        *rights.at(i) = *answer == product ? 1 : 0;
    }
    // The window widens first, so the marks appear in the newly shown column.
    setOuterWidth(kWideWidth);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        markRow(rows_.at(i), *rights.at(i));
    }
    for (const Row& row : rows_) {
        // Locked boxes keep their answers, because clearUnlocked skips them.
        row.answer.setLocked(true);
    }
    Label11.setCaption(kNext);
    announceMarks();
}

void Form1::markRow(const Row& row, std::int16_t right) {
    // A right row gets only its tick. A wrong row shows the correct product and greys the typed
    // answer.
    if (right == 1) {
        row.tick.setVisible(true);
        return;
    }
    row.product.setCaption(QString::number(productOf(row)));
    // announceMarks reads this name, for example "wrong, 12".
    row.product.setAccessibleName(QStringLiteral("wrong, ") + row.product.caption());
    row.product.setVisible(true);
    row.answer.setForeColor(kLightGrey);
}

void Form1::next() {
    // Narrowing hides the marks column before new examples arrive.
    setOuterWidth(kNarrowWidth);
    for (const Row& row : rows_) {
        row.answer.setForeColor(kDarkBlue);
    }
    // A figure's sets never repeat an example; the whole table may, after the first set.
    fillExamples(app_.module1.CurrentFigure != 0);
    for (const Row& row : rows_) {
        row.answer.setLocked(false);
    }
    // The first box takes the focus before its text goes: Orca would take the emptied text for
    // the focus and never say the box's new example.
    Text1.setFocusTo();
    Text1.setText(QString());
    Text2.setText(QStringLiteral("??"));
    Text3.setText(QStringLiteral("??"));
    Label11.setCaption(QStringLiteral("Check"));
    for (const Row& row : rows_) {
        // Clears every mark that check() may have shown.
        row.tick.setVisible(false);
        row.product.setVisible(false);
    }
    announceExamples();
}

// A screen reader hears the marks as one message: "7 times 8: right. 6 times 2: wrong, 12."
void Form1::announceMarks() {
    QStringList marks;
    for (const Row& row : rows_) {
        const QString mark =
            row.tick.isVisibleTo(this) ? QStringLiteral("right") : row.product.accessibleName();
        marks << row.answer.accessibleName() + QStringLiteral(": ") + mark + QLatin1Char('.');
    }
    announce(*this, marks.join(QLatin1Char(' ')));
}

void Form1::announceExamples() {
    QStringList examples;
    for (const Row& row : rows_) {
        examples << row.answer.accessibleName();
    }
    // The examples are joined with ", ", for example "New examples: 7 times 4, 3 times 9, 5 times
    // 2".
    announce(*this, QStringLiteral("New examples: ") + examples.join(QStringLiteral(", ")));
}

void Form1::fillExamples(bool distinct) {
    // CurrentFigure 0 draws from the whole table, and any other value fixes the first factor.
    const ExampleSet set = DrawExampleSet(app_.random, app_.module1.CurrentFigure, distinct);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_.at(i).first.setCaption(QString::number(set.at(i).first));
        rows_.at(i).second.setCaption(QString::number(set.at(i).second));
    }
    nameAnswerBoxes();
}

void Form1::setOuterWidth(int twips) {
    // Sets the client width from the outer width less the frame allowance, turned into pixels, and
    // keeps the height.
    setClientSize({twipsToPixels(twips - kFrameAllowanceWidth), clientSize().height()});
}

void Form1::clearUnlocked(TextBox& box) {
    if (!box.locked()) {
        clearAnswer(box);
    }
}

// A direct focus change rather than a synthesised Tab: the same box follows on every platform.
void Form1::focusNextAnswer() {
    // Defaults to the first box when no box has the focus, and wraps around, so Space in Text3
    // goes to Text1 because (2 + 1) % 3 = 0.
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).answer.hasFocus()) {
            next = (i + 1) % rows_.size();
        }
    }
    rows_.at(next).answer.setFocusTo();
}

// The factors are shown as plain digits, so their texts read back as the numbers drawn.
std::int16_t Form1::productOf(const Row& row) const {
    // Multiplies second by first, both read from the captions. The largest product, 81, fits
    // easily in int16.
    return static_cast<std::int16_t>(row.second.caption().toShort() *
                                     row.first.caption().toShort());
}

std::optional<std::int16_t> Form1::answerOf(const Row& row) const {
    // Parses with the locale's decimal separator. An empty result is what check() treats as not a
    // number.
    return toInt16(row.answer.text().toStdString(), app_.locale.decimalSeparator());
}
