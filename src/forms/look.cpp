#include "forms/look.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "forms/classic_palette.h"

namespace {

// A table, as a picture asks for every one of its pixels.
double toLinear(int channel) {
    static const std::array<double, 256> kLinear = [] {
        std::array<double, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double c = static_cast<double>(i) / 255.0;
            table[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return kLinear[static_cast<std::size_t>(std::clamp(channel, 0, 255))];
}

double toEncoded(double linear) {
    const double c =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(c * 255.0, 0.0, 255.0);
}

constexpr std::array<double, 3> kWeights = {0.2126, 0.7152, 0.0722};

// Rounding each channel the same way keeps the new luminance on the side it was aimed at.
QColor fromLinear(const std::array<double, 3>& linear, bool roundUp) {
    std::array<int, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double encoded = toEncoded(linear[i]);
        channels[i] =
            static_cast<int>(roundUp ? std::ceil(encoded - 1e-9) : std::floor(encoded + 1e-9));
    }
    return QColor(channels[0], channels[1], channels[2]);
}

std::array<double, 3> linearOf(const QColor& colour) {
    return {toLinear(colour.red()), toLinear(colour.green()), toLinear(colour.blue())};
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const std::array<double, 3> linear = linearOf(colour);
    return kWeights[0] * linear[0] + kWeights[1] * linear[1] + kWeights[2] * linear[2];
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Scaling every linear channel scales the luminance by the same factor. The classic look works
// out no luminance at all, so a start in it never builds the table.
QColor Look::ink(const QColor& colour) const {
    if (!highContrast_) {
        return colour;
    }
    const double luminance = relativeLuminance(colour);
    if (luminance <= kInkLuminance) {
        return colour;
    }
    std::array<double, 3> linear = linearOf(colour);
    for (double& channel : linear) {
        channel *= kInkLuminance / luminance;
    }
    return fromLinear(linear, false);
}

// Mixing every linear channel with white by the same amount moves the luminance by it too.
QColor Look::fill(const QColor& colour) const {
    if (!highContrast_) {
        return colour;
    }
    const double luminance = relativeLuminance(colour);
    if (luminance >= kFillLuminance) {
        return colour;
    }
    const double toWhite = (kFillLuminance - luminance) / (1 - luminance);
    std::array<double, 3> linear = linearOf(colour);
    for (double& channel : linear) {
        channel += (1 - channel) * toWhite;
    }
    return fromLinear(linear, true);
}

QPixmap Look::picture(const QPixmap& picture) const {
    if (!highContrast_ || picture.isNull()) {
        return picture;
    }
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgb(row[x]);
            const double luminance = relativeLuminance(colour);
            if (luminance > kInkLuminance && luminance < kFillLuminance) {
                row[x] = (fill(colour).rgb() & RGB_MASK) | (row[x] & ~RGB_MASK);
            }
        }
    }
    QPixmap lightened = QPixmap::fromImage(image);
    lightened.setDevicePixelRatio(picture.devicePixelRatio());
    return lightened;
}

QColor Look::ground(const QColor& colour) const {
    return highContrast_ ? QColor(Qt::white) : colour;
}

QPalette Look::palette() const {
    return highContrast_ ? highContrastPalette() : classicPalette();
}
