/*
 * Logs, through an application-wide event filter, each control's focus-in and each shown
 * notification by accessible name. The filter is installed in the constructor and removed in the
 * destructor, so only events during the log's life count.
 */
#include "support/screen_reader_log.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

ScreenReaderLog::ScreenReaderLog() {
    QApplication::instance()->installEventFilter(this);
}

ScreenReaderLog::~ScreenReaderLog() {
    QApplication::instance()->removeEventFilter(this);
}

void ScreenReaderLog::clear() {
    announcements_.clear();
    focused_.clear();
    heard_.clear();
}

// Qt tells a screen reader of a focus right after the control's focus-in event, and of a
// notification as it shows.
bool ScreenReaderLog::eventFilter(QObject* watched, QEvent* event) {
    const bool focus = event->type() == QEvent::FocusIn;
    if ((focus || event->type() == QEvent::Show) && watched->isWidgetType()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(watched);
        // A widget with no accessible interface still logs its focus, with an empty name.
        const QString name = node != nullptr ? node->text(QAccessible::Name) : QString();
        if (focus) {
            focused_ << name;
            heard_ << QStringLiteral("focus: ") + name;
        } else if (node != nullptr && node->role() == QAccessible::Notification) {
            announcements_ << name;
            heard_ << QStringLiteral("announce: ") + name;
        }
    }
    // The base filter returns false, so every event still reaches its widget.
    return QObject::eventFilter(watched, event);
}
