// Modal message boxes.
#pragma once

#include <QString>

enum class MsgButtons { Ok, OkCancel };
enum class MsgIcon { None, Critical };
enum class MsgResult { Ok, Cancel };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // An empty title shows the application title.
    virtual MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title) = 0;
};

inline const QString kApplicationTitle = QStringLiteral("Pelorin");
