// Draws every picture of Pelorin into a folder: draw_assets <assets-folder>
// Each picture has its own fixed seed, so a redraw gives byte-identical files.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace {

struct Picture {
    QString name;
    QImage image;
};

struct Octave {
    int cell;  // grid spacing in pixels
    double weight;
};

double smoothStep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Random values on a coarse grid, blended smoothly between the grid points.
std::vector<double> valueNoise(QRandomGenerator& rng, QSize size, int cell) {
    const int gridW = size.width() / cell + 2;
    const int gridH = size.height() / cell + 2;
    std::vector<double> grid(static_cast<size_t>(gridW * gridH));
    for (double& value : grid)
        value = rng.generateDouble();
    const auto at = [&](int gx, int gy) { return grid[static_cast<size_t>(gy * gridW + gx)]; };

    std::vector<double> field;
    field.reserve(static_cast<size_t>(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const int gy = y / cell;
        const double ty = smoothStep(double(y % cell) / cell);
        for (int x = 0; x < size.width(); ++x) {
            const int gx = x / cell;
            const double tx = smoothStep(double(x % cell) / cell);
            const double top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * tx;
            const double bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * tx;
            field.push_back(top + (bottom - top) * ty);
        }
    }
    return field;
}

// Several noise layers of different grain, summed into one field of 0..1.
std::vector<double> layeredNoise(QRandomGenerator& rng, QSize size,
                                 std::initializer_list<Octave> octaves) {
    std::vector<double> sum(static_cast<size_t>(size.width() * size.height()), 0.0);
    double totalWeight = 0.0;
    for (const Octave& octave : octaves) {
        const std::vector<double> layer = valueNoise(rng, size, octave.cell);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += layer[i] * octave.weight;
        totalWeight += octave.weight;
    }
    for (double& value : sum)
        value /= totalWeight;
    return sum;
}

int clampChannel(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// Lightens or darkens the base colour by the field (0.5 leaves it as is) plus fine grain.
QImage shadedTexture(QRandomGenerator& rng, QSize size, QColor base,
                     const std::vector<double>& field, double contrast, double grain) {
    QImage image(size, QImage::Format_RGB32);
    size_t i = 0;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, ++i) {
            const double shift = (field[i] - 0.5) * contrast + (rng.generateDouble() - 0.5) * grain;
            line[x] = qRgb(clampChannel(base.red() + shift), clampChannel(base.green() + shift),
                           clampChannel(base.blue() + shift));
        }
    }
    return image;
}

// Short, faintly curved strands like the fibres pressed into real paper.
void addFibres(QImage& image, QRandomGenerator& rng, int count, QColor colour) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < count; ++n) {
        const QPointF start(rng.bounded(image.width()), rng.bounded(image.height()));
        const double angle = rng.bounded(2.0 * std::numbers::pi);
        const double length = 6.0 + rng.bounded(22.0);
        const QPointF end = start + QPointF(std::cos(angle), std::sin(angle)) * length;
        const QPointF bend =
            (start + end) / 2 + QPointF(rng.bounded(8.0) - 4, rng.bounded(8.0) - 4);
        QPainterPath strand(start);
        strand.quadTo(bend, end);
        colour.setAlpha(18 + rng.bounded(30));
        painter.setPen(QPen(colour, 0.5 + rng.bounded(0.7)));
        painter.drawPath(strand);
    }
}

// Small grains of darker and lighter mineral scattered over the stone.
void addSpeckles(QImage& image, QRandomGenerator& rng, int count) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int n = 0; n < count; ++n) {
        const QPointF centre(rng.bounded(image.width()), rng.bounded(image.height()));
        const bool dark = rng.bounded(3) != 0;
        painter.setBrush(dark ? QColor(70, 70, 75, 30 + rng.bounded(60))
                              : QColor(255, 255, 255, 40 + rng.bounded(80)));
        const double radius = 0.4 + rng.bounded(1.1);
        painter.drawEllipse(centre, radius, radius);
    }
}

QImage paperTexture(quint32 seed, QSize size, QColor base) {
    QRandomGenerator rng(seed);
    // A smooth grain compresses far better, which keeps the embedded pictures small.
    const auto field = layeredNoise(rng, size, {{90, 0.45}, {30, 0.3}, {8, 0.15}, {4, 0.1}});
    QImage image = shadedTexture(rng, size, base, field, 26.0, 1.0);
    addFibres(image, rng, size.width() * size.height() / 800, QColor(150, 135, 110));
    addFibres(image, rng, size.width() * size.height() / 1500, QColor(255, 255, 255));
    return image;
}

QImage lightPaper() {
    return paperTexture(1001, QSize(746, 650), QColor(250, 244, 226));
}

QImage greyPaper() {
    return paperTexture(1002, QSize(756, 512), QColor(228, 228, 224));
}

