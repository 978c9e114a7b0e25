// Draws every picture of Pelorin into a folder: draw_assets <assets-folder>
// Each picture has its own fixed seed, so a redraw gives byte-identical files. The screens'
// pictures come at their own size and at twice it; the program icon at the icon theme's sizes
// and as an SVG.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "shell/exam_oval.h"

namespace {

struct Picture {
    QString name;
    QImage image;
    // Written as a BMP the program draws from where it lies (see inPlaceBmp).
    bool inPlace = false;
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

// A picture with room for `scale` device pixels per pixel, drawn in pixels through the painter.
QImage transparentImage(QSize size, int scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void beginDrawing(QPainter& painter, int scale) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
}

// The Exam picture's outline is a smooth curve (a closed cubic B-spline) over the middle of
// every riser and tread of the hit staircase, so it keeps within 1.4 pixels of where the button
// reacts. Away from the notches where the picture's edges meet the curve, those middles are
// evened out a little first, which takes the wobble of the uneven steps out of the curve. Where
// the staircase runs along the picture's edge the curve passes just outside it, and the edge
// itself bounds the oval.
constexpr QSizeF kExamSize(162, 107);
constexpr double kBeyondEdge = 2.0;
constexpr size_t kTopNotchPoints = 3;
constexpr size_t kSideNotchPoints = 2;
constexpr int kEvenings = 8;

// One corner's trace from beyond the top edge to beyond the left edge, in pixels.
std::vector<QPointF> cornerTrace() {
    std::vector<QPointF> trace{{ExamOvalSteps.front().x / 15.0, -kBeyondEdge}};
    double riserTop = 0.0;
    for (size_t k = 0; k < ExamOvalSteps.size(); ++k) {
        const double x = ExamOvalSteps[k].x / 15.0;
        const double y = ExamOvalSteps[k].y / 15.0;
        const double nextX = k + 1 < ExamOvalSteps.size() ? ExamOvalSteps[k + 1].x / 15.0 : 0.0;
        trace.emplace_back(x, (riserTop + y) / 2);
        trace.emplace_back((x + nextX) / 2, y);
        riserTop = y;
    }
    trace.emplace_back(-kBeyondEdge, riserTop);
    return trace;
}

// Each pass moves a point halfway towards the middle of its neighbours; the notches stay.
std::vector<QPointF> evenedOut(std::vector<QPointF> points) {
    for (int pass = 0; pass < kEvenings; ++pass) {
        const std::vector<QPointF> before = points;
        for (size_t i = kTopNotchPoints; i + kSideNotchPoints < points.size(); ++i)
            points[i] = (before[i - 1] + 2 * before[i] + before[i + 1]) / 4;
    }
    return points;
}

// The corner's trace mirrored into a closed loop: top left, bottom left, bottom right,
// top right.
std::vector<QPointF> ovalLoop() {
    const std::vector<QPointF> corner = evenedOut(cornerTrace());
    const double w = kExamSize.width();
    const double h = kExamSize.height();
    std::vector<QPointF> loop{{w / 2, -kBeyondEdge}};
    loop.insert(loop.end(), corner.begin(), corner.end());
    for (auto p = corner.rbegin(); p != corner.rend(); ++p)
        loop.emplace_back(p->x(), h - p->y());
    loop.emplace_back(w / 2, h + kBeyondEdge);
    for (const QPointF& p : corner)
        loop.emplace_back(w - p.x(), h - p.y());
    for (auto p = corner.rbegin(); p != corner.rend(); ++p)
        loop.emplace_back(w - p->x(), p->y());
    return loop;
}

QPainterPath closedBSpline(const std::vector<QPointF>& points) {
    const size_t n = points.size();
    const auto at = [&](size_t i) { return points[i % n]; };
    QPainterPath path((at(n - 1) + 4 * at(0) + at(1)) / 6);
    for (size_t i = 0; i < n; ++i) {
        const QPointF p1 = at(i);
        const QPointF p2 = at(i + 1);
        path.cubicTo((2 * p1 + p2) / 3, (p1 + 2 * p2) / 3, (p1 + 4 * p2 + at(i + 2)) / 6);
    }
    path.closeSubpath();
    return path;
}

// Violet or orange oval with a black rim about 2 pixels wide, white outside, "EXAM" in black.
QImage examOval(QColor fill, int scale) {
    const QSize size = kExamSize.toSize();
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    beginDrawing(painter, scale);
    const QPainterPath oval = closedBSpline(ovalLoop());
    painter.setClipPath(oval);
    painter.fillRect(QRectF(QPointF(0, 0), kExamSize), fill);
    // Centred on the oval's edge and the picture's, so that half of the stroke shows inside.
    const QPen rim(Qt::black, 4.0);
    painter.strokePath(oval, rim);
    painter.setPen(rim);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(0, 0), kExamSize));
    painter.setClipping(false);
    drawCentredText(painter, QStringLiteral("EXAM"), boldFont(42), QPointF(81, 53.5), Qt::black,
                    1.6);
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

QImage tick(int scale) {
    QImage image = transparentImage(QSize(75, 71), scale);
    QPainter painter(&image);
    beginDrawing(painter, scale);
    QPainterPath path(QPointF(11, 38));
    path.lineTo(29, 56);
    path.quadTo(44, 28, 64, 12);
    strokeWithEdge(painter, path, QColor(0, 100, 0), QColor(40, 185, 40), 11.0);
    QPainterPath gloss(QPointF(13, 37));
    gloss.lineTo(28, 52);
    painter.strokePath(gloss, QPen(QColor(170, 240, 150, 160), 2.5, Qt::SolidLine, Qt::RoundCap));
    return image;
}

QImage cross(int scale) {
    QImage image = transparentImage(QSize(32, 32), scale);
    QPainter painter(&image);
    beginDrawing(painter, scale);
    QPainterPath path(QPointF(8, 8));
    path.lineTo(24, 24);
    path.moveTo(24, 8);
    path.lineTo(8, 24);
    strokeWithEdge(painter, path, QColor(140, 0, 0), QColor(230, 30, 30), 4.0);
    return image;
}

// A round face with a thin black rim and black lettering; corners stay transparent.
void drawDiscFace(QPainter& painter, QPointF centre, double radius, QColor fill) {
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius - 1.0, radius - 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(centre + QPointF(-radius * 0.3, -radius * 0.45), radius * 0.35,
                        radius * 0.18);
}

QImage figureDisc(int figure, int scale) {
    QImage image = transparentImage(QSize(42, 42), scale);
    QPainter painter(&image);
    beginDrawing(painter, scale);
    const QColor fill = figure <= 5 ? QColor(255, 204, 204) : QColor(102, 204, 204);
    drawDiscFace(painter, QPointF(21, 21), 21, fill);
    drawCentredText(painter, QString::number(figure), boldFont(30), QPointF(21, 21.5), Qt::black);
    return image;
}

// The circle's centre lies at its radius from the top and left, as the chooser's hit test
// expects, which leaves a few transparent rows at the bottom of the taller picture.
QImage allTableDisc(int scale) {
    QImage image = transparentImage(QSize(69, 72), scale);
    QPainter painter(&image);
    beginDrawing(painter, scale);
    drawDiscFace(painter, QPointF(34.5, 34.5), 34.5, QColor(255, 204, 153));
    drawCentredText(painter, QStringLiteral("All"), boldFont(21), QPointF(34.5, 24), Qt::black);
    drawCentredText(painter, QStringLiteral("table"), boldFont(19), QPointF(34.5, 44), Qt::black);
    return image;
}

// The program icon is one drawing on a 32-unit square, kept as shapes so that every size of
// it, and the scalable SVG, come from the same outlines.
constexpr double kIconUnits = 32.0;

struct IconShape {
    QPainterPath path;
    QBrush fill;
    QPen outline;
};

// Digit with a dark rim so it stays readable on light and dark title bars alike.
void addRimmedDigit(std::vector<IconShape>& shapes, QChar digit, QPointF centre, QColor colour) {
    QPainterPath path;
    path.addText(0, 0, boldFont(21), QString(digit));
    path.translate(centre - path.boundingRect().center());
    shapes.push_back({path, Qt::NoBrush,
                      QPen(colour.darker(250), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)});
    shapes.push_back({path, colour, Qt::NoPen});
}

std::vector<IconShape> iconShapes() {
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    std::vector<IconShape> shapes{{tile, QColor(255, 246, 200), QPen(QColor(230, 150, 30), 1.0)}};
    addRimmedDigit(shapes, u'1', QPointF(7.5, 11), QColor(230, 40, 40));
    addRimmedDigit(shapes, u'2', QPointF(16, 16), QColor(40, 170, 40));
    addRimmedDigit(shapes, u'3', QPointF(24.5, 21), QColor(40, 90, 230));
    return shapes;
}

QImage icon(int pixels) {
    QImage image = transparentImage(QSize(pixels, pixels), 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / kIconUnits, pixels / kIconUnits);
    for (const IconShape& shape : iconShapes()) {
        painter.setBrush(shape.fill);
        painter.setPen(shape.outline);
        painter.drawPath(shape.path);
    }
    return image;
}

QString svgNumber(double value) {
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString svgPoint(double x, double y) {
    return svgNumber(x) + u' ' + svgNumber(y);
}

// Qt closes a subpath with a line back to its start; "Z" makes the joint a join, not two caps.
QString svgPathData(const QPainterPath& path) {
    QStringList parts;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            start = e;
            parts << u'M' + svgPoint(e.x, e.y);
        } else if (e.isLineTo()) {
            parts << u'L' + svgPoint(e.x, e.y);
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            parts << u'C' + svgPoint(e.x, e.y) + u' ' + svgPoint(c2.x, c2.y) + u' ' +
                         svgPoint(end.x, end.y);
            i += 2;
        }
        const bool lastOfSubpath = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
        if (lastOfSubpath && QPointF(path.elementAt(i)) == start)
            parts << QStringLiteral("Z");
    }
    return parts.join(u' ');
}

