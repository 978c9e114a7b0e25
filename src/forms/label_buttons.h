// Label buttons: a caption lying on a rounded hot area that lights up under the pointer.
#pragma once

#include <QColor>
#include <functional>
#include <vector>

#include "forms/controls.h"

inline const QColor kHoverFill{255, 128, 128};

class LabelButtons {
  public:
    // Buttons are tested in the order they are added.
    void add(Shape& hotArea, const QColor& restFill, std::function<void()> action,
             const QColor& hoverFill = kHoverFill);

    // A move over the bare window: the first hot area holding the point lights up with the
    // custom pointer; none does, and every area is at rest with the arrow. True on a hit.
    bool hover(Form& form, float x, float y);
    // A press over the bare window: runs the first hot area's action. True on a hit.
    bool press(float x, float y);
    void restAll();

  private:
    struct Button {
        Shape* hotArea;
        QColor restFill;
        QColor hoverFill;
        std::function<void()> action;
    };
    const Button* hit(float x, float y) const;

    std::vector<Button> buttons_;
};

// The close question of a screen that took the main menu's place: OK and Cancel, no icon,
// titled with the screen's caption. True on OK.
bool askCloseQuestion(Runtime& runtime, const Form& form, const QString& text);
