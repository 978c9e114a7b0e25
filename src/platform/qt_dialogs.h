// The real message boxes: QMessageBox, modal over the active window.
#pragma once

#include <QPalette>
#include <functional>

class QPainter;

#include "platform/dialogs.h"

class QtDialogs final : public Dialogs {
  public:
    // The boxes are drawn in palette, whatever the desktop's is: the caller's choice of colours
    // (the screens' classic palette, given by the composition root), not this layer's.
    // In high contrast every button is framed in black as well. A button the keyboard
    // focused gets the ring drawRing paints, the screens' own, instead of the style's.
    using RingPainter = std::function<void(QPainter&, const QRect&)>;
    explicit QtDialogs(QPalette palette, bool highContrast = false, RingPainter drawRing = {});

    MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;

  private:
    QPalette palette_;
    bool highContrast_;
    RingPainter drawRing_;
};
