// The compiled-in pictures: their sizes at 1x and 2x, which drawing a device pixel ratio gets,
// the hand's hot spot, and the Exam oval's drawn edge against its hit test.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QResource>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "forms/resources.h"
#include "forms/twips.h"
#include "shell/exam_oval.h"
#include "support/case_name.h"

namespace {

// "disc_all.png" -> "disc_all"
std::string baseName(const char* file) {
    std::string name(file);
    name = name.substr(0, name.find('.'));
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

struct PictureSize {
    const char* file;
    QSize size;
    bool twice;  // also drawn at twice its size; the textures are not
};

std::ostream& operator<<(std::ostream& out, const PictureSize& p) {
    return out << p.file;
}

class PictureSizeTest : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PictureSizeTest, HasItsDrawnSize) {
    const PictureSize& p = GetParam();
    const QPixmap picture = assetPicture(QString::fromLatin1(p.file));
    ASSERT_FALSE(picture.isNull()) << p.file;
    EXPECT_EQ(picture.size(), p.size);
}

// On a screen of ratio 2 a picture covers the same part of the window, in twice the pixels.
TEST_P(PictureSizeTest, KeepsItsPlaceOnAScreenOfRatioTwo) {
    const PictureSize& p = GetParam();
    const QPixmap picture = assetPicture(QString::fromLatin1(p.file), 2.0);
    ASSERT_FALSE(picture.isNull()) << p.file;
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), p.size);
    EXPECT_EQ(picture.devicePixelRatio(), p.twice ? 2.0 : 1.0);
    EXPECT_EQ(picture.size(), p.twice ? p.size * 2 : p.size);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, PictureSizeTest,
    ::testing::Values(
        PictureSize{"paper_light.bmp", {746, 650}, false},
        PictureSize{"paper_grey.bmp", {756, 512}, false},
        PictureSize{"stone.bmp", {640, 400}, false},
        PictureSize{"exam_violet.bmp", {162, 107}, true},
        PictureSize{"exam_orange.bmp", {162, 107}, true}, PictureSize{"tick.png", {75, 71}, true},
        PictureSize{"cross.png", {32, 32}, true}, PictureSize{"disc_2.png", {42, 42}, true},
        PictureSize{"disc_3.png", {42, 42}, true}, PictureSize{"disc_4.png", {42, 42}, true},
        PictureSize{"disc_5.png", {42, 42}, true}, PictureSize{"disc_6.png", {42, 42}, true},
        PictureSize{"disc_7.png", {42, 42}, true}, PictureSize{"disc_8.png", {42, 42}, true},
        PictureSize{"disc_9.png", {42, 42}, true}, PictureSize{"disc_all.png", {69, 72}, true},
        PictureSize{"icon.png", {32, 32}, true}, PictureSize{"hand.png", {32, 32}, true}),
    [](const auto& test) { return baseName(test.param.file); });

// The textures are the largest pictures, and the main menu shows one in its first paint, with
// its Exam oval: each is drawn from where its rows lie in the program, with the pixels Qt's own
// reader finds there; a texture has no drawing at twice its size and keeps its own.
struct InPlaceCase {
    const char* file;
    qreal ratio;
    const char* stored;
};

class TextureTest : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(TextureTest, IsDrawnFromWhereItLies) {
    const InPlaceCase& c = GetParam();
    const QString path = QStringLiteral(":/assets/") + QString::fromLatin1(c.stored);
    const QResource stored(path);
    ASSERT_EQ(stored.compressionAlgorithm(), QResource::NoCompression);
    const QPixmap picture = assetPicture(QString::fromLatin1(c.file), c.ratio);
    const QImage shown = picture.toImage();
    const uchar* from = stored.data();
    EXPECT_GE(shown.constBits(), from);
    EXPECT_LE(shown.constBits() + shown.sizeInBytes(), from + stored.size());
    const qreal drawnAt = path.contains(QStringLiteral("@2x")) ? 2.0 : 1.0;
    EXPECT_EQ(picture.devicePixelRatio(), drawnAt);
    QImage read(path);
    read.setDevicePixelRatio(drawnAt);
    EXPECT_EQ(shown, read);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, TextureTest,
    ::testing::Values(InPlaceCase{"paper_light.bmp", 1.0, "paper_light.bmp"},
                      InPlaceCase{"paper_grey.bmp", 1.0, "paper_grey.bmp"},
                      InPlaceCase{"stone.bmp", 1.0, "stone.bmp"},
                      InPlaceCase{"stone.bmp", 2.0, "stone.bmp"},
                      InPlaceCase{"exam_violet.bmp", 1.0, "exam_violet.bmp"},
                      InPlaceCase{"exam_orange.bmp", 1.0, "exam_orange.bmp"},
                      InPlaceCase{"exam_violet.bmp", 2.0, "exam_violet@2x.bmp"},
                      InPlaceCase{"exam_orange.bmp", 2.0, "exam_orange@2x.bmp"}),
    [](const auto& test) {
        return baseName(test.param.file) + (test.param.ratio > 1.0 ? "AtRatioTwo" : "");
    });

