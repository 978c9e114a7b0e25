#include "exam/results_screen.h"

#include <vector>

#include "app/app.h"
#include "exam/results_file.h"
#include "forms/accessibility.h"
#include "shell/main_menu.h"

namespace {

const QColor kLightPink{255, 192, 192};
const QString kComic = QStringLiteral("Comic Sans MS");
constexpr int kFirstRowTop = 1950;
constexpr int kRowPitch = 585;
constexpr int kRowHeight = 405;

void centre(Label& label, const QFont& font) {
    label.setFont(font);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

frmResults::frmResults(App& app)
    : Form(app, 6450, 8865),
      Label4(this, QStringLiteral("The last 10 results of the exams"), {870, 390, 4710, 435}),
      Label5(this, QStringLiteral("Name"), {195, 1365, 2160, 405}),
      Label7(this, QStringLiteral("Mark"), {2535, 1365, 990, 405}),
      Label6(this, QStringLiteral("Level"), {3705, 1365, 990, 405}),
      Label1(this, QStringLiteral("Date"), {4875, 1365, 1380, 405}),
      Shape3(this, Shape::Kind::RoundedRectangle, {1170, 7995, 4065, 600}),
      Label2(this, QStringLiteral("Menu"), {2535, 8105, 1380, 345}),
      app_(app) {
    buildRows();
    styleControls();
    setAccessibleDescription(QStringLiteral("Tab goes from row to row."));  // Label4: the focus
    buttons_.add(Shape3, kLightPink, [this] { Label2_Click(); });
    setKeyboardButtons({&Label2});
    setOpeningFocus(Label4);
    connectHandlers();
}

frmResults::~frmResults() = default;

// Row by row under the headers, so that a screen reader reads the table as a person does: a
// name, its mark, level and date, then the next row. The Menu button comes after the table.
void frmResults::buildRows() {
    struct TableColumn {
        Column& cells;
        const Label& header;
    };
    const std::array<TableColumn, 4> columns{
        {{names_, Label5}, {marks_, Label7}, {levels_, Label6}, {dates_, Label1}}};
    for (int row = 1; row <= kRows; ++row) {
        const int top = kFirstRowTop + kRowPitch * (row - 1);
        for (const TableColumn& column : columns) {
            auto cell = std::make_unique<Label>(
                this, QStringLiteral("--"),
                TwipsRect{column.header.left(), top, column.header.widthTwips(), kRowHeight});
            centre(*cell, &column.cells == &names_ ? nameFont(kComic, 12) : kitFont(kComic, 12));
            cell->setAccessibleDescription(column.header.caption());
            column.cells.at(slot(row)) = std::move(cell);
        }
    }
    Shape3.raise();
    Label2.raise();
}

void frmResults::styleControls() {
    centre(Label4, kitFont(kComic, 15.75));
    QFont underlined = Label4.font();
    underlined.setUnderline(true);
    Label4.setFont(underlined);
    Label4.setForeColor(QColor(192, 64, 0));
    for (Label* header : {&Label5, &Label7, &Label6, &Label1}) {
        centre(*header, kitFont(kComic, 12));
        header->setForeColor(QColor(0, 128, 0));
        header->setBorder(true);
    }
    centre(Label2, kitFont(kComic, 15.75));
}

void frmResults::connectHandlers() {
    Label2.onClick = [this] { Label2_Click(); };
}

void frmResults::Form_Load() {
    Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setCaption(menu.caption() + QStringLiteral("- Results"));
    setPicture(menu.picture());
    setMouseIcon(menu.mouseIcon());
    readRowByRow(fillRows());
}

// Rows without a record keep "--"; the table has room for ten, the oldest first. Returns the
// number of rows filled.
std::size_t frmResults::fillRows() {
    const ResultsFileContents results =
        ReadExamResults(app_.workingFolder / kResultsFileName, app_.codePage);
    if (!results.ok()) {
        app_.dialogs.msgBox(QStringLiteral("The results of the previous exams could not be "
                                           "read.\n\n") +
                            fromUtf8(results.error));
        return 0;
    }
    const std::size_t shown = std::min(results.records.size(), std::size_t{kRows});
    for (std::size_t k = 0; k < shown; ++k) {
        const ExamResultText& record = results.records[k];
        const int row = static_cast<int>(k) + 1;
        UName(row).setCaption(fromUtf8(record.NameText));
        Mark(row).setCaption(fromUtf8(record.MarkText));
        Level(row).setCaption(fromUtf8(record.LevelText));
        Udate(row).setCaption(fromUtf8(record.DateText));
    }
    return shown;
}

// A screen reader reads a row with its headers, "Name Anna, Mark 8, Level 5, Date 1.2.2024",
// where the name is, and passes over the row's other cells; Tab goes from the title to the rows,
// then to Menu.
void frmResults::readRowByRow(std::size_t filled) {
    std::vector<QWidget*> stops;
    for (int row = 1; row <= static_cast<int>(filled); ++row) {
        QStringList cells;
        for (const auto& [header, cell] :
             {std::pair<const Label*, const Label*>{&Label5, &UName(row)},
              {&Label7, &Mark(row)},
              {&Label6, &Level(row)},
              {&Label1, &Udate(row)}}) {
            cells << header->caption() + QLatin1Char(' ') + cell->caption().trimmed();
        }
        UName(row).setAccessibleName(cells.join(QStringLiteral(", ")));
        for (Label* cell : {&Mark(row), &Level(row), &Udate(row)}) {
            readWithAnother(*cell);
        }
        // The ring goes round the whole row, as it is read.
        UName(row).setRingAround({&UName(row), &Mark(row), &Level(row), &Udate(row)});
        stops.push_back(&UName(row));
    }
    stops.push_back(&Label2);
    setKeyboardButtons(stops);
}

void frmResults::Form_MouseMove(int, int, float x, float y) {
    buttons_.hover(*this, x, y);
}

void frmResults::Form_MouseDown(int, int, float x, float y) {
    buttons_.press(x, y);
}

void frmResults::Label2_Click() {
    app_.forms.get<Form5>().show();
    unload();
}

// Every way out leads to the main menu; the exam menu stays hidden.
void frmResults::Form_Unload() {
    app_.forms.get<Form5>().show();
}
