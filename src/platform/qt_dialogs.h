// The real message boxes: QMessageBox, modal over the active window.
#pragma once

#include "platform/dialogs.h"

class QtDialogs final : public Dialogs {
  public:
    MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;
};
