/*
 * Builds fixed QPalettes from tables of roles and QRgb colours. paletteOf first copies an enabled
 * table into the Active, Inactive and Disabled groups alike. It then overwrites only the Disabled
 * roles that the matching disabled table lists. A role left out of a disabled table therefore
 * keeps its enabled colour when disabled: the high-contrast Base stays white there, while the
 * classic Base turns 0xffefefef. Each call returns a new palette.
 */
#include "forms/classic_palette.h"

namespace {

// The colour is read with QColor::fromRgba, so its top byte is alpha. Every entry here is fully
// opaque except the classic PlaceholderText.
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

// Only these roles differ in the Disabled group; every other role there repeats kEnabled.
constexpr RoleColour kDisabled[] = {
    {QPalette::WindowText, 0xffbebebe}, {QPalette::Text, 0xffbebebe},
    {QPalette::ButtonText, 0xffbebebe}, {QPalette::Dark, 0xffbebebe},
    {QPalette::Base, 0xffefefef},       {QPalette::Shadow, 0xffb1b1b1},
    {QPalette::Highlight, 0xff919191},
};

// Black on white; the frames' shades black, so edges drawn from them reach 21:1; the disabled
// grey still 7.5:1 on white, yet lighter than black.
constexpr RoleColour kHighContrastEnabled[] = {
    {QPalette::WindowText, 0xff000000},
    {QPalette::Button, 0xffffffff},
    {QPalette::Light, 0xffffffff},
    {QPalette::Midlight, 0xffffffff},
    {QPalette::Dark, 0xff000000},
    {QPalette::Mid, 0xff555555},
    {QPalette::Text, 0xff000000},
    {QPalette::BrightText, 0xffffffff},
    {QPalette::ButtonText, 0xff000000},
    {QPalette::Base, 0xffffffff},
    {QPalette::Window, 0xffffffff},
    {QPalette::Shadow, 0xff000000},
    {QPalette::Highlight, 0xff000080},
    {QPalette::HighlightedText, 0xffffffff},
    {QPalette::Link, 0xff0000c0},
    {QPalette::LinkVisited, 0xff800080},
    {QPalette::AlternateBase, 0xffffffff},
    {QPalette::NoRole, 0xff000000},
    {QPalette::ToolTipBase, 0xffffffff},
    {QPalette::ToolTipText, 0xff000000},
    {QPalette::PlaceholderText, 0xff555555},
};

// Four roles change when disabled; Base, Window and the rest keep their high-contrast enabled
// colours.
constexpr RoleColour kHighContrastDisabled[] = {
    {QPalette::WindowText, 0xff555555},
    {QPalette::Text, 0xff555555},
    {QPalette::ButtonText, 0xff555555},
    {QPalette::Highlight, 0xff555555},
};

// The array sizes are deduced from the references, so each loop covers a whole table with no
// separate count to keep in step.
template <std::size_t Enabled, std::size_t Disabled>
QPalette paletteOf(const RoleColour (&enabled)[Enabled], const RoleColour (&disabled)[Disabled]) {
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const RoleColour& entry : enabled) {
            palette.setColor(group, entry.role, QColor::fromRgba(entry.colour));
        }
    }
    // This must follow the loop above, or the enabled colours written to the Disabled group would
    // overwrite these.
    for (const RoleColour& entry : disabled) {
        palette.setColor(QPalette::Disabled, entry.role, QColor::fromRgba(entry.colour));
    }
    return palette;
}

}  // namespace

QPalette classicPalette() {
    return paletteOf(kEnabled, kDisabled);
}

QPalette highContrastPalette() {
    return paletteOf(kHighContrastEnabled, kHighContrastDisabled);
}