struct TextureFileCase {
    const char* name;
    int at;         // the byte changed, or -1
    quint32 value;  // its new value, of `width` bytes
    int width;
    qsizetype cut;  // bytes taken off the end
    bool inPlace;
};

std::ostream& operator<<(std::ostream& out, const TextureFileCase& c) {
    return out << c.name;
}

const TextureFileCase kTextureFiles[] = {
    {"AsStored", -1, 0, 0, 0, true},           {"NotABmp", 0, 'P', 1, 0, false},
    {"RowsFromTheBottom", 22, 3, 4, 0, false}, {"TwentyFourBits", 28, 24, 2, 0, false},
    {"Compressed", 30, 3, 4, 0, false},        {"PixelsInsideTheHeaders", 10, 40, 4, 0, false},
    {"NoWidth", 18, 0, 4, 0, false},           {"OneByteShort", -1, 0, 0, 1, false},
    {"OnlyTheHeaders", -1, 0, 0, 24, false},
};

class TextureFileTest : public ::testing::TestWithParam<TextureFileCase> {};

QByteArray textureFile() {
    QByteArray file(56 + 2 * 3 * 4, '\0');
    const auto put = [&file](int at, quint32 value, int width) {
        for (int i = 0; i < width; ++i) {
            file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<quint32>(file.size()), 4);
    put(10, 56, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, static_cast<quint32>(-3), 4);
    put(26, 1, 2);
    put(28, 32, 2);
    for (int pixel = 0; pixel < 6; ++pixel) {
        put(56 + 4 * pixel, 0xFF000000u | static_cast<quint32>(pixel * 0x102030), 4);
    }
    return file;
}

TEST_P(TextureFileTest, IsDrawnInPlaceOnlyAsStored) {
    const TextureFileCase& c = GetParam();
    QByteArray file = textureFile();
    for (int i = 0; i < c.width; ++i) {
        file[c.at + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    }
    file.chop(c.cut);
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const QImage shown = pixelsInPlace(bytes, file.size());
    ASSERT_EQ(!shown.isNull(), c.inPlace);
    if (c.inPlace) {
        EXPECT_EQ(shown.constBits(), bytes + 56);
        EXPECT_EQ(shown.size(), QSize(2, 3));
        EXPECT_EQ(shown.pixel(1, 2), 0xFF000000u | (5 * 0x102030));
        EXPECT_EQ(shown, QImage::fromData(file, "BMP"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TextureFileTest, ::testing::ValuesIn(kTextureFiles), CaseName());

// Rows not 4-byte aligned are no picture to draw from: the same file, a byte further on.
TEST(TextureFileTest, RowsOffTheirAlignmentAreLeftToTheReader) {
    const QByteArray file = textureFile();
    QByteArray shifted(1, '\0');
    shifted += file;
    const auto* bytes = reinterpret_cast<const uchar*>(shifted.constData()) + 1;
    ASSERT_EQ(reinterpret_cast<quintptr>(bytes + 56) % 4, 1u);
    EXPECT_TRUE(pixelsInPlace(bytes, file.size()).isNull());
}

struct RatioCase {
    const char* name;
    qreal ratio;
    const char* drawing;  // the file whose pixels it must show
};

std::ostream& operator<<(std::ostream& out, const RatioCase& c) {
    return out << c.name;
}

class PictureRatioTest : public ::testing::TestWithParam<RatioCase> {};

// In-between ratios take the larger drawing and let it be scaled down, never up.
TEST_P(PictureRatioTest, TakesTheDrawingForThatRatio) {
    const RatioCase& c = GetParam();
    const QPixmap picture = assetPicture(QStringLiteral("tick.png"), c.ratio);
    const QImage expected(QStringLiteral(":/assets/") + QString::fromLatin1(c.drawing));
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(picture.toImage().convertToFormat(expected.format()), expected);
    EXPECT_EQ(picture.devicePixelRatio(), expected.devicePixelRatio());
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureRatioTest,
                         ::testing::Values(RatioCase{"Ratio100", 1.0, "tick.png"},
                                           RatioCase{"Ratio125", 1.25, "tick@2x.png"},
                                           RatioCase{"Ratio150", 1.5, "tick@2x.png"},
                                           RatioCase{"Ratio200", 2.0, "tick@2x.png"},
                                           RatioCase{"Ratio300", 3.0, "tick@2x.png"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct HandCase {
    const char* name;
    qreal ratio;
    QSize pixels;
    QPoint hotSpot;  // in the picture's own pixels, as the window system takes it
};

std::ostream& operator<<(std::ostream& out, const HandCase& c) {
    return out << c.name;
}

class HandCursorTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandCursorTest, HotSpotIsTheFingertip) {
    const HandCase& c = GetParam();
    const QCursor cursor = handCursor(c.ratio);
    const QImage hand = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(hand.size(), c.pixels);
    ASSERT_EQ(cursor.hotSpot().x(), c.hotSpot.x());
    ASSERT_EQ(cursor.hotSpot().y(), c.hotSpot.y());
    EXPECT_EQ(hand.pixel(c.hotSpot), qRgba(0, 0, 0, 255)) << "the finger's black outline";
    for (int y = 0; y < c.hotSpot.y(); ++y) {
        EXPECT_EQ(qAlpha(hand.pixel(c.hotSpot.x(), y)), 0) << "nothing above the tip, row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, HandCursorTest,
                         ::testing::Values(HandCase{"Ratio1", 1.0, {32, 32}, {12, 1}},
                                           HandCase{"Ratio2", 2.0, {64, 64}, {24, 2}}),
                         [](const auto& test) { return std::string(test.param.name); });

struct OvalCase {
    const char* file;
    int scale;
};

std::ostream& operator<<(std::ostream& out, const OvalCase& c) {
    return out << c.file << " at " << c.scale << 'x';
}

std::string ovalName(const ::testing::TestParamInfo<OvalCase>& info) {
    return baseName(info.param.file) + "_x" + std::to_string(info.param.scale);
}

class OvalPictureTest : public ::testing::TestWithParam<OvalCase> {
  protected:
    QImage picture() const {
        const OvalCase& c = GetParam();
        return assetPicture(QString::fromLatin1(c.file), c.scale)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// How far, in pixels of the 1x picture, the drawn edge may stray from the hit staircase: the
// smooth outline passes through the middle of every step, a little evened out.
constexpr double kEdgeTolerance = 1.5;

// Whether the hit test answers `on` at all four corners of a rectangle of the 1x picture's
// pixels. A corner cut-out holds the picture's corner, so a rectangle lies wholly off the oval
// exactly when its four corners do, and wholly on it when they all are.
bool hitAtCorners(const QRectF& pixels, bool on) {
    const std::array<QPointF, 4> corners{pixels.topLeft(), pixels.topRight(), pixels.bottomLeft(),
                                         pixels.bottomRight()};
    return std::all_of(corners.begin(), corners.end(), [on](const QPointF& p) {
        return ExamOvalHitTest(static_cast<float>(p.x() * kTwipsPerPixel),
                               static_cast<float>(p.y() * kTwipsPerPixel)) == on;
    });
}

// The hot area must be what the child sees: white wherever the button cannot react, inked
// wherever it does, but for a thin band along the staircase where the smooth edge runs.
TEST_P(OvalPictureTest, IsWhiteOffTheOvalAndInkedOnIt) {
    const int scale = GetParam().scale;
    const QImage image = picture();
    ASSERT_EQ(image.size(), QSize(162, 107) * scale);
    int mismatches = 0;
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) {
            const QRectF pixel(double(px) / scale, double(py) / scale, 1.0 / scale, 1.0 / scale);
            const QRectF near =
                pixel.adjusted(-kEdgeTolerance, -kEdgeTolerance, kEdgeTolerance, kEdgeTolerance);
            const bool white = image.pixel(px, py) == qRgb(255, 255, 255);
            const bool wrong =
                (hitAtCorners(near, false) && !white) || (hitAtCorners(near, true) && white);
            if (wrong && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << px << ", " << py << (white ? " white" : " inked");
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A smooth edge shades its outermost pixel in most rows; a stepped one is black or white. At
// twice the size it is drawn anew, not the 1x picture blown up in two-pixel steps.
TEST_P(OvalPictureTest, EdgeIsShadedNotStepped) {
    const int scale = GetParam().scale;
    const QImage image = picture();
    std::vector<int> edge;  // per row, the outermost inked pixel on the left; -1 for none
    int rows = 0;
    int shaded = 0;
    for (int py = 0; py < image.height(); ++py) {
        int px = 0;
        while (px < image.width() && image.pixel(px, py) == qRgb(255, 255, 255)) {
            ++px;
        }
        edge.push_back(px < image.width() ? px : -1);
        if (px == 0 || px == image.width()) {
            continue;  // the picture's own edge bounds the oval in this row
        }
        ++rows;
        shaded += image.pixel(px, py) != qRgb(0, 0, 0) ? 1 : 0;
    }
    ASSERT_GT(rows, image.height() / 2);
    EXPECT_GE(shaded * 10, rows * 9) << shaded << " of " << rows << " rows";
    if (scale == 2) {
        int pairsAlike = 0;
        for (int py = 0; py + 1 < image.height(); py += 2) {
            const int upper = edge[size_t(py)];
            const int lower = edge[size_t(py + 1)];
            if (upper > 0 && upper == lower &&
                image.pixel(upper, py) == image.pixel(lower, py + 1)) {
                ++pairsAlike;
            }
        }
        EXPECT_LT(pairsAlike * 4, image.height() / 2) << pairsAlike << " two-pixel steps";
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, OvalPictureTest,
                         ::testing::Values(OvalCase{"exam_violet.bmp", 1},
                                           OvalCase{"exam_orange.bmp", 1},
                                           OvalCase{"exam_violet.bmp", 2},
                                           OvalCase{"exam_orange.bmp", 2}),
                         ovalName);

}  // namespace
