#include "forms/accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "forms/controls.h"

namespace {

// What a screen reader hears announcements from: a status bar of the window holding a
// notification, both without size, so the screen looks as it did. Orca speaks a notification
// in a status bar, as its bare text, each time it shows.
class Notice final : public QWidget {
  public:
    explicit Notice(QWidget* parent) : QWidget(parent) { makeSilent(*this); }

    static void makeSilent(QWidget& part) {
        part.setGeometry(0, 0, 0, 0);
        part.setAttribute(Qt::WA_TransparentForMouseEvents);
        part.setFocusPolicy(Qt::NoFocus);
    }
};

// Texts read one after another, each ending as a sentence does.
QString asSentences(const QStringList& texts) {
    QStringList sentences;
    for (const QString& text : texts) {
        const bool ended = text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
                           text.endsWith(QLatin1Char('?')) || text.endsWith(QLatin1Char(')'));
        sentences << (ended ? text : text + QLatin1Char('.'));
    }
    return sentences.join(QLatin1Char(' '));
}

class NoticeBar final : public QWidget {
  public:
    explicit NoticeBar(QWidget* window) : QWidget(window), notice_(new Notice(this)) {
        Notice::makeSilent(*this);
        notice_->hide();
        show();
        window->installEventFilter(this);
    }

    // Texts of one event are spoken as one, once the event is over: Orca speaks only the last
    // of notices shown in quick succession, and it should hear of any focus the event moved
    // first.
    void add(const QString& text) {
        if (pending_.isEmpty()) {
            showSoon();
        }
        pending_ << text;
    }

  protected:
    // What a window announced before it was active, while it opened or behind a message box,
    // is spoken after the reader has named the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::WindowActivate && !pending_.isEmpty()) {
            showSoon();
        }
        return false;
    }

  private:
    void showSoon() {
        QMetaObject::invokeMethod(
            this, [this] { showPending(); }, Qt::QueuedConnection);
    }

    // Shown afresh every time, so the reader hears each text, the same twice included.
    void showPending() {
        if (pending_.isEmpty() || !window()->isActiveWindow()) {
            return;
        }
        notice_->hide();
        notice_->setAccessibleName(asSentences(pending_));
        pending_.clear();
        show();  // a screen may have hidden every control of its own, this bar with them
        notice_->show();
    }

    Notice* notice_;
    QStringList pending_;
};

const char* const kReadWithAnother = "pelorinReadWithAnother";

// A screen is a frame named by its caption, as any application window is.
class FormAccessible final : public QAccessibleWidget {
  public:
    explicit FormAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}
};

// Runs a press the screen reader asked for, once its call has returned: a press may open a
// message box, whose event loop must not run inside the screen reader's call.
void pressLater(QWidget& control, const AccessiblePress& pressable) {
    QMetaObject::invokeMethod(
        &control,
        [&control, &pressable] {
            Form& form = owningForm(control);
            if (!form.inputEnabled() || !control.isVisible()) {
                return;
            }
            if (const std::function<void()> press = pressable.accessiblePress()) {
                form.runtime().dispatch(press);
            }
        },
        Qt::QueuedConnection);
}

// Labels and pictures as a screen reader should take them: a label that answers a click, or a
// named picture that answers a press, is a button with a press action; any other label is text
// and any other picture a graphic. Asked afresh each time, since a handler may come later.
class ControlAccessible final : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget* widget, const AccessiblePress& pressable)
        : QAccessibleWidget(widget), pressable_(pressable) {}

    QAccessible::Role role() const override {
        if (pressable()) {
            return QAccessible::Button;
        }
        return qobject_cast<const QLabel*>(widget()) != nullptr ? QAccessible::StaticText
                                                                : QAccessible::Graphic;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                return label->text().trimmed();
            }
        }
        return QAccessibleWidget::text(kind);
    }

    // A disabled screen keeps its look but not its use, so the reader must be told.
    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        if (!owningForm(*widget()).inputEnabled()) {
            current.disabled = true;
        }
        if (widget()->property(kReadWithAnother).toBool()) {
            current.invisible = true;
        }
        return current;
    }

    QStringList actionNames() const override {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && owningForm(*widget()).inputEnabled() &&
            widget()->isVisible() && pressable()) {
            pressLater(*widget(), pressable_);
        }
    }

  private:
    bool pressable() const { return static_cast<bool>(pressable_.accessiblePress()); }

    const AccessiblePress& pressable_;
};

QAccessibleInterface* controlAccessible(const QString&, QObject* object) {
    if (auto* bar = dynamic_cast<NoticeBar*>(object)) {
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    }
    if (auto* notice = dynamic_cast<Notice*>(object)) {
        return new QAccessibleWidget(notice, QAccessible::Notification);
    }
    if (auto* form = dynamic_cast<Form*>(object)) {
        return new FormAccessible(form);
    }
    const auto* pressable = dynamic_cast<const AccessiblePress*>(object);
    if (pressable == nullptr ||
        (dynamic_cast<Label*>(object) == nullptr && dynamic_cast<Image*>(object) == nullptr)) {
        return nullptr;  // Qt's own interfaces for edit boxes, check boxes, scroll bars, buttons
    }
    return new ControlAccessible(static_cast<QWidget*>(object), *pressable);
}

}  // namespace

void installAccessibleControls() {
    QAccessible::installFactory(controlAccessible);
}

void readWithAnother(QWidget& control) {
    control.setProperty(kReadWithAnother, true);
}

void announce(QWidget& control, const QString& text) {
    QWidget* window = control.window();
    NoticeBar* bar = nullptr;
    for (QObject* child : window->children()) {
        if (bar == nullptr) {
            bar = dynamic_cast<NoticeBar*>(child);  // no meta-object of its own to ask
        }
    }
    if (bar == nullptr) {
        bar = new NoticeBar(window);
    }
    bar->add(text);
}
