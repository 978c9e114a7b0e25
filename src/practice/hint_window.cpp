/*
 * Builds a fixed dialog that shows one column of the multiplication table as ten rows of figure,
 * multiplier and product labels, with a drawn red cross and green equals bars between them. The
 * scroll bar picks the figure from 2 to 9. Each change rewrites all thirty captions, refits their
 * sizes and rebuilds what a screen reader says. The labels are owned by labels_ and reached
 * through l(1) to l(30), row r using 3r-2, 3r-1 and 3r. readRows reads the captions, so it runs
 * after buildGrid and again after every caption change.
 */
#include "practice/hint_window.h"

#include "app/app.h"
#include "forms/accessibility.h"
#include "forms/resources.h"
#include "shell/main_menu.h"

namespace {

constexpr int kRows = 10;
constexpr int kRowHeight = 360;
constexpr int kFirstTop = 120;
constexpr int kFigureLeft = 120;
constexpr int kMultiplierLeft = 660;
// Row 10's multiplier has two digits, so it starts 60 twips left of the single-digit ones.
constexpr int kTwoDigitMultiplierLeft = 600;
constexpr int kProductLeft = 1260;

// Row 1 starts at 120 twips and row 10 at 120 + 360 × 9 = 3360.
int rowTop(int row) {
    return kFirstTop + kRowHeight * (row - 1);
}

// The grid's labels grow with their text, as the window is laid out.
void fitToText(Label& label) {
    // Labels are created zero wide, so the size hint in pixels, turned into twips, gives their
    // real extent.
    const QSize size = label.sizeHint();
    label.resizeTwips(static_cast<int>(pixelsToTwips(size.width())),
                      static_cast<int>(pixelsToTwips(size.height())));
}

}  // namespace

// The bar runs from 2 to 9 and starts at 2, matching the "2" captions that buildGrid writes.
frmHint::frmHint(App& app)
    : Form(app, 1725, 5145, Border::FixedDialog),
      HScroll1(this, 2, 9, 2, {120, 3840, 495, 735}),
      Label1(this, QStringLiteral("2"), {840, 3960, 735, 495}),
      Command1(this, QStringLiteral("Close"), {120, 4680, 1480, 405}),
      app_(app) {
    // The constructor builds every control, and readRows runs last so that the grid's captions
    // already exist when it reads them.
    placeAt(480, 1920);
    setCaption(QStringLiteral("2*"));
    setPicture(assetPicture(QStringLiteral("stone.bmp")));
    buildGrid();
    Label1.setFont(kitFont(QStringLiteral("Arial"), 20.25, true));
    Label1.setForeColor(QColor(255, 0, 0));
    Label1.setBorder(true);
    Label1.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Command1.setFont(kitFont(QStringLiteral("Comic Sans MS"), 12));
    HScroll1.setAccessibleName(QStringLiteral("Figure"));
    readRows();
    connectHandlers();
}

// number counts from 1, so l(1) is labels_[0], and at() throws std::out_of_range outside 1..30.
Label& frmHint::l(int number) {
    return *labels_.at(static_cast<std::size_t>(number - 1));
}

void frmHint::buildGrid() {
    for (int row = 1; row <= kRows; ++row) {
        const int top = rowTop(row);
        const int multiplierLeft = row < kRows ? kMultiplierLeft : kTwoDigitMultiplierLeft;
        // Row 4 uses labels 10, 11 and 12. The grid starts on figure 2, so each product is 2 ×
        // row.
        addGridLabel(3 * row - 2, kFigureLeft, top, QStringLiteral("2"));
        addGridLabel(3 * row - 1, multiplierLeft, top, QString::number(row));
        addGridLabel(3 * row, kProductLeft, top, QString::number(2 * row));
        addRowSigns(top);
    }
}