QString svgCap(Qt::PenCapStyle cap) {
    return cap == Qt::RoundCap    ? QStringLiteral("round")
           : cap == Qt::SquareCap ? QStringLiteral("square")
                                  : QStringLiteral("butt");
}

QString svgJoin(Qt::PenJoinStyle join) {
    return join == Qt::RoundJoin   ? QStringLiteral("round")
           : join == Qt::BevelJoin ? QStringLiteral("bevel")
                                   : QStringLiteral("miter");
}

QString svgShape(const IconShape& shape) {
    QString element = QStringLiteral("  <path d=\"%1\"").arg(svgPathData(shape.path));
    element += shape.fill.style() == Qt::NoBrush
                   ? QStringLiteral(" fill=\"none\"")
                   : QStringLiteral(" fill=\"%1\"").arg(shape.fill.color().name());
    if (shape.path.fillRule() == Qt::OddEvenFill)
        element += QStringLiteral(" fill-rule=\"evenodd\"");
    if (shape.outline.style() != Qt::NoPen) {
        element += QStringLiteral(
                       " stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"%3\" "
                       "stroke-linejoin=\"%4\"")
                       .arg(shape.outline.color().name(), svgNumber(shape.outline.widthF()),
                            svgCap(shape.outline.capStyle()), svgJoin(shape.outline.joinStyle()));
    }
    return element + QStringLiteral("/>\n");
}

