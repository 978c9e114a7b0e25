// The look the screens are drawn in: their own colours, or high contrast when the desktop or the
// command line asks for it. The screens name their colours; the runtime's controls ask the look
// what to paint, so the screens need not know which look is on.
#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>

// WCAG 2's relative luminance of an opaque colour, 0 for black to 1 for white.
double relativeLuminance(const QColor& colour);
// WCAG 2's contrast ratio of two opaque colours, from 1 to 21, whichever is lighter.
double contrastRatio(const QColor& a, const QColor& b);

class Look {
  public:
    Look() = default;
    explicit Look(bool highContrast) : highContrast_(highContrast) {}

    bool highContrast() const { return highContrast_; }

    // The darkest a text or a line may be drawn on white in high contrast, and the lightest a
    // filled area under black text: both at least 7:1 against their ground, with a margin for
    // rounding.
    static constexpr double kInkLuminance = 0.09;
    static constexpr double kFillLuminance = 0.36;

    // A text's or a line's colour: in high contrast darkened to kInkLuminance where it is
    // lighter, its hue kept, so green stays green and grey stays grey.
    QColor ink(const QColor& colour) const;
    // A filled area that black captions lie on: in high contrast lightened to kFillLuminance
    // where it is darker, its hue kept, so a lit button still differs from one at rest.
    QColor fill(const QColor& colour) const;
    // What a window, an opaque label or a text box is filled with: white in high contrast, where
    // the textured pictures are left out too, as no contrast can be promised on a texture.
    QColor ground(const QColor& colour) const;
    bool plainGrounds() const { return highContrast_; }
    // A picture: in high contrast every colour between kInkLuminance and kFillLuminance is
    // lightened as a fill is, so what is drawn dark on it (the EXAM on its oval) reaches 7:1,
    // while dark outlines and black stay.
    QPixmap picture(const QPixmap& picture) const;
    // The palette of windows and message boxes: the classic light one, or black on white with
    // a disabled grey that still reaches 7:1.
    QPalette palette() const;

  private:
    bool highContrast_ = false;
};