void frmHint::addGridLabel(int number, int left, int top, const QString& caption) {
    // Width 0 until fitToText sets it from the caption, and one row high.
    auto label = std::make_unique<Label>(this, caption, TwipsRect{left, top, 0, kRowHeight});
    label->setFont(kitFont(QStringLiteral("Arial"), 15, true));
    label->setForeColor(QColor(0, 0, 0));
    label->setWordWrap(false);
    fitToText(*label);
    labels_.at(static_cast<std::size_t>(number - 1)) = std::move(label);
}

void frmHint::addRowSigns(int top) {
    // Two red lines that cross between x = 420 and 540 form the times sign, 120 to 240 twips below
    // the row top.
    for (const auto& [fromX, toX] : {std::pair{540, 420}, std::pair{420, 540}}) {
        crossLines_.push_back(std::make_unique<Line>(this, fromX, top + 120, toX, top + 240));
        crossLines_.back()->setBorderColor(QColor(255, 0, 0));
    }
    // Two hollow green bars, 60 twips apart, form the equals sign.
    for (const int barTop : {top + 120, top + 180}) {
        equalBars_.push_back(
            std::make_unique<Shape>(this, Shape::Kind::Rectangle, TwipsRect{930, barTop, 195, 45}));
        equalBars_.back()->setFillTransparent();
        equalBars_.back()->setBorderColor(QColor(0, 128, 0));
    }
}

void frmHint::connectHandlers() {
    HScroll1.onChange = [this] { HScroll1_Change(); };
    Command1.onClick = [this] { Command1_Click(); };
}

void frmHint::Form_Load() {
    setIcon(app_.forms.get<Form5>().icon());
}

void frmHint::HScroll1_Change() {
    const QString figure = QString::number(HScroll1.value());
    Label1.setCaption(figure);
    setCaption(figure + QStringLiteral("*"));
    for (int row = 1; row <= kRows; ++row) {
        Label& figureLabel = l(3 * row - 2);
        Label& multiplierLabel = l(3 * row - 1);
        Label& productLabel = l(3 * row);
        figureLabel.setCaption(figure);
        multiplierLabel.setCaption(QString::number(row));
        // The product is taken from the captions just written. Figure 7, row 10 gives 7 × 10 = 70.
        productLabel.setCaption(
            QString::number(figureLabel.caption().toInt() * multiplierLabel.caption().toInt()));
        // Sizes are refitted because the digit count can change. With figure 2, row 4 shows 8, and
        // with figure 3 it shows 12.
        for (Label* label : {&figureLabel, &multiplierLabel, &productLabel}) {
            fitToText(*label);
        }
    }
    // A key on the bar keeps the focus there, so that the next key steps the figure again
    // rather than bring the focus back.
    if (!HScroll1.changingByKey()) {
        Command1.setFocusTo();
    }
    // Runs after the captions change, since it reads them, and the window's new name is announced
    // before the column.
    const QString column = readRows();
    announce(*this, accessibleName() + QStringLiteral(". ") + column);
}

// A screen reader reads each row as a sentence, "2 times 3 equals 6", where its figure is, and
// the whole column when the window opens and when the figure changes; the caption "2*" reads
// as what it means. Returns the rows as read.
QString frmHint::readRows() {
    const QString figure = QString::number(HScroll1.value());
    // Takes the figure from the bar's value, not from Label1.
    setAccessibleName(QStringLiteral("Help: the table of ") + figure);
    QStringList rows;
    for (int row = 1; row <= kRows; ++row) {
        Label& figureLabel = l(3 * row - 2);
        const QString sentence = figureLabel.caption() + QStringLiteral(" times ") +
                                 l(3 * row - 1).caption() + QStringLiteral(" equals ") +
                                 l(3 * row).caption();
        figureLabel.setAccessibleName(sentence);
        readWithAnother(l(3 * row - 1));
        readWithAnother(l(3 * row));
        // Each sentence ends with a full stop, and the ten sentences are joined by spaces into the
        // description.
        rows << sentence + QLatin1Char('.');
    }
    const QString column = rows.join(QLatin1Char(' '));
    setAccessibleDescription(column);
    return column;
}

void frmHint::Command1_Click() {
    unload();
}
