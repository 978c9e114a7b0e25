#include "forms/classic_palette.h"

#include <QWidget>

namespace {

struct RoleColour {
    QPalette::ColorRole role;
    QRgb colour;
};

// The light palette the screens were laid out in (Qt's own light colours).
constexpr RoleColour kEnabled[] = {
    {QPalette::WindowText, 0xff000000},
    {QPalette::Button, 0xffefefef},
    {QPalette::Light, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f},
    {QPalette::Mid, 0xffb8b8b8},
    {QPalette::Text, 0xff000000},
    {QPalette::BrightText, 0xffffffff},
    {QPalette::ButtonText, 0xff000000},
    {QPalette::Base, 0xffffffff},
    {QPalette::Window, 0xffefefef},
    {QPalette::Shadow, 0xff767676},
    {QPalette::Highlight, 0xff308cc6},
    {QPalette::HighlightedText, 0xffffffff},
    {QPalette::Link, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7},
    {QPalette::NoRole, 0xff000000},
    {QPalette::ToolTipBase, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000},
};

constexpr RoleColour kDisabled[] = {
    {QPalette::WindowText, 0xffbebebe}, {QPalette::Text, 0xffbebebe},
    {QPalette::ButtonText, 0xffbebebe}, {QPalette::Dark, 0xffbebebe},
    {QPalette::Base, 0xffefefef},       {QPalette::Shadow, 0xffb1b1b1},
    {QPalette::Highlight, 0xff919191},
};

}  // namespace

QPalette classicPalette() {
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const RoleColour& entry : kEnabled) {
            palette.setColor(group, entry.role, QColor::fromRgba(entry.colour));
        }
    }
    for (const RoleColour& entry : kDisabled) {
        palette.setColor(QPalette::Disabled, entry.role, QColor::fromRgba(entry.colour));
    }
    return palette;
}

void useClassicPalette(QWidget& window) {
    window.setPalette(classicPalette());
}