QByteArray iconSvg() {
    QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n");
    for (const IconShape& shape : iconShapes())
        svg += svgShape(shape);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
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

using PixelRows = std::vector<std::string>;

// Scale2x: every cell becomes four, and a cell on a diagonal edge takes the colour of the two
// neighbours that meet there, which rounds the pixel steps off without inventing colours.
PixelRows doubled(const PixelRows& rows) {
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows.front().size());
    const auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? '.' : rows[size_t(y)][size_t(x)];
    };
    PixelRows out(size_t(h * 2), std::string(size_t(w * 2), '.'));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char p = at(x, y), up = at(x, y - 1), right = at(x + 1, y);
            const char left = at(x - 1, y), down = at(x, y + 1);
            out[size_t(2 * y)][size_t(2 * x)] = left == up && left != down && up != right ? up : p;
            out[size_t(2 * y)][size_t(2 * x + 1)] =
                up == right && up != left && right != down ? right : p;
            out[size_t(2 * y + 1)][size_t(2 * x)] =
                down == left && down != right && left != up ? left : p;
            out[size_t(2 * y + 1)][size_t(2 * x + 1)] =
                right == down && right != up && down != left ? down : p;
        }
    }
    return out;
}

QImage pixelArt(const PixelRows& rows) {
    const QSize size(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    QImage image = transparentImage(size, 1);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const char cell = rows[size_t(y)][size_t(x)];
            if (cell != '.')
                image.setPixel(x, y, cell == 'X' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

QImage hand(int scale) {
    const PixelRows rows(kHandRows.begin(), kHandRows.end());
    return pixelArt(scale == 2 ? doubled(rows) : rows);
}

constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The pictures the screens show, once at their own size and once at twice it ("@2x", chosen
// on screens with a device pixel ratio above 1). The textures stay at their own size. The
// opaque pictures of the main menu's first paint are kept as the program draws them in place.
std::vector<Picture> drawScreenPictures() {
    std::vector<Picture> pictures{
        {"paper_light.bmp", lightPaper(), true},
        {"paper_grey.bmp", greyPaper(), true},
        {"stone.bmp", stone(), true},
    };
    const auto both = [&](const QString& name, const auto& draw, bool inPlace = false) {
        const QString ending = inPlace ? QStringLiteral(".bmp") : QStringLiteral(".png");
        pictures.push_back({name + ending, draw(1), inPlace});
        pictures.push_back({name + QStringLiteral("@2x") + ending, draw(2), inPlace});
    };
    const auto violet = [](int s) { return examOval(QColor(153, 102, 255), s); };
    const auto orange = [](int s) { return examOval(QColor(255, 102, 0), s); };
    both(QStringLiteral("exam_violet"), violet, true);
    both(QStringLiteral("exam_orange"), orange, true);
    both(QStringLiteral("tick"), tick);
    both(QStringLiteral("cross"), cross);
    both(QStringLiteral("disc_all"), allTableDisc);
    both(QStringLiteral("hand"), hand);
    for (int figure = 2; figure <= 9; ++figure)
        both(QStringLiteral("disc_%1").arg(figure),
             [figure](int s) { return figureDisc(figure, s); });
    return pictures;
}

// The program icon at every size the desktop's icon theme asks for; the window's icon is the
// 32 and 64 pixel ones (see pelorin.qrc).
std::vector<Picture> drawIcons() {
    std::vector<Picture> icons;
    for (int pixels : kIconSizes)
        icons.push_back({QStringLiteral("icons/%1x%1.png").arg(pixels), icon(pixels)});
    return icons;
}

// The Windows icon: the same drawing at the sizes Explorer, the task bar and the title bar ask
// for at 100 % to 250 %, each kept as PNG inside the .ico, as Windows Vista and later read it.
constexpr std::array<int, 8> kWindowsIconSizes{16, 20, 24, 32, 40, 48, 64, 256};

void appendLittleEndian(QByteArray& bytes, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An opaque picture as a BMP of 32 bits a pixel whose rows run from the top: the very bytes Qt
// keeps such a picture in, which the program draws from where they lie instead of decoding
// them. Its pixels start, and every row and the file end, at a multiple of 4 bytes.
QByteArray inPlaceBmp(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    constexpr quint32 kPixelsAt = 56;  // the 54 bytes of the headers, rounded up to 4
    const auto pixels = static_cast<quint32>(image.sizeInBytes());
    QByteArray bmp("BM");
    appendLittleEndian(bmp, kPixelsAt + pixels, 4);
    appendLittleEndian(bmp, 0, 4);  // reserved
    appendLittleEndian(bmp, kPixelsAt, 4);
    appendLittleEndian(bmp, 40, 4);  // the size of this header
    appendLittleEndian(bmp, static_cast<quint32>(image.width()), 4);
    appendLittleEndian(bmp, static_cast<quint32>(-image.height()), 4);  // from the top
    appendLittleEndian(bmp, 1, 2);                                      // colour planes
    appendLittleEndian(bmp, 32, 2);                                     // bits per pixel
    appendLittleEndian(bmp, 0, 4);                                      // not compressed
    appendLittleEndian(bmp, pixels, 4);
    appendLittleEndian(bmp, static_cast<quint32>(image.dotsPerMeterX()), 4);
    appendLittleEndian(bmp, static_cast<quint32>(image.dotsPerMeterY()), 4);
    appendLittleEndian(bmp, 0, 4);  // colours in a palette: none
    appendLittleEndian(bmp, 0, 4);  // colours that matter: all
    bmp.resize(kPixelsAt, '\0');
    for (int y = 0; y < image.height(); ++y)
        bmp.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
    return bmp;
}

QByteArray iconIco() {
    std::vector<QByteArray> images;
    for (int pixels : kWindowsIconSizes)
        images.push_back(pngBytes(icon(pixels)));
    constexpr int kHeaderSize = 6;
    constexpr int kEntrySize = 16;
    QByteArray ico;
    appendLittleEndian(ico, 0, 2);  // reserved
    appendLittleEndian(ico, 1, 2);  // an icon, not a cursor
    appendLittleEndian(ico, static_cast<quint32>(images.size()), 2);
    auto offset = static_cast<quint32>(kHeaderSize + kEntrySize * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int pixels = kWindowsIconSizes[i];
        const quint32 side = pixels >= 256 ? 0 : static_cast<quint32>(pixels);  // 0 means 256
        appendLittleEndian(ico, side, 1);
        appendLittleEndian(ico, side, 1);
        appendLittleEndian(ico, 0, 1);   // no palette
        appendLittleEndian(ico, 0, 1);   // reserved
        appendLittleEndian(ico, 1, 2);   // colour planes
        appendLittleEndian(ico, 32, 2);  // bits per pixel
        appendLittleEndian(ico, static_cast<quint32>(images[i].size()), 4);
        appendLittleEndian(ico, offset, 4);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        ico.append(image);
    return ico;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    if (!folder.mkpath(QStringLiteral("icons"))) {
        err << "cannot create " << folder.filePath(QStringLiteral("icons")) << '\n';
        return 1;
    }
    std::vector<Picture> pictures = drawScreenPictures();
    for (Picture& icon : drawIcons())
        pictures.push_back(std::move(icon));
    for (const Picture& picture : pictures) {
        const QString path = folder.filePath(picture.name);
        const bool written = picture.inPlace ? writeFile(path, inPlaceBmp(picture.image))
                                             : picture.image.save(path, "PNG");
        if (!written) {
            err << "cannot write " << folder.filePath(picture.name) << '\n';
            return 1;
        }
    }
    const QString svg = folder.filePath(QStringLiteral("icons/scalable.svg"));
    if (!writeFile(svg, iconSvg())) {
        err << "cannot write " << svg << '\n';
        return 1;
    }
    const QString ico = folder.filePath(QStringLiteral("icons/pelorin.ico"));
    if (!writeFile(ico, iconIco())) {
        err << "cannot write " << ico << '\n';
        return 1;
    }
    return 0;
}
