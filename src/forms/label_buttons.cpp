/*
 * Keeps the screen's label buttons as a list of hot areas, each with its rest fill, hover fill and
 * action. add paints the area at rest and makes each caption lying on it ring the area. hover and
 * press then test the areas in the order they were added, and the first area holding the point
 * wins. askCloseQuestion is a separate helper that puts an OK/Cancel question through the
 * runtime's dialogs.
 */
#include "forms/label_buttons.h"

namespace {

// A caption may fill its box to the letters: the captions lying on a hot area have their focus
// ring go round the area instead.
void ringCaptionsRound(Shape& hotArea) {
    // Only direct children of the hot area's parent are checked, and a caption counts only when
    // its whole geometry lies inside the area's.
    for (QWidget* sibling :
         hotArea.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* caption = dynamic_cast<Label*>(sibling);
        if (caption != nullptr && hotArea.geometry().contains(caption->geometry())) {
            caption->setRingAround({&hotArea});
        }
    }
}

}  // namespace

void LabelButtons::add(Shape& hotArea, const QColor& restFill, std::function<void()> action,
                       const QColor& hoverFill) {
    hotArea.setFillColor(restFill);
    ringCaptionsRound(hotArea);
    buttons_.push_back({&hotArea, restFill, hoverFill, std::move(action)});
}

const LabelButtons::Button* LabelButtons::hit(float x, float y) const {
    for (const Button& button : buttons_) {
        if (button.hotArea->contains(x, y)) {
            return &button;
        }
    }
    return nullptr;
}

bool LabelButtons::hover(Form& form, float x, float y) {
    if (const Button* button = hit(x, y)) {
        form.setMousePointer(Form::Pointer::Custom);
        button->hotArea->setFillColor(button->hoverFill);
        return true;
    }
    // On a miss, every area goes back to its rest fill, so leaving an area dims it.
    form.setMousePointer(Form::Pointer::Arrow);
    restAll();
    return false;
}

bool LabelButtons::press(float x, float y) {
    if (const Button* button = hit(x, y)) {
        const auto action = button->action;  // the action may unload the screen
        action();
        return true;
    }
    return false;
}

void LabelButtons::restAll() {
    for (const Button& button : buttons_) {
        button.hotArea->setFillColor(button.restFill);
    }
}

bool askCloseQuestion(Runtime& runtime, const Form& form, const QString& text) {
    // Cancel, or any result other than Ok, gives false.
    return runtime.dialogs.msgBox(text, MsgButtons::OkCancel, MsgIcon::None, form.caption()) ==
           MsgResult::Ok;
}
