// The real message boxes: QMessageBox, modal over the active window.
#pragma once

#include <QPalette>

#include "platform/dialogs.h"

class QtDialogs final : public Dialogs {
  public:
    // The boxes are drawn in palette, whatever the desktop's is: the caller's choice of colours
    // (the screens' classic palette, given by the composition root), not this layer's.
    // In high contrast every button is framed in black as well.
    explicit QtDialogs(QPalette palette, bool highContrast = false);

    MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;

  private:
    QPalette palette_;
    bool highContrast_;
};
