// What a screen reader finds on the screens: windows as frames named by their captions (or by
// names of their own) and described by what they are for, label buttons and named pictures as
// buttons with a press action, their captions or names as their names, and announcements of
// what changed.
#pragma once

class QString;
class QWidget;

// Call once, after the application object exists and before any screen is built.
void installAccessibleControls();

// Tells a screen reader of a change it should speak (marks given, a new task), without a word
// shown on the screen: a notification in a status bar of the control's window, which Orca
// speaks as it is. The texts of one event are spoken together, in order, once the event is
// over and the window is active.
void announce(QWidget& control, const QString& text);

// A label or picture a screen reader passes over, because another control's name already reads
// what it shows.
void readWithAnother(QWidget& control);
