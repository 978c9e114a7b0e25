#include "practice/figure_chooser.h"

#include "app/app.h"
#include "forms/resources.h"
#include "forms/virtual_keys.h"
#include "practice/disc_hit_test.h"
#include "practice/start_practice.h"
#include "shell/main_menu.h"

namespace {

constexpr int kFirstFigure = 2;
constexpr int kLastFigure = 9;

// Clockwise from 2 at the bottom left to 9 at the bottom right.
constexpr std::array<TwipsRect, 8> kDiscPlaces{{
    {1560, 3510, 630, 630},
    {585, 2925, 630, 630},
    {585, 1755, 630, 630},
    {1560, 1170, 630, 630},
    {2535, 1170, 630, 630},
    {3510, 1755, 630, 630},
    {3510, 2925, 630, 630},
    {2535, 3510, 630, 630},
}};

// The figure a digit key stands for, on the main keys or the keypad; 0 for any other key.
int figureOfKey(int keyCode) {
    for (const int zero : {int{'0'}, kKeyNumpad0}) {
        if (keyCode >= zero + kFirstFigure && keyCode <= zero + kLastFigure) {
            return keyCode - zero;
        }
    }
    return 0;
}

std::size_t slotOf(int index) {
    return static_cast<std::size_t>(index - kFirstFigure);
}

}  // namespace

frmNumber::frmNumber(App& app)
    : Form(app, 4755, 4995),
      Label1(this, QStringLiteral("Choose the Figure"), {195, 195, 4305, 600}),
      Image10(this, {1755, 2040, 1035, 1080}),
      app_(app) {
    Label1.setFont(kitFont(QStringLiteral("Comic Sans MS"), 20.25));
    Label1.setForeColor(QColor(0, 0, 128));
    Label1.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Image10.setPicture(assetPicture(QStringLiteral("disc_all.png")));
    Image10.setAccessibleName(QStringLiteral("All table"));
    buildDiscs();
    std::vector<QWidget*> discs;
    for (int figure = kFirstFigure; figure <= kLastFigure; ++figure) {
        discs.push_back(&Image1(figure));
    }
    discs.push_back(&Image10);
    setKeyboardButtons(discs);
    // The digits 2 to 9 choose their disc and A the whole table; a screen reader says so when
    // the chooser opens.
    setKeyPreview(true);
    // Label1 is read as it takes the focus.
    setAccessibleDescription(QStringLiteral("Press 2 to 9 for a figure, or A for all the table."));
    setOpeningFocus(Label1);
    connectHandlers();
}

frmNumber::~frmNumber() = default;

Image& frmNumber::Image1(int index) {
    return *image1_.at(slotOf(index));
}

void frmNumber::buildDiscs() {
    for (int figure = kFirstFigure; figure <= kLastFigure; ++figure) {
        auto disc = std::make_unique<Image>(this, kDiscPlaces.at(slotOf(figure)));
        disc->setPicture(assetPicture(QStringLiteral("disc_%1.png").arg(figure)));
        disc->setAccessibleName(QString::number(figure));
        image1_.at(slotOf(figure)) = std::move(disc);
    }
}

void frmNumber::connectHandlers() {
    for (int figure = kFirstFigure; figure <= kLastFigure; ++figure) {
        Image1(figure).onMouseMove = [this, figure](int b, int s, float x, float y) {
            Image1_MouseMove(figure, b, s, x, y);
        };
        Image1(figure).onMouseDown = [this, figure](int b, int s, float x, float y) {
            Image1_MouseDown(figure, b, s, x, y);
        };
    }
    Image10.onMouseMove = [this](int b, int s, float x, float y) { Image10_MouseMove(b, s, x, y); };
    Image10.onMouseDown = [this](int b, int s, float x, float y) { Image10_MouseDown(b, s, x, y); };
}

void frmNumber::Form_Load() {
    const Form5& menu = app_.forms.get<Form5>();
    setIcon(menu.icon());
    setCaption(menu.caption() + QStringLiteral("- Figure"));
    setPicture(menu.picture());
    setMouseIcon(menu.mouseIcon());
    // Halved with truncation: 630 gives 315, 1035 gives 517.
    smallRadius_ = Image1(kFirstFigure).widthTwips() / 2;
    bigRadius_ = Image10.widthTwips() / 2;
    FigureChosen = false;
}

void frmNumber::Form_KeyDown(int& keyCode, int shift) {
    constexpr int kShiftOnly = 1;
    if ((shift & ~kShiftOnly) != 0) {
        return;  // Ctrl and Alt combinations are not choices
    }
    const int figure = figureOfKey(keyCode);
    if (keyCode == 'A') {
        keyCode = 0;
        choose(0);
    } else if (figure != 0) {
        keyCode = 0;
        choose(static_cast<std::uint8_t>(figure));
    }
}

void frmNumber::Form_MouseMove(int, int, float, float) {
    setMousePointer(Pointer::Arrow);
}

// Closed without a choice, the child goes back to the main menu.
void frmNumber::Form_QueryUnload(bool&) {
    if (!FigureChosen) {
        app_.forms.get<Form5>().show();
    }
}

void frmNumber::Image1_MouseMove(int, int, int, float x, float y) {
    pointAt(insideSmallDisc(x, y));
}

void frmNumber::Image1_MouseDown(int index, int, int, float x, float y) {
    if (insideSmallDisc(x, y)) {
        choose(static_cast<std::uint8_t>(index));
    }
}

void frmNumber::Image10_MouseMove(int, int, float x, float y) {
    pointAt(insideBigDisc(x, y));
}

void frmNumber::Image10_MouseDown(int, int, float x, float y) {
    if (insideBigDisc(x, y)) {
        choose(0);
    }
}

bool frmNumber::insideSmallDisc(float x, float y) const {
    return insideDisc(x, y, smallRadius_, smallRadius_, smallRadius_);
}

// The centre is (radius, radius) here too, so the circle ends above the picture's bottom.
bool frmNumber::insideBigDisc(float x, float y) const {
    return insideDisc(x, y, bigRadius_, bigRadius_, bigRadius_);
}

void frmNumber::pointAt(bool onDisc) {
    setMousePointer(onDisc ? Pointer::Custom : Pointer::Arrow);
}

void frmNumber::choose(std::uint8_t figure) {
    FigureChosen = true;
    app_.module1.CurrentFigure = figure;
    showPracticeScreen(app_);
    unload();
}
