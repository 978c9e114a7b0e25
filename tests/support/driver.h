// Drives screens as a person would: input goes through the window system, so it is routed to
// whatever lies under the pointer or holds the focus, exactly as real input is.
#pragma once

#include <QString>
#include <Qt>
#include <functional>
#include <vector>

class QScrollBar;
class QWidget;
class Form;

namespace drive {

// A bar a window too large for its screen scrolls its client area with, for the height or the
// width; none where the window never was too large that way. The screens' own bars are not it.
QScrollBar* scrollBarOf(const QWidget& window, Qt::Orientation orientation);

// Positions are twips relative to the target widget (a form's client area or one of its
// controls); a point a person would have to scroll to is scrolled into sight first.
void move(QWidget& target, float x, float y);
void press(QWidget& target, float x, float y, Qt::MouseButton button = Qt::LeftButton);
void release(QWidget& target, float x, float y, Qt::MouseButton button = Qt::LeftButton);
// A press and its release over the same point; screens act on the press. Where the press
// closed the window, the button comes up over whichever window is left.
void pressAt(QWidget& window, float x, float y, Qt::MouseButton button = Qt::LeftButton);
// Press and release with the left button at the middle of the control.
void click(QWidget& control);
// Two presses and releases in quick succession at one point, as the window system sends them.
void doubleClick(QWidget& target, float x, float y, Qt::MouseButton button = Qt::LeftButton);
// The same at the middle of the control.
void doubleClick(QWidget& control);
// Keys go to the focused control of the target's window, or to the window itself; the event
// loop runs after each.
void type(QWidget& target, const QString& text);
void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// One round of Tab from a window without focus: the controls it visits, in order, each seen by
// `visit` while it has the focus.
std::vector<QWidget*> tabRound(QWidget& window, const std::function<void(QWidget&)>& visit = {});
// The window's close box.
void closeBox(QWidget& window);
// Lets go of any button a test left pressed and parks the pointer away from every screen, so
// that each test starts with the mouse as a person's hand would leave it.
void resetMouse();
// Lets queued window-system events through, as the event loop does between two inputs.
void settle();

}  // namespace drive