// Thin dark veins run where a second, broad noise field crosses its middle value.
std::vector<double> stoneField(QRandomGenerator& rng, QSize size) {
    const auto body = layeredNoise(rng, size, {{120, 0.4}, {40, 0.3}, {12, 0.2}, {3, 0.1}});
    const auto veins = layeredNoise(rng, size, {{150, 0.7}, {40, 0.2}, {8, 0.1}});
    std::vector<double> field(body.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const double vein = std::max(0.0, 1.0 - std::abs(veins[i] - 0.5) / 0.012);
        field[i] = body[i] - vein * 0.18;
    }
    return field;
}

QImage stone() {
    QRandomGenerator rng(1003);
    const QSize size(640, 400);
    QImage image =
        shadedTexture(rng, size, QColor(196, 197, 200), stoneField(rng, size), 60.0, 14.0);
    addSpeckles(image, rng, size.width() * size.height() / 60);
    return image;
}

// A rounded, friendly face that matches the Comic Sans look of the screens.
QFont boldFont(int pixelSize) {
    QFont font(QStringLiteral("Comic Neue"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Centres the text's inked outline on a point, whatever the font's side bearings; the extra
// stroke makes the letters heavier than the font's bold alone.
void drawCentredText(QPainter& painter, const QString& text, const QFont& font, QPointF centre,
                     QColor colour, double weight = 1.0) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    path.translate(centre - path.boundingRect().center());
    painter.strokePath(path, QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
}

constexpr int kTwipsPerPixel = 15;
constexpr QSize kExamSize(162, 107);

// Corner steps (pixels inward from each corner) of the Exam button's hit area.
// clang-format off
constexpr std::array<std::pair<int, int>, 17> kExamSteps{{
    {58, 4}, {53, 5}, {47, 7}, {41, 9}, {37, 10}, {33, 12}, {30, 14}, {26, 16}, {23, 18},
    {20, 21}, {16, 24}, {14, 27}, {12, 29}, {9, 32}, {6, 38}, {4, 42}, {3, 45},
}};
// clang-format on

// The oval's outline follows the Exam button's hit-test staircase, evaluated in twips at the
// pixel's corner exactly as a pointer there would be, so the white corners are precisely the
// spots where the button does not react.
bool offExamOval(int px, int py) {
    const int x = px * kTwipsPerPixel;
    const int y = py * kTwipsPerPixel;
    const int w = kExamSize.width() * kTwipsPerPixel;
    const int h = kExamSize.height() * kTwipsPerPixel;
    return std::any_of(kExamSteps.begin(), kExamSteps.end(), [&](const auto& step) {
        const int xk = step.first * kTwipsPerPixel;
        const int yk = step.second * kTwipsPerPixel;
        return (x < xk || x > w - xk) && (y < yk || y > h - yk);
    });
}

// An oval pixel within two pixels of the white corners or the picture's edge.
bool onExamOutline(int px, int py) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = px + dx;
            const int y = py + dy;
            const bool inside = x >= 0 && y >= 0 && x < kExamSize.width() && y < kExamSize.height();
            if (dx * dx + dy * dy <= 4 && (!inside || offExamOval(x, y)))
                return true;
        }
    }
    return false;
}

