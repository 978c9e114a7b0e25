#include "forms/accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "forms/controls.h"

namespace {

// The window's part that a screen reader hears announcements from; it has no size and draws
// nothing, so the screen looks as it did.
class Announcer final : public QWidget {
  public:
    explicit Announcer(QWidget* window) : QWidget(window) {
        setGeometry(0, 0, 0, 0);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
};

class AnnouncerAccessible final : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage) {}
};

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
            if (!form.isEnabled() || !control.isVisible()) {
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
        if (!owningForm(*widget()).isEnabled()) {
            current.disabled = true;
        }
        return current;
    }

    QStringList actionNames() const override {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && owningForm(*widget()).isEnabled() && widget()->isVisible() &&
            pressable()) {
            pressLater(*widget(), pressable_);
        }
    }

  private:
    bool pressable() const { return static_cast<bool>(pressable_.accessiblePress()); }

    const AccessiblePress& pressable_;
};

QAccessibleInterface* controlAccessible(const QString&, QObject* object) {
    if (auto* announcer = dynamic_cast<Announcer*>(object)) {
        return new AnnouncerAccessible(announcer);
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

// Shown afresh with every text, so the reader hears each one, the same twice included.
void announce(QWidget& control, const QString& text) {
    QWidget* window = control.window();
    Announcer* announcer = nullptr;
    for (QObject* child : window->children()) {
        if (announcer == nullptr) {
            announcer = dynamic_cast<Announcer*>(child);  // no meta-object of its own to ask
        }
    }
    if (announcer == nullptr) {
        announcer = new Announcer(window);
    }
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
}