QImage examOval(QColor fill) {
    QImage image(kExamSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = offExamOval(x, y)     ? QColor(Qt::white)
                                  : onExamOutline(x, y) ? QColor(Qt::black)
                                                        : fill;
            image.setPixel(x, y, colour.rgb());
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCentredText(painter, QStringLiteral("EXAM"), boldFont(42), QPointF(81, 53.5), Qt::black,
                    1.6);
    return image;
}

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Strokes a path twice, a wide dark edge under a narrower bright body.
void strokeWithEdge(QPainter& painter, const QPainterPath& path, QColor edge, QColor body,
                    double width) {
    QPen pen(edge, width + 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
    pen.setColor(body);
    pen.setWidthF(width);
    painter.strokePath(path, pen);
}

QImage tick() {
    QImage image = transparentImage(QSize(75, 71));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(QPointF(11, 38));
    path.lineTo(29, 56);
    path.quadTo(44, 28, 64, 12);
    strokeWithEdge(painter, path, QColor(0, 100, 0), QColor(40, 185, 40), 11.0);
    QPainterPath gloss(QPointF(13, 37));
    gloss.lineTo(28, 52);
    painter.strokePath(gloss, QPen(QColor(170, 240, 150, 160), 2.5, Qt::SolidLine, Qt::RoundCap));
    return image;
}

QImage cross() {
    QImage image = transparentImage(QSize(32, 32));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(QPointF(8, 8));
    path.lineTo(24, 24);
    path.moveTo(24, 8);
    path.lineTo(8, 24);
    strokeWithEdge(painter, path, QColor(140, 0, 0), QColor(230, 30, 30), 4.0);
    return image;
}

// A round face with a thin black rim and black lettering; corners stay transparent.
void drawDiscFace(QPainter& painter, QPointF centre, double radius, QColor fill) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius - 1.0, radius - 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(centre + QPointF(-radius * 0.3, -radius * 0.45), radius * 0.35,
                        radius * 0.18);
}

QImage figureDisc(int figure) {
    QImage image = transparentImage(QSize(42, 42));
    QPainter painter(&image);
    const QColor fill = figure <= 5 ? QColor(255, 204, 204) : QColor(102, 204, 204);
    drawDiscFace(painter, QPointF(21, 21), 21, fill);
    drawCentredText(painter, QString::number(figure), boldFont(30), QPointF(21, 21.5), Qt::black);
    return image;
}

// The circle's centre lies at its radius from the top and left, as the chooser's hit test
// expects, which leaves a few transparent rows at the bottom of the taller picture.
QImage allTableDisc() {
    QImage image = transparentImage(QSize(69, 72));
    QPainter painter(&image);
    drawDiscFace(painter, QPointF(34.5, 34.5), 34.5, QColor(255, 204, 153));
    drawCentredText(painter, QStringLiteral("All"), boldFont(21), QPointF(34.5, 24), Qt::black);
    drawCentredText(painter, QStringLiteral("table"), boldFont(19), QPointF(34.5, 44), Qt::black);
    return image;
}

// Digit with a dark rim so it stays readable on light and dark title bars alike.
void drawRimmedDigit(QPainter& painter, QChar digit, QPointF centre, QColor colour) {
    QPainterPath path;
    path.addText(0, 0, boldFont(21), QString(digit));
    path.translate(centre - path.boundingRect().center());
    painter.strokePath(path,
                       QPen(colour.darker(250), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
}

QImage icon() {
    QImage image = transparentImage(QSize(32, 32));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(230, 150, 30), 1.0));
    painter.setBrush(QColor(255, 246, 200));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    drawRimmedDigit(painter, u'1', QPointF(7.5, 11), QColor(230, 40, 40));
    drawRimmedDigit(painter, u'2', QPointF(16, 16), QColor(40, 170, 40));
    drawRimmedDigit(painter, u'3', QPointF(24.5, 21), QColor(40, 90, 230));
    return image;
}

// Pixel art keeps the cursor crisp and puts the fingertip exactly on the hot spot (12, 1):
// 'X' black, 'o' white, '.' transparent.
// clang-format off
constexpr std::array<const char*, 32> kHandRows{
    "................................",
    "...........XXX..................",
    "..........XoooX.................",
    "..........XoooX.................",
    "..........XoooX.................",
    "..........XoooX.................",
    "..........XoooX.................",
    "..........XoooXXXX..............",
    "..........XoooXoooXXXX..........",
    "..........XoooXoooXoooX.........",
    "..........XoooXoooXoooXXXX......",
    "..........XoooXoooXoooXoooX.....",
    "..........XoooXoooXoooXoooX.....",
    "......XXX.XoooXoooXoooXoooX.....",
    ".....XoooXXoooooooooooooooX.....",
    ".....XooooXoooooooooooooooX.....",
    "......XoooXoooooooooooooooX.....",
    "......XoooooooooooooooooooX.....",
    ".......XooooooooooooooooooX.....",
    ".......XooooooooooooooooooX.....",
    "........XoooooooooooooooooX.....",
    "........XooooooooooooooooX......",
    ".........XoooooooooooooooX......",
    ".........XoooooooooooooooX......",
    "..........XXXXXXXXXXXXXXX.......",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

QImage hand() {
    QImage image = transparentImage(QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const char cell = kHandRows[static_cast<size_t>(y)][x];
            if (cell != '.')
                image.setPixel(x, y, cell == 'X' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

std::vector<Picture> drawAll() {
    std::vector<Picture> pictures{
        {"paper_light.png", lightPaper()},
        {"paper_grey.png", greyPaper()},
        {"stone.png", stone()},
        {"exam_violet.png", examOval(QColor(153, 102, 255))},
        {"exam_orange.png", examOval(QColor(255, 102, 0))},
        {"tick.png", tick()},
        {"cross.png", cross()},
        {"disc_all.png", allTableDisc()},
        {"icon.png", icon()},
        {"hand.png", hand()},
    };
    for (int figure = 2; figure <= 9; ++figure)
        pictures.push_back({QStringLiteral("disc_%1.png").arg(figure), figureDisc(figure)});
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display; the offscreen platform still finds the system fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: draw_assets <assets-folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    for (const Picture& picture : drawAll()) {
        if (!picture.image.save(folder.filePath(picture.name), "PNG")) {
            err << "cannot write " << folder.filePath(picture.name) << '\n';
            return 1;
        }
    }
    return 0;
}
